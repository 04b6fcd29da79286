#pragma once
// What the window draws, listed as it is switched on and off (see SceneList.h), so that drawing a
// frame reads these lists instead of searching the whole scene for each kind.
#include "platform/Engine.h"
#include "platform/Particles.h"
#include "platform/Render.h"
#include "platform/SceneList.h"
#include "platform/UI.h"

namespace engine {

class DrawnLists final : public EngineSystem {
  public:
    static constexpr SystemOrder kOrder = SystemOrder::DrawnLists;
    explicit DrawnLists(Engine& /*e*/) {}

    SceneList<Renderer, &Renderer::listed_> renderers;  // mesh, skinned and line renderers
    SceneList<ParticleSystem, &ParticleSystem::listed_> particles;
    SceneList<Text, &Text::listed_> texts;
    SceneList<Canvas, &Canvas::listed_> canvases;
};

}  // namespace engine
