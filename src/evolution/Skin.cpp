/*
 * Finds the skin a character wears by linking three things: the skin list gives the character's
 * skin, the pack list gives the pack holding it, and the shop and save say whether that pack is
 * equipped. Nothing is cached, so each call reflects the saved state at that moment.
 */
#include "evolution/Skin.h"

#include <algorithm>

#include "meta/ShopManager.h"
#include "save/SaveManager.h"

std::shared_ptr<SkinSO> SkinManager::GetSkinFromCharacter(const CharacterSO* characterSO) const {
    for (const auto& skin : skinSOs) {
        if (!skin || skin->characterSO.get() != characterSO) continue;
        // The first skin found decides: if its pack is not equipped the search ends with none.
        return IsSkinEquipped(skin) ? skin : nullptr;
    }
    return nullptr;
}

bool SkinManager::IsSkinEquipped(const std::shared_ptr<SkinSO>& skinSO) const {
    for (const auto& pack : skinPackObjects) {
        // Matches by pointer, so an equal copy of a skin is not found.
        if (!pack || std::find(pack->skinObjects.begin(), pack->skinObjects.end(), skinSO) == pack->skinObjects.end())
            continue;
        // A pack the shop does not sell cannot have been equipped.
        const auto item = ShopManager::I().GetShopItemFromSaveName(pack->GetSaveName());
        if (!item) return false;
        return Save::SaveManager::I().GetItemState(*item) == ItemState::Equipped;
    }
    return false;
}

std::shared_ptr<SkinSO> SkinManager::GetSkinSOByEnum(SkinSO::SkinType skinType) const {
    for (const auto& skin : skinSOs)
        if (skin && skin->skinType == skinType) return skin;
    return nullptr;
}
