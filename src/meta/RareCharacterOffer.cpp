/*
 * Runs the rare-character progress of one win screen, from the saved index and fill to the next
 * saved state. FirstFrame loads both and, if the remote options allow it, starts FillImage, whose
 * tween ends in FullBarCheck and, on a full bar, in the popup. The claim and the decline both end
 * in MoveToNextCharacter, which advances and stores the index. SavePercentageProgress reads the
 * fill back from the image itself, so the picture holds the current progress.
 */
#include "meta/RareCharacterOffer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "ads/Tracker.h"
#include "config/RemoteConfigData.h"
#include "meta/ClaimCollectableMultiplierBar.h"
#include "meta/ShopManager.h"
#include "meta/UpgradeManager.h"
#include "platform/Tween.h"
#include "platform/UI.h"
#include "save/SaveKeys.h"
#include "save/SaveManager.h"

namespace {

void SetActive(const engine::Ref<engine::GameObject>& go, bool value) {
    if (auto* g = go.get()) g->SetActive(value);
}

template <typename T>
void SetComponentEnabled(const std::vector<engine::Ref<T>>& list, int index, bool value) {
    // The scene lists may hold fewer than six entries; an index beyond them is ignored.
    if (index < 0 || index >= static_cast<int>(list.size())) return;
    if (auto* c = list[static_cast<std::size_t>(index)].get()) c->SetEnabled(value);
}

// The case numbers follow the order of RareNames, so the two must be changed together. An index
// outside 0 to 5 saves nothing.
void SaveRareFlag(int index) {
    Save::SaveManager& save = Save::SaveManager::I();
    switch (index) {
        case 0:
            save.SaveFirstRareUnlocked(true);
            break;
        case 1:
            save.SaveSecondRareUnlocked(true);
            break;
        case 2:
            save.SaveThirdRareUnlocked(true);
            break;
        case 3:
            save.SaveFourthRareUnlocked(true);
            break;
        case 4:
            save.SaveFifthRareUnlocked(true);
            break;
        case 5:
            save.SaveSixthRareUnlocked(true);
            break;
        default:
            break;
    }
}

}  // namespace

const std::array<const char*, RareCharacterOffer::kRareCount>& RareCharacterOffer::RareNames() {
    static const std::array<const char*, kRareCount> names{"WIZARD",      "TROOPER", "MAFIA",
                                                           "SCHOOL GIRL", "DRACULA", "PHARAOH"};
    return names;
}

// Replaces whatever the scene put in the list, so indexing it with 0 to 5 is valid from here on.
void RareCharacterOffer::Awake() { rareNames.assign(RareNames().begin(), RareNames().end()); }

// Gives null for the "all offered" index 6 when the list has six images, and for a missing image;
// callers take null as "no bar".
engine::Image* RareCharacterOffer::Fill(int index) const {
    if (index < 0 || index >= static_cast<int>(fillImg.size())) return nullptr;
    return fillImg[static_cast<std::size_t>(index)].get();
}

void RareCharacterOffer::FirstFrame() {
    // Both Start and the multiplier bar can call this. A second run would reload the state and
    // start a second fill.
    if (started_) return;
    started_ = true;
    rewardIndex = Save::Load(Save::Keys::rewardIndex);
    for (int i = 0; i < kRareCount; ++i) {
        SetComponentEnabled(fillImg, i, false);
        SetComponentEnabled(fillImgBackgrounds, i, false);
    }
    if (rewardIndex > kRareCount - 1 || rewardIndex < 0) {
        // A negative saved index (a damaged store) is read as "all offered" too: there is no bar for it.
        rewardIndex = kRareCount;
        DisableCharacterClaimUIObjects();
        SetActive(bgShine, false);
        if (auto* t = fillAmountText.get()) t->gameObject().SetActive(false);
        return;
    }
    SetComponentEnabled(fillImg, rewardIndex, true);
    SetComponentEnabled(fillImgBackgrounds, rewardIndex, true);
    startFillValue = Save::SaveManager::I().rareCharOfferPercentage;

    const auto& remote = RemoteConfigData::I().rareCharacterOptions;
    // Without remote options, or with them disabled, the progress area is hidden and no fill
    // starts, so filling_ stays false and OnEnable leaves the controls alone.
    if (remote && remote->isEnabled) {
        // A remote amount of zero or less would leave the bar standing still or running backwards,
        // so a quarter per level is used instead.
        amountToFill = remote->fillAmountPerLevel > 0 ? remote->fillAmountPerLevel : 0.25f;
        // The percent sign comes first and is plain text to fmt: a start value of 0.25 gives
        // "%25".
        if (auto* t = fillAmountText.get()) t->text = fmt::format("%{:.0f}", startFillValue * 100.0f);
        StartCoroutine(FillImage());
    } else {
        DisableCharacterClaimUIObjects();
    }
}

void RareCharacterOffer::OnEnable() {
    // Back from the shop (the popup's decline opens it, which hides this screen and ends the fill
    // routine before it has shown the bar's controls): the controls come back at once.
    if (!filling_) return;
    // While a claim is being paid its buttons must stay hidden, or the player could press them
    // again; the bar and cursor return either way.
    const bool paying = bar && bar->rewardStarted();
    SetActive(tapTimingBG, true);
    SetActive(cursor, true);
    if (!paying) {
        SetActive(multiplierClaimButton, true);
        SetActive(multiplierNoThanksButton, true);
    }
}

void RareCharacterOffer::DisableCharacterClaimUIObjects() {
    SetActive(rareCharacterGlow, false);
    for (const auto& bg : fillImgBackgrounds)
        if (auto* img = bg.get()) img->gameObject().SetActive(false);
    if (auto* t = fillAmountText.get()) t->gameObject().SetActive(false);
}

engine::Routine RareCharacterOffer::FillImage() {
    // Stays true for the rest of this screen's life, so each later OnEnable restores the controls.
    filling_ = true;
    SetActive(tapTimingBG, false);
    // Overrides the scene's delay for the bar's decline button. The bar has to read it after this
    // point, hence the order of the two first-frame steps.
    if (auto* b = bar.get()) b->buttonAppearDelay = 3;
    SetActive(cursor, false);
    SetActive(multiplierClaimButton, false);
    SetActive(multiplierNoThanksButton, false);

    // This switches whole game objects, while FirstFrame switched only the image components; the
    // current frame needs both on to be seen.
    for (const auto& bg : fillImgBackgrounds)
        if (auto* img = bg.get()) img->gameObject().SetActive(false);
    if (rewardIndex < static_cast<int>(fillImgBackgrounds.size())) {
        if (auto* img = fillImgBackgrounds[static_cast<std::size_t>(rewardIndex)].get()) {
            engine::Transform& tr = img->transform();
            // The scene's scale is read before it is set to zero, since the pop returns to it: up
            // to 115 percent in 0.15 s, then back to normal in 0.25 s.
            const engine::Vector3 scale = tr.localScale;
            tr.localScale = engine::Vector3::zero();
            img->gameObject().SetActive(true);
            engine::Sequence pop = engine::Tween::NewSequence();
            pop.Append(engine::Tween::Scale(tr, scale * 1.15f, 0.15f)).Append(engine::Tween::Scale(tr, scale, 0.25f));
        }
    }

    // Progress stops at a full bar and the excess is dropped: 0.5 plus 0.25 gives 0.75, while 0.9
    // plus 0.25 gives 1.
    const float goal = std::min(startFillValue + amountToFill, 1.0f);
    // The tween callbacks hold this reference instead of a raw pointer, so they can tell when the
    // offer is gone and do nothing.
    const engine::Ref<RareCharacterOffer> self(this);
    engine::Tween::Value(startFillValue, goal, 1.0f,
                         [self](float value) {
                             RareCharacterOffer* offer = self.get();
                             if (!offer) return;
                             if (auto* img = offer->Fill(offer->rewardIndex)) img->SetFillAmount(value);
                             // Truncating keeps the label from running ahead of the bar: 0.999
                             // shows "%99", where rounding would show "%100" too early.
                             if (auto* t = offer->fillAmountText.get())
                                 t->text = fmt::format("%{}", static_cast<int>(std::trunc(value * 100.0f)));
                         })
        .SetTarget(*this)
        .OnComplete([self] {
            if (auto* offer = self.get()) offer->FullBarCheck();
        });

    // Slightly longer than the 1 s fill, so a full bar opens its popup before the multiplier
    // controls return. The decline follows 3 s later, 4.2 s after the start.
    co_await engine::WaitForSeconds{1.2f};
    SetActive(tapTimingBG, true);
    SetActive(cursor, true);
    // A claim may already be under way after the wait, and its button must not come back then.
    if (!(bar && bar->rewardStarted())) SetActive(multiplierClaimButton, true);
    co_await engine::WaitForSeconds{3.0f};
    if (!(bar && bar->rewardStarted())) SetActive(multiplierNoThanksButton, true);
}

void RareCharacterOffer::FullBarCheck() {
    const engine::Image* img = Fill(rewardIndex);
    // Runs after every fill, so a bar that is only partly full ends here without a popup.
    if (!img || img->fillAmount() < 1.0f) return;
    // All pictures are cleared first, so that only the current character's can be visible.
    for (const auto& pic : claimImg) SetActive(pic, false);
    if (rewardIndex < static_cast<int>(claimImg.size()))
        SetActive(claimImg[static_cast<std::size_t>(rewardIndex)], true);
    if (auto* t = rareCharText.get()) t->text = rareNames[static_cast<std::size_t>(rewardIndex)];
    SetActive(claimUiDeclineBtn, false);
    if (auto* popup = claimRareCharacterUI.get()) {
        popup->SetActive(true);
        engine::Tween::Scale(popup->transform(), 1.0f, 0.2f);
    }
    // The delayed call captures a copy of the reference, not this object, so it does not depend on
    // the offer still existing.
    const GameObjectRef decline = claimUiDeclineBtn;
    engine::Tween::DelayedCall(
        2.5f, [decline] { SetActive(decline, true); }, true);
}

void RareCharacterOffer::MoveToNextCharacter() {
    // Must come before the index changes, because Fill(rewardIndex) has to mean the character just
    // settled.
    if (auto* img = Fill(rewardIndex)) img->SetFillAmount(startFillValue + amountToFill);
    SetActive(claimRareCharacterUI, false);
    rewardIndex += 1;
    // The new index and the percentage reset belong together: with only the first, the next
    // character would inherit the finished one's progress.
    Save::Store(Save::Keys::rewardIndex, rewardIndex);
    Save::SaveManager::I().ResetRareCharPercentage();
}

void RareCharacterOffer::ClaimButton() {
    // Once per screen: the claim and the decline each settle the character shown.
    if (decided_ || rewardIndex < 0 || rewardIndex >= kRareCount) return;
    decided_ = true;
    // MoveToNextCharacter raises rewardIndex, so the claimed index is kept for the flag and the
    // name. Claiming index 5 stores 6, and the next screen then shows no bar.
    const int claimed = rewardIndex;
    UpgradeManager::I().bonusAgeYearEnabled[static_cast<std::size_t>(claimed)] = true;
    SaveRareFlag(claimed);
    // Read before moving on; the popup's text is preferred, and the name table serves when that
    // text field is missing.
    const std::string name = rareCharText ? rareCharText->text : rareNames[static_cast<std::size_t>(claimed)];
    MoveToNextCharacter();
    if (auto* t = unlockedNoteText.get()) t->text = name + " UNLOCKED!";
    SetActive(unlockedNote, true);
    Tracker::TrackRareCharacterRewardedClaim(name);
}

void RareCharacterOffer::NoThanksButton() {
    if (decided_ || rewardIndex < 0 || rewardIndex >= kRareCount) return;
    // Set before the shop opens, so a repeated press cannot skip a second character. No unlock
    // flag is saved here, yet the index still advances, so this character is not offered on the
    // bar again.
    decided_ = true;
    ShopManager::I().OpenShop();
    ShopManager::I().TabClick("Rare");
    MoveToNextCharacter();
}

void RareCharacterOffer::SavePercentageProgress() {
    // Index 6 means every rare character has been offered: there is no bar to save.
    // A level left from the win screen never showed this screen: the saved progress stands.
    const engine::Image* img = Fill(rewardIndex);
    // The started_ test matters because rewardIndex is 0 until FirstFrame has loaded it, and the
    // first character's untouched bar would otherwise be saved as progress.
    if (!started_ || rewardIndex >= kRareCount || !img) return;
    // After a claim or decline on this screen the next character starts from nothing, whatever the
    // scene left in its bar.
    Save::SaveManager::I().SaveRareCharPercentage(decided_ ? 0.0f : img->fillAmount());
}
