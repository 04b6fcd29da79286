#pragma once
// Turns what the scene holds into draw calls, seen from the main camera: mesh renderers as their
// primitive shapes, skinned (character) renderers as little people posed by their animator's state,
// line renderers, particle systems, world-space canvases and labels, then the screen UI in the
// scene's order, then what each overlay camera sees, over the UI in its viewport. Each camera draws
// only the layers of its culling mask. The game never calls this: it only fills the scene.
//
// Conventions a scene can rely on:
// - A renderer's colour is its slot-0 material's colour; alpha below 1 draws see-through.
// - A character body (SkinnedMeshRenderer) fills its mesh box: feet at the bottom, head at the top.
//   It runs while it moves; its animator (on it or a parent) picks the rest of the pose: a state name
//   holding "die"/"dead"/"death", "dance"/"win"/"victory", "shoot"/"attack"/"aim", "throw" or
//   "run"/"walk", or the bools "Dead", "Dance"/"Win", "Shoot", "Throw" (with "ThrowSpeed"), "Run".
// - A particle system spreads over its object's scaled unit box: one-shot systems burst from the
//   centre; a looping one fills the box with rising sparks, and a flat looping box (one side much
//   thinner than the others) also shows as a glowing sheet (a gate's wall).
// - An image with no sprite is a plain rectangle; a sprite whose name holds "circle", "round", "knob"
//   or "dot" is an ellipse; any other sprite, and any button's image, is a rounded panel.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/UIEvents.h"

#include "platform/window/GlRenderer.h"

namespace engine {
class Engine;
class Camera;
class GameObject;
class Renderer;
class ParticleSystem;
class Text;
}  // namespace engine

namespace engine::gl {

struct DrawStats {
    int meshInstances = 0;
    int drawCalls = 0;
    long triangles = 0;
    int uiItems = 0;
    int uiDrawCalls = 0;  // UI shapes and texts that reached the screen (none wholly out of view)
};

class SceneDrawer {
  public:
    explicit SceneDrawer(GlRenderer& renderer) : renderer_(renderer) {}
    void Draw(Engine& e, int width, int height);
    const DrawStats& stats() const { return stats_; }

  private:
    void DrawWorld(Engine& e, Camera& cam, int width, int height);
    void DrawParticles(const Camera& cam);
    void DrawWorldUI(int width, int height);
    void DrawScreenUI(Engine& e, int width, int height);
    // How each body moves, so a figure that runs with the crowd runs.
    struct Track {
        Vector3 last;
        double time = 0;
        float speed = 0;
        double deadSince = -1;
        std::uint64_t frame = 0;
    };
    GlRenderer& renderer_;
    Mat4 viewProjection_;
    std::unordered_map<const GameObject*, Track> tracks_;
    std::uint64_t frame_ = 0;
    DrawStats stats_;
    // This frame's switched-on drawables and UI, in the scene's order.
    std::vector<Renderer*> renderers_;
    std::vector<ParticleSystem*> particles_;
    std::vector<Text*> texts_;
    std::vector<UIDrawItem> ui_;
};

}  // namespace engine::gl
