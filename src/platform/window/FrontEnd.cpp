/*
 * Connects a running engine to a desktop window in both directions. Attach puts a hook system into
 * the engine, and its draw callback comes back to DrawFrame, which draws the scene, then any
 * advert on top, then brings the mixer level with the engine's voices. PumpEvents runs between
 * frames and translates window events; each finger is kept in a list from press to release, so its
 * later events go where its press went. Open has to succeed before drawing or taking screenshots,
 * because it creates the renderer and drawer both rely on.
 */
#include "platform/window/FrontEnd.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform/Ads.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Object.h"
#include "platform/UIEvents.h"

namespace engine::gl {
namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Draws in the engine's drawing phase, after the late updates and before the end-of-frame routines.
class DrawHook final : public EngineSystem {
  public:
    static constexpr SystemOrder kOrder = SystemOrder::FrontEnd;
    explicit DrawHook(Engine& e) : engine_(e) {}
    FrontEnd* frontEnd = nullptr;
    void OnDraw() override {
        if (frontEnd) frontEnd->DrawFrame(engine_);
    }

  private:
    Engine& engine_;
};

// Seconds on the steady clock, which wall-clock changes do not disturb. Its zero point is
// arbitrary, so a value has meaning only as a difference from another.
double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

}  // namespace

// One finger between going down and coming up. The choice of advert or game is made at the press
// and kept, so an advert opening or closing halfway does not split a gesture between the two.
struct FrontEnd::Press {
    int finger = 0;
    float x = 0, y = 0;  // window pixels where it went down
    bool toAdvert = false;
    Ref<Button> button;
    // Farthest distance from the starting point so far, in game screen pixels, not the length of
    // the path. A finger that wanders off and returns keeps its large value and is no longer a
    // tap.
    float travel = 0;
};

FrontEnd::FrontEnd() = default;
FrontEnd::~FrontEnd() {
    // GL objects go while the context still exists.
    drawer_.reset();
    renderer_.reset();
}

std::string FrontEnd::FindFont(std::string& error) {
    if (const char* env = std::getenv("ERACROWD_FONT"); env && *env) {
        // A font named in the environment is final: if the file is missing this fails and does not
        // fall back to the default path, so a mistyped setting is noticed.
        if (std::filesystem::is_regular_file(env)) return env;
        error = std::string("the font named by ERACROWD_FONT is not there: ") + env;
        return {};
    }
    if (std::filesystem::is_regular_file(kFontPath)) return kFontPath;
    error = std::string("the game's font is missing: ") + kFontPath +
            " (install the Debian package fonts-wqy-microhei, or set ERACROWD_FONT to a font with Chinese glyphs)";
    return {};
}

bool FrontEnd::Open(const FrontEndOptions& options) {
    options_ = options;
    // Looked up before the window opens, so a missing font fails without a window flashing up.
    const std::string font = FindFont(error_);
    if (font.empty()) return false;
    if (!window_.Open(options.width, options.height, options.title, options.vsync)) {
        error_ = window_.error();
        return false;
    }
    renderer_ = std::make_unique<GlRenderer>();
    // Init makes OpenGL calls and therefore needs the context that the window has just opened.
    if (!renderer_->Init(font)) {
        error_ = renderer_->error();
        return false;
    }
    drawer_ = std::make_unique<SceneDrawer>(*renderer_);
    if (options.sound) {
        std::string why;
        if (!mixer_.Open(why)) warnings_.push_back("the game plays without sound: " + why);
    }
    return true;
}

void FrontEnd::Attach(Engine& e) {
    Screen::SetResolution(e, window_.width(), window_.height());
    e.GetSystem<DrawHook>().frontEnd = this;
    // The lambda keeps a reference to the engine and the hook a pointer to this object; Detach
    // clears both.
    e.GetSystem<InputSystem>().input().SetGuiHitTest([&e](Vector2 p) { return e.GetSystem<UISystem>().IsOverUI(p); });
}

void FrontEnd::Detach(Engine& e) {
    // FindSystem may return null, in which case there is no hook to clear.
    if (auto* hook = e.FindSystem<DrawHook>()) hook->frontEnd = nullptr;
    e.GetSystem<InputSystem>().input().SetGuiHitTest({});
}

// Scales window pixels to game screen pixels and flips y. With both 540 by 960, a press at (100,
// 60) becomes (100, 900). The max with 1 avoids dividing by zero when the window reports no size.
Vector2 FrontEnd::ToScreen(Engine& e, float x, float y) const {
    // The window's pixels count from the top; the game's screen from the bottom.
    const float sx = static_cast<float>(Screen::width(e)) / static_cast<float>(std::max(1, window_.width()));
    const float sy = static_cast<float>(Screen::height(e)) / static_cast<float>(std::max(1, window_.height()));
    return {x * sx, (static_cast<float>(window_.height()) - y) * sy};
}

bool FrontEnd::PumpEvents(Engine& e) {
    bool open = true;
    Input& input = e.GetSystem<InputSystem>().input();
    UISystem& ui = e.GetSystem<UISystem>();
    AdMediation& ads = e.GetSystem<AdSystem>().service();
    const double now = e.time().unscaledTime;
    for (const WindowEvent& ev : window_.Poll()) {
        switch (ev.type) {
            case WindowEvent::Type::Quit:
                open = false;
                break;
            case WindowEvent::Type::Resized:
                Screen::SetResolution(e, ev.width, ev.height);
                break;
            case WindowEvent::Type::Hidden:
                // The flag lets one pause through per hiding, however often the event repeats, and
                // DrawFrame reads it to silence the mixer.
                if (!hidden_) e.SendApplicationPause(true);
                hidden_ = true;
                break;
            case WindowEvent::Type::Shown:
                if (hidden_) e.SendApplicationPause(false);
                hidden_ = false;
                break;
            case WindowEvent::Type::KeyDown:
                break;
            case WindowEvent::Type::FingerDown: {
                // Without a recorded press, the later move and up events of this finger find
                // nothing and are dropped too.
                if (!options_.playerInput) break;
                Press p;
                p.finger = ev.finger;
                p.x = ev.x;
                p.y = ev.y;
                if (ads.IsAdvertOpen()) {
                    // An advert covers the game: it takes the press, the game never sees it.
                    p.toAdvert = true;
                    advert_.Press(ev.x, ev.y);
                } else {
                    const Vector2 s = ToScreen(e, ev.x, ev.y);
                    input.FingerDown(ev.finger, s);
                    p.button = ui.ButtonAt(s);
                }
                presses_.push_back(p);
                break;
            }
            case WindowEvent::Type::FingerMove: {
                auto it = std::find_if(presses_.begin(), presses_.end(),
                                       [&](const Press& p) { return p.finger == ev.finger; });
                if (it == presses_.end() || it->toAdvert) break;
                const Vector2 s = ToScreen(e, ev.x, ev.y);
                input.FingerMove(ev.finger, s);
                // The start is kept in window pixels and converted again here, so both ends of the
                // distance use the current scale.
                it->travel = std::max(it->travel, Vector2::Distance(s, ToScreen(e, it->x, it->y)));
                break;
            }
            case WindowEvent::Type::FingerUp: {
                auto it = std::find_if(presses_.begin(), presses_.end(),
                                       [&](const Press& p) { return p.finger == ev.finger; });
                if (it == presses_.end()) break;
                if (it->toAdvert) {
                    advert_.Release(ads, ev.x, ev.y, now, window_.width(), window_.height());
                } else {
                    const Vector2 s = ToScreen(e, ev.x, ev.y);
                    input.FingerUp(ev.finger, s);
                    it->travel = std::max(it->travel, Vector2::Distance(s, ToScreen(e, it->x, it->y)));
                    // A tap presses the button it began and ended on; a drag across the screen does not.
                    Button* b = it->button.get();
                    // Three conditions make a click: the press began on a button, the finger never
                    // strayed beyond tapPixels, and that same button is still under it. The game
                    // has already received FingerUp by then.
                    if (b && it->travel <= input.tapPixels && ui.ButtonAt(s) == b) ui.ClickAt(s);
                }
                // Erasing invalidates the iterator, so this comes after its last use.
                presses_.erase(it);
                break;
            }
        }
    }
    return open;
}

void FrontEnd::DrawFrame(Engine& e) {
    const double t0 = Now();
    drawer_->Draw(e, window_.width(), window_.height());
    const AdMediation& ads = e.GetSystem<AdSystem>().service();
    advert_.Draw(*renderer_, ads, e.time().unscaledTime);
    const AudioSystem& audio = e.GetSystem<AudioSystem>();
    // A hidden window mutes the sound even if the engine's own audio is not paused.
    mixer_.Sync(audio.Voices(), audio.paused() || hidden_);
    lastDrawSeconds_ = Now() - t0;
}

bool FrontEnd::Screenshot(const std::string& path, std::string& error) const {
    int w = 0, h = 0;
    const std::vector<unsigned char> rgba = renderer_->ReadPixels(w, h);
    if (!GlRenderer::WritePng(path, rgba, w, h)) {
        error = "cannot write the screenshot " + path;
        return false;
    }
    return true;
}

}  // namespace engine::gl
