// A level scene built from a level file, in process: every reference the level flow reads is filled,
// every named button is there, and the managers come in the order their creation hooks need.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "combat/CombatLayers.h"
#include "content/LevelBuilder.h"
#include "content/LevelFile.h"
#include "evolution/YearManager.h"
#include "framework/CameraTransition.h"
#include "framework/GameControl.h"
#include "framework/Score.h"
#include "framework/UIManager.h"
#include "meta/UpgradeManager.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/UIEvents.h"
#include "save/SaveManager.h"

namespace {

// Builds a level scene in process from a small JSON level and checks its wiring without playing it
// through the executable. SetUp parses the level, registers a two-scene build list and loads the
// second scene, so each test starts on a freshly built scene. The tests then reach objects through
// the engine's object list: by component type, by name or by position in that list. Only the
// camera test advances time; the others read the scene as it stands right after loading.
class LevelScene : public ::testing::Test {
  protected:
    void SetUp() override {
        // The JSON gives only three settings, so whatever else the tests find comes from the
        // builder's and parser's defaults. The two delays differ from each other, so swapping them
        // would show up in the level control test.
        level_ = content::ParseLevel(R"({"winUIDelay": 0.75, "failUIDelay": 0.5, "initialCameraId": "MainCam"})",
                                     "test.json");
        // A local copy lets the scene lambda capture the level by value; naming the member there
        // would capture the fixture's pointer instead.
        const content::LevelData level = level_;
        engine_.SetBuildList({{"Start", [] {}}, {"Level", [level] { content::BuildLevelScene(level); }}});
        // Index 1 is "Level"; index 0 is a "Start" scene whose builder does nothing.
        engine_.LoadSceneImmediate(1);
    }

    // Gives the first match in the engine's object order, or null when no object has a T, so
    // callers assert on the result before using it where a missing one is possible.
    template <typename T>
    T* Find() {
        for (engine::GameObject* go : engine_.objects())
            if (T* c = go->GetComponent<T>()) return c;
        return nullptr;
    }
    // The component must not be null, as it is dereferenced to reach its object. An object missing
    // from the list would give the list's size, one past the last index.
    int IndexOf(const engine::Component* c) {
        const auto& objs = engine_.objects();
        return static_cast<int>(std::find(objs.begin(), objs.end(), &c->gameObject()) - objs.begin());
    }
    std::vector<engine::GameObject*> Named(const std::string& name) {
        std::vector<engine::GameObject*> out;
        for (engine::GameObject* go : engine_.objects())
            if (go->name == name) out.push_back(go);
        return out;
    }

    content::LevelData level_;
    engine::Engine engine_;
};

TEST_F(LevelScene, TheUIManagerHasEveryPanelAndToggle) {
    UIManager* ui = Find<UIManager>();
    ASSERT_NE(ui, nullptr);
    // Pairs each reference's address with its name, so a failure in the loop below says which one
    // is empty.
    const std::pair<const char*, const UIManager::GameObjectRef*> refs[] = {
        {"winUI", &ui->winUI},
        {"lostUI", &ui->lostUI},
        {"beforeStartUI", &ui->beforeStartUI},
        {"scoreUI", &ui->scoreUI},
        {"multiplierWinUI", &ui->multiplierWinUI},
        {"dragGesture", &ui->dragGesture},
        {"rareCharacterClaimUI", &ui->rareCharacterClaimUI},
        {"offerUI", &ui->offerUI},
        {"startText", &ui->startText},
        {"bannerWhiteBox", &ui->bannerWhiteBox},
        {"shopAlertIcon", &ui->shopAlertIcon},
        {"settingsUI", &ui->settingsUI},
        {"settingsPage", &ui->settingsPage},
        {"hapticBtn", &ui->hapticBtn},
        {"soundBtn", &ui->soundBtn},
        {"exitBtn", &ui->exitBtn},
    };
    for (const auto& [name, ref] : refs) EXPECT_TRUE(*ref) << name;
    EXPECT_TRUE(ui->beforeStartBg);
    EXPECT_TRUE(ui->RareCharacterOffer);
    // Asserted rather than expected, because the next lines dereference it.
    ASSERT_TRUE(ui->score) << "the money counter is found on scoreUI";
    EXPECT_EQ(ui->score.get(), ui->scoreUI->GetComponent<Score>());
    EXPECT_TRUE(ui->score->scoreText && ui->score->levelText && ui->score->scoreImgTr);
    for (const UIManager::GameObjectRef* toggle : {&ui->soundBtn, &ui->hapticBtn}) {
        // The child at index 1 is read next, so fewer than two children has to end the test here.
        ASSERT_GE((*toggle)->transform().childCount(), 2);
        EXPECT_EQ((*toggle)->transform().GetChild(1).gameObject().name, "OffMarker");
    }
    EXPECT_TRUE(ui->bannerWhiteBox->GetComponent<engine::RectTransform>());
    EXPECT_FLOAT_EQ(ui->settingsPageClosedX, -280.0f);
}

TEST_F(LevelScene, EveryNamedButtonIsThere) {
    for (const char* name : {"TapToStart", "NextLevelButton", "ReloadButton", "WinToMultiplierButton", "SettingsButton",
                             "SettingsCloseButton", "SoundToggle", "HapticToggle", "ShopButton"}) {
        const auto found = Named(name);
        ASSERT_FALSE(found.empty()) << name;
        // Checks each object sharing the name, not just the first: both NextLevelButton objects
        // need their own Button.
        for (engine::GameObject* go : found) EXPECT_NE(go->GetComponent<engine::Button>(), nullptr) << name;
    }
    // One next-level button on the win screen, the declining one on the multiplier screen.
    EXPECT_EQ(Named("NextLevelButton").size(), 2u);
}

TEST_F(LevelScene, TheLevelFileSetsTheLevelControlAndTheCameraRig) {
    GameControl* control = Find<GameControl>();
    ASSERT_NE(control, nullptr);
    EXPECT_FLOAT_EQ(control->winUIDelay, 0.75f);
    EXPECT_FLOAT_EQ(control->failUIDelay, 0.5f);
    EXPECT_TRUE(control->eventSystemPrefab);
    CameraTransition* rig = Find<CameraTransition>();
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->initialCameraId, "MainCam");
    std::vector<std::string> ids;
    for (const TarnwickCamera& cam : rig->cameras) {
        EXPECT_TRUE(cam.camera) << cam.cameraID;
        ids.push_back(cam.cameraID);
    }
    // Compares the whole list, so an extra, missing or reordered camera fails. The level names no
    // cameras, so these three are the default rig.
    EXPECT_EQ(ids, (std::vector<std::string>{"StartCam", "MainCam", "LevelEndCam"}));
}

// After the start tap the running view goes live and, like every view, rides with the crowd.
TEST_F(LevelScene, TheCamerasFollowTheCrowdAndTheRunSwitchesToTheMainView) {
    // Gives the brain some frames to choose a live camera before it is asked for one.
    engine_.RunSeconds(0.2f);
    auto* brain = Find<engine::CameraBrain>();
    ASSERT_NE(brain, nullptr);
    ASSERT_NE(brain->activeVirtualCamera(), nullptr);
    EXPECT_EQ(brain->activeVirtualCamera()->cameraId(), "MainCam") << "the level file's initial camera";
    GameControl* control = Find<GameControl>();
    control->BeforeStartButton();
    // Taken after the start call but before time moves on, so the difference in z covers just the
    // three seconds that follow.
    const engine::Vector3 before = brain->transform().position();
    engine_.RunSeconds(3.0f);
    const engine::Vector3 after = brain->transform().position();
    EXPECT_GT(after.z, before.z + 5.0f) << "the crowd ran forward and the camera came along";
    EXPECT_NEAR(brain->transform().position().y, 10.0f, 0.01f) << "MainCam's offset height";
}

TEST_F(LevelScene, TheSaveUpgradeAndYearManagersComeFirstInThatOrder) {
    const int save = IndexOf(Find<Save::SaveManager>());
    const int upgrade = IndexOf(Find<UpgradeManager>());
    const int year = IndexOf(Find<YearManager>());
    // Save must be the very first object. The strict comparisons after it allow others in between:
    // 0, 2, 5, 9 would pass, while two managers on one object would share an index and fail.
    EXPECT_EQ(save, 0);
    EXPECT_LT(save, upgrade);
    EXPECT_LT(upgrade, year);
    EXPECT_LT(year, IndexOf(Find<GameControl>()));
    EXPECT_EQ(Find<UpgradeManager>()->score.get(), Find<Score>());
}

// The crowd centre and the road follower pass by their own bodies unheard, and meet everything else a
// level puts in their way: gates, corners and the finish (the default layer), shots and enemy bullets,
// and the enemies' wake volumes, which wake only for the crowd centre.
TEST_F(LevelScene, TheCrowdCentreAndTheRoadFollowerMeetAllButTheirOwnBodies) {
    const engine::PhysicsWorld& world = engine_.GetSystem<engine::PhysicsWorld>();
    for (const char* name : {"Player", "RoadFollow"}) {
        const auto found = Named(name);
        // Exactly one object may bear the name, otherwise the layer read from the first would not
        // speak for the rest.
        ASSERT_EQ(found.size(), 1u) << name;
        const int layer = found[0]->layer;
        // True means the two layers pass through each other, so this is the one pairing expected
        // to be ignored. The loop below expects false, also for the object's own layer against
        // itself.
        EXPECT_TRUE(world.GetIgnoreLayerCollision(layer, kMemberLayer)) << name;
        for (const int other : {0, kShotLayer, kEnemyBulletLayer, kEnemyWakeLayer, layer})
            EXPECT_FALSE(world.GetIgnoreLayerCollision(layer, other)) << name << " and layer " << other;
    }
}

}  // namespace
