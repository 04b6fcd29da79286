#pragma once
// One piece of road: its surface and kerbs take the look the remote configuration chooses.
//
// Scene fields: isTurnRoad, roadRenderer, side1Renderer, side2Renderer (may be empty).
#include <memory>

#include "platform/Render.h"

class Road : public engine::Component {
  public:
    bool isTurnRoad = false;  // a corner piece
    engine::Ref<engine::MeshRenderer> roadRenderer;
    engine::Ref<engine::MeshRenderer> side1Renderer;
    engine::Ref<engine::MeshRenderer> side2Renderer;

    // Applies the remote road type "Colored" or "Light"; anything else keeps the scene's materials.
    void SetMaterialFromRemote();
    void MaterialSetter(std::shared_ptr<engine::Material> roadMat, std::shared_ptr<engine::Material> sideMat,
                        std::shared_ptr<engine::Material> roadTurnMat, bool isTurn);

  protected:
    void Start() override { SetMaterialFromRemote(); }
};
