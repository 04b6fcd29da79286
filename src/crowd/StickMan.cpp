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
    const engine::Vector3 centre = spawner->transform().position();
    t.SetPosition(PullTowardCentre(t.position(), centre, kPull));
}

void StickMan::LevelEndMove(engine::Vector3 pos) {
    if (auto* capsule = GetComponent<engine::CapsuleCollider>()) capsule->radius = 0.01f;
    engine::Tween::Move(transform(), pos, 1.0f).OnComplete([this] {
        BodyManager::I().SetAnimsToLevelEnd();
        isTweenFinished = true;
    });
}
