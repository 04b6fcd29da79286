/*
 * Plays one laser shot as a coroutine that works out both ends of the beam each frame. FireLaser
 * reads fireTarget and fireDuration, which Fire or PetController sets before starting it, and
 * SetLaser writes the resulting tail and head to both line renderers. Hit is called once, when the
 * head first reaches the aim point. The beam can outlast fireDuration while its tail closes up, so
 * those fields stay in use until the routine ends.
 */
#include "pets/PetFire.h"

#include <algorithm>

#include "combat/EnemyBase.h"
#include "pets/PetTargets.h"
#include "platform/Engine.h"
#include "platform/Tween.h"

// Has to run again whenever the renderers are swapped, or ChangeLaserColor would write the
// previous model's colours.
void PetFire::GetLaserColors() {
    if (engine::LineRenderer* l = laserLine.get()) laserColor = l->startColor();
    if (engine::LineRenderer* o = laserOutline.get()) laserOutlineGradient = o->colorGradient;
}

void PetFire::ChangeLaserColor() {
    if (engine::LineRenderer* l = laserLine.get()) {
        l->SetStartColor(laserColor);
        l->SetEndColor(laserColor);
    }
    if (engine::LineRenderer* o = laserOutline.get()) o->colorGradient = laserOutlineGradient;
}

void PetFire::Fire(float duration, engine::Transform& target) {
    fireDuration = duration;
    fireTarget = &target;
    laserRoutine = StartCoroutine(FireLaser());
}

engine::Routine PetFire::FireLaser() {
    auto source = [this] { return fireSource ? fireSource->position() : transform().position(); };
    // The aim point follows the target; one gone mid-shot leaves the laser where it last aimed.
    engine::Vector3 aim = fireTarget ? fireTarget->position() + fireOffset : source();
    float t = 0;
    engine::Vector3 head = source(), tail = head;
    bool reached = false;
    ActivateLasers(true);
    // The extra half is time for the tail to catch up: with 0.5 s of fire the loop ends by about
    // 0.75 s, or sooner once the ends meet.
    while (t < 1.5f * fireDuration) {
        if (fireTarget) aim = fireTarget->position() + fireOffset;
        const float step = laserSpeed * engine::Time::deltaTime();
        engine::Vector3 d;
        if (t < fireDuration) {
            tail = source();
            d = (aim - head).normalized();
        } else {
            d = (head - tail).normalized();
            tail += d * std::min(step, engine::Vector3::Distance(tail, head));
        }
        if (reached) {
            head = aim;
        } else {
            // The cap keeps the head from overshooting. At speed 300 and 60 frames a second a step
            // is 5, so a target 12 away is reached in three frames: 5, 5 and 2.
            head += d * std::min(step, engine::Vector3::Distance(head, aim));
            if (engine::Vector3::Approximately(head, aim)) {
                // Latched, so the effect and the damage come once although the beam stays on the
                // target.
                reached = true;
                if (fireParticle) {
                    engine::GameObject& effect =
                        engine::Instantiate(fireParticle, head, engine::Quaternion::identity());
                    effect.transform().localScale = engine::Vector3::one() * particleSize;
                    // A burst: gone once it has played.
                    const engine::Ref<engine::GameObject> ref(&effect);
                    engine::Tween::DelayedCall(1.0f, [ref] {
                        if (ref) engine::Destroy(*ref);
                    });
                }
                Hit();
            }
        }
        SetLaser(tail, head);
        // Also ends a shot started without a target in its first frame, as both ends then sit at
        // the source.
        if (engine::Vector3::Approximately(tail, head)) break;
        t += engine::Time::deltaTime();
        co_await engine::WaitForEndOfFrame{};
    }
    ActivateLasers(false);
}

// A target that is gone or has no EnemyBase takes no damage, though the beam still plays.
void PetFire::Hit() {
    if (!fireTarget) return;
    EnemyBase* enemy = fireTarget->gameObject().GetComponent<EnemyBase>();
    // A dying enemy stands a while longer; a hit on it would kill (and pay for) it again.
    if (enemy && pets::IsAlive(*enemy)) enemy->TakeDamage();
}

void PetFire::ActivateLasers(bool on) {
    if (engine::LineRenderer* l = laserLine.get()) l->SetEnabled(on);
    if (engine::LineRenderer* o = laserOutline.get()) o->SetEnabled(on);
}

void PetFire::SetLaser(engine::Vector3 start, engine::Vector3 end) {
    SetLaserStart(start);
    SetLaserEnd(end);
}

void PetFire::SetLaserStart(engine::Vector3 pos) {
    if (engine::LineRenderer* l = laserLine.get()) l->SetPosition(0, pos);
    if (engine::LineRenderer* o = laserOutline.get()) o->SetPosition(0, pos);
}

void PetFire::SetLaserEnd(engine::Vector3 pos) {
    if (engine::LineRenderer* l = laserLine.get()) l->SetPosition(1, pos);
    if (engine::LineRenderer* o = laserOutline.get()) o->SetPosition(1, pos);
}
