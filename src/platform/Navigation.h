#pragma once
// Navigation on the ground plane. Agents walk straight toward their destination, each fixed step, over
// the walkable ground: the union of the rectangles the level lays down (the road), as WalkableArea
// components or registered directly, or the whole plane while there are none. An agent off the
// walkable ground stays where it is.
#include <vector>

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace engine {

class NavMesh;

class NavMeshAgent final : public Component {
  public:
    float speed = 3.5f;          // world units per second
    float stoppingDistance = 0;  // stops this close to the destination
    bool updateRotation = true;  // turns to face the way it walks
    bool isStopped = false;      // keeps its destination but does not move

    // Heads for the walkable point nearest `target`. False (and nothing changes) when the agent is
    // disabled, on an inactive object or off the walkable ground.
    bool SetDestination(Vector3 target);
    void ResetPath();
    // Puts the agent at `position` at once; false when that point is not walkable.
    bool Warp(Vector3 position);

    bool hasPath() const { return hasPath_; }
    Vector3 destination() const { return destination_; }
    // Ground-plane distance left to the destination (0 without one).
    float remainingDistance() const;
    Vector3 velocity() const { return velocity_; }  // of the last step
    bool isOnNavMesh() const;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class NavMesh;
    NavMesh* mesh_ = nullptr;
    int slot_ = -1;
    bool hasPath_ = false;
    Vector3 destination_;
    Vector3 velocity_;
};

// A walkable rectangle of the scene: `size` (x, z) centred on the object plus `center`, axis-aligned
// (the object's rotation is not applied). Walkable while enabled; it goes with its scene.
class WalkableArea final : public Component {
  public:
    Vector2 size{8, 8};
    Vector2 center;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class NavMesh;
    NavMesh* mesh_ = nullptr;
};

class NavMesh final : public EngineSystem {
  public:
    static constexpr SystemOrder kOrder = SystemOrder::Navigation;
    explicit NavMesh(Engine& engine);
    ~NavMesh() override;
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // An axis-aligned walkable rectangle on the ground plane (corners in any order); returns its id.
    int AddWalkableArea(Vector2 cornerA, Vector2 cornerB);
    bool RemoveWalkableArea(int id);
    void ClearWalkableAreas();
    int walkableAreaCount() const { return static_cast<int>(areas_.size() + sceneAreas_.size()); }

    bool IsWalkable(Vector3 p) const;
    // `p` itself when walkable, else the nearest point of the walkable ground (same height as `p`).
    Vector3 ClosestWalkablePoint(Vector3 p) const;

    void OnFixedStep(float dt) override;

  private:
    friend class NavMeshAgent;
    friend class WalkableArea;
    struct Area {
        int id;
        float minX, minZ, maxX, maxZ;
    };
    template <typename F>
    void ForEachArea(F&& f) const;
    void Add(NavMeshAgent& a);
    void Remove(NavMeshAgent& a);
    void Move(NavMeshAgent& a, float dt);

    std::vector<Area> areas_;
    std::vector<WalkableArea*> sceneAreas_;
    std::vector<NavMeshAgent*> agents_;
    int nextAreaId_ = 1;
};

}  // namespace engine
