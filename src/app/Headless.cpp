#include "app/Headless.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include "app/Files.h"
#include "app/Game.h"
#include "app/Script.h"
#include "combat/EnemyBase.h"
#include "combat/LevelEndEnemyManager.h"
#include "combat/Projectile.h"
#include "combat/WeaponManager.h"
#include "combat/WeaponSO.h"
#include "content/ContentError.h"
#include "crowd/CrowdController.h"
#include "crowd/MovementController.h"
#include "crowd/Spawner.h"
#include "evolution/BodyManager.h"
#include "evolution/CharacterBody.h"
#include "evolution/YearManager.h"
#include "framework/GameControl.h"
#include "framework/LevelManager.h"
#include "framework/SaveProblemNotice.h"
#include "framework/Score.h"
#include "framework/UIManager.h"
#include "meta/ObjectShowOnUI.h"
#include "pets/PetController.h"
#include "pets/PetType.h"
#include "platform/Ads.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/SaveStore.h"
#include "platform/UI.h"
#include "platform/UIEvents.h"

namespace app {
namespace {

constexpr double kFps = 60.0;
constexpr float kFrame = static_cast<float>(1.0 / kFps);

// The headless player's one finger (touches count from 1; 0 is the mouse).
constexpr int kFingerId = 1;

long FramesFor(double seconds) { return std::lround(seconds * kFps); }

const char* HeadingName(MovementController::Direction d) {
    switch (d) {
        case MovementController::Direction::Forward:
            return "Forward";
        case MovementController::Direction::Right:
            return "Right";
        case MovementController::Direction::Left:
            return "Left";
        case MovementController::Direction::Back:
            return "Back";
    }
    return "unknown";
}

// The first live component of that type in the loaded scenes, on an active object or not (the money
// panel is hidden while the shop is open).
template <typename T>
T* FindAny() {
    for (engine::GameObject* go : engine::Engine::Current().objects()) {
        if (!go || go->IsPendingDestroy() || go->sceneHandle() == engine::kHiddenScene) continue;
        if (T* c = go->GetComponent<T>()) return c;
    }
    return nullptr;
}

// Each component of type T on `go`, in order, handed to f. The object's remembered lookup answers
// first, as most objects hold none: a dump asks this of every object in the scene. (A component
// destroyed on its own is left out; it is gone by the end of the frame it was destroyed in.)
template <typename T, typename F>
void EachOn(const engine::GameObject& go, F&& f) {
    if (!go.GetComponent<T>()) return;
    for (T* t : go.GetComponents<T>()) f(*t);
}

// How far the crowd centre stands right of the road follower's line (the road's centre line), across
// the present heading; null without a road follower.
nlohmann::ordered_json RoadOffset(const Spawner& crowd, MovementController::Direction heading) {
    if (!crowd.roadFollow) return nullptr;
    const engine::Vector3 d = crowd.transform().position() - crowd.roadFollow->transform().position();
    float right = 0;
    switch (heading) {
        case MovementController::Direction::Forward:
            right = d.x;
            break;
        case MovementController::Direction::Back:
            right = -d.x;
            break;
        case MovementController::Direction::Right:
            right = -d.z;
            break;
        case MovementController::Direction::Left:
            right = d.z;
            break;
    }
    return std::round(static_cast<double>(right) * 1000.0) / 1000.0 + 0.0;  // no "-0.0"
}

class HeadlessGame final : public ScriptTarget {
  public:
    HeadlessGame(engine::Engine& e, FrameStep step) : engine_(e), step_(std::move(step)) {
        // Lets game code tell a press on a button from a finger on the road.
        engine::Input::Current().SetGuiHitTest(
            [&e](engine::Vector2 p) { return e.GetSystem<engine::UISystem>().IsOverUI(p); });
    }

    void Wait(double seconds) override { Frames(FramesFor(seconds)); }

    // Down on one frame, up on the next; the release presses whatever button lies under the finger,
    // as the event system does for a player's tap.
    void Tap() override {
        const engine::Vector2 centre = Centre();
        engine::Input::Current().FingerDown(kFingerId, centre);
        Frames(1);
        engine::Input::Current().FingerUp(kFingerId, centre);
        engine_.GetSystem<engine::UISystem>().ClickAt(centre);
        Frames(1);
    }

    // Down at the centre, moved in even steps, one per frame, then lifted on the frame after. DX is in
    // pixels of the 1080-wide reference screen, so a script steers alike at any window size.
    void Drag(float dxReference, double seconds) override {
        const engine::Vector2 centre = Centre();
        const float dx = dxReference * static_cast<float>(engine::Screen::width(engine_)) / kScreenWidth;
        auto& input = engine::Input::Current();
        input.FingerDown(kFingerId, centre);
        Frames(1);
        const long steps = std::max(1L, FramesFor(seconds));
        for (long i = 1; i <= steps && !engine_.quitRequested(); ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            input.FingerMove(kFingerId, {centre.x + dx * t, centre.y});
            Frames(1);
        }
        input.FingerUp(kFingerId, {centre.x + dx, centre.y});
        Frames(1);
    }

    void Click(const std::string& name) override {
        engine::Button* button = engine_.GetSystem<engine::UISystem>().FindButton(name);
        if (!button) {
            // Say what could be pressed instead, as `buttons` lists it.
            std::vector<std::string> there;
            for (const std::string& n : Buttons())
                if (std::find(there.begin(), there.end(), n) == there.end()) there.push_back(n);
            throw CommandRefused(fmt::format("no active, interactable button named \"{}\"; the buttons there are: {}",
                                             name, there.empty() ? "none" : fmt::format("{}", fmt::join(there, ", "))));
        }
        button->Click();
    }

    std::vector<std::string> Buttons() override {
        std::vector<std::string> names;
        for (engine::Button* b : engine_.GetSystem<engine::UISystem>().ActiveButtons())
            names.push_back(b->gameObject().name);
        return names;
    }

    void AnswerRewarded(engine::RewardedResult result) override {
        auto& ads = engine::AdMediation::Current();
        const auto& open = ads.openAdvert();
        if (!open || open->format != engine::AdFormat::RewardedVideo) throw CommandRefused("no rewarded video is open");
        ads.AnswerRewarded(result);
    }
    void SetRewardedAvailable(bool on) override { engine::AdMediation::Current().SetRewardedAvailable(on); }
    void SetInterstitialReady(bool on) override { engine::AdMediation::Current().SetInterstitialReady(on); }
    void CloseAdvert() override {
        auto& ads = engine::AdMediation::Current();
        if (!ads.IsAdvertOpen()) throw CommandRefused("no advert is open");
        ads.CloseAdvert();
    }

    void ApplicationPause(bool paused) override { engine_.SendApplicationPause(paused); }
    void Quit() override { engine_.Quit(); }

    void DebugWin() override { LevelControl("debug win").Win(); }
    void DebugFail() override { LevelControl("debug fail").Fail(); }
    void DebugMoney() override {
        Score* score = FindAny<Score>();
        if (!score) throw CommandRefused("debug money needs a level scene");
        score->AddMoney();
    }
    void DebugCollect(bool pet, const std::string& name, bool redirect) override {
        auto* showcase = FindAny<ObjectShowOnUI>();
        if (!showcase) throw CommandRefused("debug collect needs a level scene");
        if (pet) {
            const auto type = engine::ParseEnum<PetType>(name);
            if (!type) throw CommandRefused(fmt::format("no pet type named \"{}\"", name));
            showcase->SetCollectedPetData(*type, redirect);
            return;
        }
        const auto type = engine::ParseEnum<WeaponType>(name);
        if (!type) throw CommandRefused(fmt::format("no weapon type named \"{}\"", name));
        // The level's own catalogue entry when it has one, else a bare weapon of that type.
        std::shared_ptr<WeaponSO> weapon;
        if (auto* catalogue = FindAny<WeaponManager>())
            for (const auto& w : catalogue->weapons)
                if (w && w->type == *type) weapon = w;
        if (!weapon) {
            weapon = std::make_shared<WeaponSO>();
            weapon->type = *type;
            weapon->name = name;
            weapon->displayName = name;
        }
        showcase->SetCollectedWeaponData(weapon, true, redirect);
    }

    std::string Text(const std::string& name) override {
        for (engine::Text* text : engine_.FindObjectsOfType<engine::Text>())
            if (text->enabled() && text->gameObject().name == name) return text->PlainText();
        throw CommandRefused(fmt::format("no shown text is named \"{}\"", name));
    }

    std::string Dump() override {
        // Read through the scene, never through the singleton accessors: a dump must not create a
        // manager the scene does not hold.
        nlohmann::ordered_json j;
        j["scene"] = engine_.activeScene().buildIndex;
        auto* ui = FindAny<UIManager>();
        j["uiState"] = ui ? nlohmann::ordered_json(UIStateName(ui->state())) : nlohmann::ordered_json(nullptr);
        j["levelCount"] = LevelManager::levelCount.get();
        auto* control = FindAny<GameControl>();
        j["isLevelStarted"] =
            control ? nlohmann::ordered_json(control->isLevelStarted) : nlohmann::ordered_json(nullptr);
        j["isLevelEnded"] = control ? nlohmann::ordered_json(control->isLevelEnded) : nlohmann::ordered_json(nullptr);
        auto* score = FindAny<Score>();
        j["money"] = score ? nlohmann::ordered_json(score->score + 0.0f) : nlohmann::ordered_json(nullptr);
        j["scoreInLevel"] =
            score ? nlohmann::ordered_json(score->scoreInLevel + 0.0f) : nlohmann::ordered_json(nullptr);
        auto* crowd = FindAny<Spawner>();
        j["crowdCount"] = crowd ? nlohmann::ordered_json(crowd->GetCount()) : nlohmann::ordered_json(nullptr);
        if (crowd) {
            const engine::Vector3 p = crowd->transform().position();
            // Rounded to thousandths; + 0.0 turns a rounded -0.0 into 0.0.
            const auto r = [](float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0 + 0.0; };
            j["crowdPosition"] = {r(p.x), r(p.y), r(p.z)};
        } else {
            j["crowdPosition"] = nullptr;
        }
        auto* years = FindAny<YearManager>();
        j["year"] = years ? nlohmann::ordered_json(years->year) : nlohmann::ordered_json(nullptr);
        j["age"] = years ? nlohmann::ordered_json(std::string(engine::EnumName(years->currentAge)))
                         : nlohmann::ordered_json(nullptr);
        auto* runner = FindAny<MovementController>();
        j["roadOffset"] = crowd && runner ? RoadOffset(*crowd, runner->currentDir) : nlohmann::ordered_json(nullptr);
        j["heading"] =
            runner ? nlohmann::ordered_json(HeadingName(runner->currentDir)) : nlohmann::ordered_json(nullptr);
        j["isLeftWall"] = runner ? nlohmann::ordered_json(runner->isLeftWall) : nlohmann::ordered_json(nullptr);
        j["isRightWall"] = runner ? nlohmann::ordered_json(runner->isRightWall) : nlohmann::ordered_json(nullptr);
        auto* crowdControl = FindAny<CrowdController>();
        j["crowdLevelEnd"] =
            crowdControl ? nlohmann::ordered_json(crowdControl->isLevelEnd) : nlohmann::ordered_json(nullptr);
        auto* roster = FindAny<BodyManager>();
        const CharacterBody* first = roster && !roster->bodies.empty() ? roster->bodies.front().get() : nullptr;
        const auto weapon = first ? first->GetCurrentWeapon() : nullptr;
        j["weapon"] = weapon ? nlohmann::ordered_json(weapon->name) : nlohmann::ordered_json(nullptr);
        const engine::GameObject* model = first ? first->activeType.get() : nullptr;
        j["bodyModel"] = model ? nlohmann::ordered_json(model->name) : nlohmann::ordered_json(nullptr);
        j["shootingMode"] = first ? nlohmann::ordered_json(std::string(engine::EnumName(first->shootingMode)))
                                  : nlohmann::ordered_json(nullptr);
        int bodies = 0;
        if (roster)
            for (const auto& b : roster->bodies) bodies += b && !b->isDead && b->gameObject().activeInHierarchy();
        j["bodies"] = roster ? nlohmann::ordered_json(bodies) : nlohmann::ordered_json(nullptr);
        // Enemies, shots and the pet on the active objects, in one walk over the scene (in the
        // engine's order, so the first active pet is the one Engine::FindObjectsOfType would give).
        int enemies = 0;
        std::size_t projectiles = 0;
        nlohmann::ordered_json pet = nullptr;
        for (const engine::GameObject* go : engine_.objects()) {
            if (!go || go->IsPendingDestroy() || go->sceneHandle() == engine::kHiddenScene || !go->activeInHierarchy())
                continue;
            EachOn<EnemyBase>(*go, [&](const EnemyBase& e) { enemies += !e.isDead(); });
            EachOn<Projectile>(*go, [&](const Projectile&) { ++projectiles; });
            EachOn<PetController>(*go, [&](const PetController& p) {
                if (p.isPetActive && pet.is_null())
                    pet = {{"type", std::string(engine::EnumName(p.petType))},
                           {"owned", p.isPlayerOwnThis},
                           {"attacking", p.attacking}};
            });
        }
        j["enemies"] = ui ? nlohmann::ordered_json(enemies) : nlohmann::ordered_json(nullptr);
        j["projectilesActive"] = ui ? nlohmann::ordered_json(projectiles) : nlohmann::ordered_json(nullptr);
        j["forwardSpeed"] = runner ? nlohmann::ordered_json(runner->forwardSpeed) : nlohmann::ordered_json(nullptr);
        // The formation's living enemies: a dying one has already left the list.
        auto* formation = FindAny<LevelEndEnemyManager>();
        if (formation) {
            int alive = 0;
            for (const auto& e : formation->enemies)
                if (e && !e->isDead()) ++alive;
            j["formation"] = alive;
        } else {
            j["formation"] = nullptr;
        }
        j["pet"] = std::move(pet);
        auto* brain = FindAny<engine::CameraBrain>();
        const engine::VirtualCamera* live = brain ? brain->activeVirtualCamera() : nullptr;
        j["liveCamera"] = live ? nlohmann::ordered_json(live->cameraId()) : nlohmann::ordered_json(nullptr);
        // What each camera drawn over the screen UI shows: the names of the objects it sees.
        nlohmann::ordered_json overlays = nlohmann::ordered_json::object();
        for (engine::Camera* cam : engine::Camera::overlayCameras(engine_)) {
            nlohmann::ordered_json names = nlohmann::ordered_json::array();
            for (engine::GameObject* go : cam->VisibleObjects())
                if (std::find(names.begin(), names.end(), go->name) == names.end()) names.push_back(go->name);
            overlays[cam->name()] = std::move(names);
        }
        j["overlayView"] = std::move(overlays);
        j["timeScale"] = engine_.time().timeScale;
        j["audioPaused"] = engine::AudioListener::pause();
        const auto& open = engine::AdMediation::Current().openAdvert();
        j["advertOpen"] =
            open ? nlohmann::ordered_json(engine::AdFormatName(open->format)) : nlohmann::ordered_json(nullptr);
        j["bannerShown"] = engine::AdMediation::Current().bannerShown();
        auto* notice = FindAny<SaveProblemNotice>();
        j["notice"] = notice && notice->showing() ? nlohmann::ordered_json(std::string(SaveProblemNotice::kText))
                                                  : nlohmann::ordered_json(nullptr);
        j["time"] = std::round(engine_.time().unscaledTime * 1000.0) / 1000.0;
        return j.dump();
    }

  private:
    GameControl& LevelControl(const char* command) {
        auto* control = FindAny<GameControl>();
        if (!control) throw CommandRefused(fmt::format("{} needs a level scene", command));
        return *control;
    }

    engine::Vector2 Centre() const {
        return {static_cast<float>(engine::Screen::width(engine_)) * 0.5f,
                static_cast<float>(engine::Screen::height(engine_)) * 0.5f};
    }

    void Frames(long n) {
        for (long i = 0; i < n && !engine_.quitRequested(); ++i) {
            if (step_) {
                step_(engine_, kFrame);
            } else {
                engine_.Step(kFrame);
            }
        }
    }

    engine::Engine& engine_;
    FrameStep step_;
};

// Ends the process as the operating system ends a phone game it stops: no quit handlers, no
// teardown. What the game saved so far stays saved (a frame's saves are committed as the frame ends,
// and the script's commands run between frames).
[[noreturn]] void EndLikeAKill(int status) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    engine::Debug::SetLogFile("");
    std::_Exit(status);
}

}  // namespace

std::unique_ptr<ScriptTarget> MakeScriptTarget(engine::Engine& engine, FrameStep step) {
    return std::make_unique<HeadlessGame>(engine, std::move(step));
}

int RunHeadless(const PlayOptions& options, std::ostream& out, std::ostream& err) {
    std::string text;
    try {
        text = ReadOptionFile("--script", *options.script);
    } catch (const std::exception& e) {
        err << "eracrowd: " << e.what() << '\n';
        return 1;
    }
    return RunHeadlessScript(options, text, *options.script, out, err);
}

int RunHeadlessScript(const PlayOptions& options, const std::string& scriptText, const std::string& origin,
                      std::ostream& out, std::ostream& err, bool echo) {
    std::vector<Command> commands;
    std::unique_ptr<engine::Engine> engine;
    try {
        commands = ParseScript(scriptText, origin);
        const GameSetup setup = PrepareGame(options);
        engine = StartGame(setup, err);
        TellSavingProblem(*engine, err);
    } catch (const ScriptError& e) {
        err << "eracrowd: " << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        err << "eracrowd: " << e.what() << '\n';
        return 1;
    }

    int status = 0;
    bool quit = false;
    try {
        HeadlessGame game(*engine, {});
        std::function<void(const Command&)> beforeEach;
        if (echo) beforeEach = [&out](const Command& c) { out << "> " << c.text << '\n'; };
        quit = RunScript(commands, game, out, origin, beforeEach);
    } catch (const ScriptError& e) {
        err << "eracrowd: " << e.what() << '\n';
        status = 2;
    } catch (const std::exception& e) {
        err << "eracrowd: " << e.what() << '\n';
        status = 1;
    }
    if (!quit) EndLikeAKill(status);
    // A quit ends the application the ordinary way: its objects go, their destroy hooks run.
    engine.reset();
    engine::Debug::SetLogFile("");
    return status;
}

}  // namespace app
