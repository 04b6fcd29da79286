/*
 * Steps an engine by hand to check two ways of controlling cameras: a CameraManager that holds the
 * main camera at an offset from the crowd, and a CameraTransition that turns virtual cameras on
 * and off by id. The follow tests share a rig, move the crowd, advance time and then read the
 * camera's transform.
 */
#include "platform/Camera.h"

#include <gtest/gtest.h>

#include "framework/CameraManager.h"
#include "framework/CameraTransition.h"
#include "platform/Engine.h"

namespace {

// Members are initialised in declaration order, so the engine has to stay first: the objects after
// it are created while it exists.
struct FollowRig : ::testing::Test {
    engine::Engine e;
    engine::GameObject& camGo = engine::CreateGameObject("Main Camera");
    engine::GameObject& crowd = engine::CreateGameObject("Crowd");
    CameraManager* rig = nullptr;

    FollowRig() {
        camGo.tag = "MainCamera";
        camGo.AddComponent<engine::Camera>();
        rig = &engine::CreateGameObject("CameraManager").AddComponent<CameraManager>();
        rig->Spawner = &crowd.transform();
        rig->_offset = {3, 8, -10};
        rig->_camRotation = {30, 0, 0};
        rig->isFollowingOnXAxis = true;
        rig->_camChildForData = &engine::CreateGameObject("LookData").transform();
    }
};

TEST_F(FollowRig, AtSpeedSixTheCameraKeepsExactlyTheOffset) {
    e.Step(0.02f);
    for (int i = 0; i < 50; ++i) {
        // The crowd moves before each step and the distance is read after it, so a camera lagging
        // even one step behind would miss the 0.001 tolerance.
        crowd.transform().Translate({0.1f, 0, 0.5f});
        e.Step(0.02f);
        const engine::Vector3 d = camGo.transform().position() - crowd.transform().position();
        ASSERT_NEAR(d.x, 3, 1e-3f);
        ASSERT_NEAR(d.y, 8, 1e-3f);
        ASSERT_NEAR(d.z, -10, 1e-3f);
    }
    EXPECT_EQ(CameraManager::Instance(), rig);
}

TEST_F(FollowRig, XFollowsOnlyWhenAskedAndTheRotationTurnsAtMostItsSpeedPerStep) {
    rig->isFollowingOnXAxis = false;
    crowd.transform().SetPosition({5, 0, 0});
    e.Step(0.02f);
    EXPECT_NEAR(camGo.transform().position().x, 0, 1e-4f);
    // One step of 0.02 s turns the camera 6 degrees, which is 300 degrees per second. The full 30
    // degrees therefore need five steps, well within the second that follows.
    EXPECT_NEAR(engine::Quaternion::Angle(engine::Quaternion::identity(), camGo.transform().rotation()), 6.0f, 0.01f);
    e.RunSeconds(1.0f, 50);
    EXPECT_NEAR(camGo.transform().eulerAngles().x, 30.0f, 0.01f);
}

TEST_F(FollowRig, AfterTheLevelEndMoveTheCameraNoLongerFollows) {
    engine::GameObject& end = engine::CreateGameObject("LevelEndPos");
    end.transform().SetPosition({0, 20, 300});
    rig->levelEndPos = &end.transform();
    e.Step(0.02f);
    rig->LevelEndMove();
    EXPECT_TRUE(rig->isLevelEnd);
    e.RunSeconds(1.2f, 50);
    // The crowd is moved after the end move has had time to finish. A camera still following would
    // go to y = 8 and z = 90 instead of staying at 20 and 300.
    crowd.transform().SetPosition({0, 0, 100});
    e.RunSeconds(0.2f, 50);
    const engine::Vector3 p = camGo.transform().position();
    EXPECT_NEAR(p.y, 20, 1e-3f);
    EXPECT_NEAR(p.z, 300, 1e-3f);
}

TEST(CameraSwitch, OnlyTheNamedCameraStaysOnAndAnUnknownIdLeavesNone) {
    engine::Engine e;
    auto& a = engine::CreateGameObject("A").AddComponent<engine::VirtualCamera>();
    auto& b = engine::CreateGameObject("LevelEndCam").AddComponent<engine::VirtualCamera>();
    auto& rig = engine::CreateGameObject("Rig").AddComponent<CameraTransition>();
    rig.cameras = {TarnwickCamera{&a, "A"}, TarnwickCamera{&b, "LevelEndCam"}};
    rig.TransitionTo("LevelEndCam");
    EXPECT_FALSE(a.gameObject().activeSelf());
    EXPECT_TRUE(b.gameObject().activeSelf());
    EXPECT_TRUE(b.isLive());
    // The id matches no entry, so the camera that was on is switched off as well and nothing takes
    // its place.
    rig.TransitionTo("Nowhere");
    EXPECT_FALSE(a.gameObject().activeSelf());
    EXPECT_FALSE(b.gameObject().activeSelf());
}

}  // namespace
