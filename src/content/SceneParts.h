#pragma once
// Small pieces every content builder puts scene objects together with.
#include <string>

#include "platform/Engine.h"
#include "platform/Physics.h"

namespace content {

// A new object under `parent`, at `localPos` in the parent's space.
inline engine::GameObject& Child(const std::string& name, engine::GameObject& parent, engine::Vector3 localPos = {}) {
    engine::GameObject& go = parent.engine().CreateGameObject(name);
    go.transform().SetParent(&parent.transform(), false);
    go.transform().localPosition = localPos;
    return go;
}

// A box trigger on `go`.
inline engine::BoxCollider& Trigger(engine::GameObject& go, engine::Vector3 size, engine::Vector3 centre) {
    auto& box = go.AddComponent<engine::BoxCollider>();
    box.isTrigger = true;
    box.size = size;
    box.center = centre;
    return box;
}

}  // namespace content
