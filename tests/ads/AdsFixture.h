#pragma once
// A scene with what the rewarded buttons reach: the money (a score behind the UI manager), the advert
// manager and the tracker. Events are read back from the in-memory event log.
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

namespace adstest {

struct AdsScene : ::testing::Test {
    engine::Engine app;
    Score* score = nullptr;
    UIManager* ui = nullptr;

    void SetUp() override {
        engine::Debug::ClearCaptured();
        engine::GameObject& money = engine::CreateGameObject("ScoreUI");
        score = &money.AddComponent<Score>();
        engine::GameObject& managers = engine::CreateGameObject("Managers");
        managers.AddComponent<AdManager>();
        managers.AddComponent<Tracker>();
        ui = &managers.AddComponent<UIManager>();
        ui->scoreUI = &money;
        ui->score = score;
        engine::CreateGameObject("EventSystem").AddComponent<engine::EventSystem>();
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

    std::vector<std::string> Tracked() {
        std::vector<std::string> out;
        for (const auto& e : app.GetSystem<engine::AnalyticsSystem>().log().recent())
            if (e.service == "analytics") out.push_back(e.event);
        return out;
    }

    static bool Click(engine::Component& c) { return c.GetComponent<engine::Button>()->Click(); }
};

}  // namespace adstest
