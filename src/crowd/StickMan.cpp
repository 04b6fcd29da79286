#include "crowd/StickMan.h"

#include "crowd/CrowdController.h"
#include "crowd/Spawner.h"
#include "evolution/BodyManager.h"
#include "platform/Physics.h"
#include "platform/Tween.h"

engine::Vector3 PullTowardCentre(engine::Vector3 member, engine::Vector3 centre, float share) {
    const engine::Vector3 target{centre.x, 0, centre.z};
    return target + (member - target) * (1.0f - engine::Mathf::Clamp01(share));
}

void StickMan::Awake() {
    engine::Transform& t = transform();
    engine::Vector3 p = t.position();
    p.y = 0;
    t.SetPosition(p);
}

void StickMan::Start() {
    PoolObject::Start();
    // The member template hands its body over as it builds (a gate's thousand members would each
    // look it up in memory gone cold since).
    if (!rb) rb = GetComponent<engine::Rigidbody>();
    spawner = &Spawner::I();
    crowdController = &CrowdController::I();
}

void StickMan::FixedUpdate() {
    if (isDead || isTweenFinished || !spawner || spawner->shouldStopMoving) return;
    if (rb) rb->velocity = engine::Vector3::zero();
    engine::Transform& t = transform();
    const engine::Transform& c = spawner->transform();
    if (t.parent() != &c || c.parent()) {
        t.SetPosition(PullTowardCentre(t.position(), c.position(), kPull));
        return;
    }
    // A member directly under a root centre (every live one, every physics step): to the world and
    // back in one step each, inline, with the transform's own operations (the same bits).
    const engine::Vector3 pulled = PullTowardCentre(spawner->MemberPosition(t), c.localPosition, kPull);
    const engine::Vector3 v = engine::Quaternion::Inverse(c.localRotation) * (pulled - c.localPosition);
    auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    t.localPosition = {safeDiv(v.x, c.localScale.x), safeDiv(v.y, c.localScale.y), safeDiv(v.z, c.localScale.z)};
}

void StickMan::LevelEndMove(engine::Vector3 pos) {
    if (auto* capsule = GetComponent<engine::CapsuleCollider>()) capsule->radius = 0.01f;
    engine::Tween::Move(transform(), pos, 1.0f).OnComplete([this] {
        BodyManager::I().SetAnimsToLevelEnd();
        isTweenFinished = true;
    });
}
