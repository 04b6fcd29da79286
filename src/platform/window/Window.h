#pragma once
// The SDL window with its OpenGL context, and its input as plain events: mouse button 1 is finger 0,
// touches are fingers 1 and up.
#include <string>
#include <vector>

struct SDL_Window;

namespace engine::gl {

struct WindowEvent {
    enum class Type { Quit, FingerDown, FingerMove, FingerUp, Resized, KeyDown };
    Type type;
    int finger = 0;
    float x = 0, y = 0;  // window pixels, origin top-left
    int width = 0, height = 0;
    int key = 0;  // SDL keycode
};

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool Open(int width, int height, const std::string& title);
    std::vector<WindowEvent> Poll();
    void Swap();
    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& error() const { return error_; }

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0, height_ = 0;
    bool mouseDown_ = false;
    std::string error_;
};

}  // namespace engine::gl
