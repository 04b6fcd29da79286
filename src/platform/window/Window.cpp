/*
 * Opens an SDL window with an OpenGL 3.3 core context and turns SDL's events into a small event
 * list in which mouse and touch both appear as numbered fingers. Open must succeed before the
 * other methods are used. Poll drains the queue and keeps the drawable size current, and Swap
 * shows the finished frame. Positions and sizes are given in drawable pixels, which can outnumber
 * window units on high-density displays.
 */
#include "platform/window/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <string>

namespace engine::gl {

// Undoes Open in reverse: the context goes before its window, and the video subsystem last. The
// checks let this run after an Open that stopped halfway.
Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::Open(int width, int height, const std::string& title, bool vsync) {
    // A mouse is one finger; touches stay touches, and neither pretends to be the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = std::string("no display could be opened: ") + SDL_GetError();
        return false;
    }
    // Set as soon as the subsystem is up, so the destructor shuts it down even if a later step of
    // Open fails.
    videoStarted_ = true;
    // With no display SDL falls back to drawing off screen, where nobody would see the game; that
    // only counts when asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // Setting SDL_VIDEODRIVER to "offscreen" passes this test, while landing on that driver
    // unasked is an error.
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
        error_ = "no display could be opened (no X11 or Wayland display; set DISPLAY, or run under xvfb-run)";
        return false;
    }
    // These have to come before the window is created, because its pixel format is chosen from
    // them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        error_ = std::string("the window could not be made: ") + SDL_GetError();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error_ = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);
    // The size is read back because the drawable can differ from the size asked for, as on
    // high-density displays.
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    return true;
}

// Needs the context to be current; GL returns null otherwise, which becomes "unknown".
std::string Window::rendererName() const {
    const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return r ? r : "unknown";
}

// Drawable pixels per window unit: 1600 pixels across an 800-unit window gives 2. A width of 0
// gives 1 to avoid the division.
float Window::ScaleX() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return w > 0 ? static_cast<float>(width_) / static_cast<float>(w) : 1.0f;
}
float Window::ScaleY() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return h > 0 ? static_cast<float>(height_) / static_cast<float>(h) : 1.0f;
}

std::vector<WindowEvent> Window::Poll() {
    std::vector<WindowEvent> out;
    SDL_Event e;
    const float sx = ScaleX(), sy = ScaleY();
    auto finger = [&](WindowEvent::Type type, int id, float x, float y) {
        WindowEvent f{type};
        f.finger = id;
        f.x = x;
        f.y = y;
        out.push_back(f);
    };
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                out.push_back({WindowEvent::Type::Quit});
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    SDL_GL_GetDrawableSize(window_, &width_, &height_);
                    WindowEvent r{WindowEvent::Type::Resized};
                    r.width = width_;
                    r.height = height_;
                    out.push_back(r);
                } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    out.push_back({WindowEvent::Type::Hidden});
                } else if (e.window.event == SDL_WINDOWEVENT_RESTORED) {
                    out.push_back({WindowEvent::Type::Shown});
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                // The mouse is finger 0 and touches count from 1, so the two cannot be confused.
                // Mouse positions come in window units and are scaled to pixels.
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                    mouseDown_ = true;
                    finger(WindowEvent::Type::FingerDown, 0, static_cast<float>(e.button.x) * sx,
                           static_cast<float>(e.button.y) * sy);
                }
                break;
            case SDL_MOUSEMOTION:
                // Movement without the button held is dropped, since a finger that is not down has
                // no position to report.
                if (mouseDown_ && e.motion.which != SDL_TOUCH_MOUSEID)
                    finger(WindowEvent::Type::FingerMove, 0, static_cast<float>(e.motion.x) * sx,
                           static_cast<float>(e.motion.y) * sy);
                break;
            case SDL_MOUSEBUTTONUP:
                // A release counts only after a press seen here, so each FingerUp for finger 0 has
                // its FingerDown.
                if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                    mouseDown_ = false;
                    finger(WindowEvent::Type::FingerUp, 0, static_cast<float>(e.button.x) * sx,
                           static_cast<float>(e.button.y) * sy);
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Our finger numbers: the lowest free one from 1, kept while the touch lasts.
                const std::int64_t sdlId = static_cast<std::int64_t>(e.tfinger.fingerId);
                auto it = touchIds_.find(sdlId);
                if (e.type == SDL_FINGERDOWN && it == touchIds_.end()) {
                    int id = 1;
                    // With touches 1 and 3 down, a new one becomes 2. SDL's own ids can be large
                    // and arbitrary, and this keeps the numbers small.
                    while (std::any_of(touchIds_.begin(), touchIds_.end(),
                                       [id](const auto& kv) { return kv.second == id; }))
                        ++id;
                    it = touchIds_.emplace(sdlId, id).first;
                }
                if (it == touchIds_.end()) break;  // a move or lift of a touch we never saw go down
                const auto type = e.type == SDL_FINGERDOWN ? WindowEvent::Type::FingerDown
                                  : e.type == SDL_FINGERUP ? WindowEvent::Type::FingerUp
                                                           : WindowEvent::Type::FingerMove;
                // SDL gives touch positions as fractions of the window, so 0.5 on a drawable 1600
                // wide is 800.
                finger(type, it->second, e.tfinger.x * static_cast<float>(width_),
                       e.tfinger.y * static_cast<float>(height_));
                // Erased only after the event is built, because the finger number is read through
                // this iterator; the number is then free for the next touch.
                if (e.type == SDL_FINGERUP) touchIds_.erase(it);
                break;
            }
            case SDL_KEYDOWN: {
                WindowEvent k{WindowEvent::Type::KeyDown};
                // This is SDL's keycode, which follows the keyboard layout. A held key's repeats
                // arrive as further KeyDown events.
                k.key = e.key.keysym.sym;
                out.push_back(k);
                break;
            }
            default:
                break;
        }
    }
    return out;
}

// With vsync on this may wait for the display's next refresh, which paces the caller's loop.
void Window::Swap() { SDL_GL_SwapWindow(window_); }

}  // namespace engine::gl
