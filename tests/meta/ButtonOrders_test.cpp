// Every order in which a player can press the after-win screens' buttons, within their delays: each
// reward is paid at most once, each win moves exactly one level on, and without any video the player
// always finds a way on.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "config/RemoteConfigData.h"
#include "content/LevelBuilder.h"
#include "framework/GameControl.h"
#include "framework/LevelManager.h"
#include "framework/Score.h"
#include "framework/UIManager.h"
#include "meta/ObjectShowOnUI.h"
#include "platform/Ads.h"
#include "platform/Engine.h"
#include "platform/SaveStore.h"
#include "platform/UIEvents.h"
#include "support/TestLevel.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Waits run at 20 frames a second: the screens' delays are whole tenths, and the walk has many orders.
constexpr float kFps = 20.0f;

// One press: a button (a rewarded one answered at once), or a second's wait.
struct Action {
    std::string button;  // empty: wait a second
    bool rewarded = false;
    engine::RewardedResult result = engine::RewardedResult::Finished;
    std::string Name() const {
        if (button.empty()) return "wait";
        if (!rewarded) return button;
        return button + (result == engine::RewardedResult::Finished ? "+video" : "+skipped");
    }
};

struct Scenario {
    std::vector<std::string> plain;     // buttons without a video
    std::vector<std::string> rewarded;  // buttons that ask for one
    std::function<void(engine::Engine&, content::LevelParts&)> setUp;
    float rareProgress = 0;  // the saved rare progress the level starts with
};

class Run {
  public:
    explicit Run(const Scenario& s) {
        testsupport::SetLevelBuild(e, 3, content::LevelData{}, parts);
        engine::Saves().Save("rareCharOfferPercentage", s.rareProgress);
        e.LoadSceneImmediate(1);
        s.setUp(e, parts);
    }
    engine::Button* Find(const std::string& name) { return e.GetSystem<engine::UISystem>().FindButton(name); }
    // False when the button is not there to press.
    bool Do(const Action& a) {
        if (a.button.empty()) {
            e.RunSeconds(1.0f, kFps);
            return true;
        }
        if (LevelManager::levelCount.get() != 1) return false;
        engine::Button* b = Find(a.button);
        if (!b || !b->Click()) return false;
        if (a.rewarded) engine::AdMediation::Current().AnswerRewarded(a.result);
        e.Step(kFrame);
        return true;
    }
    engine::Engine e;
    content::LevelParts parts;
};

void Explore(const Scenario& s, int depth) {
    std::vector<Action> actions{{}};
    for (const std::string& b : s.plain) actions.push_back({b});
    for (const std::string& b : s.rewarded) {
        actions.push_back({b, true, engine::RewardedResult::Finished});
        actions.push_back({b, true, engine::RewardedResult::Skipped});
    }
    int paths = 0;
    std::function<void(std::vector<Action>&)> walk = [&](std::vector<Action>& prefix) {
        Run run(s);
        std::string trail;
        for (const Action& a : prefix) {
            trail += a.Name() + " ";
            if (!run.Do(a)) return;  // not pressable here: this order does not exist
        }
        ++paths;
        const int money = static_cast<int>(run.parts.score->score);
        const int level = LevelManager::levelCount.get();
        EXPECT_LE(level, 2) << trail;
        EXPECT_LE(engine::Saves().Load("rewardIndex", 0), 1) << trail;
        // Money: the level's 100 plus at most one multiplied reward (x5 at most).
        EXPECT_LE(money, 100 + 500) << trail;
        // With no video to be had, waiting and the plain buttons always lead to the next level.
        engine::AdMediation::Current().SetRewardedAvailable(false);
        for (int step = 0; step < 12 && LevelManager::levelCount.get() == 1; ++step) {
            bool pressed = false;
            for (const char* way : {"NextLevelButton", "RareNoThanksButton", "ShopCloseButton",
                                    "ShowcaseNoThanksButton", "WinToMultiplierButton"}) {
                if (run.Find(way)) {
                    run.Do({way});
                    pressed = true;
                    break;
                }
            }
            if (!pressed) run.e.RunSeconds(1.0f, kFps);
        }
        run.e.RunSeconds(1.5f, kFps);
        EXPECT_EQ(LevelManager::levelCount.get(), 2) << "no way on after: " << trail;
        EXPECT_EQ(engine::Saves().Load("levelCount", 0), 2) << trail;
        if (static_cast<int>(prefix.size()) == depth) return;
        for (const Action& a : actions) {
            prefix.push_back(a);
            walk(prefix);
            prefix.pop_back();
        }
    };
    std::vector<Action> start;
    walk(start);
    EXPECT_GT(paths, depth * 3) << "the screens offered too few orders to mean anything";
}

// The multiplier screen with the rare character's bar filling up: the popup, the shop behind its
// decline and the multiplier's own claim and decline.
TEST(ButtonOrders, MultiplierScreenWithTheRareCharactersPopup) {
    Scenario s;
    s.plain = {"NextLevelButton", "RareNoThanksButton", "ShopCloseButton"};
    s.rewarded = {"MultiplierClaimButton", "RareClaimButton"};
    s.rareProgress = 0.9f;
    s.setUp = [](engine::Engine& e, content::LevelParts& parts) {
        e.Step(kFrame);
        parts.remote->rareCharacterOptions = RareCharacterOptions{true, 0.25f};
        parts.score->IncreaseScore(100);
        parts.ui->SetState(UIState::MULTIPLIERWIN);
        e.Step(kFrame);
    };
    Explore(s, 5);
}

// A collected pet's showcase over the win screen, then the multiplier screen.
TEST(ButtonOrders, ShowcaseThenTheMultiplierScreen) {
    Scenario s;
    s.plain = {"ShowcaseNoThanksButton", "WinToMultiplierButton", "NextLevelButton"};
    s.rewarded = {"PetClaimButton", "MultiplierClaimButton"};
    s.setUp = [](engine::Engine& e, content::LevelParts& parts) {
        e.Step(kFrame);
        parts.score->IncreaseScore(100);
        engine::FindFirstObjectOfType<ObjectShowOnUI>()->SetCollectedPetData(PetType::Ufo, false);
        parts.control->Win();
        e.RunSeconds(parts.control->winUIDelay + 0.1f);
    };
    Explore(s, 4);
}

}  // namespace
