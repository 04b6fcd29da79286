#include "content/LevelBuilder.h"

#include <string>

#include "ads/AdManager.h"
#include "ads/ControllerFirebase.h"
#include "ads/InitializeQuilloAdsSDK.h"
#include "ads/Tracker.h"
#include "combat/CombatLayers.h"
#include "combat/LevelEndController.h"
#include "combat/LevelEndEnemyManager.h"
#include "combat/WeaponManager.h"
#include "config/AdRemoteConfig.h"
#include "config/RemoteConfigData.h"
#include "content/AfterWinScreens.h"
#include "content/Catalogue.h"
#include "content/CourseAssembly.h"
#include "content/HazardPrefabs.h"
#include "content/LevelCanvas.h"
#include "content/Prefabs.h"
#include "content/Sounds.h"
#include "content/UiBuild.h"
#include "crowd/CrowdController.h"
#include "crowd/HeadCountText.h"
#include "crowd/MovementController.h"
#include "crowd/RoadFollow.h"
#include "crowd/Spawner.h"
#include "crowd/TarnwickPoolManager.h"
#include "evolution/BodyManager.h"
#include "evolution/Skin.h"
#include "evolution/YearManager.h"
#include "evolution/YearText.h"
#include "framework/CameraTransition.h"
#include "framework/GameControl.h"
#include "framework/GameManager.h"
#include "framework/InputManager.h"
#include "framework/LevelManager.h"
#include "framework/LookatForYearCanvas.h"
#include "framework/UIManager.h"
#include "meta/ObjectShowOnUI.h"
#include "meta/UpgradeManager.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Particles.h"
#include "platform/Physics.h"
#include "platform/UI.h"
#include "save/SaveManager.h"

namespace content {
namespace {

using engine::GameObject;

// What every step reaches: the level's values, the options and the parts made so far.
struct Build {
    const LevelData& level;
    const LevelOptions& options;
    LevelParts& parts;
};

template <typename T>
T& Manager(const char* name) {
    return engine::CreateGameObject(name).AddComponent<T>();
}

// ---- the steps, in the order BuildLevelScene runs them ----

// The saved inventory first: the upgrade manager, the year manager and the bodies read it while they
// wake; the upgrade manager's money then feeds the counter on the canvas.
void SavedState(Build& b) {
    b.parts.save = &Manager<Save::SaveManager>("SaveManager");
    UpgradeManager& upgrades = Manager<UpgradeManager>("UpgradeManager");
    // The local amounts the enemies and the damage read when no remote record gives them; in place
    // before the remote holder takes them as its fallback lists.
    const Catalogue& catalogue = ActiveCatalogue();
    upgrades.damageUpgradeAmounts = catalogue.amounts.damageUpgradeAmounts;
    upgrades.incomeUpgradeAmounts = catalogue.amounts.incomeUpgradeAmounts;
    upgrades.enemyExtraHealthPerLevel = catalogue.amounts.enemyExtraHealthPerLevel;
    upgrades.extraIncomePerLevel = catalogue.amounts.extraIncomePerLevel;
    b.parts.upgrades = &upgrades;
    YearManager& years = Manager<YearManager>("YearManager");
    years.year = b.level.startingYear;
    b.parts.years = &years;
}

// The remote records read themselves on their first lookup at the latest; placed here they belong to
// the level and are read afresh with each scene.
void RemoteRecords(Build& b) {
    b.parts.remote = &Manager<RemoteConfigData>("RemoteConfigData");
    Manager<AdRemoteConfig>("AdRemoteConfig");
}

void LevelFlow(Build& b) {
    Manager<GameManager>("GameManager");
    Manager<InputManager>("InputManager");
    b.parts.levels = &Manager<LevelManager>("LevelManager");
    GameControl& control = Manager<GameControl>("GameControl");
    control.winUIDelay = b.level.winUIDelay;
    control.failUIDelay = b.level.failUIDelay;
    control.eventSystemPrefab = Prefabs::Find(b.level.eventSystemTemplate, PrefabKind::EventSystem);
    b.parts.control = &control;
}

constexpr int kShotsPerKind = 1500;

void Pools(Build& b) {
    TarnwickPoolManager& pools = Manager<TarnwickPoolManager>("TarnwickPoolManager");
    for (const std::string& name : b.options.pools) {
        Pool pool;
        pool.name = name;
        // Hit effects are spawned and left: the pool puts each away after its delay.
        pool.autoDespawnEnabled = name == "effects";
        // Enough shots of one kind for a big crowd's volley in the air at once: a shot is only taken
        // back in flight when every copy is flying.
        if (pool.name == "projectiles") pool.poolLimit = kShotsPerKind;
        pools.pools.push_back(std::move(pool));
    }
    b.parts.pools = &pools;
}

// The crowd centre's and the road follower's trigger: the same depth, so both reach a corner trigger in
// the same physics step.
constexpr engine::Vector3 kCrowdTriggerSize{1, 2, 1};

// The crowd: the runner, its members' spawner and its gate handling share the crowd centre, which
// carries the members as children and meets the triggers; the road follower runs the centre line.
void Crowd(Build& b) {
    GameObject& roadFollow = engine::CreateGameObject("RoadFollow");
    roadFollow.layer = kCrowdCentreLayer;
    roadFollow.AddComponent<RoadFollow>();
    auto& followTrigger = roadFollow.AddComponent<engine::BoxCollider>();
    followTrigger.isTrigger = true;
    followTrigger.size = kCrowdTriggerSize;

    // Tagged for the enemies' wake volumes, which answer the crowd centre only.
    GameObject& player = engine::CreateGameObject("Player");
    player.tag = "Player";
    player.layer = kCrowdCentreLayer;
    auto& runner = player.AddComponent<Tarnwick::RunnerTemplate::MovementController>();
    runner.forwardSpeed = b.level.forwardSpeed;
    runner.horizontalSensitivity = b.level.horizontalSensitivity;
    auto& spawner = player.AddComponent<Spawner>();
    spawner.stickmanTemplate = Prefabs::Find("StickMan", PrefabKind::CrowdMember);
    spawner.roadFollow = &roadFollow;
    spawner.petPrefab = hazards::Pet();
    auto& crowd = player.AddComponent<CrowdController>();
    auto& trigger = player.AddComponent<engine::BoxCollider>();
    trigger.isTrigger = true;
    trigger.size = kCrowdTriggerSize;
    player.AddComponent<engine::Rigidbody>().isKinematic = true;
    b.parts.roadFollow = &roadFollow;
    b.parts.runner = &runner;
    b.parts.spawner = &spawner;
    b.parts.crowd = &crowd;
}

// The crowd's numbers, riding just over the heads, so they stay on the crowd on screen and clear of the
// gate labels ahead: the head count on a blue badge and, beside it, the year marked as a year. The
// canvas faces the before-start view and tilts toward the running view when the run starts; the finish
// hides it, and so does an emptied crowd.
void YearCanvas(Build& b) {
    GameObject& yearGo = engine::CreateGameObject("YearCanvas");
    yearGo.transform().SetParent(&b.parts.crowd->transform(), false);
    // The canvas itself stands where the year display's rig puts it (and tilts it with the run); the
    // labels hang kLabelsDrop below it along its face, so they stand just over the heads.
    constexpr float kLabelsDrop = 2.5f;
    yearGo.transform().localPosition = {0, 2.2f + kLabelsDrop, 0};
    auto& yearCanvas = yearGo.AddComponent<engine::Canvas>();
    yearCanvas.renderMode = engine::RenderMode::WorldSpace;
    engine::RectTransform::Of(yearGo).SetSizeDelta({3, 1.2f});
    b.parts.yearCanvas = &yearGo.AddComponent<LookatForYearCanvas>();
    GameObject& labels = ui::UiObject("CrowdLabels", yearGo, ui::kStretch, {0, -kLabelsDrop}, {0, 0});

    GameObject& badge = ui::UiObject("HeadCountBadge", labels, ui::kTop, {-0.5f, 0}, {1.0f, 0.62f});
    auto& badgeImage = badge.AddComponent<engine::Image>();
    badgeImage.color = engine::Color{0.13f, 0.45f, 0.95f, 1};
    badgeImage.sprite = "round";
    badgeImage.raycastTarget = false;
    engine::Text& count = ui::Label("HeadCountText", badge, ui::kStretch, {0, 0}, {0, 0}, "1", 0.46f);
    auto& heads = yearGo.AddComponent<HeadCountText>();
    heads.spawner = b.parts.spawner;
    heads.countText = &count;
    heads.labels = &labels;

    engine::Text& caption = ui::Label("YearCaption", labels, ui::kTop, {0.65f, 0}, {1.1f, 0.24f}, "YEAR", 0.2f);
    caption.alignment = engine::TextAlignment::Left;
    engine::Text& label = ui::Label("YearText", labels, ui::kTop, {0.65f, -0.2f}, {1.1f, 0.44f}, "0", 0.36f);
    label.alignment = engine::TextAlignment::Left;
    auto& counter = label.gameObject().AddComponent<YearText>();
    counter.yearText = &label;
    b.parts.years->YearText = &counter;
    b.parts.crowd->calendar = &yearCanvas;
}

// Every manager the level's code reaches through its accessor, so that none is made on demand (one
// made so would outlive the scene and stand in for the next scene's own).
void Services(Build& b) {
    b.parts.roster = &Manager<BodyManager>("BodyManager");
    Manager<ObjectShowOnUI>("ObjectShowOnUI");
    Manager<Tracker>("Tracker");
    BuildSoundManager();
    const Catalogue& catalogue = ActiveCatalogue();
    auto& skins = Manager<SkinManager>("SkinManager");
    skins.skinSOs = catalogue.skins;
    skins.skinPackObjects = catalogue.skinPacks;
    // The run's weapon catalogue lives from the start scene on; a level built on its own gets its own.
    if (!engine::FindFirstObjectOfType<WeaponManager>())
        Manager<WeaponManager>("WeaponManager").weapons = catalogue.weapons;
}

void LevelEnd(Build& b) {
    b.parts.levelEndSpots = &Manager<LevelEndController>("LevelEndController");
    GameObject& levelEnd = engine::CreateGameObject("LevelEndEnemyManager");
    auto& formation = levelEnd.AddComponent<LevelEndEnemyManager>();
    GameObject& confetti = engine::CreateGameObject("Confetti");
    confetti.transform().SetParent(&levelEnd.transform(), false);
    // Paper in four colours showering over the crowd.
    const engine::Color colours[] = {
        {1.0f, 0.3f, 0.35f, 1}, {1.0f, 0.85f, 0.2f, 1}, {0.3f, 0.8f, 1.0f, 1}, {0.5f, 1.0f, 0.4f, 1}};
    for (int i = 0; i < 4; ++i) {
        GameObject& shower = engine::CreateGameObject("ConfettiShower");
        shower.transform().SetParent(&confetti.transform(), false);
        shower.transform().localPosition = {static_cast<float>(i) * 1.5f - 2.25f, 0, static_cast<float>(i % 2)};
        shower.transform().localScale = {9, 6, 7};
        auto& paper = shower.AddComponent<engine::ParticleSystem>();
        paper.main().loop = true;
        paper.main().playOnAwake = true;
        paper.main().duration = 0.6f + 0.1f * static_cast<float>(i);
        paper.main().startLifetime = 1.4f;
        paper.main().startSize = 1.6f;
        paper.main().startColor = colours[i];
    }
    confetti.SetActive(false);
    formation.confetti = &confetti;
    b.parts.formation = &formation;
}

void Course(Build& b) {
    BuildCourse(b.level.course, b.level.forwardSpeed, *b.parts.levelEndSpots, b.level.fighters,
                b.parts.formation.get());
}

engine::CameraBlend::Style BlendStyle(CameraBlendDef::Style style) {
    switch (style) {
        case CameraBlendDef::Style::Cut:
            return engine::CameraBlend::Style::Cut;
        case CameraBlendDef::Style::Linear:
            return engine::CameraBlend::Style::Linear;
        case CameraBlendDef::Style::EaseInOut:
            break;
    }
    return engine::CameraBlend::Style::EaseInOut;
}

void CameraRig(Build& b) {
    engine::Transform& crowdCentre = b.parts.crowd->transform();
    GameObject& camGo = engine::CreateGameObject("Main Camera");
    camGo.tag = "MainCamera";
    // The screen UI's models (the shop's display platforms) are left to the camera over the UI.
    camGo.AddComponent<engine::Camera>().cullingMask =
        engine::Layers::Everything & ~engine::Layers::Bit(engine::Layers::UIModels);
    auto& brain = camGo.AddComponent<engine::CameraBrain>();
    brain.defaultBlend.style = BlendStyle(b.level.cameraBlend.style);
    brain.defaultBlend.time = b.level.cameraBlend.seconds;

    GameObject& rig = engine::CreateGameObject("CameraRig");
    auto& transition = rig.AddComponent<CameraTransition>();
    transition.initialCameraId = b.level.initialCameraId;
    for (const CameraDef& def : b.level.cameras) {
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
    b.parts.cameras = &transition;
}

void Canvas(Build& b) {
    BuildLevelCanvas(b.level, b.parts);
    BuildShowcase(b.parts);
    b.parts.upgrades->score = b.parts.score;
}

}  // namespace

void BuildAppWideObjects() {
    // One advert manager lives for the whole run: it keeps itself across scene loads, and shows the
    // banner once the advert service has started (InitializeQuilloAdsSDK, below, starts it).
    Manager<AdManager>("AdManager");
    // The impression controller keeps itself across scene loads too, so every advert of the run is
    // logged with its revenue.
    Manager<ControllerFirebase>("ControllerFirebase");
    Manager<InitializeQuilloAdsSDK>("InitializeQuilloAdsSDK");
    // The weapon catalogue and the record of this run's pick-ups: a weapon picked up in a level is
    // handed out again when that level is retried.
    WeaponManager& weapons = Manager<WeaponManager>("WeaponManager");
    weapons.weapons = ActiveCatalogue().weapons;
    engine::DontDestroyOnLoad(weapons.gameObject());
}

LevelParts BuildLevelScene(const LevelData& level, const LevelOptions& options) {
    LevelParts parts;
    Build b{level, options, parts};
    if (options.appWide) BuildAppWideObjects();
    IgnoreHarmlessLayerPairs();
    // The scene in creation order: each step's objects wake in this order, after the whole scene is
    // built, and a step may fill fields from what earlier steps made. A new component goes in as a step
    // at the place its creation hook needs (a manager that reads the saved state or the year after
    // SavedState; something placed on the road after Course; a screen in the canvas's own list).
    SavedState(b);
    RemoteRecords(b);
    LevelFlow(b);
    Pools(b);
    Crowd(b);
    YearCanvas(b);
    Services(b);
    LevelEnd(b);
    Course(b);
    CameraRig(b);
    Canvas(b);
    return parts;
}

}  // namespace content
