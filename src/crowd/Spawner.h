#pragma once
// The player's crowd: the live members around the crowd centre (this object), their arrival and
// removal, the road-edge rules, the player's pet, the walk to the level-end places and the damage of
// one crowd hit.
//
// Scene fields:
//   stickman          Ref<PoolObject>: an inactive member prototype, copied through the string-keyed pool
//   stickmanTemplate  TemplateRef: used when `stickman` is empty; the spawner keeps an inactive
//                     prototype of it, named after the template
//   roadFollow        Ref<GameObject>: the road follower marking the road's centre line
//   petPrefab         TemplateRef: the pet spawned when the player owns one
#include <memory>
#include <vector>

#include "framework/Singleton.h"
#include "platform/GameObject.h"
#include "platform/Heap.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/Template.h"

class PoolObject;

class Spawner final : public utility::singleton::Singleton<Spawner> {
  public:
    // The rules keep the centre this close to the centre line, and a member this far off it raises
    // the wall flag of its side.
    static constexpr float kCentreLimit = 4.0f;
    static constexpr float kWallDistance = 4.7f;
    static constexpr float kSpawnRadius = 1.5f;
    static constexpr float kSettleSeconds = 3.0f;
    // What the road holds: the settled pack grows with the square root of the head count, and at
    // about 150 it fills the road between the two wall lines, leaving the drag well under a unit
    // either way. Past that both wall flags are raised and steering is dead, and every member costs
    // physics time. The level reader, the saved count upgrade and the gates all stop here.
    static constexpr int kMaxCount = 150;

    // The live members, oldest first; the crowd count is its length.
    std::vector<engine::Ref<engine::GameObject>> activeObjects;
    engine::Ref<PoolObject> stickman;
    engine::TemplateRef stickmanTemplate;
    engine::Ref<engine::GameObject> roadFollow;
    engine::TemplateRef petPrefab;
    engine::Ref<engine::GameObject> currentPet;
    // The members have settled and are no longer pulled to the centre.
    bool shouldStopMoving = false;
    // The crowd's ceiling; the game's scenes keep kMaxCount (benchmarks raise it to measure the engine).
    int maxCount = kMaxCount;

    bool hasPet() const { return hasPet_; }

    int GetCount() const { return static_cast<int>(activeObjects.size()); }
    // Adds `count` members on the circle around the centre (none for count <= 0), never past
    // `maxCount`, and loosens the crowd for 3 s.
    void AddNewStack(int count);
    // Takes up to `count` members out of play, oldest first.
    void RemoveObjects(int count);
    // The oldest member; std::logic_error on an empty crowd (callers check the count first).
    engine::GameObject& GetAStickMan() const;
    // Drops a member that died; nothing for an object that is not a member.
    void DestroyOnTouch(engine::GameObject& obj);
    // Forgets every member; the objects are left to the scene.
    void ResetActiveObjects() { activeObjects.clear(); }
    void StartLevelEndMove();
    void CheckPetBuy();
    void OnPetCollected(engine::GameObject& pet);
    float GetPlayerDamage() const;
    engine::Vector3 GetNewLocationForNewStickMan(int index) const;
    // A member's world position, the same bits as its transform's position(). Every live member stands
    // directly under this centre, a root: one step of the chain, inline, instead of the walk up it
    // (asked for every member every frame).
    __attribute__((always_inline)) engine::Vector3 MemberPosition(const engine::Transform& member) const {
        const engine::Transform& centre = transform();
        if (member.parent() != &centre || centre.parent()) return member.position();
        return centre.localRotation * engine::Vector3::Scale(centre.localScale, member.localPosition) +
               centre.localPosition;
    }

    // The centre's pose read once for a walk over the members (the road-edge check asks every member
    // every frame): a member's world x or z as MemberPosition works it out (the same operations in the
    // same order, so the same bits), without the other coordinates.
    class Lateral {
      public:
        Lateral(const Spawner& crowd, bool alongX)
            : centre_(crowd.transform()),
              root_(!centre_.parent()),
              alongX_(alongX),
              q_(centre_.localRotation),
              scale_(centre_.localScale),
              at_(centre_.localPosition) {}
        float Of(const engine::Transform& member) const {
            if (member.parent() != &centre_ || !root_) {
                const engine::Vector3 p = member.position();
                return alongX_ ? p.x : p.z;
            }
            const engine::Vector3 v = engine::Vector3::Scale(scale_, member.localPosition);
            // v + (u x v) 2 w + u x ((u x v) 2), u the rotation's vector part.
            const float tx = (q_.y * v.z - q_.z * v.y) * 2.0f;
            const float ty = (q_.z * v.x - q_.x * v.z) * 2.0f;
            const float tz = (q_.x * v.y - q_.y * v.x) * 2.0f;
            return alongX_ ? v.x + tx * q_.w + (q_.y * tz - q_.z * ty) + at_.x
                           : v.z + tz * q_.w + (q_.x * ty - q_.y * tx) + at_.z;
        }

      private:
        const engine::Transform& centre_;
        bool root_;
        bool alongX_;
        engine::Quaternion q_;
        engine::Vector3 scale_;
        engine::Vector3 at_;
    };

  protected:
    void Start() override;
    void Update() override;

  private:
    // Makes the inactive prototype from `stickmanTemplate` the first time a member is needed.
    void EnsurePrototype();
    void SpawnPet();
    void KeepInsideRoad();
    engine::Routine Settle();

    bool hasPet_ = false;
    engine::Ref<engine::GameObject> prototypeHolder_;
    // Room for the crowd to double, made ready over the frames after each gate.
    engine::HeapWarmer warmRoom_;
};
