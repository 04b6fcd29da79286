#pragma once
// The window front end as a module: the executable opens it (dlopen) only when it shows a window, so
// a headless run or a save tool never loads SDL, OpenGL, the font library or the sound and display
// libraries behind them. The module's one entry point, kWindowModuleEntry, hands back a table; every
// call after that goes through WindowSession. The module takes the engine's code from the executable
// that loaded it (which exports it), so both share one engine and one set of its statics.
#include <memory>
#include <string>
#include <vector>

#include "platform/window/FrontEnd.h"

namespace engine::gl {

// The front end and its frame timings, as the window loop drives them.
class WindowSession {
  public:
    virtual ~WindowSession() = default;
    // FrontEnd::Open; false with error() when no window can open.
    virtual bool Open(const FrontEndOptions& options) = 0;
    virtual const std::string& error() const = 0;
    virtual const std::vector<std::string>& warnings() const = 0;
    virtual void Attach(Engine& e) = 0;
    virtual void Detach(Engine& e) = 0;
    // False once the window has been closed.
    virtual bool PumpEvents(Engine& e) = 0;
    // Steps `e` by `dt`, shows the frame and records its times (RunFrame).
    virtual void RunFrame(Engine& e, float dt) = 0;
    // Draws the current state once more, no game time passing.
    virtual void DrawFrame(Engine& e) = 0;
    virtual bool Screenshot(const std::string& path, std::string& error) const = 0;
    // FrameStats::Json over the frames run so far.
    virtual std::string StatsJson(double wallSeconds) const = 0;
};

// Changed whenever WindowSession or WindowModule changes, so a module left from another build is
// refused instead of called wrongly.
inline constexpr int kWindowModuleVersion = 1;

struct WindowModule {
    int version;
    std::unique_ptr<WindowSession> (*newSession)();
};

// The module's file, next to the executable, and its entry point: a C function returning the table.
inline constexpr const char* kWindowModuleFile = "eracrowd-window.so";
inline constexpr const char* kWindowModuleEntry = "eracrowd_window_module";
using WindowModuleEntry = const WindowModule* (*)();

}  // namespace engine::gl
