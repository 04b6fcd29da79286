#pragma once
// Small pieces every content builder puts scene objects together with.
#include <string>

#include "crowd/RoadBuilder.h"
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

// An object standing on the road at `distance`, `lateral` to the right of the centre line, facing
// along the road.
inline engine::GameObject& OnRoad(const std::string& name, engine::Transform& root, const RoadLayout& road,
                                  float distance, float lateral = 0) {
    const RoadPoint p = road.At(distance);
    const engine::Quaternion facing = engine::Quaternion::Euler(0, p.yaw, 0);
    engine::GameObject& go = engine::CreateGameObject(name);
    go.transform().SetParent(&root, false);
    go.transform().SetPosition(p.position + facing * engine::Vector3{lateral, 0, 0});
    go.transform().SetRotation(facing);
    return go;
}

}  // namespace content
