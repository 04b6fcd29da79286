#pragma once
// The weapon models a crowd body carries in its hand, one per weapon type. The body shows the slot of the
// weapon it holds and hides the rest; straight shots leave from the slot's shoot point.
//
// Scene fields: type; shootPoint (Ref<Transform>, where straight shots start).
#include "combat/WeaponType.h"
#include "platform/GameObject.h"

class WeaponSlot : public engine::Component {
  public:
    WeaponType type = WeaponType::Stone;
    engine::Ref<engine::Transform> shootPoint;
};

// Labels a weapon model (the showcase and the shop show it).
class Weapon : public engine::Component {
  public:
    WeaponType type = WeaponType::Stone;
};
