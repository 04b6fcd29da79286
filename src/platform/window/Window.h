#pragma once
// The SDL window with its OpenGL context, and its input as plain events: the left mouse button is
// finger 0, touches are fingers 1 and up. Positions are drawable pixels with the origin at the
// top-left corner (what the window shows; a high-density screen has more pixels than window points).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SDL_Window;

namespace engine::gl {

struct WindowEvent {
    enum class Type { Quit, FingerDown, FingerMove, FingerUp, Resized, KeyDown, Hidden, Shown };
    Type type;
    int finger = 0;
    float x = 0, y = 0;
    int width = 0, height = 0;
    int key = 0;  // SDL keycode
};

class Window {
  public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // False (with error()) when no display can be opened or no OpenGL 3.3 context made.
    bool Open(int width, int height, const std::string& title, bool vsync);
    std::vector<WindowEvent> Poll();
    void Swap();
    int width() const { return width_; }  // drawable pixels
    int height() const { return height_; }
    const std::string& error() const { return error_; }
    std::string rendererName() const;

  private:
    float ScaleX() const;
    float ScaleY() const;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool videoStarted_ = false;
    int width_ = 0, height_ = 0;
    bool mouseDown_ = false;
    std::map<std::int64_t, int> touchIds_;  // SDL finger id -> our finger number
    std::string error_;
};

}  // namespace engine::gl
