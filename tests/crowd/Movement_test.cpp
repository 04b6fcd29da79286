// The runner's forward run and finger steering, corner turns and headings, the road follower, the
// remote road look, the moving bridge and the joystick read-out.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "config/RemoteConfigData.h"
#include "crowd/EnvironmentManager.h"
#include "crowd/MovementController.h"
#include "crowd/MovingBridge.h"
#include "crowd/Road.h"
#include "crowd/RoadFollow.h"
#include "crowd/RotationTrigger.h"
#include "crowd/TarnwickJoystick.h"
#include "framework/GameControl.h"
#include "framework/InputManager.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Physics.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using Direction = MovementController::Direction;

// A fixed frame length makes the distances exact: a speed of 6 gives 0.1 units a frame.
constexpr float kFrame = 1.0f / 60;

// A scene with nothing but a runner in it. The engine owns the runner, so the pointer is good for
// as long as this struct lives.
struct Runner {
    engine::Engine engine;
    MovementController* runner = nullptr;

    Runner() {
        engine::GameObject& go = engine.CreateGameObject("Player");
        runner = &go.AddComponent<MovementController>();
        // Standing still leaves steering as the only thing that moves the runner, and a
        // sensitivity of 0.01 turns 100 pixels into 1 unit.
        runner->forwardSpeed = 0;
        runner->horizontalSensitivity = 0.01f;
        engine.Step(kFrame);  // first frame: the runner takes its transform
    }
    engine::Input& input() { return engine::Input::Current(); }
    float x() const { return runner->transform().position().x; }
    // One finger goes down, then drags `dx` pixels in the next frame.
    void Drag(float dx) {
        // The press needs a frame of its own, because the first frame of a touch moves nothing;
        // pressing and dragging in one step would lose the movement.
        input().FingerDown(0, {500, 500});
        engine.Step(kFrame);
        input().FingerMove(0, {500 + dx, 500});
        engine.Step(kFrame);
    }
};

TEST(Steering, AtAWallOnlyAMovementAwayFromItRemains) {
    struct Case {
        bool leftWall, rightWall;
        float dragPixels;
        float expectedX;
        bool leftAfter, rightAfter;
    };
    // The expected x is the drag times 0.01, so 50 pixels give 0.5. A wall flag is cleared only by
    // steering away from that wall; pushing against it moves nothing and leaves the flag set.
    const Case cases[] = {
        {true, false, 50, 0.5f, false, false},    // away from the left wall: flag cleared, moves right
        {true, false, -50, 0.0f, true, false},    // into the left wall: nothing
        {false, true, -50, -0.5f, false, false},  // away from the right wall
        {false, true, 50, 0.0f, false, true},     // into the right wall
        {false, false, -30, -0.3f, false, false},
    };
    for (const Case& c : cases) {
        Runner r;
        r.runner->isLeftWall = c.leftWall;
        r.runner->isRightWall = c.rightWall;
        r.Drag(c.dragPixels);
        SCOPED_TRACE(c.dragPixels);
        EXPECT_NEAR(r.x(), c.expectedX, 1e-5f);
        EXPECT_EQ(r.runner->isLeftWall, c.leftAfter);
        EXPECT_EQ(r.runner->isRightWall, c.rightAfter);
    }
}

TEST(Steering, TheFirstFrameOfATouchAndAReleasedFingerMoveNothing) {
    Runner r;
    r.input().FingerDown(0, {500, 500});
    r.input().FingerMove(0, {600, 500});  // down and moved before the first frame sees it
    r.engine.Step(kFrame);
    EXPECT_FLOAT_EQ(r.x(), 0.0f);

    // The finger moves and lifts before the next frame. What that last movement does is left open;
    // the position afterwards only serves as the base for the check that a lifted finger no longer
    // steers.
    r.input().FingerMove(0, {700, 500});
    r.input().FingerUp(0, {700, 500});
    r.engine.Step(kFrame);
    r.engine.Step(kFrame);
    const float afterRelease = r.x();
    r.input().FingerMove(0, {900, 500});
    r.engine.Step(kFrame);
    EXPECT_FLOAT_EQ(r.x(), afterRelease);
}

TEST(Steering, TheStepReBasesTheFingersStartAndIsInTheRunnersOwnSpace) {
    Runner r;
    // With a yaw of 90 degrees, 40 pixels to the right become 0.4 along the runner's own x, which
    // is -0.4 on world z. A step in world space would have changed x instead.
    r.runner->transform().SetEulerAngles({0, 90, 0});  // heading +x: its own x is world -z
    r.Drag(40);
    EXPECT_NEAR(r.runner->transform().position().z, -0.4f, 1e-5f);
    EXPECT_NEAR(r.runner->transform().position().x, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(r.runner->_moveX, 0.4f);
    // After the step the finger's start has been moved up to its last position, so the next frame
    // measures only new movement. Without this, a finger held still would go on steering by the
    // whole drag.
    const engine::Finger& f = r.input().fingers().front();
    EXPECT_EQ(f.startScreenPosition, f.lastScreenPosition);
}

// A drag across the whole screen steers as far whatever the screen's width: finger movement counts in
// pixels of the 1080-wide reference screen, so a 540-wide window's pixel counts twice.
TEST(Steering, AFingerMovementCountsInTheReferenceScreensPixels) {
    // Each width ends at 108 reference pixels: 108 x 1, 54 x 2 and 216 x 0.5. Times 0.01 that is
    // 1.08 units.
    for (const int width : {1080, 540, 2160}) {
        Runner r;
        // The resolution is set after the runner's scene is built and before the drag, so the
        // scale has to follow the width in use at the time of the drag.
        engine::Screen::SetResolution(width, width * 16 / 9);
        r.Drag(static_cast<float>(width) / 10);  // a tenth of the screen's width
        EXPECT_NEAR(r.x(), 1.08f, 1e-4f) << width;
    }
}

TEST(ForwardRun, MovesAlongItsOwnForwardOnlyWhileItMayMove) {
    Runner r;
    r.runner->forwardSpeed = 6;
    r.engine.RunSeconds(1.0f);
    // The tolerance is a little over one frame's travel, 6 / 60 = 0.1, so one frame more or less
    // in the second doesn't fail the test.
    EXPECT_NEAR(r.runner->transform().position().z, 6.0f, 0.11f);
    // One flag holds back both the run and the steering. The finger still goes down and drags
    // here, and the position has to stay exactly the same.
    r.runner->canPlayerMove = false;
    const Vector3 stopped = r.runner->transform().position();
    r.input().FingerDown(0, {0, 0});
    r.engine.Step(kFrame);
    r.input().FingerMove(0, {300, 0});
    r.engine.RunSeconds(0.5f);
    EXPECT_EQ(r.runner->transform().position(), stopped);  // no run and no steering
}

TEST(Headings, TurnTable) {
    struct Case {
        Direction from, dir, to;
    };
    // The second value is a turn as seen from the heading, not a new heading: Right turning Right
    // gives Back, and Right turning Left gives Forward. Forward and Back are no turns and leave
    // the heading as it is.
    const Case cases[] = {
        {Direction::Forward, Direction::Left, Direction::Left},
        {Direction::Forward, Direction::Right, Direction::Right},
        {Direction::Right, Direction::Left, Direction::Forward},
        {Direction::Right, Direction::Right, Direction::Back},
        {Direction::Left, Direction::Left, Direction::Back},
        {Direction::Left, Direction::Right, Direction::Forward},
        {Direction::Back, Direction::Left, Direction::Right},
        {Direction::Back, Direction::Right, Direction::Left},
        {Direction::Back, Direction::Forward, Direction::Back},
        {Direction::Right, Direction::Back, Direction::Right},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MovementController::HeadingAfter(c.from, c.dir), c.to)
            << static_cast<int>(c.from) << " turning " << static_cast<int>(c.dir);
    EXPECT_THROW(MovementController::HeadingAfter(static_cast<Direction>(7), Direction::Left), std::out_of_range);
}

// The heading and the visible rotation are separate: Rotate sets currentDir at once, while the
// body follows over 1.5 seconds. Code that asks for the heading in mid-turn already gets the new
// one.
TEST(Headings, TurnsTweenAQuarterTurnOverOneAndAHalfSeconds) {
    Runner r;
    r.runner->Rotate(Direction::Right);
    EXPECT_EQ(r.runner->currentDir, Direction::Right);  // the heading changes at once
    r.engine.RunSeconds(0.75f);
    // Out-quad at half time has covered 1 - 0.5 x 0.5 = 0.75 of the way, about 67.5 degrees. A
    // linear turn would be at 45, and the upper bound rules out a turn that has already ended.
    const float midway = r.runner->transform().eulerAngles().y;
    EXPECT_GT(midway, 45.0f);  // out-quad: more than half-way at half time
    EXPECT_LT(midway, 89.0f);
    r.engine.RunSeconds(0.8f);
    EXPECT_NEAR(r.runner->transform().eulerAngles().y, 90.0f, 0.01f);

    // The second turn starts from 90 and must add to it. It is given 1.6 seconds, a little more
    // than the tween needs, so the end angle can be checked.
    r.runner->Rotate(Direction::Right);
    r.engine.RunSeconds(1.6f);
    EXPECT_EQ(r.runner->currentDir, Direction::Back);
    EXPECT_NEAR(r.runner->transform().eulerAngles().y, 180.0f, 0.01f);
    r.runner->Rotate(Direction::Left);
    EXPECT_EQ(r.runner->currentDir, Direction::Right);
}

TEST(Headings, OnlyLeftAndRightAreCornerTurns) {
    Runner r;
    try {
        r.runner->Rotate(Direction::Back);
        FAIL() << "a Back corner was accepted";
    } catch (const std::out_of_range& e) {
        // Searching backwards from position 0 can only match at the very start, so this checks
        // that the message begins with the name of the wrong argument.
        EXPECT_EQ(std::string(e.what()).rfind("dir", 0), 0u);
    }
    // The refused turn must leave the heading untouched, so the direction has to be checked before
    // anything is changed.
    EXPECT_EQ(r.runner->currentDir, Direction::Forward);
    engine::GameObject& follower = r.engine.CreateGameObject("RoadFollow");
    EXPECT_THROW(follower.AddComponent<RoadFollow>().Rotate(Direction::Forward), std::out_of_range);
}

TEST(RoadFollower, RunsWhileTheLevelRunsAndTurnsAtCornerTriggersWithoutACooldown) {
    Runner r;
    r.runner->forwardSpeed = 10;
    GameControl& gc = r.engine.CreateGameObject("GameControl").AddComponent<GameControl>();
    engine::GameObject& followerGo = r.engine.CreateGameObject("RoadFollow");
    auto& box = followerGo.AddComponent<engine::BoxCollider>();
    box.isTrigger = true;
    followerGo.AddComponent<RoadFollow>();
    // The follower needs two things to run, a started level and a runner that may move. Each is
    // switched off in turn while the other is on, so neither can stand in for the other.
    r.runner->canPlayerMove = true;
    gc.isLevelStarted = false;
    r.engine.RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(followerGo.transform().position().z, 0.0f);  // before the start tap

    gc.isLevelStarted = true;
    r.runner->canPlayerMove = false;
    r.engine.RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(followerGo.transform().position().z, 0.0f);  // the level end stopped the runner

    // Two left corners well within 3 s: the follower takes both (the crowd's cool-down is not its own).
    auto corner = [&](Vector3 at, Vector3 size) {
        engine::GameObject& go = r.engine.CreateGameObject("Corner");
        go.transform().SetPosition(at);
        auto& c = go.AddComponent<engine::BoxCollider>();
        c.isTrigger = true;
        c.size = size;
        go.AddComponent<RotationTrigger>().triggerDir = Direction::Left;
    };
    // The first corner is thin along z for a follower coming up the road. After the left turn the
    // follower heads toward -x, so the second one is thin along x and long along z, to be met
    // wherever the turn's curve ends.
    corner({0, 0, 10}, {6, 2, 0.2f});     // across the road ahead
    corner({-12, 0, 14}, {0.2f, 2, 30});  // across the road after the first turn
    r.runner->canPlayerMove = true;
    r.engine.RunSeconds(1.5f);
    // Angles are read from 0 to 360, so a left turn from 0 shows as values falling from 360 toward
    // 270. A right turn would still be below 180.
    EXPECT_GT(followerGo.transform().eulerAngles().y, 180.0f);  // turning left after the first
    r.engine.RunSeconds(3.0f);
    EXPECT_EQ(r.runner->currentDir, Direction::Forward);  // the follower keeps no heading
    // Two left turns make -180 degrees, which reads as 180. With the crowd's cool-down the second
    // corner would have been skipped and the angle would stay at 270.
    EXPECT_NEAR(followerGo.transform().eulerAngles().y, 180.0f, 0.5f);
}

struct RoadLook {
    engine::Engine engine;
    std::shared_ptr<engine::Material> sceneRoad = engine::Material::Create("sceneRoad");
    std::shared_ptr<engine::Material> sceneSide = engine::Material::Create("sceneSide");
    EnvironmentManager* env = nullptr;
    Road* road = nullptr;

    // The settings, the manager and the renderers are all in place before the single frame at the
    // end, because the road picks its materials as it starts up. Anything assigned after that
    // frame would come too late.
    RoadLook(const char* roadType, bool withManager, bool isTurn, bool secondKerb, bool colouredRoad = true) {
        auto& config = engine.CreateGameObject("RemoteConfigData").AddComponent<RemoteConfigData>();
        // A null road type leaves the configuration without a record, while an empty string makes
        // a record with no type in it. The table tests the two separately.
        if (roadType) config.environmentOptions = EnvironmentOptions{roadType};
        if (withManager) {
            env = &engine.CreateGameObject("EnvironmentManager").AddComponent<EnvironmentManager>();
            env->coloredTurnRoadMat = engine::Material::Create("coloredTurn");
            env->coloredRoadMat = engine::Material::Create("coloredRoad");
            env->coloredSideMat = engine::Material::Create("coloredSide");
            env->lightTurnRoadMat = engine::Material::Create("lightTurn");
            env->lightRoadMat = engine::Material::Create("lightRoad");
            env->lightSideMat = engine::Material::Create("lightSide");
            // Only this one material is taken away; the light ones stay set, so the test can tell
            // a missing manager from missing light materials.
            if (!colouredRoad) env->coloredRoadMat.reset();
        }
        engine::GameObject& piece = engine.CreateGameObject("Road");
        road = &piece.AddComponent<Road>();
        road->isTurnRoad = isTurn;
        road->roadRenderer = &Renderer(piece, "surface", sceneRoad);
        road->side1Renderer = &Renderer(piece, "kerb1", sceneSide);
        if (secondKerb) road->side2Renderer = &Renderer(piece, "kerb2", sceneSide);
        engine.Step(kFrame);
    }
    engine::MeshRenderer& Renderer(engine::GameObject& piece, const char* name,
                                   const std::shared_ptr<engine::Material>& m) {
        engine::GameObject& go = engine.CreateGameObject(name);
        go.transform().SetParent(&piece.transform());
        auto& mr = go.AddComponent<engine::MeshRenderer>();
        mr.SetSharedMaterial(m);
        return mr;
    }
    static std::string Name(const engine::Ref<engine::MeshRenderer>& r) { return r->sharedMaterial()->name; }
};

TEST(RoadLookFromRemote, PicksTheMaterialsOfTheRoadType) {
    struct Case {
        const char* roadType;
        bool manager, turn, secondKerb;
        const char *surface, *kerb;
    };
    // The turn flag changes the surface alone; straight and turn pieces of one type share the same
    // kerb material. A type that isn't known leaves both surface and kerb as the scene has them.
    const Case cases[] = {
        {"Light", true, true, true, "lightTurn", "lightSide"},
        {"Colored", true, false, false, "coloredRoad", "coloredSide"},
        {"Colored", true, true, true, "coloredTurn", "coloredSide"},
        {"Dark", true, true, true, "sceneRoad", "sceneSide"},     // unknown type: scene materials stay
        {"", true, false, true, "sceneRoad", "sceneSide"},        // no road type in the record
        {nullptr, true, false, true, "sceneRoad", "sceneSide"},   // no record
        {"Light", false, false, true, "sceneRoad", "sceneSide"},  // no environment manager
    };
    for (const Case& c : cases) {
        RoadLook look(c.roadType, c.manager, c.turn, c.secondKerb);
        SCOPED_TRACE(c.roadType ? c.roadType : "(none)");
        EXPECT_EQ(RoadLook::Name(look.road->roadRenderer), c.surface);
        EXPECT_EQ(RoadLook::Name(look.road->side1Renderer), c.kerb);
        // A piece may have just one kerb. Its second renderer is then unset, and asking for its
        // material name would go through an empty reference.
        if (c.secondKerb) {
            EXPECT_EQ(RoadLook::Name(look.road->side2Renderer), c.kerb);
        }
    }
    // A manager without its coloured road material counts as absent: the scene's materials stay, for the
    // "Light" type too.
    RoadLook unset("Light", true, false, true, /*colouredRoad=*/false);
    EXPECT_EQ(RoadLook::Name(unset.road->roadRenderer), "sceneRoad");
    EXPECT_EQ(RoadLook::Name(unset.road->side2Renderer), "sceneSide");
}

// 12 units in 2 seconds is 6 a second, so from x = 3 the bridge is at 9, 15 and 9 again after 1, 2
// and 3 seconds. The tolerance of 0.25 allows about two frames of travel at 0.1 each.
TEST(Bridges, AMovingBridgeSlidesTwelveAlongWorldXAndBack) {
    engine::Engine e;
    engine::GameObject& bridge = e.CreateGameObject("Bridge");
    bridge.transform().SetPosition({3, 0, 50});
    bridge.AddComponent<MovingBridge>();
    e.Step(kFrame);
    e.RunSeconds(1.0f);
    EXPECT_NEAR(bridge.transform().position().x, 9.0f, 0.25f);  // linear
    e.RunSeconds(1.0f);
    EXPECT_NEAR(bridge.transform().position().x, 15.0f, 0.25f);
    e.RunSeconds(1.0f);
    EXPECT_NEAR(bridge.transform().position().x, 9.0f, 0.25f);  // on its way back
    EXPECT_FLOAT_EQ(bridge.transform().position().z, 50.0f);
}

TEST(Joystick, ReadsTheStickAsAWorldDirectionAndCanBeHidden) {
    engine::Engine e;
    engine::GameObject& ui = e.CreateGameObject("Joystick");
    auto& stick = ui.AddComponent<engine::TouchJoystick>();
    // With a range of 100, a drag of 100 pixels is a full deflection and reads as 1.
    stick.handleRange = 100;
    auto& reader = ui.AddComponent<TarnwickJoystick>();
    reader.variableJoystick = &stick;
    auto& manager = e.CreateGameObject("InputManager").AddComponent<InputManager>();
    manager.tarnwickJoystick = &reader;
    auto& handle = e.CreateGameObject("Handle").AddComponent<engine::Image>();
    auto& bg = e.CreateGameObject("Background").AddComponent<engine::Image>();
    manager.handleImage = &handle;
    manager.bgImage = &bg;
    // Hiding switches off the two images only; the direction has to be read as before, which is
    // why both are checked together below.
    manager.hideJoystick = true;

    engine::Input::Current().FingerDown(1, {300, 300});
    e.Step(kFrame);
    // Up on the screen becomes world z and right becomes world x, so the stick steers on the
    // ground plane.
    engine::Input::Current().FingerMove(1, {300, 400});  // full deflection up
    e.RunFrames(3);
    EXPECT_NEAR(manager.direction().z, 1.0f, 1e-4f);
    EXPECT_NEAR(manager.direction().x, 0.0f, 1e-4f);
    EXPECT_FALSE(handle.enabled());
    EXPECT_FALSE(bg.enabled());

    // The stick is measured from where the finger went down, (300, 300), so this is full right
    // with no z left over. Measured from the previous point, it would also point down.
    engine::Input::Current().FingerMove(1, {400, 300});
    e.RunFrames(3);
    EXPECT_NEAR(manager.direction().x, 1.0f, 1e-4f);
    EXPECT_NEAR(manager.direction().z, 0.0f, 1e-4f);
}

}  // namespace
