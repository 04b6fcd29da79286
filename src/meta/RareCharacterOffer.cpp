#include "meta/RareCharacterOffer.h"

#include "platform/UI.h"
#include "save/SaveKeys.h"
#include "save/SaveManager.h"

void RareCharacterOffer::Start() { rewardIndex = Save::Load(Save::Keys::rewardIndex); }

void RareCharacterOffer::SavePercentageProgress() {
    // Index 6 means every rare character has been offered: there is no bar to
    // save.
    if (rewardIndex < 0 || rewardIndex >= static_cast<int>(fillImg.size())) return;
    const engine::Image* bar = fillImg[static_cast<std::size_t>(rewardIndex)].get();
    if (!bar) return;
    Save::SaveManager::I().SaveRareCharPercentage(bar->fillAmount());
}
