#include "meta/ClaimCollectableMultiplierBar.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "config/RemoteConfigData.h"
#include "framework/LevelManager.h"
#include "framework/Score.h"
#include "framework/UIManager.h"
#include "meta/RareCharacterOffer.h"
#include "platform/Animation.h"
#include "platform/Tween.h"
#include "platform/UI.h"

namespace Tarnwick::CollectableMultiplierBar {

namespace {

void SetActive(const engine::Ref<engine::GameObject>& go, bool value) {
    if (auto* g = go.get()) g->SetActive(value);
}

void SetText(const engine::Ref<engine::Text>& t, std::string value) {
    if (auto* label = t.get()) label->text = std::move(value);
}

bool InMultiplierWin() { return UIManager::HasInstance() && UIManager::I().state() == UIState::MULTIPLIERWIN; }

}  // namespace

void ClaimCollectableMultiplierBar::FirstFrame() {
    if (started_) return;
    started_ = true;
    if (auto* offer = rareCharacterOffer.get()) offer->FirstFrame();
    StartCoroutine(ShowNoThanksAfter(buttonAppearDelay));
    std::stable_sort(cursorDataList.begin(), cursorDataList.end(),
                     [](const CursorData& a, const CursorData& b) { return a.multiplier > b.multiplier; });
    const int count = static_cast<int>(cursorDataList.size());
    SetText(x2Left, GetCursorDataMultiplier(count - 1));
    SetText(x2Right, GetCursorDataMultiplier(count - 1));
    SetText(x3Left, GetCursorDataMultiplier(count - 2));
    SetText(x3Right, GetCursorDataMultiplier(count - 2));
    SetText(x4Left, GetCursorDataMultiplier(count - 3));
    SetText(x4Right, GetCursorDataMultiplier(count - 3));
    SetText(x5Middle, GetCursorDataMultiplier(count - 4));
    if (auto* animator = cursorAnimator.get()) {
        animator->Play("Cursor");
        animator->speed = cursorSpeed;
    }
}

void ClaimCollectableMultiplierBar::OnEnable() {
    // Back on the screen after leaving it (the rare offer's decline opens the shop, which hides this
    // screen and ends its delayed decline): the decline is there at once, so the player can always go
    // on, video or not. Nothing to show once a claim is being paid.
    if (started_ && !rewardStarted_) SetNoThanksButton();
    // Hidden while the coins flew (the rare popup's decline opens the shop over this screen): the
    // payment and the way on come now, once.
    if (rewardStarted_ && !movedOn_) PayAndMoveOn();
}

std::string ClaimCollectableMultiplierBar::GetCursorDataMultiplier(int cursorDataIndex) const {
    // A bar of fewer than four zones leaves the labels it has no zone for empty.
    if (cursorDataIndex < 0 || cursorDataIndex >= static_cast<int>(cursorDataList.size())) return "";
    return fmt::format("x{}", cursorDataList[static_cast<std::size_t>(cursorDataIndex)].multiplier);
}

engine::Routine ClaimCollectableMultiplierBar::ShowNoThanksAfter(float seconds) {
    co_await engine::WaitForSeconds{seconds};
    if (!rewardStarted_) SetNoThanksButton();
}

void ClaimCollectableMultiplierBar::SetNoThanksButton() { SetActive(declineOfferButton, true); }

void ClaimCollectableMultiplierBar::StopCursorAnimator() {
    CalculateMultiplierValue();
    if (auto* animator = cursorAnimator.get()) animator->SetEnabled(false);
}

void ClaimCollectableMultiplierBar::CalculateMultiplierValue() {
    const engine::RectTransform* cursor = cursorRectTransform.get();
    const float distance = cursor ? std::fabs(cursor->anchoredPosition().x) : 0.0f;
    for (const CursorData& zone : cursorDataList) {
        if (zone.maxDistance >= distance) {
            barMultiplierValue_ = zone.multiplier;
            return;
        }
    }
    // Past every zone's edge (a bar whose zones miss the cursor's ends): the outermost zone, the
    // lowest multiplier, as at the edge itself.
    if (!cursorDataList.empty()) barMultiplierValue_ = cursorDataList.back().multiplier;
}

void ClaimCollectableMultiplierBar::LateUpdate() {
    const Score* counter = score.get();
    const float levelMoney = counter ? counter->scoreInLevel : 0.0f;
    noThanksReward = InMultiplierWin() ? levelMoney : levelMoney / 2.0f;
    CalculateMultiplierValue();
    SetText(multiplierText, fmt::format("{} x{}", claimButtonText, barMultiplierValue_));
    totalReward_ = static_cast<int>(std::trunc(barMultiplierValue_ * noThanksReward));
    SetText(multipliedRewardText, fmt::format("+{}", totalReward_));
}

void ClaimCollectableMultiplierBar::AddReward() {
    // One payment per screen: a second finished video, or one after the decline, pays nothing more.
    if (rewardStarted_) return;
    rewardStarted_ = true;
    // The amount is fixed as the coins burst, so a cursor still swinging cannot change what is paid.
    paidReward_ = totalReward_;
    SetActive(claimButton, false);
    SetActive(declineOfferButton, false);
    StartCoroutine(RewardRoutine());
}

engine::Routine ClaimCollectableMultiplierBar::RewardRoutine() {
    if (moneyImage) {
        const int n = engine::Random::Range(10, 15);
        const engine::Vector3 centre = centerForMoney ? centerForMoney->position() : transform().position();
        for (int i = 0; i < n; ++i) {
            const float x = engine::Random::Range(-200.0f, 200.0f);
            const float y = engine::Random::Range(-200.0f, 200.0f);
            engine::GameObject& coin = engine::Instantiate(moneyImage, &transform());
            coin.transform().SetPosition(centre + engine::Vector3(x, y, 0));
            coin.transform().localRotation = engine::Quaternion::identity();
            engine::Tween::Scale(coin.transform(), engine::Vector3(0.5f, 1, 0.5f), 0.5f);
            moneyImages.emplace_back(&coin);
        }
    }
    co_await engine::WaitForSeconds{0.2f};
    const engine::Transform* target = score && score->scoreImgTr ? score->scoreImgTr.get() : nullptr;
    const engine::Vector3 goal = target ? target->position() : transform().position();
    for (const auto& ref : moneyImages) {
        engine::GameObject* coin = ref.get();
        if (!coin || !coin->activeSelf()) continue;
        engine::Ref<engine::GameObject> flying(coin);
        engine::Tween::Move(coin->transform(), goal, 1.0f).OnComplete([flying] {
            if (auto* c = flying.get()) c->SetActive(false);
        });
        engine::Tween::Scale(coin->transform(), 0.2f, 1.0f);
        co_await engine::WaitForSeconds{0.02f};
    }
    co_await engine::WaitForSeconds{0.5f};
    PayAndMoveOn();
}

void ClaimCollectableMultiplierBar::PayAndMoveOn() {
    if (movedOn_) return;
    movedOn_ = true;
    if (auto* counter = score.get()) counter->IncreaseScore(paidReward_);

    const bool onMultiplierWin = InMultiplierWin();
    if (RemoteConfigData::I().ShouldShowLevelOffer(LevelManager::levelCount.get())) {
        if (onMultiplierWin)
            UIManager::I().SetState(UIState::LEVEL_OFFER);
        else
            LevelManager::ReloadScene();
    } else if (onMultiplierWin) {
        LevelManager::I().LoadNextSceneAfterSeconds(1);
    } else {
        LevelManager::ReloadScene();
    }
}

}  // namespace Tarnwick::CollectableMultiplierBar
