#include "platform/window/Window.h"

#include <SDL.h>

#include <cmath>

namespace engine::gl {

Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::Open(int width, int height, const std::string& title) {
    // A mouse is one finger; touches stay touches.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = SDL_GetError();
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!window_) {
        error_ = SDL_GetError();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error_ = SDL_GetError();
        return false;
    }
    SDL_GL_SetSwapInterval(1);
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    return true;
}

std::vector<WindowEvent> Window::Poll() {
    std::vector<WindowEvent> out;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: out.push_back({WindowEvent::Type::Quit}); break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    SDL_GL_GetDrawableSize(window_, &width_, &height_);
                    WindowEvent r{WindowEvent::Type::Resized};
                    r.width = width_;
                    r.height = height_;
                    out.push_back(r);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    mouseDown_ = true;
                    out.push_back({WindowEvent::Type::FingerDown, 0, static_cast<float>(e.button.x),
                                   static_cast<float>(e.button.y)});
                }
                break;
            case SDL_MOUSEMOTION:
                if (mouseDown_)
                    out.push_back({WindowEvent::Type::FingerMove, 0, static_cast<float>(e.motion.x),
                                   static_cast<float>(e.motion.y)});
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                    mouseDown_ = false;
                    out.push_back({WindowEvent::Type::FingerUp, 0, static_cast<float>(e.button.x),
                                   static_cast<float>(e.button.y)});
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                WindowEvent f{e.type == SDL_FINGERDOWN   ? WindowEvent::Type::FingerDown
                              : e.type == SDL_FINGERUP ? WindowEvent::Type::FingerUp
                                                       : WindowEvent::Type::FingerMove};
                f.finger = 1 + static_cast<int>(e.tfinger.fingerId % 9);
                f.x = e.tfinger.x * static_cast<float>(width_);
                f.y = e.tfinger.y * static_cast<float>(height_);
                out.push_back(f);
                break;
            }
            case SDL_KEYDOWN: {
                WindowEvent k{WindowEvent::Type::KeyDown};
                k.key = e.key.keysym.sym;
                out.push_back(k);
                break;
            }
            default: break;
        }
    }
    return out;
}

void Window::Swap() { SDL_GL_SwapWindow(window_); }

}  // namespace engine::gl
