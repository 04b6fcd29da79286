/*
 * Turns script commands into input, button clicks, advert answers and debug calls on a live
 * engine. Commands that take time (Wait, Tap, Drag) go through Frames, which calls the frame
 * callback until the count is reached or a quit is requested; the others act at once, and what
 * they change is drawn by the next command that runs frames. A command that can't be carried out
 * throws CommandRefused with the reason. Dump reports the game's state as one JSON object, read
 * from the components found in the scene.
 */
#include "app/WindowScript.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "framework/GameControl.h"
#include "framework/LevelManager.h"
#include "framework/Score.h"
#include "framework/UIManager.h"
#include "platform/Ads.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/UIEvents.h"

namespace app {
namespace {

// Has to agree with the 1/60 s step of the frame callback, since script seconds are turned into a
// number of calls with it.
constexpr double kFps = 60.0;
// The script's finger: a touch (0 is the mouse, which the window ignores while a script plays).
constexpr int kFingerId = 1;
// Scripts measure drags on the 1080-pixel-wide phone screen.
constexpr float kScriptScreenWidth = 1080.0f;

// Rounds to the nearest frame: 0.5 s gives 30, 0.01 s (0.6 of a frame) gives 1, and 0.008 s (0.48)
// gives 0, so a very short wait can run no frame.
long FramesFor(double seconds) { return std::lround(seconds * kFps); }

// First live component of type T in the engine's object order, or null when there is none, which
// callers take to mean that no level scene is loaded. The engine keeps ownership.
template <typename T>
T* FindAny(engine::Engine& e) {
    for (engine::GameObject* go : e.objects()) {
        // An object waiting to be destroyed is still in the list, so without this test a manager
        // from a scene being torn down could be found first.
        if (!go || go->IsPendingDestroy() || go->sceneHandle() == engine::kHiddenScene) continue;
        if (T* c = go->GetComponent<T>()) return c;
    }
    return nullptr;
}

class WindowScriptTarget final : public ScriptTarget {
public:
    // The engine is kept by reference and has to outlive this target.
    WindowScriptTarget(engine::Engine& e, std::function<bool()> frame) : engine_(e), frame_(std::move(frame)) {}

    void Wait(double seconds) override { Frames(FramesFor(seconds)); }

    void Tap() override {
        const engine::Vector2 centre = Centre();
        Input().FingerDown(kFingerId, centre);
        // The press gets a frame of its own, so game code that looks once a frame sees the finger
        // down before it is lifted.
        Frames(1);
        Input().FingerUp(kFingerId, centre);
        // The finger events alone don't press a button here, so the click at the same point is
        // sent to the UI separately, in time for the frame that shows the release.
        engine_.GetSystem<engine::UISystem>().ClickAt(centre);
        Frames(1);
    }

    void Drag(float dx, double seconds) override {
        const engine::Vector2 centre = Centre();
        // A script drag of 200 in a window 540 wide becomes 200 * 540 / 1080 = 100 pixels, the
        // same share of the screen.
        const float scaled = dx * static_cast<float>(engine::Screen::width(engine_)) / kScriptScreenWidth;
        Input().FingerDown(kFingerId, centre);
        Frames(1);
        // At least one step, so a drag of zero seconds still moves and the division below has no
        // zero divisor.
        const long steps = std::max(1L, FramesFor(seconds));
        for (long i = 1; i <= steps && Running(); ++i) {
            // Each position is worked out from the start point rather than added to the last, so
            // rounding doesn't build up. With 30 steps, t runs from 1/30 to exactly 1.
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            Input().FingerMove(kFingerId, {centre.x + scaled * t, centre.y});
            Frames(1);
        }
        // Lifted at the full distance even when a quit cut the loop short, so no finger is left
        // down.
        Input().FingerUp(kFingerId, {centre.x + scaled, centre.y});
        Frames(1);
    }

    void Click(const std::string& name) override {
        engine::Button* button = engine_.GetSystem<engine::UISystem>().FindButton(name);
        if (!button) throw CommandRefused(fmt::format("no active, interactable button named \"{}\"", name));
        button->Click();
    }

    std::vector<std::string> Buttons() override {
        std::vector<std::string> names;
        for (engine::Button* b : engine_.GetSystem<engine::UISystem>().ActiveButtons()) names.push_back(b->gameObject().name);
        return names;
    }

    void AnswerRewarded(engine::RewardedResult result) override {
        auto& ads = Ads();
        const auto& open = ads.openAdvert();
        // An open interstitial is refused too, because it has no reward to answer.
        if (!open || open->format != engine::AdFormat::RewardedVideo) throw CommandRefused("no rewarded video is open");
        ads.AnswerRewarded(result);
    }
    void SetRewardedAvailable(bool on) override { Ads().SetRewardedAvailable(on); }
    void SetInterstitialReady(bool on) override { Ads().SetInterstitialReady(on); }
    void CloseAdvert() override {
        if (!Ads().IsAdvertOpen()) throw CommandRefused("no advert is open");
        Ads().CloseAdvert();
    }
    void ApplicationPause(bool paused) override { engine_.SendApplicationPause(paused); }
    void Quit() override { engine_.Quit(); }

    void DebugWin() override { LevelControl("debug win").Win(); }
    void DebugFail() override { LevelControl("debug fail").Fail(); }
    void DebugMoney() override {
        Score* score = FindAny<Score>(engine_);
        if (!score) throw CommandRefused("debug money needs a level scene");
        score->AddMoney();
    }

    std::string Dump() override {
        // Read through the scene, never through the singleton accessors, which could create a manager.
        nlohmann::ordered_json j;
        // The keys keep this order in the output, and a value whose component isn't in the scene
        // is written as null rather than left out, so readers can rely on the same set of keys.
        j["scene"] = engine_.activeScene().buildIndex;
        auto* ui = FindAny<UIManager>(engine_);
        j["uiState"] = ui ? nlohmann::ordered_json(UIStateName(ui->state())) : nlohmann::ordered_json(nullptr);
        j["levelCount"] = LevelManager::levelCount.get();
        auto* control = FindAny<GameControl>(engine_);
        j["isLevelStarted"] = control ? nlohmann::ordered_json(control->isLevelStarted) : nlohmann::ordered_json(nullptr);
        j["isLevelEnded"] = control ? nlohmann::ordered_json(control->isLevelEnded) : nlohmann::ordered_json(nullptr);
        auto* score = FindAny<Score>(engine_);
        j["money"] = score ? nlohmann::ordered_json(score->score) : nlohmann::ordered_json(nullptr);
        j["scoreInLevel"] = score ? nlohmann::ordered_json(score->scoreInLevel) : nlohmann::ordered_json(nullptr);
        j["timeScale"] = engine_.time().timeScale;
        j["audioPaused"] = engine_.GetSystem<engine::AudioSystem>().paused();
        const auto& open = Ads().openAdvert();
        j["advertOpen"] = open ? nlohmann::ordered_json(engine::AdFormatName(open->format)) : nlohmann::ordered_json(nullptr);
        // Rounded to milliseconds: 1.23456 is written as 1.235.
        j["time"] = std::round(engine_.time().unscaledTime * 1000.0) / 1000.0;
        return j.dump();
    }

private:
    bool Running() const { return !engine_.quitRequested(); }
    engine::Input& Input() { return engine_.GetSystem<engine::InputSystem>().input(); }
    engine::AdMediation& Ads() { return engine_.GetSystem<engine::AdSystem>().service(); }
    GameControl& LevelControl(const char* command) {
        auto* control = FindAny<GameControl>(engine_);
        if (!control) throw CommandRefused(fmt::format("{} needs a level scene", command));
        return *control;
    }
    // Worked out anew for each command from the current size: a 540 by 960 window gives (270,
    // 480).
    engine::Vector2 Centre() const {
        return {static_cast<float>(engine::Screen::width(engine_)) * 0.5f, static_cast<float>(engine::Screen::height(engine_)) * 0.5f};
    }
    // The quit test comes before each call, so after a quit the remaining commands run no more
    // frames.
    void Frames(long n) {
        for (long i = 0; i < n && Running(); ++i)
            if (!frame_()) engine_.Quit();  // the window was closed: the application quits
    }

    engine::Engine& engine_;
    std::function<bool()> frame_;
};

}  // namespace

std::unique_ptr<ScriptTarget> MakeWindowScriptTarget(engine::Engine& e, std::function<bool()> frame) {
    return std::make_unique<WindowScriptTarget>(e, std::move(frame));
}

}  // namespace app
