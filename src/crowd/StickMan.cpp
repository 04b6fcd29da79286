#include "crowd/StickMan.h"

#include <cmath>

#include "crowd/CrowdController.h"
#include "crowd/Spawner.h"
#include "evolution/BodyManager.h"
#include "platform/Physics.h"
#include "platform/Tween.h"

engine::Vector3 SlerpVector(engine::Vector3 a, engine::Vector3 b, float t) {
    t = engine::Mathf::Clamp01(t);
    const float ma = a.magnitude();
    const float mb = b.magnitude();
    if (ma < 1e-6f || mb < 1e-6f) return engine::Vector3::Lerp(a, b, t);
    const engine::Vector3 da = a / ma;
    const engine::Vector3 db = b / mb;
    const float cosAngle = engine::Mathf::Clamp(engine::Vector3::Dot(da, db), -1.0f, 1.0f);
    const float angle = std::acos(cosAngle) * t;
    engine::Vector3 ortho = db - da * cosAngle;
    if (ortho.sqrMagnitude() < 1e-12f) {
        if (cosAngle > 0) return da * (ma + (mb - ma) * t);
        // Opposite directions: any perpendicular axis will do.
        ortho = engine::Vector3::Cross(da, std::fabs(da.y) < 0.99f ? engine::Vector3::up() : engine::Vector3::right());
    }
    ortho = ortho.normalized();
    const engine::Vector3 dir = da * std::cos(angle) + ortho * std::sin(angle);
    return dir * (ma + (mb - ma) * t);
}

void StickMan::Awake() {
    engine::Transform& t = transform();
    engine::Vector3 p = t.position();
    p.y = 0;
    t.SetPosition(p);
}

void StickMan::Start() {
    PoolObject::Start();
    rb = GetComponent<engine::Rigidbody>();
    spawner = &Spawner::I();
    crowdController = &CrowdController::I();
}

void StickMan::FixedUpdate() {
    if (isDead || isTweenFinished || !spawner || spawner->shouldStopMoving) return;
    if (rb) rb->velocity = engine::Vector3::zero();
    engine::Transform& t = transform();
    const engine::Vector3 centre = spawner->transform().position();
    t.SetPosition(SlerpVector(t.position(), engine::Vector3{centre.x, 0, centre.z}, kPull));
}

void StickMan::LevelEndMove(engine::Vector3 pos) {
    if (auto* capsule = GetComponent<engine::CapsuleCollider>()) capsule->radius = 0.01f;
    engine::Tween::Move(transform(), pos, 1.0f).OnComplete([this] {
        BodyManager::I().SetAnimsToLevelEnd();
        isTweenFinished = true;
    });
}
