#include "content/SceneAssembly.h"

#include <string>

#include "ads/Tracker.h"
#include "combat/LevelEndController.h"
#include "combat/LevelEndEnemyManager.h"
#include "config/AdRemoteConfig.h"
#include "config/RemoteConfigData.h"
#include "content/CourseAssembly.h"
#include "content/Prefabs.h"
#include "content/Sounds.h"
#include "crowd/CrowdController.h"
#include "crowd/MovementController.h"
#include "crowd/RoadFollow.h"
#include "crowd/Spawner.h"
#include "crowd/TarnwickPoolManager.h"
#include "evolution/BodyManager.h"
#include "evolution/YearManager.h"
#include "evolution/YearText.h"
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
#include "meta/RareCharacterOffer.h"
#include "meta/ShopManager.h"
#include "meta/UpgradeManager.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/UI.h"
#include "platform/UIEvents.h"
#include "save/SaveManager.h"

namespace content {
namespace {

using engine::GameObject;
using engine::Vector2;

// ---- small builders for the UI tree ----

struct Anchor {
    Vector2 min, max, pivot;
};
constexpr Anchor kCentre{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
constexpr Anchor kStretch{{0, 0}, {1, 1}, {0.5f, 0.5f}};
constexpr Anchor kTop{{0.5f, 1}, {0.5f, 1}, {0.5f, 1}};
constexpr Anchor kBottomStretch{{0, 0}, {1, 0}, {0.5f, 0}};
constexpr Anchor kTopLeft{{0, 1}, {0, 1}, {0, 1}};
constexpr Anchor kTopRight{{1, 1}, {1, 1}, {1, 1}};
constexpr Anchor kLeftMiddle{{0, 0.5f}, {0, 0.5f}, {0, 0.5f}};

GameObject& UiObject(const std::string& name, GameObject& parent, const Anchor& a, Vector2 pos, Vector2 size) {
    GameObject& go = engine::CreateGameObject(name);
    go.transform().SetParent(&parent.transform(), false);
    auto& rt = engine::RectTransform::Of(go);
    rt.SetAnchorMin(a.min);
    rt.SetAnchorMax(a.max);
    rt.SetPivot(a.pivot);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(pos);
    return go;
}

// A full-screen panel; hidden until its UI state shows it.
GameObject& Panel(const std::string& name, GameObject& parent, engine::Color colour) {
    GameObject& go = UiObject(name, parent, kStretch, {0, 0}, {0, 0});
    auto& image = go.AddComponent<engine::Image>();
    image.color = colour;
    go.SetActive(false);
    return go;
}

engine::Text& Label(const std::string& name, GameObject& parent, const Anchor& a, Vector2 pos, Vector2 size,
                    std::string text, float fontSize) {
    GameObject& go = UiObject(name, parent, a, pos, size);
    auto& label = go.AddComponent<engine::Text>();
    label.text = std::move(text);
    label.fontSize = fontSize;
    label.raycastTarget = false;
    return label;
}

engine::Button& MakeButton(const std::string& name, GameObject& parent, const Anchor& a, Vector2 pos, Vector2 size,
                           const std::string& caption, engine::Color colour) {
    GameObject& go = UiObject(name, parent, a, pos, size);
    auto& image = go.AddComponent<engine::Image>();
    image.color = colour;
    auto& button = go.AddComponent<engine::Button>();
    if (!caption.empty()) Label(name + "Label", go, kStretch, {0, 0}, {0, 0}, caption, 44);
    return button;
}

// A settings toggle: child 0 its icon, child 1 the marker shown while the setting is off.
engine::Button& Toggle(const std::string& name, GameObject& parent, Vector2 pos, const std::string& caption) {
    engine::Button& button = MakeButton(name, parent, kTop, pos, {200, 200}, "", engine::Color{0.2f, 0.6f, 0.9f, 1});
    GameObject& go = button.gameObject();
    Label(name + "Icon", go, kStretch, {0, 0}, {0, 0}, caption, 40);
    GameObject& off = UiObject("OffMarker", go, kStretch, {0, 0}, {0, 0});
    auto& cross = off.AddComponent<engine::Image>();
    cross.color = engine::Color{0.8f, 0.1f, 0.1f, 0.6f};
    cross.raycastTarget = false;
    off.SetActive(false);
    return button;
}

// The crowd centre's and the road follower's trigger: the same depth, so both reach a corner trigger in
// the same physics step.
constexpr engine::Vector3 kCrowdTriggerSize{1, 2, 1};

constexpr engine::Color kClear{0, 0, 0, 0};
constexpr engine::Color kDim{0, 0, 0, 0.6f};
constexpr engine::Color kGreen{0.2f, 0.75f, 0.3f, 1};
constexpr engine::Color kOrange{0.95f, 0.6f, 0.1f, 1};

// ---- the level scene's parts ----

// The crowd: the runner, its members' spawner and its gate handling share the crowd centre, which
// carries the members as children and meets the triggers; the road follower runs the centre line.
GameObject& BuildCrowd(const LevelData& level) {
    GameObject& pools = engine::CreateGameObject("TarnwickPoolManager");
    auto& poolManager = pools.AddComponent<TarnwickPoolManager>();
    for (const char* name : {"projectiles", "effects", "characters"}) {
        Pool pool;
        pool.name = name;
        poolManager.pools.push_back(std::move(pool));
    }

    GameObject& roadFollow = engine::CreateGameObject("RoadFollow");
    roadFollow.AddComponent<RoadFollow>();
    auto& followTrigger = roadFollow.AddComponent<engine::BoxCollider>();
    followTrigger.isTrigger = true;
    followTrigger.size = kCrowdTriggerSize;

    GameObject& player = engine::CreateGameObject("Player");
    auto& runner = player.AddComponent<Tarnwick::RunnerTemplate::MovementController>();
    runner.forwardSpeed = level.forwardSpeed;
    runner.horizontalSensitivity = level.horizontalSensitivity;
    auto& spawner = player.AddComponent<Spawner>();
    spawner.stickmanTemplate = Prefabs::Find("StickMan");
    spawner.roadFollow = &roadFollow;
    player.AddComponent<CrowdController>();
    auto& trigger = player.AddComponent<engine::BoxCollider>();
    trigger.isTrigger = true;
    trigger.size = kCrowdTriggerSize;
    player.AddComponent<engine::Rigidbody>().isKinematic = true;
    return player;
}

void BuildCameraRig(const LevelData& level, engine::Transform& crowdCentre) {
    GameObject& camGo = engine::CreateGameObject("Main Camera");
    camGo.tag = "MainCamera";
    camGo.AddComponent<engine::Camera>();
    auto& brain = camGo.AddComponent<engine::CameraBrain>();
    switch (level.cameraBlend.style) {
        case CameraBlendDef::Style::Cut:
            brain.defaultBlend.style = engine::CameraBlend::Style::Cut;
            break;
        case CameraBlendDef::Style::EaseInOut:
            brain.defaultBlend.style = engine::CameraBlend::Style::EaseInOut;
            break;
        case CameraBlendDef::Style::Linear:
            brain.defaultBlend.style = engine::CameraBlend::Style::Linear;
            break;
    }
    brain.defaultBlend.time = level.cameraBlend.seconds;

    GameObject& rig = engine::CreateGameObject("CameraRig");
    auto& transition = rig.AddComponent<CameraTransition>();
    transition.initialCameraId = level.initialCameraId;
    for (const CameraDef& def : level.cameras) {
        GameObject& vcGo = engine::CreateGameObject(def.id);
        vcGo.transform().SetParent(&rig.transform(), false);
        vcGo.transform().localPosition = crowdCentre.position() + def.position;
        vcGo.transform().SetLocalEulerAngles(def.rotation);
        // Every view rides with the crowd at its offset and angle, both turned with the crowd's heading so
        // the view stays behind the run after a corner.
        auto& vc = vcGo.AddComponent<engine::VirtualCamera>();
        vc.id = def.id;
        vc.follow = &crowdCentre;
        vc.followOffset = def.position;
        vc.binding = engine::FollowBinding::TargetHeading;
        vc.followRotation = engine::Quaternion::Euler(def.rotation);
        transition.cameras.push_back(TarnwickCamera{engine::Ref<engine::VirtualCamera>(vc), def.id});
    }
}

// The crowd's calendar: the year counter riding above the crowd centre. It faces the before-start view
// and tilts toward the running view when the run starts; the finish hides it.
void BuildYearCanvas(GameObject& player, YearManager& years, CrowdController& crowd) {
    GameObject& yearGo = engine::CreateGameObject("YearCanvas");
    yearGo.transform().SetParent(&player.transform(), false);
    yearGo.transform().localPosition = {0, 3.5f, 0};
    auto& yearCanvas = yearGo.AddComponent<engine::Canvas>();
    yearCanvas.renderMode = engine::RenderMode::WorldSpace;
    engine::RectTransform::Of(yearGo).SetSizeDelta({4, 1});
    yearGo.AddComponent<LookatForYearCanvas>();
    engine::Text& label = Label("YearText", yearGo, kStretch, {0, 0}, {0, 0}, "0", 0.8f);
    auto& counter = label.gameObject().AddComponent<YearText>();
    counter.yearText = &label;
    years.YearText = &counter;
    crowd.calendar = &yearCanvas;
}

Score& BuildCanvas(const LevelData& level) {
    GameObject& canvasGo = engine::CreateGameObject("Canvas");
    auto& canvas = canvasGo.AddComponent<engine::Canvas>();
    canvas.renderMode = engine::RenderMode::ScreenSpaceOverlay;
    canvas.referenceResolution = {1080, 1920};
    auto& ui = canvasGo.AddComponent<UIManager>();
    const engine::Ref<UIManager> uiRef(ui);

    // The before-start screen: a full-screen tap target behind the rest of it.
    GameObject& beforeStart = Panel("BeforeStartUI", canvasGo, kClear);
    ui.beforeStartUI = &beforeStart;
    ui.beforeStartBg = beforeStart.GetComponent<engine::Image>();
    engine::Button& tapToStart = MakeButton("TapToStart", beforeStart, kStretch, {0, 0}, {0, 0}, "", kClear);
    tapToStart.onClick.Add(&ui, [uiRef] {
        if (uiRef) uiRef->BeforeStartGame();
    });
    engine::Text& startText = Label("StartText", beforeStart, kCentre, {0, -300}, {900, 120}, "Tap to start", 64);
    ui.startText = &startText.gameObject();
    GameObject& drag = UiObject("DragGesture", beforeStart, kCentre, {0, -480}, {520, 110});
    auto& dragBg = drag.AddComponent<engine::Image>();
    dragBg.color = engine::Color{0, 0, 0, 0.35f};
    dragBg.raycastTarget = false;
    Label("DragHint", drag, kStretch, {0, 0}, {0, 0}, "<  drag to steer  >", 44);
    ui.dragGesture = &drag;

    auto shopButton = [&](GameObject& parent) -> engine::Button& {
        engine::Button& b = MakeButton("ShopButton", parent, kTopRight, {-40, -180}, {170, 170}, "Shop", kOrange);
        b.onClick.Add(&ui, [uiRef] {
            if (uiRef) uiRef->OpenShop();
        });
        return b;
    };
    engine::Button& beforeStartShop = shopButton(beforeStart);
    GameObject& alert = UiObject("ShopAlertIcon", beforeStartShop.gameObject(), kTopRight, {0, 0}, {50, 50});
    alert.AddComponent<engine::Image>().raycastTarget = false;
    alert.SetActive(false);
    ui.shopAlertIcon = &alert;

    // The money counter stays on screen in every state but the shop: the coin and the money at the
    // top right, the level label at the top centre.
    GameObject& scoreUi = UiObject("ScoreUI", canvasGo, kTopRight, {-40, -40}, {380, 110});
    auto& scoreBg = scoreUi.AddComponent<engine::Image>();
    scoreBg.color = engine::Color{0, 0, 0, 0.35f};
    scoreBg.raycastTarget = false;
    auto& score = scoreUi.AddComponent<Score>();
    score.scoreText = &Label("ScoreText", scoreUi, kCentre, {45, 0}, {270, 100}, "0", 56);
    score.levelText = &Label("LevelText", canvasGo, kTop, {0, -50}, {360, 90}, "", 52);
    GameObject& icon = UiObject("ScoreIcon", scoreUi, kCentre, {-135, 0}, {80, 80});
    auto& coin = icon.AddComponent<engine::Image>();
    coin.color = engine::Color{1.0f, 0.82f, 0.2f, 1};
    coin.raycastTarget = false;
    score.scoreImgTr = &icon.transform();
    ui.scoreUI = &scoreUi;

    GameObject& win = Panel("WinUI", canvasGo, kDim);
    ui.winUI = &win;
    Label("WinTitle", win, kCentre, {0, 400}, {900, 200}, "Level complete", 80);
    engine::Button& toMultiplier =
        MakeButton("WinToMultiplierButton", win, kCentre, {0, -200}, {600, 180}, "Continue", kGreen);
    toMultiplier.onClick.Add(&ui, [uiRef] {
        if (uiRef) uiRef->WinToMultiplierButton();
    });
    engine::Button& winNext = MakeButton("NextLevelButton", win, kCentre, {0, -450}, {500, 140}, "Next level", kOrange);
    winNext.gameObject().AddComponent<TarnwickUIButtonNextLevel>().button = &winNext;
    shopButton(win);

    GameObject& multiplier = Panel("MultiplierWinUI", canvasGo, kDim);
    ui.multiplierWinUI = &multiplier;
    engine::Button& noThanks =
        MakeButton("NextLevelButton", multiplier, kCentre, {0, -500}, {500, 140}, "No thanks", kOrange);
    auto& noThanksNext = noThanks.gameObject().AddComponent<TarnwickUIButtonNextLevel>();
    noThanksNext.button = &noThanks;
    noThanksNext.isMultiplierNoThanksButton = true;
    // The rare-character progress: one bar per rare character, 0 to 5.
    GameObject& rareBar = UiObject("RareCharacterOffer", multiplier, kCentre, {0, 300}, {700, 80});
    auto& rare = rareBar.AddComponent<::RareCharacterOffer>();
    for (int i = 0; i < 6; ++i) {
        GameObject& fill = UiObject("RareFill" + std::to_string(i), rareBar, kStretch, {0, 0}, {0, 0});
        auto& img = fill.AddComponent<engine::Image>();
        img.type = engine::ImageType::Filled;
        img.fillMethod = engine::FillMethod::Horizontal;
        img.SetFillAmount(0);
        img.raycastTarget = false;
        fill.SetActive(false);
        rare.fillImg.push_back(&img);
    }
    ui.RareCharacterOffer = &rare;

    GameObject& lost = Panel("LostUI", canvasGo, kDim);
    ui.lostUI = &lost;
    Label("LostTitle", lost, kCentre, {0, 400}, {900, 200}, "Level failed", 80);
    engine::Button& reload = MakeButton("ReloadButton", lost, kCentre, {0, -200}, {600, 180}, "Try again", kGreen);
    reload.gameObject().AddComponent<TarnwickUIButtonReloadLevel>().button = &reload;

    ui.rareCharacterClaimUI = &Panel("RareCharacterClaimUI", canvasGo, kDim);
    // The level offer; until its year texts, portraits and advert button exist, the decline button is
    // the way on to the next level.
    GameObject& offer = Panel("OfferUI", canvasGo, kDim);
    ui.offerUI = &offer;
    Label("OfferTitle", offer, kCentre, {0, 400}, {900, 200}, "Year offer", 80);
    engine::Button& rejectOffer =
        MakeButton("RejectOfferButton", offer, kCentre, {0, -500}, {500, 140}, "No thanks", kOrange);
    rejectOffer.onClick.Add(&ui, [] { UpgradeManager::I().RejectUpgradeYearWithRewardedButtonByOffer(); });

    // In the before-start screen, so the tap that starts the run takes it away too; the page slides in
    // from the left edge.
    engine::Button& settings =
        MakeButton("SettingsButton", beforeStart, kTopLeft, {40, -180}, {170, 170}, "Settings", kOrange);
    settings.onClick.Add(&ui, [uiRef] {
        if (uiRef) uiRef->OpenSettings();
    });
    settings.gameObject().SetActive(false);
    ui.settingsUI = &settings.gameObject();

    ui.settingsPageOpenX = level.settingsPageOpenX;
    ui.settingsPageClosedX = level.settingsPageClosedX;
    GameObject& page = UiObject("SettingsPage", canvasGo, kLeftMiddle, {level.settingsPageClosedX, 0}, {280, 900});
    page.AddComponent<engine::Image>().color = engine::Color{0.1f, 0.1f, 0.15f, 0.95f};
    page.SetActive(false);
    ui.settingsPage = &page;
    engine::Button& sound = Toggle("SoundToggle", page, {0, -100}, "Sound");
    sound.onClick.Add(&ui, [uiRef] {
        if (uiRef) uiRef->DisableSound();
    });
    ui.soundBtn = &sound.gameObject();
    engine::Button& haptic = Toggle("HapticToggle", page, {0, -350}, "Haptics");
    haptic.onClick.Add(&ui, [uiRef] {
        if (uiRef) uiRef->DisableHaptics();
    });
    ui.hapticBtn = &haptic.gameObject();
    engine::Button& close = MakeButton("SettingsCloseButton", page, kTop, {0, -700}, {200, 120}, "Close", kOrange);
    close.onClick.Add(&ui, [uiRef] {
        if (uiRef) uiRef->CloseSettings();
    });
    ui.exitBtn = &close.gameObject();

    // Behind the advert banner at the bottom edge; the UI manager sizes it and shows it with the banner.
    GameObject& banner = UiObject("BannerWhiteBox", canvasGo, kBottomStretch, {0, 0}, {0, 150});
    banner.AddComponent<engine::Image>().color = engine::Color::white();
    banner.SetActive(false);
    ui.bannerWhiteBox = &banner;

    // The shop: the UI manager takes the shop manager's object as its shop screen on its first frame
    // and shows it in the SHOP state only. The lookup sees active objects only, so the object starts
    // active with nothing to draw; its page below is what the shop opens and closes.
    GameObject& shop = UiObject("ShopUI", canvasGo, kStretch, {0, 0}, {0, 0});
    auto& shopManager = shop.AddComponent<ShopManager>();
    GameObject& shopPage = Panel("ShopPage", shop, engine::Color{0.1f, 0.1f, 0.15f, 1});
    shopManager.shopChild = &shopPage;
    Label("ShopTitle", shopPage, kTop, {0, -80}, {900, 140}, "Shop", 80);
    const engine::Ref<ShopManager> shopRef(shopManager);
    MakeButton("ShopCloseButton", shopPage, kTopRight, {-40, -40}, {150, 150}, "X", kOrange)
        .onClick.Add(&shopManager, [shopRef] {
            if (shopRef) shopRef->CloseShop();
        });
    return score;
}

}  // namespace

void BuildLevelScene(const LevelData& level) {
    // The saved inventory first: the upgrade manager, the year manager and the bodies read it while
    // they wake; the upgrade manager's money then feeds the counter on the canvas.
    engine::CreateGameObject("SaveManager").AddComponent<Save::SaveManager>();
    auto& upgrades = engine::CreateGameObject("UpgradeManager").AddComponent<UpgradeManager>();
    auto& years = engine::CreateGameObject("YearManager").AddComponent<YearManager>();
    years.year = level.startingYear;

    // The remote records read themselves on their first lookup at the latest; placed here they belong
    // to the level and are read afresh with each scene.
    engine::CreateGameObject("RemoteConfigData").AddComponent<RemoteConfigData>();
    engine::CreateGameObject("AdRemoteConfig").AddComponent<AdRemoteConfig>();

    engine::CreateGameObject("GameManager").AddComponent<GameManager>();
    engine::CreateGameObject("InputManager").AddComponent<InputManager>();
    engine::CreateGameObject("LevelManager").AddComponent<LevelManager>();
    GameObject& controlGo = engine::CreateGameObject("GameControl");
    auto& control = controlGo.AddComponent<GameControl>();
    control.winUIDelay = level.winUIDelay;
    control.failUIDelay = level.failUIDelay;
    control.eventSystemPrefab = Prefabs::Find(level.eventSystemTemplate);

    // Every manager the level's code reaches through its accessor, so that none is made on demand
    // (one made so would outlive the scene and stand in for the next scene's own).
    GameObject& player = BuildCrowd(level);
    BuildYearCanvas(player, years, *player.GetComponent<CrowdController>());
    engine::CreateGameObject("BodyManager").AddComponent<BodyManager>();
    engine::CreateGameObject("ObjectShowOnUI").AddComponent<ObjectShowOnUI>();
    engine::CreateGameObject("Tracker").AddComponent<Tracker>();
    BuildSoundManager();
    auto& levelEndSpots = engine::CreateGameObject("LevelEndController").AddComponent<LevelEndController>();
    GameObject& levelEnd = engine::CreateGameObject("LevelEndEnemyManager");
    auto& levelEndEnemies = levelEnd.AddComponent<LevelEndEnemyManager>();
    GameObject& confetti = engine::CreateGameObject("Confetti");
    confetti.transform().SetParent(&levelEnd.transform(), false);
    confetti.SetActive(false);
    levelEndEnemies.confetti = &confetti;
    BuildCourse(level.course, level.forwardSpeed, levelEndSpots);

    BuildCameraRig(level, player.transform());
    upgrades.score = &BuildCanvas(level);
}

}  // namespace content
