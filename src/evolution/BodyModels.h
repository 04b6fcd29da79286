#pragma once
// The models the crowd's bodies show, one set for the whole crowd: the prepared model of every age
// (bodyTypes), every skin (skins) and every weapon in the hand (the slots under weaponSlotsParent),
// kept hidden under this object, and spare copies of them. A body shows a copy of one body model and
// one weapon at a time and hands a copy back when it takes another; a copy handed back waits hidden
// here for the next body that takes that model. A member so holds only what it shows, and an age
// change reuses the copies an earlier one left.
//
// Scene fields: bodyTypes, skins, weaponSlotsParent (the prepared WeaponSlots are its direct
// children) and weaponSlots (those slots by weapon type); every model made from a template (copies
// are built from it).
#include <cstddef>
#include <map>
#include <unordered_map>
#include <vector>

#include "combat/WeaponType.h"
#include "platform/GameObject.h"

class WeaponSlot;

class BodyModels : public engine::Component {
  public:
    std::vector<engine::Ref<engine::GameObject>> bodyTypes;
    std::vector<engine::Ref<engine::GameObject>> skins;
    engine::Ref<engine::GameObject> weaponSlotsParent;
    std::map<WeaponType, engine::Ref<WeaponSlot>> weaponSlots;

    // A hidden copy of `model` under `holder`, placed as the model sits here, named as the model and
    // carrying the model's Skin link: a spare one if any waits, else a new one.
    engine::GameObject& Take(engine::GameObject& model, engine::Transform& holder);
    // Hides `copy` (taken for `model`) and keeps it for the next body. The giver stops its own tweens
    // on the copy first.
    void Give(const engine::GameObject& model, engine::GameObject& copy);
    // The spare copies of `model` waiting.
    std::size_t Spares(const engine::GameObject& model) const;

  private:
    std::unordered_map<const engine::GameObject*, std::vector<engine::Ref<engine::GameObject>>> spares_;
};
