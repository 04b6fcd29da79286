#pragma once
// Things that float on the road waiting to be picked up bob and spin; a weapon pick-up hands its weapon
// to the whole crowd and queues it for the showcase after the level.
//
// Collectable scene fields: rotateDuration (seconds a turn), moveYAmount (bob height), moveYDuration
// (seconds a half bob). WeaponCollectable adds weaponSo, isRedirectingToShop and parent (the whole
// pick-up; its own object when unset).
#include <memory>

#include "platform/AppStatic.h"
#include "platform/Delegate.h"
#include "platform/GameObject.h"
#include "platform/Tween.h"

namespace engine {
class Collider;
}
class WeaponSO;

namespace Tarnwick::Collectable {

class Collectable : public engine::Component {
  public:
    int amount = 1;
    float rotateDuration = 2.0f;
    float moveYAmount = 0.4f;
    float moveYDuration = 0.6f;
    engine::Tween bobTween;
    engine::Tween spinTween;
    static inline engine::AppStatic<engine::Delegate<void(Collectable&)>> OnCollected;

    void CollectableAnim();
    void StopAnim();
    void Collect();

  protected:
    void Start() override { CollectableAnim(); }
};

}  // namespace Tarnwick::Collectable

class WeaponCollectable : public Tarnwick::Collectable::Collectable {
  public:
    bool isRedirectingToShop = false;
    std::shared_ptr<WeaponSO> weaponSo;
    engine::Ref<engine::GameObject> parent;
    bool isPlayerOwnThis = false;

  protected:
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

  private:
    void Remove();
};
