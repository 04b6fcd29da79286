#pragma once
// The models the crowd's bodies show, one set for the whole crowd: the prepared model of every age
// (bodyTypes) and every skin (skins), kept hidden under this object, and spare copies of them. A body
// shows a copy of one model at a time and hands it back when it takes another; a copy handed back
// waits hidden here for the next body that takes that model. A member so holds only the model it
// shows, and an age change reuses the copies an earlier one left.
//
// Scene fields: bodyTypes and skins, each model made from a template (copies are built from it).
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "platform/GameObject.h"

class BodyModels : public engine::Component {
  public:
    std::vector<engine::Ref<engine::GameObject>> bodyTypes;
    std::vector<engine::Ref<engine::GameObject>> skins;

    // A hidden copy of `model` under `holder`, placed as the model sits here, named as the model and
    // carrying the model's Skin link: a spare one if any waits, else a new one.
    engine::GameObject& Take(engine::GameObject& model, engine::Transform& holder);
    // Hides `copy` (taken for `model`), stops its tweens and keeps it for the next body.
    void Give(const engine::GameObject& model, engine::GameObject& copy);
    // The spare copies of `model` waiting.
    std::size_t Spares(const engine::GameObject& model) const;

  private:
    std::unordered_map<const engine::GameObject*, std::vector<engine::Ref<engine::GameObject>>> spares_;
};
