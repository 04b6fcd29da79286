/*
 * Gives each after-win test its own engine and short calls that act as a player would. The
 * constructor only registers the build, so a test calls Load first, then changes any remote
 * settings, then opens the multiplier screen with WinWith, and from there lets time pass and
 * presses buttons by name. The accessors reach into the loaded scene and dereference what they
 * find without a check, so they need that order too.
 */
#pragma once
// The shipped level scene, built by the level builder, with handles to the after-win screens' parts.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "config/RemoteConfigData.h"
#include "content/LevelBuilder.h"
#include "framework/LevelManager.h"
#include "framework/Score.h"
#include "framework/UIManager.h"
#include "meta/ClaimCollectableMultiplierBar.h"
#include "meta/ObjectShowOnUI.h"
#include "meta/RareCharacterOffer.h"
#include "meta/SpinnerManager.h"
#include "platform/Ads.h"
#include "platform/Analytics.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/SaveStore.h"
#include "platform/UIEvents.h"
#include "support/TestLevel.h"

namespace afterwin {

using Tarnwick::CollectableMultiplierBar::ClaimCollectableMultiplierBar;

class AfterWinTest : public ::testing::Test {
  protected:
    AfterWinTest() {
        engine::Debug::ClearCaptured();
        testsupport::SetLevelBuild(e, 4, content::LevelData{}, parts);
    }

    // Loads level scene `index` (1 to 4) and runs its first frame.
    void Load(int index = 1) {
        e.LoadSceneImmediate(index);
        e.Step(kFrame);
    }
    void Run(float seconds) { e.RunSeconds(seconds); }

    ClaimCollectableMultiplierBar& Bar() {
        return *parts.ui->multiplierWinUI->GetComponent<ClaimCollectableMultiplierBar>();
    }
    RareCharacterOffer& Rare() { return *parts.ui->RareCharacterOffer; }
    SpinnerManager& Wheel() { return *engine::FindFirstObjectOfType<SpinnerManager>(); }
    ObjectShowOnUI& Showcase() { return *engine::FindFirstObjectOfType<ObjectShowOnUI>(); }

    // The active, interactable button of that name, or null.
    engine::Button* Button(std::string_view name) { return e.GetSystem<engine::UISystem>().FindButton(name); }
    // Means that the button can be pressed now: a visible button that is not interactable counts
    // as not shown.
    bool Shown(std::string_view name) { return Button(name) != nullptr; }
    // False both when no such button can be found and when the button did not react.
    bool Click(std::string_view name) {
        engine::Button* b = Button(name);
        return b && b->Click();
    }
    // Clicks a rewarded button and answers its video.
    bool Watch(std::string_view name, engine::RewardedResult result = engine::RewardedResult::Finished) {
        // Without a successful click no video is answered, so an answer cannot reach a request
        // left over from something else.
        if (!Click(name)) return false;
        return engine::AdMediation::Current().AnswerRewarded(result);
    }

    // The level's money earned so far, then the multiplier screen.
    void WinWith(int levelMoney) {
        // The money goes in before the state changes, so the screen opens with the sum it has to
        // multiply. The frame after it lets the screen take up its state.
        parts.score->IncreaseScore(levelMoney);
        parts.ui->SetState(UIState::MULTIPLIERWIN);
        e.Step(kFrame);
    }
    // Call it between Load and WinWith, so that the setting is in place when the screen opens.
    void EnableRare(float fillPerLevel) {
        parts.remote->rareCharacterOptions = RareCharacterOptions{true, fillPerLevel};
    }

    int CountEvents(std::string_view name) const {
        int n = 0;
        for (const engine::TrackedEvent& ev : e.GetSystem<engine::AnalyticsSystem>().log().recent())
            if (ev.event == name) ++n;
        return n;
    }
    const engine::TrackedEvent* LastEvent(std::string_view name) const {
        // Each match replaces the one before, so the last one stands; null if there is none.
        const engine::TrackedEvent* found = nullptr;
        for (const engine::TrackedEvent& ev : e.GetSystem<engine::AnalyticsSystem>().log().recent())
            if (ev.event == name) found = &ev;
        return found;
    }
    engine::SaveStore& store() { return engine::Saves(); }

    static constexpr float kFrame = 1.0f / 60.0f;
    // Mutable because the const event queries above ask it for a system.
    mutable engine::Engine e;
    content::LevelParts parts;
};

}  // namespace afterwin
