// The window front end in this process: what a press, a drag or a touch does to the game, how an
// advert's controls answer the advert service, what reaches the mixer, what lands on screen. Needs
// the front end library linked in (ERACROWD_WINDOW_LINKED) and a display.
#ifdef ERACROWD_WINDOW_LINKED

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "WindowRun.h"
#include "content/LevelBuilder.h"
#include "framework/GameControl.h"
#include "framework/LevelManager.h"
#include "framework/Score.h"
#include "framework/UIManager.h"
#include "platform/Ads.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Particles.h"
#include "platform/RemoteConfig.h"
#include "platform/Render.h"
#include "platform/UI.h"
#include "platform/UIEvents.h"
#include "platform/window/AudioMixer.h"
#include "platform/window/FrontEnd.h"
#include "platform/window/TextRenderer.h"
#include "support/TestLevel.h"

using namespace engine;

namespace {

constexpr int kW = 540, kH = 960;

// One window for the whole program, never closed: the graphics driver keeps allocations of its own
// until it is unloaded, and once unloaded the leak check can no longer tell them from ours.
gl::FrontEnd* SharedFrontEnd(std::string& error) {
    static gl::FrontEnd* front = [&error]() -> gl::FrontEnd* {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        gl::FrontEndOptions o;
        o.width = kW;
        o.height = kH;
        o.vsync = false;
        auto* f = new gl::FrontEnd();
        if (f->Open(o)) return f;
        error = f->error();
        delete f;
        return nullptr;
    }();
    return front;
}

class FrontEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!windowtest::HaveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
        std::string why;
        frontEnd = SharedFrontEnd(why);
        if (!frontEnd) GTEST_SKIP() << "no window here: " << why;
        engine = std::make_unique<Engine>();
        frontEnd->Attach(*engine);
        GameObject& cam = CreateGameObject("Main Camera");
        cam.tag = "MainCamera";
        cam.AddComponent<Camera>();
        CreateGameObject("EventSystem").AddComponent<EventSystem>();
        canvas = &CreateGameObject("Canvas");
        canvas->AddComponent<Canvas>();
        // Let the display's own events (the window appearing under the pointer) go by first.
        for (int i = 0; i < 5; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            Pump();
        }
    }
    void TearDown() override {
        if (engine && frontEnd) frontEnd->Detach(*engine);
    }

    Button& MakeButton(const std::string& name, Vector2 size) {
        GameObject& go = CreateGameObject(name);
        go.transform().SetParent(&canvas->transform(), false);
        go.AddComponent<Image>();
        RectTransform::Of(go).SetSizeDelta(size);
        auto& b = go.AddComponent<Button>();
        b.onClick.Add(this, [this, name] { clicks.push_back(name); });
        return b;
    }

    // Window events as SDL delivers them, then one frame.
    void Mouse(Uint32 type, int x, int y) {
        SDL_Event ev{};
        ev.type = type;
        if (type == SDL_MOUSEMOTION) {
            ev.motion.x = x;
            ev.motion.y = y;
            ev.motion.state = SDL_BUTTON_LMASK;
        } else {
            ev.button.button = SDL_BUTTON_LEFT;
            ev.button.x = x;
            ev.button.y = y;
        }
        SDL_PushEvent(&ev);
        Pump();
    }
    void Touch(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event ev{};
        ev.type = type;
        ev.tfinger.fingerId = id;
        ev.tfinger.x = x;
        ev.tfinger.y = y;
        SDL_PushEvent(&ev);
        Pump();
    }
    void Pump() {
        ASSERT_TRUE(frontEnd->PumpEvents(*engine));
        Step();
    }
    void Step(float dt = 1.0f / 60.0f) { engine->Step(dt); }
    AdMediation& Ads() { return engine->GetSystem<AdSystem>().service(); }
    windowtest::Image Shot() {
        std::string why;
        EXPECT_TRUE(frontEnd->Screenshot((dir.path() / "shot.png").string(), why)) << why;
        return windowtest::ReadPng(dir.path() / "shot.png");
    }

    gl::FrontEnd* frontEnd = nullptr;
    std::unique_ptr<Engine> engine;
    GameObject* canvas = nullptr;
    std::vector<std::string> clicks;
    windowtest::TempDir dir;
};

}  // namespace

TEST_F(FrontEndTest, MouseIsFingerZeroFromTheBottomAndTouchesCountFromOne) {
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 200);
    const Finger* mouse = Input::Current().FindFinger(0);
    ASSERT_NE(mouse, nullptr);
    EXPECT_FLOAT_EQ(mouse->screenPosition.x, 100);
    EXPECT_FLOAT_EQ(mouse->screenPosition.y, kH - 200) << "screen points count from the bottom";
    Mouse(SDL_MOUSEMOTION, 160, 200);
    EXPECT_FLOAT_EQ(Input::Current().FindFinger(0)->screenPosition.x, 160);

    Touch(SDL_FINGERDOWN, 77, 0.5f, 0.25f);
    Touch(SDL_FINGERDOWN, 12, 0.1f, 0.9f);
    const Finger* first = Input::Current().FindFinger(1);
    const Finger* second = Input::Current().FindFinger(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(first->screenPosition.x, kW * 0.5f);
    EXPECT_FLOAT_EQ(first->screenPosition.y, kH * 0.75f);
    Touch(SDL_FINGERUP, 77, 0.5f, 0.25f);
    Step();
    Touch(SDL_FINGERDOWN, 99, 0.3f, 0.3f);
    EXPECT_NE(Input::Current().FindFinger(1), nullptr) << "a freed finger number is used again";
    Mouse(SDL_MOUSEBUTTONUP, 160, 200);
    Touch(SDL_FINGERUP, 12, 0.1f, 0.9f);
    Touch(SDL_FINGERUP, 99, 0.3f, 0.3f);
    Step();
    EXPECT_EQ(Input::Current().FindFinger(0), nullptr);
    EXPECT_TRUE(Input::Current().fingers().empty());
}

TEST_F(FrontEndTest, ATapPressesTheButtonUnderItADragOrAPressThatEndsElsewhereDoesNot) {
    MakeButton("Go", {400, 200});  // the middle of the screen: window pixels 70..470 x 380..580
    Step();
    const struct {
        const char* what;
        int downX, downY, moveX, upX, upY;
        bool clicked;
    } cases[] = {{"a tap", 270, 480, 272, 272, 480, true},
                 {"a drag that comes back", 270, 480, 420, 270, 480, false},
                 {"ends outside", 270, 480, 270, 270, 700, false},
                 {"starts outside", 270, 700, 270, 270, 480, false}};
    for (const auto& c : cases) {
        clicks.clear();
        Mouse(SDL_MOUSEBUTTONDOWN, c.downX, c.downY);
        Mouse(SDL_MOUSEMOTION, c.moveX, c.downY);
        Mouse(SDL_MOUSEBUTTONUP, c.upX, c.upY);
        EXPECT_EQ(clicks.size(), c.clicked ? 1u : 0u) << c.what;
        Step();
    }
    // A finger on a button still reaches the game, marked as begun over the UI.
    Touch(SDL_FINGERDOWN, 5, 0.5f, 0.5f);
    ASSERT_NE(Input::Current().FindFinger(1), nullptr);
    EXPECT_TRUE(Input::Current().FindFinger(1)->startedOverGui);
    Touch(SDL_FINGERUP, 5, 0.5f, 0.5f);
    EXPECT_EQ(clicks.size(), 1u) << "a touch taps like the mouse";
}

TEST_F(FrontEndTest, AnAdvertTakesEveryPressAndItsControlsAnswerTheService) {
    std::vector<RewardedResult> results;
    Ads().rewardedResult.Add(this, [&](RewardedResult r) { results.push_back(r); });
    int interstitialsClosed = 0;
    Ads().onInterstitialClosed.Add(this, [&] { ++interstitialsClosed; });
    Button& b = MakeButton("Behind", {kW * 2.0f, kH * 2.0f});  // covers the whole screen
    (void)b;

    // Skip during the video: skipped. The skip control sits at the bottom right.
    ASSERT_TRUE(Ads().ShowRewardedVideo());
    Mouse(SDL_MOUSEBUTTONDOWN, kW - 110, kH - 72);
    EXPECT_EQ(Input::Current().FindFinger(0), nullptr) << "the game never sees a press on an advert";
    Mouse(SDL_MOUSEBUTTONUP, kW - 110, kH - 72);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], RewardedResult::Skipped);
    EXPECT_TRUE(clicks.empty());

    // Watched to the end, then closed: finished. The close mark is at the top right.
    ASSERT_TRUE(Ads().ShowRewardedVideo());
    Mouse(SDL_MOUSEBUTTONDOWN, kW - 48, 52);
    Mouse(SDL_MOUSEBUTTONUP, kW - 48, 52);
    EXPECT_EQ(results.size(), 1u) << "no close mark before the video has played";
    for (int i = 0; i < 11 * 60; ++i) Step();
    Mouse(SDL_MOUSEBUTTONDOWN, kW - 48, 52);
    Mouse(SDL_MOUSEBUTTONUP, kW - 48, 52);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1], RewardedResult::Finished);

    // An interstitial closes once its countdown is over.
    ASSERT_TRUE(Ads().ShowInterstitial());
    Mouse(SDL_MOUSEBUTTONDOWN, kW - 48, 52);
    Mouse(SDL_MOUSEBUTTONUP, kW - 48, 52);
    EXPECT_TRUE(Ads().IsAdvertOpen());
    for (int i = 0; i < 6 * 60; ++i) Step();
    Mouse(SDL_MOUSEBUTTONDOWN, kW - 48, 52);
    Mouse(SDL_MOUSEBUTTONUP, kW - 48, 52);
    EXPECT_FALSE(Ads().IsAdvertOpen());
    EXPECT_EQ(interstitialsClosed, 1);
    EXPECT_TRUE(clicks.empty()) << "the button behind the advert never heard a press";
}

// The game keeps a white box free at the bottom for the banner; the banner the service shows must
// cover it with a dark band (players saw a blank white box), and only that band.
TEST_F(FrontEndTest, AShownBannerCoversTheBottomBandInDark) {
    GameObject& box = CreateGameObject("WhiteEverywhere");
    box.transform().SetParent(&canvas->transform(), false);
    box.AddComponent<Image>().color = Color::white();
    RectTransform::Of(box).SetSizeDelta({kW * 2.0f, kH * 2.0f});
    const int band = static_cast<int>(gl::AdvertOverlay::BannerHeight(kW, kH));
    ASSERT_EQ(band, 100);
    auto brightness = [](const windowtest::Image& img, int x, int y) {
        const unsigned char* p = img.At(x, y);
        return p[0] + p[1] + p[2];
    };
    // Well inside the band, clear of its label and tag, and just above it.
    const int inX = kW - 20, inY = kH - 6, aboveY = kH - band - 4;

    Step();
    EXPECT_GT(brightness(Shot(), inX, inY), 700) << "no banner yet: the white box shows";
    Ads().Init("");
    Step();
    Ads().LoadBanner();
    Step();
    Ads().ShowBanner();
    Step();
    ASSERT_TRUE(Ads().bannerShown());
    const windowtest::Image shown = Shot();
    EXPECT_LT(brightness(shown, inX, inY), 150);
    EXPECT_LT(brightness(shown, 20, kH - band + 4), 150) << "the band spans the width";
    EXPECT_GT(brightness(shown, inX, aboveY), 700) << "nothing above the band is covered";
    Ads().HideBanner();
    Step();
    EXPECT_GT(brightness(Shot(), inX, inY), 700);
}

// Images and labels on a canvas standing in the world: one wholly out of view is never drawn (a
// level keeps hundreds of health bars down the road), one across the edge of the view still is.
TEST_F(FrontEndTest, WorldUiOutOfViewIsPassedOverAndWhatReachesIntoTheViewIsDrawn) {
    GameObject& world = CreateGameObject("WorldCanvas");
    world.AddComponent<Canvas>().renderMode = RenderMode::WorldSpace;
    world.transform().SetPosition({0, 0, 10});
    world.transform().localScale = {0.01f, 0.01f, 0.01f};  // a canvas unit is a hundredth of a world unit
    auto image = [&](const char* name, float x, Color c) -> GameObject& {
        GameObject& go = CreateGameObject(name);
        go.transform().SetParent(&world.transform(), false);
        go.AddComponent<Image>().color = c;
        RectTransform::Of(go).SetSizeDelta({200, 200});
        RectTransform::Of(go).SetAnchoredPosition({x, 0});
        return go;
    };
    // At 10 units the view is about 3.25 units either side of the middle.
    image("Middle", 0, {0.9f, 0.1f, 0.1f});
    image("AcrossTheRightEdge", 325, {0.1f, 0.9f, 0.1f});
    image("FarRight", 5000, {0.1f, 0.1f, 0.9f});
    image("Behind", 0, {0.1f, 0.1f, 0.9f}).transform().SetPosition({0, 0, -5});
    // A label is placed by its laid-out text, so the renderer decides on the quad it would draw.
    auto label = [&](const char* name, float x) {
        GameObject& go = CreateGameObject(name);
        go.transform().SetParent(&world.transform(), false);
        auto& t = go.AddComponent<Text>();
        t.text = "4.5";
        t.fontSize = 60;
        t.color = Color::white();
        RectTransform::Of(go).SetSizeDelta({200, 100});
        RectTransform::Of(go).SetAnchoredPosition({x, 200});
    };
    label("NearLabel", 0);
    label("FarLabel", 5000);
    Step();
    EXPECT_EQ(frontEnd->drawStats().uiItems, 4) << "the two images in view and both labels are laid out";
    EXPECT_EQ(frontEnd->drawStats().uiDrawCalls, 3) << "the far label never reaches the screen";
    const windowtest::Image img = Shot();
    const unsigned char* middle = img.At(kW / 2, kH / 2);
    const unsigned char* edge = img.At(kW - 3, kH / 2);
    EXPECT_GT(middle[0], 180);
    EXPECT_LT(middle[1], 80);
    EXPECT_GT(edge[1], 180) << "an image reaching into the view is drawn";
    EXPECT_LT(edge[0], 80);
}

TEST_F(FrontEndTest, DrawsMeshesInTheirColourAndImagesByTheirFill) {
    GameObject& cube = CreateGameObject("Cube");
    cube.transform().SetPosition({0, 0, 6});
    auto& mr = cube.AddComponent<MeshRenderer>();
    mr.mesh.size = {2, 2, 2};
    mr.SetSharedMaterial(Material::Create("Red", {0.9f, 0.1f, 0.1f}));

    GameObject& bar = CreateGameObject("Bar");
    bar.transform().SetParent(&canvas->transform(), false);
    auto& image = bar.AddComponent<Image>();
    image.color = {0.1f, 0.9f, 0.1f};
    image.type = ImageType::Filled;
    image.fillMethod = FillMethod::Horizontal;
    image.SetFillAmount(0.5f);
    auto& rt = RectTransform::Of(bar);
    rt.SetSizeDelta({800, 100});
    rt.SetAnchoredPosition({0, -700});  // canvas units: 1080 x 1920, so half size on this screen
    Step();
    const windowtest::Image img = Shot();
    ASSERT_EQ(img.width, kW);
    const unsigned char* centre = img.At(kW / 2, kH / 2);
    EXPECT_GT(centre[0], 150);
    EXPECT_LT(centre[1], 80);
    // The bar spans window x 70..470 at y 830; filled from the left to its middle.
    const unsigned char* left = img.At(120, 830);
    const unsigned char* right = img.At(420, 830);
    EXPECT_GT(left[1], 180);
    EXPECT_LT(left[0], 80);
    EXPECT_LT(right[1], 180) << "past the fill amount the sky shows";
}

// A burst's sparks are seeded by the system, not by where it happens to sit in memory: the same scene
// in a second engine, with the heap shifted in between, draws the same pixels.
TEST_F(FrontEndTest, TheSameBurstDrawsTheSameSparksInAnotherRun) {
    std::vector<std::unique_ptr<char[]>> shift;
    auto burstShot = [&](int heapShift) {
        frontEnd->Detach(*engine);
        engine.reset();
        for (int i = 0; i < heapShift; ++i) shift.push_back(std::make_unique<char[]>(4096 + 64 * i));
        engine = std::make_unique<Engine>();
        frontEnd->Attach(*engine);
        CreateGameObject("Main Camera").AddComponent<Camera>();
        GameObject& go = CreateGameObject("Burst");
        go.transform().SetPosition({0, 0, 5});
        auto& ps = go.AddComponent<ParticleSystem>();
        ps.main().startColor = {1.0f, 0.8f, 0.1f};
        ps.main().startSpeed = 6.0f;
        ps.main().startLifetime = 2.0f;
        ps.main().startSize = 3.0f;
        ps.Play();
        for (int i = 0; i < 20; ++i) Step();
        return Shot();
    };
    const windowtest::Image first = burstShot(0);
    const windowtest::Image second = burstShot(64);
    ASSERT_EQ(first.width, second.width);
    ASSERT_EQ(first.rgba.size(), second.rgba.size());
    long differing = 0, lit = 0;
    for (std::size_t k = 0; k + 3 < first.rgba.size(); k += 4) {
        differing += first.rgba[k] != second.rgba[k] || first.rgba[k + 1] != second.rgba[k + 1] ||
                     first.rgba[k + 2] != second.rgba[k + 2];
        lit += first.rgba[k] > 200 && first.rgba[k + 2] < 100;
    }
    EXPECT_GT(lit, 50) << "the sparks show";
    EXPECT_EQ(differing, 0);
}

// Closed shapes are drawn without their backs: a mirrored cube (a negative scale turns its sides'
// winding round) must still show its front face, lit as the plain cube's, not its inside.
TEST_F(FrontEndTest, AMirroredShapeShowsItsFrontAsThePlainOneDoes) {
    for (float x : {-1.0f, 1.0f}) {
        GameObject& cube = CreateGameObject(x < 0 ? "Plain" : "Mirrored");
        cube.transform().SetPosition({x, 0, 6});
        if (x > 0) cube.transform().localScale = {-1, 1, 1};
        auto& mr = cube.AddComponent<MeshRenderer>();
        mr.SetSharedMaterial(Material::Create("Red", {0.9f, 0.1f, 0.1f}));
    }
    Step();
    const windowtest::Image img = Shot();
    ASSERT_EQ(img.width, kW);
    // The two cubes stand mirrored about the middle of the view, so their faces show at mirrored pixels.
    const unsigned char* plain = img.At(kW / 2 - 138, kH / 2);
    const unsigned char* mirrored = img.At(kW / 2 + 138, kH / 2);
    EXPECT_GT(plain[0], 150) << "the plain cube shows";
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(plain[k], mirrored[k], 12) << "channel " << k << ": the mirrored cube shows another side";
}

// A figure standing well outside the view is passed over whole, but not when the staff in its hand
// is long enough to reach into the view: the staff still shows.
TEST_F(FrontEndTest, AFigureOutOfViewStillShowsTheWeaponReachingIn) {
    GameObject& figure = CreateGameObject("Figure");
    // 13.5 to the left at depth 10: about 10 units beyond the view's left side, facing right.
    figure.transform().SetPosition({-13.5f, 0, 10});
    figure.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    auto& body = figure.AddComponent<SkinnedMeshRenderer>();
    body.mesh.meshName = "figure:none:plain";
    body.mesh.size = {0.5f, 1.8f, 0.5f};
    body.SetSharedMaterial(Material::Create("Body", {0.5f, 0.5f, 0.5f}));
    GameObject& slots = CreateGameObject("WeaponSlots");
    slots.transform().SetParent(&figure.transform(), false);
    GameObject& staff = CreateGameObject("Staff");
    staff.transform().SetParent(&slots.transform(), false);
    auto& held = staff.AddComponent<MeshRenderer>();
    held.mesh.meshName = "held:staff";
    held.mesh.size = {0.1f, 0.1f, 24};  // 12 each way from the hand, along the way the figure faces
    held.SetSharedMaterial(Material::Create("Staff", {0.1f, 0.9f, 0.1f}));
    Step();
    Step();
    const windowtest::Image img = Shot();
    ASSERT_EQ(img.width, kW);
    int green = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW / 2; ++x) {
            const unsigned char* p = img.At(x, y);
            green += p[1] > 120 && p[0] < 90 && p[2] < 90;
        }
    EXPECT_GT(green, 200) << "the staff shows at the left of the view";
}

// A full-screen panel covers the world; an overlay camera still shows its model in its own viewport,
// and the main camera leaves out the model's layer.
TEST_F(FrontEndTest, AnOverlayCameraDrawsItsLayerOverTheScreenUIInItsViewport) {
    Camera::main(*engine)->cullingMask = Layers::Everything & ~Layers::Bit(Layers::UIModels);
    GameObject& panel = CreateGameObject("Panel");
    panel.transform().SetParent(&canvas->transform(), false);
    panel.AddComponent<Image>().color = {0.1f, 0.1f, 0.8f};
    RectTransform::Of(panel).SetSizeDelta({1080, 1920});

    GameObject& model = CreateGameObject("Model");
    model.layer = Layers::UIModels;
    model.transform().SetPosition({0, 0, 6});  // in front of the main camera too
    auto& mr = model.AddComponent<MeshRenderer>();
    mr.mesh.size = {2, 2, 2};
    mr.SetSharedMaterial(Material::Create("Red", {0.9f, 0.1f, 0.1f}));

    Step();
    windowtest::Image img = Shot();
    EXPECT_LT(img.At(kW / 2, kH / 2)[0], 80) << "the main camera does not draw the model's layer";

    GameObject& over = CreateGameObject("ShopCamera");
    auto& cam = over.AddComponent<Camera>();
    cam.overlay = true;
    cam.cullingMask = Layers::Bit(Layers::UIModels);
    cam.viewport = {0, 0.5f, 1, 0.5f};  // the upper half
    Step();
    img = Shot();
    // The upper half's centre (window y from the top: 240) shows the model; the lower half the panel.
    EXPECT_GT(img.At(kW / 2, kH / 4)[0], 150);
    EXPECT_LT(img.At(kW / 2, kH / 4)[2], 100);
    EXPECT_GT(img.At(kW / 2, kH * 3 / 4)[2], 150);
    EXPECT_LT(img.At(kW / 2, kH * 3 / 4)[0], 80);
}

TEST_F(FrontEndTest, PlayingSoundsReachTheMixerAndStopWithTheirSource) {
    if (!frontEnd->hasSound()) GTEST_SKIP() << "no audio device";
    auto& audio = engine->GetSystem<AudioSystem>();
    GameObject& go = CreateGameObject("Music");
    auto& source = go.AddComponent<AudioSource>();
    source.clip = audio.RegisterClip("Theme music", 4.0f);
    source.loop = true;
    source.Play();
    Step();
    EXPECT_EQ(frontEnd->soundVoices(), 1);
    source.Stop();
    Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(frontEnd->soundVoices(), 0) << "a stopped source fades out";
}

TEST(SynthesisedClips, EachNameSoundsItsOwnWayAndKeepsTheClipLength) {
    const int rate = 8000;
    std::set<std::vector<float>> distinct;
    for (const char* name : {"Shoot", "Shoot2", "Coin", "LevelUp", "Gate", "Win", "Lose", "ButtonClick", "Hit",
                             "Mystery", "ArrowHit", "RifleHit", "ShotgunHit", "BarrelExplosion", "AgeDowngrade"}) {
        const std::vector<float> s = gl::SynthesiseClip(name, 0, false, rate);
        ASSERT_FALSE(s.empty()) << name;
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.05f) << name << " is audible";
        EXPECT_LE(peak, 1.0f) << name;
        distinct.insert(s);
    }
    EXPECT_EQ(distinct.size(), 15u);
    EXPECT_EQ(gl::SynthesiseClip("Shoot", 0.05f, false, rate).size(), 400u) << "trimmed to a shorter clip";
    EXPECT_EQ(gl::SynthesiseClip("Theme", 3.0f, true, rate).size(), 24000u) << "a loop lasts its clip";
}

TEST(RichText, RunsCarryTheirStylesAndUnknownTagsStayText) {
    const auto runs = gl::ParseRichText("a<b>b<color=#ff0000>c</color></b><size=150%>d</size><x>e<br>f", true);
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].text, "a");
    EXPECT_FALSE(runs[0].bold);
    EXPECT_EQ(runs[1].text, "b");
    EXPECT_TRUE(runs[1].bold);
    EXPECT_EQ(runs[2].text, "c");
    EXPECT_TRUE(runs[2].bold && runs[2].hasColor);
    EXPECT_EQ(runs[2].color, Color(1, 0, 0, 1));
    EXPECT_EQ(runs[3].text, "d");
    EXPECT_FLOAT_EQ(runs[3].sizeScale, 1.5f);
    EXPECT_EQ(runs[4].text, "<x>e\nf");
    EXPECT_EQ(gl::ParseRichText("<b>raw</b>", false).front().text, "<b>raw</b>");
}

// The loop from a win back to the next level's start, played with the mouse on the shipped level
// scene: the multiplier's claim and its video, the coins, the next level, the wheel and its spin.
TEST_F(FrontEndTest, TheLoopFromAWinToTheNextLevelsStartPlaysWithTheMouse) {
    RemoteConfigSystem::Current().LoadFile(std::filesystem::path(ERACROWD_TESTS_DIR) / ".." / "e2e" / "remote" /
                                           "after-win.json");
    content::LevelParts parts;
    testsupport::SetLevelBuild(*engine, 3, content::LevelData{}, parts);
    engine->LoadSceneImmediate(1);
    Step();
    // Presses the button of that name where it shows on screen; false when it is not there.
    auto press = [&](const char* name) {
        Button* b = engine->GetSystem<UISystem>().FindButton(name);
        if (!b) return false;
        const auto corners = RectTransform::Of(b->gameObject()).GetWorldCorners();
        const int x = static_cast<int>((corners[0].x + corners[2].x) * 0.5f);
        const int y = kH - static_cast<int>((corners[0].y + corners[2].y) * 0.5f);
        Mouse(SDL_MOUSEBUTTONDOWN, x, y);
        Mouse(SDL_MOUSEBUTTONUP, x, y);
        return true;
    };
    // Frames of `dt` (long ones where only time matters: an advert playing, a wheel turning).
    auto run = [&](float seconds, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < static_cast<int>(seconds / dt); ++i) {
            ASSERT_TRUE(frontEnd->PumpEvents(*engine));
            Step(dt);
        }
    };
    auto closeAdvert = [&] {
        run(11, 0.25f);  // the video plays to its end, then its close mark shows
        Mouse(SDL_MOUSEBUTTONDOWN, kW - 48, 52);
        Mouse(SDL_MOUSEBUTTONUP, kW - 48, 52);
    };

    ASSERT_TRUE(press("TapToStart"));
    run(0.5f);
    ASSERT_TRUE(parts.control->isLevelStarted);
    parts.score->IncreaseScore(100);
    parts.control->Win();
    run(parts.control->winUIDelay + 0.2f);
    ASSERT_TRUE(press("WinToMultiplierButton"));
    run(1.3f);  // the rare bar fills, then the claim shows
    ASSERT_EQ(parts.ui->state(), UIState::MULTIPLIERWIN);
    ASSERT_TRUE(press("MultiplierClaimButton"));
    ASSERT_TRUE(Ads().IsAdvertOpen());
    closeAdvert();
    run(0.8f);  // coins in flight
    int coins = 0;
    for (GameObject* go : engine->objects())
        if (go && go->name == "MoneyImage(Clone)" && go->activeInHierarchy()) ++coins;
    EXPECT_GE(coins, 10) << "a burst of coins flies to the counter";
    run(2.5f);
    ASSERT_EQ(LevelManager::levelCount.get(), 2);
    EXPECT_GE(parts.score->score, 300.0f) << "the level's 100 paid at least twice over";

    // The next level's start: the wheel's button, one spin by video, its claim, back to the start.
    run(0.3f);
    ASSERT_TRUE(press("SpinnerOpenButton"));
    run(0.8f);
    ASSERT_TRUE(press("SpinButton"));
    closeAdvert();
    run(6.5f, 0.1f);
    const float before = parts.score->score;
    ASSERT_TRUE(press("SpinnerClaimButton"));
    EXPECT_EQ(parts.score->score, before + 500) << "the first part of the fixed order: 500 coins";
    ASSERT_TRUE(press("SpinnerNoThanksButton"));
    run(0.5f);
    ASSERT_TRUE(press("TapToStart"));
    run(0.3f);
    EXPECT_TRUE(parts.control->isLevelStarted);
    RemoteConfigSystem::Current().Clear();
}

#endif  // ERACROWD_WINDOW_LINKED
