/*
 * Lets any collider tagged Character die if it has a body, then sinks it 10 units and 2 along
 * world z over three seconds.
 */
#include "crowd/BridgeTrigger.h"

#include "evolution/CharacterBody.h"
#include "platform/Physics.h"
#include "platform/Tween.h"

void BridgeTrigger::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Character")) return;
    if (auto* body = other.GetComponent<CharacterBody>()) body->PlayerDie();
    engine::Transform& t = other.transform();
    engine::Tween::Move(t, t.position() + engine::Vector3{0, -10, 2}, 3.0f);
}
