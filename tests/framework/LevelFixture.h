#pragma once
// A small build for the level-flow tests: an empty start scene at 0 and level
// scenes after it, each holding every manager the level flow reaches, a UI
// canvas with the panels, and three cameras.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "ads/Tracker.h"
#include "config/RemoteConfigData.h"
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

namespace flowtest {

// The objects of the level scene that is loaded now.
struct Level {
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

inline engine::Ref<engine::Transform> ButtonTr(engine::GameObject& parent, std::string name) {
    return engine::Ref<engine::Transform>(&Child(parent, std::move(name)).transform());
}

// Fills the active scene with a level; `out` points at its parts.
inline void BuildLevel(Level& out, float winUIDelay, float failUIDelay) {
    out = Level{};
    engine::CreateGameObject("SaveManager").AddComponent<Save::SaveManager>();
    engine::CreateGameObject("RemoteConfigData").AddComponent<RemoteConfigData>();
    engine::GameObject& upgradesGo = engine::CreateGameObject("UpgradeManager");
    out.upgrades = &upgradesGo.AddComponent<UpgradeManager>();
    out.upgrades->yearLevelPrice = out.upgrades->countLevelPrice = out.upgrades->rateLevelPrice =
        out.upgrades->damageLevelPrice = {10, 20, 30, 40, 50};
    out.upgrades->incomeLevelPrice = {10, 20, 30, 40, 50};
    engine::CreateGameObject("YearManager").AddComponent<YearManager>();

    engine::GameObject& managers = engine::CreateGameObject("Managers");
    managers.AddComponent<GameManager>();
    managers.AddComponent<InputManager>();
    out.lm = &managers.AddComponent<LevelManager>();
    out.ui = &managers.AddComponent<UIManager>();
    out.gc = &managers.AddComponent<GameControl>();
    out.gc->winUIDelay = winUIDelay;
    out.gc->failUIDelay = failUIDelay;

    engine::GameObject& canvas = engine::CreateGameObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    UIManager& ui = *out.ui;
    ui.winUI = &Child(canvas, "WinUI");
    ui.lostUI = &Child(canvas, "LostUI");
    ui.beforeStartUI = &Child(canvas, "BeforeStartUI");
    ui.scoreUI = &Child(canvas, "ScoreUI");
    ui.multiplierWinUI = &Child(canvas, "MultiplierWinUI");
    ui.offerUI = &Child(canvas, "OfferUI");
    ui.startText = &Child(canvas, "StartText");
    ui.settingsUI = &Child(canvas, "SettingsButton");
    ui.settingsPage = &Child(canvas, "SettingsPage");
    ui.bannerWhiteBox = &Child(canvas, "BannerWhiteBox");
    engine::RectTransform::Of(*ui.bannerWhiteBox).SetSizeDelta({300, 50});
    ui.bannerWhiteBox->SetActive(false);
    for (auto* toggle : {&ui.soundBtn, &ui.hapticBtn}) {
        engine::GameObject& t = Child(*ui.settingsPage, toggle == &ui.soundBtn ? "SoundToggle" : "HapticToggle");
        Child(t, "Icon");
        Child(t, "Off");
        *toggle = &t;
    }
    engine::GameObject& bg = Child(*ui.beforeStartUI, "BeforeStartBg");
    out.beforeStartBg = &bg.AddComponent<engine::Image>();
    out.beforeStartBg->color = engine::Color(0.2f, 0.4f, 0.6f, 1);
    ui.beforeStartBg = out.beforeStartBg;

    engine::GameObject& scorePanel = *ui.scoreUI;
    out.score = &scorePanel.AddComponent<Score>();
    out.score->scoreText = &Child(scorePanel, "ScoreText").AddComponent<engine::Text>();
    out.score->levelText = &Child(scorePanel, "LevelText").AddComponent<engine::Text>();
    out.upgrades->score = out.score;
    for (auto [tr, name] : {std::pair{&out.upgrades->yearUpgradeBtnTr, "Year"},
                            {&out.upgrades->countUpgradeBtnTr, "Count"},
                            {&out.upgrades->rateUpgradeBtnTr, "Rate"},
                            {&out.upgrades->damageUpgradeBtnTr, "Damage"},
                            {&out.upgrades->incomeUpgradeBtnTr, "Income"}})
        *tr = ButtonTr(*ui.beforeStartUI, std::string(name) + "UpgradeButton");

    auto button = [](engine::GameObject& parent, const char* name) -> engine::Button& {
        return Child(parent, name).AddComponent<engine::Button>();
    };
    out.nextLevel = &button(*ui.winUI, "NextLevelButton");
    out.nextLevel->gameObject().AddComponent<TarnwickUIButtonNextLevel>().button = out.nextLevel;
    out.noThanks = &button(*ui.multiplierWinUI, "NoThanksButton");
    auto& noThanks = out.noThanks->gameObject().AddComponent<TarnwickUIButtonNextLevel>();
    noThanks.button = out.noThanks;
    noThanks.isMultiplierNoThanksButton = true;
    out.reload = &button(*ui.lostUI, "ReloadButton");
    out.reload->gameObject().AddComponent<TarnwickUIButtonReloadLevel>().button = out.reload;

    engine::GameObject& shop = engine::CreateGameObject("Shop");
    shop.AddComponent<ShopManager>().shopChild = &Child(shop, "ShopPanel");

    auto vcam = [](const char* id) -> engine::VirtualCamera& {
        auto& cam = engine::CreateGameObject(id).AddComponent<engine::VirtualCamera>();
        cam.id = id;
        return cam;
    };
    out.startCam = &vcam("StartCam");
    out.mainCam = &vcam("MainCam");
    out.levelEndCam = &vcam("LevelEndCam");
    engine::GameObject& rig = engine::CreateGameObject("CameraRig");
    out.cams = &rig.AddComponent<CameraTransition>();
    out.cams->cameras = {TarnwickCamera{out.startCam, "StartCam"}, TarnwickCamera{out.mainCam, "MainCam"},
                         TarnwickCamera{out.levelEndCam, "LevelEndCam"}};
    out.cams->initialCameraId = "StartCam";

    engine::GameObject& crowd = engine::CreateGameObject("Crowd");
    crowd.transform().SetPosition({14.9f, 0.3f, 255.0f});
    crowd.AddComponent<Spawner>();
    crowd.AddComponent<CrowdController>();
    out.yearCanvas = &Child(crowd, "YearCanvas").AddComponent<LookatForYearCanvas>();
    out.yearCanvas->transform().localPosition = {0, 2, 0};

    engine::CreateGameObject("Runner").AddComponent<Tarnwick::RunnerTemplate::MovementController>();
    engine::CreateGameObject("BodyManager").AddComponent<BodyManager>();
    engine::CreateGameObject("Showcase").AddComponent<ObjectShowOnUI>();
    engine::CreateGameObject("Tracker").AddComponent<Tracker>();
    engine::CreateGameObject("SoundManager").AddComponent<SoundManager>();
    engine::CreateGameObject("AdManager").AddComponent<AdManager>();
    engine::CreateGameObject("EventSystem").AddComponent<engine::EventSystem>();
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
