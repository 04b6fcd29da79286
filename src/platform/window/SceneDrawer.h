#pragma once
// Turns what the scene holds (renderers, lines, particles, texts, the screen UI) into draw calls, seen
// from the main camera. The game never calls this: it only fills the scene.
#include "platform/window/GlRenderer.h"

namespace engine {
class Engine;
}

namespace engine::gl {

class SceneDrawer {
public:
    explicit SceneDrawer(GlRenderer& renderer) : renderer_(renderer) {}
    void Draw(Engine& e, int width, int height);

private:
    void DrawWorld(Engine& e, int width, int height);
    void DrawScreenUI(Engine& e, int width, int height);
    GlRenderer& renderer_;
};

}  // namespace engine::gl
