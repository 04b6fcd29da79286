#pragma once
// The game's level scene, built by the level builder, for the rewarded buttons: they reach the money
// (the score behind the UI manager), the advert manager and the tracker. Events are read back from
// the in-memory event log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "ads/Tracker.h"
#include "framework/Score.h"
#include "framework/UIManager.h"
#include "platform/Ads.h"
#include "platform/Analytics.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/UI.h"
#include "platform/UIEvents.h"
#include "support/TestLevel.h"

namespace adstest {

struct AdsScene : ::testing::Test {
    engine::Engine app;
    Score* score = nullptr;
    UIManager* ui = nullptr;

    content::LevelParts parts;

    void SetUp() override {
        engine::Debug::ClearCaptured();
        testsupport::SetLevelBuild(app, 1, content::LevelData{}, parts);
        app.LoadSceneImmediate(1);
        score = parts.score.get();
        ui = parts.ui.get();
        loadEvents_ = app.GetSystem<engine::AnalyticsSystem>().log().recent().size();
    }

    engine::AdMediation& ads() { return engine::AdMediation::Current(); }

    // A button object carrying a rewarded button of type T.
    template <typename T>
    T& MakeButton(const std::string& name, engine::Transform* parent = nullptr) {
        engine::GameObject& go = engine::CreateGameObject(name);
        if (parent) go.transform().SetParent(parent, false);
        go.AddComponent<engine::Image>();
        go.AddComponent<engine::Button>();
        return go.AddComponent<T>();
    }

    // The analytics events since the level loaded (its "level_started" and the like left out).
    std::vector<std::string> Tracked() {
        std::vector<std::string> out;
        const auto& recent = app.GetSystem<engine::AnalyticsSystem>().log().recent();
        for (std::size_t i = loadEvents_; i < recent.size(); ++i)
            if (recent[i].service == "analytics") out.push_back(recent[i].event);
        return out;
    }

    static bool Click(engine::Component& c) { return c.GetComponent<engine::Button>()->Click(); }

  private:
    std::size_t loadEvents_ = 0;
};

}  // namespace adstest
