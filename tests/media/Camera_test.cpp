/*
 * Checks how virtual cameras pose a real one, and how a camera maps between world and screen. The
 * path runs from the virtual cameras' active state and priority, through the choice of the live
 * one, to the brain, which writes the resulting pose to its own object when the engine steps. Most
 * tests therefore change a virtual camera or its target, step a frame, and read the main camera's
 * transform. The projection tests place a camera directly and step no frame, so the pose they set
 * is the one they measure.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Render.h"

using namespace engine;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// The level's rig: a main camera with a brain and three virtual cameras, only the first one active.
struct Rig : ::testing::Test {
    // The engine is declared first because the objects created by the members below need it, and
    // members are initialised in declaration order.
    Engine e;
    GameObject& camObj = CreateGameObject("Main Camera");
    Camera& cam = camObj.AddComponent<Camera>();
    CameraBrain& brain = camObj.AddComponent<CameraBrain>();
    VirtualCamera& start = MakeVcam("StartCam", {0, 5, -5});
    VirtualCamera& run = MakeVcam("MainCam", {0, 10, -10});
    VirtualCamera& end = MakeVcam("LevelEndCam", {0, 3, 40});

    VirtualCamera& MakeVcam(const char* name, Vector3 at) {
        auto& go = CreateGameObject(name);
        go.transform().SetPosition(at);
        return go.AddComponent<VirtualCamera>();
    }
    void SetUp() override {
        camObj.tag = "MainCamera";
        run.gameObject().SetActive(false);
        end.gameObject().SetActive(false);
    }
    // What the game's transition does: every camera off, then the wanted one on.
    void TransitionTo(VirtualCamera& v) {
        // The wanted camera is switched off too, so that switching it on again makes it the last
        // one activated, which is what wins between equal priorities.
        for (VirtualCamera* c : {&start, &run, &end}) c->gameObject().SetActive(false);
        v.gameObject().SetActive(true);
    }
};

}  // namespace

TEST_F(Rig, HighestPriorityIsLiveTiesGoToTheLastActivated) {
    EXPECT_EQ(e.GetSystem<CameraSystem>().LiveCamera(), &start);
    run.gameObject().SetActive(true);
    EXPECT_TRUE(run.isLive()) << "same priority: the one switched on last";
    start.priority = 20;
    EXPECT_TRUE(start.isLive());
    // The higher priority counts only while the component is enabled; without it the choice falls
    // back to the other active camera.
    start.SetEnabled(false);
    EXPECT_TRUE(run.isLive());

    EXPECT_EQ(VirtualCamera::Find(e, "LevelEndCam"), &end) << "found while inactive";
    end.id = "End";
    EXPECT_EQ(VirtualCamera::Find(e, "End"), &end);
    // Once an id is set it replaces the object's name in the lookup, so the old name no longer
    // finds the camera.
    EXPECT_EQ(VirtualCamera::Find(e, "LevelEndCam"), nullptr);
}

TEST_F(Rig, BrainCutsToTheFirstCameraThenBlendsBetweenCameras) {
    brain.defaultBlend = {CameraBlend::Style::Linear, 1.0f};
    // The first live camera is taken without a blend although a one-second one is set, because
    // there is no earlier virtual camera to blend from.
    e.Step(0.1f);
    ExpectNear(camObj.transform().position(), {0, 5, -5});
    EXPECT_EQ(brain.activeVirtualCamera(), &start);
    EXPECT_FALSE(brain.isBlending());

    TransitionTo(run);
    EXPECT_TRUE(run.isLive());
    // Half of the one-second linear blend: y goes from 5 towards 10 and stands at 7.5, z goes from
    // -5 towards -10 and stands at -7.5.
    e.RunFrames(5, 0.1f);
    EXPECT_TRUE(brain.isBlending());
    ExpectNear(camObj.transform().position(), {0, 7.5f, -7.5f});
    e.RunFrames(5, 0.1f);
    EXPECT_FALSE(brain.isBlending());
    ExpectNear(camObj.transform().position(), {0, 10, -10});

    brain.defaultBlend.style = CameraBlend::Style::Cut;
    TransitionTo(end);
    e.Step(0.1f);
    ExpectNear(camObj.transform().position(), {0, 3, 40});
}

TEST_F(Rig, FollowAndLookAtPoseTheVirtualCamera) {
    auto& crowd = CreateGameObject("crowd");
    crowd.transform().SetPosition({2, 0, 50});
    start.follow = &crowd.transform();
    start.lookAt = &crowd.transform();
    start.followOffset = {0, 8, -12};
    e.Step(0.1f);
    // The target's position plus the offset: (2, 0, 50) + (0, 8, -12) = (2, 8, 38). From there the
    // way back to the target is (0, -8, 12), the direction expected below.
    ExpectNear(camObj.transform().position(), {2, 8, 38});
    ExpectNear(camObj.transform().forward(), Vector3(0, -8, 12).normalized());
    crowd.transform().SetPosition({2, 0, 60});
    e.Step(0.1f);
    ExpectNear(camObj.transform().position(), {2, 8, 48});
}

TEST_F(Rig, MainCameraAndScreenProjection) {
    EXPECT_EQ(Camera::main(), &cam);
    Screen::SetResolution(800, 600);
    // No frame is stepped in this test, so the brain does not overwrite this position with the
    // live virtual camera's.
    cam.transform().SetPosition({0, 0, -10});
    const Vector3 centre = cam.WorldToScreenPoint({0, 0, 0});
    // The middle of an 800 x 600 screen is (400, 300); z carries the distance in front of the
    // camera, 10 units here.
    ExpectNear(centre, {400, 300, 10});
    // At distance 10 a point 10 * tan(30°), about 5.77 units up, sits on the upper edge of a view
    // that opens 60° vertically. It must land at y = 600, which also shows that screen y grows
    // upwards.
    const Vector3 top = cam.WorldToScreenPoint({0, 10 * std::tan(30 * Mathf::Deg2Rad), 0});
    EXPECT_NEAR(top.y, 600, 1e-2f);
    const Vector3 back = cam.ScreenToWorldPoint(cam.WorldToScreenPoint({3, -2, 5}));
    ExpectNear(back, {3, -2, 5});
    const CameraRay ray = cam.ScreenPointToRay({400, 300});
    ExpectNear(ray.direction, {0, 0, 1});

    camObj.tag = "Untagged";
    EXPECT_EQ(Camera::main(), nullptr);
    Screen::SetResolution(0, -5);
    EXPECT_EQ(Screen::width(), 1);
    EXPECT_EQ(Screen::height(), 1);
}

TEST_F(Rig, AHeadingBoundCameraStaysBehindATargetThatTurns) {
    auto& crowd = CreateGameObject("crowd");
    crowd.transform().SetPosition({0, 0, 20});
    start.follow = &crowd.transform();
    start.followOffset = {0, 10, -10};
    start.binding = FollowBinding::TargetHeading;
    start.followRotation = Quaternion::Euler(38, 0, 0);
    e.Step(0.1f);
    ExpectNear(camObj.transform().position(), {0, 10, 10});
    // A right turn: the run goes along +x and the view comes round behind it, still looking the same way.
    crowd.transform().localRotation = Quaternion::Euler(0, 90, 0);
    e.Step(0.1f);
    // The heading turns the offset with the target: 90° about y takes (0, 10, -10) to (-10, 10,
    // 0), and adding the target's (0, 0, 20) gives (-10, 10, 20).
    ExpectNear(camObj.transform().position(), {-10, 10, 20});
    Vector3 f = camObj.transform().forward();
    // The 38° downward pitch is kept, so the forward x is cos(38°), about 0.79, rather than 1.
    EXPECT_GT(f.x, 0.7f);
    EXPECT_NEAR(f.z, 0, 1e-3f);
}

// An overlay camera looks at the screen UI's models: it maps into its viewport and reports only what
// stands on its layers, in front of it, inside its view.
TEST(OverlayCamera, MapsIntoItsViewportAndSeesOnlyItsLayersInView) {
    Engine e;
    Screen::SetResolution(e, 1000, 2000);
    GameObject& main = CreateGameObject("Main Camera");
    main.tag = "MainCamera";
    main.AddComponent<Camera>();
    GameObject& go = CreateGameObject("ShopCamera");
    go.transform().SetPosition({0, -100, -5});
    auto& cam = go.AddComponent<Camera>();
    cam.overlay = true;
    cam.cullingMask = Layers::Bit(Layers::UIModels);
    // Given as fractions of the screen: x starts at 250 and spans 500 pixels, y starts at 1000 and
    // spans 500, so the viewport's centre is (500, 1250).
    cam.viewport = {0.25f, 0.5f, 0.5f, 0.25f};

    EXPECT_EQ(Camera::main(e), main.GetComponent<Camera>());
    EXPECT_EQ(Camera::overlayCameras(e), std::vector<Camera*>{&cam});
    EXPECT_FLOAT_EQ(cam.aspect(), 1.0f);  // 500 x 500 pixels
    const Vector3 centre = cam.WorldToScreenPoint({0, -100, 0});
    EXPECT_NEAR(centre.x, 500, 1e-3f);
    EXPECT_NEAR(centre.y, 1250, 1e-3f);
    ExpectNear(cam.ScreenToWorldPoint({500, 1250, 5}), {0, -100, 0});

    auto model = [](const char* name, Vector3 at, int layer) -> GameObject& {
        GameObject& m = CreateGameObject(name);
        m.layer = layer;
        m.transform().SetPosition(at);
        m.AddComponent<MeshRenderer>();
        return m;
    };
    GameObject& shown = model("Sword", {0, -100, 0}, Layers::UIModels);
    model("Road", {0, -100, 0}, Layers::Default);       // not its layer
    model("Behind", {0, -100, -10}, Layers::UIModels);  // behind the camera
    model("Aside", {20, -100, 0}, Layers::UIModels);    // outside its view
    // Half a unit above the centre at distance 5 is well inside the view, so being inactive is the
    // only thing that keeps this model out of the first result.
    GameObject& hidden = model("Bow", {0, -99.5f, 0}, Layers::UIModels);
    hidden.SetActive(false);
    EXPECT_EQ(cam.VisibleObjects(), std::vector<GameObject*>{&shown});
    hidden.SetActive(true);
    EXPECT_EQ(cam.VisibleObjects(), (std::vector<GameObject*>{&shown, &hidden}));
    cam.gameObject().SetActive(false);
    EXPECT_TRUE(Camera::overlayCameras(e).empty());
}
