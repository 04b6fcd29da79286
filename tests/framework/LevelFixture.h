#pragma once
// The level-flow tests' build: an empty start scene at 0 and the game's level scenes after it, built by
// the level builder, with handles to the parts the tests reach.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "ads/Tracker.h"
#include "config/RemoteConfigData.h"
#include "content/LevelBuilder.h"
#include "crowd/CrowdController.h"
#include "crowd/MovementController.h"
#include "crowd/Spawner.h"
#include "evolution/BodyManager.h"
#include "evolution/YearManager.h"
#include "framework/CameraTransition.h"
#include "framework/GameControl.h"
#include "framework/GameManager.h"
#include "framework/InputManager.h"
#include "framework/LevelManager.h"
#include "framework/LookatForYearCanvas.h"
#include "framework/Score.h"
#include "framework/TarnwickUIButtonNextLevel.h"
#include "framework/TarnwickUIButtonReloadLevel.h"
#include "framework/UIManager.h"
#include "meta/ObjectShowOnUI.h"
#include "meta/ShopManager.h"
#include "meta/UpgradeManager.h"
#include "platform/Ads.h"
#include "platform/Analytics.h"
#include "platform/Camera.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/SaveStore.h"
#include "platform/UI.h"
#include "platform/UIEvents.h"
#include "presentation/SoundManager.h"
#include "save/SaveManager.h"
#include "support/TestLevel.h"

namespace flowtest {

// The objects of the level scene that is loaded now.
struct Level {
    content::LevelParts parts;
    GameControl* gc = nullptr;
    UIManager* ui = nullptr;
    LevelManager* lm = nullptr;
    Score* score = nullptr;
    CameraTransition* cams = nullptr;
    engine::VirtualCamera* startCam = nullptr;
    engine::VirtualCamera* mainCam = nullptr;
    engine::VirtualCamera* levelEndCam = nullptr;
    LookatForYearCanvas* yearCanvas = nullptr;
    UpgradeManager* upgrades = nullptr;
    engine::Button* nextLevel = nullptr;
    engine::Button* noThanks = nullptr;  // the multiplier screen's next-level button
    engine::Button* reload = nullptr;
    engine::Image* beforeStartBg = nullptr;
};

inline engine::GameObject& Child(engine::GameObject& parent, std::string name) {
    engine::GameObject& go = engine::CreateGameObject(std::move(name));
    go.transform().SetParent(&parent.transform(), false);
    return go;
}

// The button named `name` under `panel`.
inline engine::Button* PanelButton(const engine::Ref<engine::GameObject>& panel, std::string_view name) {
    for (engine::Button* b : panel->GetComponentsInChildren<engine::Button>(true))
        if (b->gameObject().name == name) return b;
    ADD_FAILURE() << "no button " << name << " under " << panel->name;
    return nullptr;
}

// What the tests add to the shipped scene, before it wakes: a before-start background the tests can
// tell from clear.
inline void AddTestFields(content::LevelParts& parts) {
    parts.ui->beforeStartBg->color = engine::Color(0.2f, 0.4f, 0.6f, 1);
}

// Points `out`'s handles at the parts of the scene just built.
inline void Collect(Level& out) {
    const content::LevelParts& p = out.parts;
    out.gc = p.control.get();
    out.ui = p.ui.get();
    out.lm = p.levels.get();
    out.score = p.score.get();
    out.cams = p.cameras.get();
    out.startCam = testsupport::RigCamera(p, "StartCam");
    out.mainCam = testsupport::RigCamera(p, "MainCam");
    out.levelEndCam = testsupport::RigCamera(p, "LevelEndCam");
    out.yearCanvas = p.yearCanvas.get();
    out.upgrades = p.upgrades.get();
    out.nextLevel = PanelButton(out.ui->winUI, "NextLevelButton");
    out.noThanks = PanelButton(out.ui->multiplierWinUI, "NextLevelButton");
    out.reload = PanelButton(out.ui->lostUI, "ReloadButton");
    out.beforeStartBg = out.ui->beforeStartBg.get();
}

// Fills the scene being loaded with a level; `out` points at its parts.
inline void BuildLevel(Level& out, float winUIDelay, float failUIDelay) {
    content::LevelData data;
    data.winUIDelay = winUIDelay;
    data.failUIDelay = failUIDelay;
    content::LevelOptions options;
    options.appWide = true;
    out.parts = content::BuildLevelScene(data, options);
    AddTestFields(out.parts);
    Collect(out);
}

class FlowTest : public ::testing::Test {
  protected:
    FlowTest() { engine::Debug::ClearCaptured(); }
    // `scenes` scenes: 0 is an empty start scene, every other one a level.
    void MakeBuild(int scenes, float winUIDelay = 1.0f, float failUIDelay = 2.0f) {
        std::vector<engine::SceneDef> list;
        list.push_back(engine::SceneDef{"Start", nullptr});
        for (int i = 1; i < scenes; ++i)
            list.push_back(engine::SceneDef{"Level" + std::to_string(i), [this, winUIDelay, failUIDelay] {
                                                BuildLevel(level, winUIDelay, failUIDelay);
                                            }});
        engine::SceneManager::SetBuildList(std::move(list));
    }
    // Loads a level scene now and runs its first frame.
    void Load(int index) {
        app().LoadSceneImmediate(index);
        app().Step(1.0f / 60.0f);
    }
    // The running application: `e`, or one a test made after it.
    static engine::Engine& app() { return engine::Engine::Current(); }
    // Switches the screen and runs a frame, so the newly shown buttons wire
    // themselves.
    void ShowPanel(UIState state) {
        level.ui->SetState(state);
        app().Step(1.0f / 60.0f);
    }
    engine::SaveStore& store() { return engine::Saves(); }
    // Events the analytics services received, by name.
    int CountEvents(const std::string& name) {
        int n = 0;
        for (const auto& ev : app().GetSystem<engine::AnalyticsSystem>().log().recent())
            if (ev.event == name) ++n;
        return n;
    }
    const engine::TrackedEvent* LastEvent(const std::string& name) {
        const engine::TrackedEvent* found = nullptr;
        for (const auto& ev : app().GetSystem<engine::AnalyticsSystem>().log().recent())
            if (ev.event == name) found = &ev;
        return found;
    }

    engine::Engine e;
    Level level;
};

}  // namespace flowtest
