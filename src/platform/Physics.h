#pragma once
// Colliders, rigid bodies and the physics world of one Engine.
//
// Each fixed step, after the fixed updates, the world moves the non-kinematic bodies by their velocity,
// pushes overlapping bodies apart on the ground plane, then reports trigger entries:
//   - a pair of colliders reports once, in the step it starts to overlap, when at least one of the two is
//     a trigger; no rigid body is needed (objects moved by code are seen every step);
//   - both objects hear it: OnTriggerEnter(other collider) on every enabled component of each, the
//     older collider's object first; a pair is one contact, so the second object hears it even when the
//     first one's handler hid or destroyed its own collider (an object no longer active hears nothing);
//   - two colliders on one object, or on one rigid body, never report each other;
//   - a collider disabled, deactivated or destroyed by a handler takes part in no later pair that step;
//     enabling it again (or reusing its object from a pool) makes its overlaps new entries again;
//   - colliders on two layers the world ignores between each other (IgnoreLayerCollision) never pair:
//     no entry and no push. Moving a collider to another layer, or changing which layers meet, makes
//     the overlaps that now meet new entries.
// Pushing apart acts between solid (non-trigger) colliders of two different rigid bodies, at least one
// of them non-kinematic; kinematic bodies hold their place, colliders without a body are scenery and
// push nothing. The push is positional: pairs are pushed apart from each group's middle outward until
// at rest. A group at rest that code squeezes as a whole (the crowd, pulled to its centre every step)
// is first given back most of what the squeeze took from each touching body, so it keeps its shape
// however hard the pull; bodies with room to move are left to the pull. A pile far beyond that
// (hundreds of members dropped on one spot) takes a few steps within the step's budget.
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/PhysicsGeometry.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
  public:
    Vector3 center;  // in the object's local space
    bool isTrigger = false;

    // The rigid body this collider moves with: one on its own object, else on the nearest ancestor.
    Rigidbody* attachedRigidbody() const;
    // The shape as it stands in the world now (held by the collider until it or its transforms change),
    // and its world bounds.
    const geometry::WorldShape& Shape() const {
        // Asked of every collider each step, and most stand as they were: the answer kept is checked
        // here, without a call.
        const std::uint64_t stamp = transform().poseStamp();
        const Vector3 dimensions = Dimensions();
        const bool sameMake = SameVector(center, shapeCenter_) && SameVector(dimensions, shapeDimensions_);
        if (stamp == shapeStamp_ && sameMake) return shape_;
        return Remake(stamp, dimensions, sameMake);
    }
    geometry::Aabb bounds() const { return Shape().bounds; }

  protected:
    Collider() = default;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // The shape about `worldCenter` (where `center` stands in the world).
    virtual geometry::WorldShape ComputeShape(const Transform& t, Vector3 worldCenter) const = 0;
    // The sizes the shape is made from besides `center` (a box's size; a radius and a height).
    virtual Vector3 Dimensions() const = 0;
    // A capsule's half segment along its world axis, as its shape was last made with it.
    mutable Vector3 shapeSpan_;

  private:
    friend class PhysicsWorld;
    static bool SameVector(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof(Vector3)) == 0; }
    // The shape made again (or carried) for the pose `stamp`.
    const geometry::WorldShape& Remake(std::uint64_t stamp, Vector3 dimensions, bool sameMake) const;
    PhysicsWorld* world_ = nullptr;
    std::uint32_t id_ = 0;  // a fresh id each time it joins the world
    int slot_ = -1;
    // Cached attached body and the hierarchy it was found in.
    mutable Rigidbody* bodyCache_ = nullptr;
    mutable std::uint64_t bodyCacheEpoch_ = 0;
    mutable std::uint64_t bodyCacheChain_ = 0;
    mutable std::uint32_t bodyCacheSerial_ = 0;  // the shape's serial at the last look-up
    // The shape last made and what it was made from: kept while the transform's pose stamp, the centre
    // and the sizes stay (most colliders on a level stand where they were placed).
    mutable geometry::WorldShape shape_;
    mutable std::uint64_t shapeStamp_ = 0;
    mutable Vector3 shapeCenter_, shapeDimensions_;
    mutable std::uint32_t shapeSerial_ = 0;  // one more each time the shape is made
    // The step that last gathered it, its place among that step's colliders, and what it was then.
    std::uint64_t gatherStep_ = 0;
    std::uint32_t gatherIndex_ = 0;
    std::uint32_t gatherSerial_ = 0, gatherId_ = 0, gatherLayer_ = 0;
    const Rigidbody* gatherBody_ = nullptr;
    bool gatherTrigger_ = false;
    // A body's collider as the last trigger search saw it (the push moves it after Gather).
    std::uint64_t searchedStep_ = 0;
    std::uint32_t searchedId_ = 0, searchedLayer_ = 0;
    const Rigidbody* searchedBody_ = nullptr;
    bool searchedTrigger_ = false;
    geometry::WorldShape searchedShape_;
    // Most colliders that move each step are on a top object that only moved (a shot) or on a member
    // that stood still under one (the crowd): their shape is the last one carried to where the top's
    // position now puts the centre. Kept for a chain of one or two transforms: the top's rotation and
    // scale, the own local values under it, and the centre turned and scaled by the top before its
    // position is added, so the sums are the ones a shape made afresh would do. (Last, away from what
    // every step reads of every collider.)
    struct Carried {
        const Transform* own = nullptr;
        const Transform* top = nullptr;  // null: nothing kept
        Vector3 ownPosition, ownScale;
        Quaternion ownRotation;
        Quaternion topRotation;
        Vector3 topScale;
        Vector3 turned;
    };
    mutable Carried carried_;
    Vector3 WorldCenter(const Transform& t) const;
    bool OnlyTopMoved(const Transform& t) const;
};

class BoxCollider final : public Collider {
  public:
    Vector3 size{1, 1, 1};

  protected:
    geometry::WorldShape ComputeShape(const Transform& t, Vector3 worldCenter) const override;
    Vector3 Dimensions() const override { return size; }
};

class SphereCollider final : public Collider {
  public:
    float radius = 0.5f;

  protected:
    geometry::WorldShape ComputeShape(const Transform& t, Vector3 worldCenter) const override;
    Vector3 Dimensions() const override { return {radius, 0, 0}; }
};

// Upright along the object's local Y axis; `height` is the whole length, caps included.
class CapsuleCollider final : public Collider {
  public:
    float radius = 0.5f;
    float height = 2.0f;

  protected:
    geometry::WorldShape ComputeShape(const Transform& t, Vector3 worldCenter) const override;
    Vector3 Dimensions() const override { return {radius, height, 0}; }
};

class Rigidbody final : public Component {
  public:
    Vector3 velocity;          // world units per second
    bool isKinematic = false;  // moved only by code; holds its place when pushed
    // Off by default: nothing in the game falls. With it on, the body falls to the ground plane.
    bool useGravity = false;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class PhysicsWorld;
    friend class Collider;
    PhysicsWorld* world_ = nullptr;
    int slot_ = -1;
    std::uint64_t stepStamp_ = 0;  // the step that last gave it a slot in the push
    int stepIndex_ = -1;
    // Where the last step left it, its group then and how the bodies touching it held it.
    Vector3 settled_;
    std::uint64_t settledStep_ = 0;
    int settledGroup_ = -1;
    std::uint8_t settledTouch_ = 0;
};

struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Transform* transform() const { return collider ? &collider->transform() : nullptr; }
};

enum class QueryTriggers { Collide, Ignore };
inline constexpr int kAllLayers = ~0;

class PhysicsWorld final : public EngineSystem {
  public:
    static constexpr SystemOrder kOrder = SystemOrder::Physics;
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Vector3 gravity{0, -9.81f, 0};
    float groundHeight = 0;  // bodies with gravity rest on this plane
    // The broad phase's grid fits its cells to the colliders; one wider than this on the ground (a road,
    // a wall) is tested against the others on its own instead.
    float cellSize = 2.0f;
    // Pair pushes a step may spend (a pass over the pairs in touch costs one each, and at least eight
    // passes are allowed; while a pile spreads, a contact search costs eight for each pair it finds);
    // the push stops earlier once at rest.
    long long separationBudget = 300000;
    float separationTolerance = 0.005f;  // overlap left in place, world units

    // Whether colliders on layers `a` and `b` (0 to 31, as GameObject::layer) meet; all pairs do until
    // told otherwise. Throws std::invalid_argument for a layer out of range.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;

    // Results stay valid until the end of the frame (destruction is deferred until then).
    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit,
                 float maxDistance = std::numeric_limits<float>::infinity(), int layerMask = kAllLayers,
                 QueryTriggers triggers = QueryTriggers::Collide) const;
    std::vector<Collider*> OverlapSphere(Vector3 position, float radius, int layerMask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::Collide) const;

    struct StepStats {
        int colliders = 0;
        int triggerPairs = 0;     // overlapping pairs with a trigger
        int contactPairs = 0;     // solid pairs close enough to be pushed
        int contactSearches = 0;  // broad-phase searches for them (more when pushes carry bodies far)
        int contactRebuilds = 0;  // searches that could not reuse the kept pairs
        int separationPasses = 0;
        float residualOverlap = 0;  // deepest overlap the last push pass met
        int entered = 0;            // trigger entries reported
        double hooksMs = 0;         // wall time in the trigger hooks the step called (game code)
    };
    const StepStats& lastStep() const { return stats_; }
    int colliderCount() const { return static_cast<int>(colliders_.size()); }

    void OnFixedStep(float dt) override;

  private:
    friend class Collider;
    friend class Rigidbody;
    struct Proxy;
    struct Event;
    struct Scratch;

    void Add(Collider& c);
    void Remove(Collider& c);
    void Add(Rigidbody& b);
    void Remove(Rigidbody& b);
    // The collider's body, looked up again when its chain of parents or the bodies changed.
    Rigidbody* FindBody(const Collider& c) const;

    // The step, in order.
    void Integrate(float dt);
    void Gather();
    void Spread();
    void FindContacts();
    void KeepContacts(bool held);
    void PackSolid(std::uint32_t proxy);
    void Order();
    void Relax(long long& budget);
    bool MovedBeyondReach() const;
    void Settle();
    void FindTriggerCandidates();
    void FindTriggers();
    void Dispatch();

    Engine& engine_;
    std::vector<Collider*> colliders_;
    std::vector<Rigidbody*> bodies_;
    std::uint32_t nextId_ = 1;
    std::uint64_t bodyEpoch_ = 1;
    std::uint64_t stepCount_ = 0;
    std::size_t lastBodies_ = 0;    // bodies in the last step's push
    float reachScale_ = 1;          // grows while steps need more than one contact search
    std::uint32_t layerMeets_[32];  // bit b of [a]: layers a and b meet
    bool layersFiltered_ = false;   // some pair of layers is ignored
    bool layersChanged_ = false;    // since the last trigger search
    std::unique_ptr<Scratch> s_;
    StepStats stats_;
};

// Queries on the running Engine's world.
class Physics {
  public:
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit,
                        float maxDistance = std::numeric_limits<float>::infinity(), int layerMask = kAllLayers,
                        QueryTriggers triggers = QueryTriggers::Collide);
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = std::numeric_limits<float>::infinity(),
                        int layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
    static std::vector<Collider*> OverlapSphere(Vector3 position, float radius, int layerMask = kAllLayers,
                                                QueryTriggers triggers = QueryTriggers::Collide);
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
};

}  // namespace engine
