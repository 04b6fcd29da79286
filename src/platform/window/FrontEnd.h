#pragma once
// The window front end as one piece: the window, the renderer, the mixer and the advert overlay, hooked
// into an engine. The engine draws through it in its drawing phase; between frames it turns window
// events into fingers, button presses, advert answers, screen sizes and application pauses. Nothing
// in the game knows it is there.
#include <memory>
#include <string>
#include <vector>

#include "platform/window/AdvertOverlay.h"
#include "platform/window/AudioMixer.h"
#include "platform/window/GlRenderer.h"
#include "platform/window/SceneDrawer.h"
#include "platform/window/Window.h"

namespace engine {
class Engine;
}

namespace engine::gl {

struct FrontEndOptions {
    int width = 540;
    int height = 960;
    std::string title = "eracrowd";
    bool vsync = true;
    bool sound = true;
    // Off while a script plays: the window only shows, the script is the player.
    bool playerInput = true;
};

class FrontEnd {
  public:
    FrontEnd();
    ~FrontEnd();
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    // The game's font: $ERACROWD_FONT, else WenQuanYi Micro Hei where Debian puts it. Empty (and the
    // reason in `error`) when it is not there.
    static std::string FindFont(std::string& error);

    // Opens the window, the OpenGL context, the font and the sound. False with error() when there is
    // no display (or no OpenGL 3.3, or no font); missing sound is only a warning (see warnings()).
    bool Open(const FrontEndOptions& options);
    const std::string& error() const { return error_; }
    const std::vector<std::string>& warnings() const { return warnings_; }
    std::string rendererName() const { return window_.rendererName(); }

    // Hooks the engine: the screen takes the window's size, drawing happens in the engine's drawing
    // phase, presses tell the game whether they began over the UI. Detach before the front end goes
    // if the engine outlives it.
    void Attach(Engine& e);
    void Detach(Engine& e);

    // Handles what happened since the last call. Returns false once the window has been closed.
    bool PumpEvents(Engine& e);
    void Present() { window_.Swap(); }

    // The last drawn frame as a PNG.
    bool Screenshot(const std::string& path, std::string& error) const;

    // Seconds the last engine frame spent drawing (inside Engine::Step).
    double lastDrawSeconds() const { return lastDrawSeconds_; }
    const DrawStats& drawStats() const { return drawer_->stats(); }
    int soundVoices() const { return mixer_.voiceCount(); }
    bool hasSound() const { return mixer_.isOpen(); }

    // Called by the engine's drawing phase.
    void DrawFrame(Engine& e);

  private:
    struct Press;
    Vector2 ToScreen(Engine& e, float x, float y) const;

    FrontEndOptions options_;
    Window window_;
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<SceneDrawer> drawer_;
    AudioMixer mixer_;
    AdvertOverlay advert_;
    std::vector<Press> presses_;
    std::string error_;
    std::vector<std::string> warnings_;
    double lastDrawSeconds_ = 0;
    bool hidden_ = false;
};

}  // namespace engine::gl
