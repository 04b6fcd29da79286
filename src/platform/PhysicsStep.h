#pragma once
// The working data of one physics step, shared by the files of the world (step, separation, triggers).
// Kept between steps to save allocations.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Physics.h"
#include "platform/PhysicsGrid.h"

namespace engine {

namespace physics {

// For the step's large lists of plain records, which are always written before they are read: growing
// one leaves the new records as they come (no clearing), so a list that grows tenfold at once (a gate's
// newcomers) writes its memory once instead of twice.
template <typename T>
struct Uncleared : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = Uncleared<U>;
    };
    Uncleared() = default;
    template <typename U>
    Uncleared(const Uncleared<U>&) noexcept {}
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        if constexpr (sizeof...(Args) == 0)
            ::new (static_cast<void*>(p)) U;
        else
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
template <typename T>
using List = std::vector<T, Uncleared<T>>;

}  // namespace physics

struct PhysicsWorld::Proxy {
    Collider* collider = nullptr;
    GameObject* go = nullptr;
    Rigidbody* body = nullptr;
    geometry::WorldShape shape;
    geometry::Footprint foot;  // solid colliders of bodies
    std::uint32_t id = 0;
    std::uint32_t layer = 0;  // 0 to 31
    int bodyIndex = -1;       // slot in the step's body list
    int last = -1;            // its place among the last step's colliders, when it took part
    bool trigger = false;
    bool pushable = false;   // solid, on a non-kinematic body
    bool unchanged = false;  // no body, and as it was in its last record (Gather tells from the collider)
    float reach = 0;         // how far its contact search looks beyond its bounds
};

struct PhysicsWorld::Event {
    Ref<Collider> a, b;
    std::uint32_t idA = 0, idB = 0;
};

struct PhysicsWorld::Scratch {
    std::vector<Proxy> proxies;
    std::vector<physics::GridBox> boxes;
    std::vector<std::uint32_t> small, big;  // the contact search's proxy indices, by size
    physics::CellGrid grid;

    // Bodies met this step. Each has a point on the ground (its first solid footprint's centre), moved
    // by the push as it goes; a footprint's centre is its body's point plus a fixed offset.
    std::vector<Rigidbody*> bodies;
    std::vector<float> px, pz;         // the body's point now
    std::vector<float> qx, qz;         // the point as the step found it
    std::vector<float> sx, sz;         // the point when the contacts were last searched
    std::vector<float> reach;          // the smallest reach of its colliders
    std::vector<std::uint8_t> placed;  // has a solid footprint
    std::vector<std::uint8_t> free;    // placed and not kinematic
    std::vector<std::uint8_t> seen;    // Gather's: a reach already taken
    std::vector<std::uint8_t> touch;   // touches another free body at the end of the step
    bool anyTouching = false;          // any body, at the end of the last step
    std::vector<int> parent;           // groups of free bodies within reach of each other
    std::vector<int> root;             // each body's group, as the last ordering found it
    std::vector<float> gx, gz, gn;     // group sums: middle
    std::vector<float> depth;          // squared distance from its group's middle
    struct Middle {
        float x, z;  // from the body to its group's middle
        float held;  // how far along that way a neighbour's direction must lie for it to hold the body
    };
    std::vector<Middle> toMiddle;

    // Last step's groups, by the index their root had then: where they stood and how the pull has moved
    // their members since.
    std::vector<float> lx, lz, dx, dz, ln;
    struct Spreading {
        int group;     // -1: it does not spread
        float sx, sz;  // where the last step settled it
        float nx, nz;  // where it is now
        bool held;
    };
    std::vector<Spreading> spreading;  // by body

    // Pairs of solid footprints to push apart, inside out. Round pairs, the crowd's, are packed: the two
    // bodies, the offset between their footprints beyond their points, the radii's sum, and how much of
    // a push the first body takes (the second takes the rest).
    struct RoundPair {
        std::uint32_t a, b;
        float ox, oz, rs, shareA;
    };
    struct BoxPair {
        std::uint32_t pa, pb;  // proxies
        float shareA;
    };
    struct Solid {
        float x, z, r;  // footprint centre now; radius with reach
        float ox, oz;   // the footprint's centre from its body's point, as the step found them
        float footR;    // radius
        std::uint32_t body;
        const GameObject* go;
        bool pushable, isBox;
        std::uint8_t layer;
    };
    struct Point {
        float x, z;
    };
    std::vector<Point> points;              // the bodies' points while the push runs
    std::vector<Solid> solids;              // by proxy index
    physics::List<std::uint64_t> contacts;  // proxy index pairs within reach, in the kept pairs' order

    // Pairs of solid colliders whose bounds, widened by a skin, met when they were last searched, in the
    // search's order. While the same colliders take part and each one's bounds stay inside its widened
    // ones, every pair within reach is among them, so a step only filters them.
    struct KeptProxy {
        const Collider* collider;
        const Rigidbody* body;
        std::uint32_t id, layer;
        int bodyIndex;
        bool trigger, pushable;
    };
    std::vector<KeptProxy> keptProxies;       // by proxy index
    std::vector<physics::GridBox> keptBoxes;  // widened bounds, by proxy index
    std::vector<std::uint32_t> keptBig;       // the wide ones, searched apart
    std::vector<std::uint32_t> keptSmall;     // the others, in the grid
    float keptCell = 0;                       // the grid's cells
    bool gridBuilt = false;                   // `grid` holds `keptSmall` (it waits for a search to list pairs)
    physics::List<std::uint64_t> kept;
    // The solid colliders by where their bounds begin along one axis, to tell whether any pair is
    // within reach before the kept pairs are listed.
    struct Swept {
        float from, to;  // along that axis
        float lo, hi;    // across it
        std::uint32_t proxy;
    };
    std::vector<Swept> sweep;
    bool sweepAlongX = true;
    // What the last sweep that found no pair within reach saw of each solid collider (by proxy index; no
    // collider for the others), and how far each may move since, beyond what the first of them moved
    // (0: no sweep to go by).
    struct Apart {
        const Collider* collider;
        const GameObject* go;
        std::uint32_t body;
        float r;
        float at[8];  // bounds with reach as they lie (x0, y0, z0, x1, y1, z1), footprint centre (x, z)
        std::uint8_t layer;
        bool pushable, isBox;
    };
    std::vector<Apart> apart;
    std::size_t apartCount = 0;
    float apartRoom = 0;
    std::uint32_t apartMeets[32] = {};
    bool apartFiltered = false;
    std::vector<std::uint32_t> sweepMark;  // by proxy index: taking part in this sweep
    std::uint32_t sweepStamp = 0;
    bool keptValid = false;
    bool keptReused = false;   // a later search found the list held
    bool keptPending = false;  // `kept` is still to be listed from the grid (only this search's pairs were)
    physics::List<RoundPair> rounds;
    std::vector<std::uint32_t> fours;  // where in `rounds` four pairs with no body in common start
    bool dealFours = true;             // whether the ordering makes fours
    // Dealing a ring's round pairs into levels of pairs with no body in common.
    physics::List<RoundPair> ringRounds;             // by ring, in the search's order within
    std::vector<std::uint32_t> bodyRing, bodyLevel;  // by body: the ring it was last met in, its next level
    physics::List<std::uint32_t> level;              // by place in `ringRounds`
    std::vector<std::uint32_t> levelStart;
    physics::List<BoxPair> boxPairs;
    std::vector<std::uint32_t> start, boxStart, rank;  // where each ring's round and other pairs start
    std::vector<std::uint32_t> nextRound, nextBox;
    physics::List<std::uint32_t> ring;  // by contact: the ring it is pushed in

    // The trigger search. A collider that stands as it stood last step ("still") keeps last step's
    // result with every other still one, so only pairs with a moved collider are searched and tested.
    std::size_t lastCount = 0;                   // colliders in the last step
    std::vector<std::uint8_t> inPlace;           // by proxy index: Gather left the last step's record
    std::vector<std::uint32_t> bodyProxies;      // proxy indices of colliders on bodies
    std::vector<physics::GridBox> triggerBoxes;  // by proxy index (kept with records left in place)
    std::vector<std::uint8_t> still;             // by proxy index
    std::vector<int> fromLast;                   // a still collider's proxy index, by its last step's one
    // Colliders sorted along one ground axis by where their bounds start; a pair can only meet where
    // their stretches along it overlap. One set for each layer, triggers and the rest apart.
    struct SweepItem {
        float lo, hi;    // the bounds along the axis
        float clo, chi;  // and across it, read before the whole bounds
        std::uint32_t index;
    };
    struct MovingSet {
        std::uint32_t layer = 0;
        bool trigger = false;
        std::vector<std::uint32_t> ids;
        std::vector<SweepItem> items;  // along the step's axis, sorted
        float hi = 0;                  // the furthest end among them
    };
    std::vector<MovingSet> movingSets;  // the first `movingUsed`
    std::size_t movingUsed = 0;
    // The still colliders' sets, kept from step to step while the same colliders (same places in the
    // step's list, same ids) stand still; sorted along both axes, with the furthest end reached up to
    // each place, so a question skips the stretch of road behind it and stops at the one ahead.
    struct StillSet {
        std::uint32_t layer = 0;
        bool trigger = false;
        std::vector<SweepItem> items[2];  // along x, along z
        std::vector<float> reach[2];
    };
    struct KeptStill {
        struct Item {
            std::uint32_t index, id;
            const Collider* collider;
        };
        bool built = false;
        std::vector<Item> items;
        std::vector<StillSet> sets;  // the first `used`
        std::size_t used = 0;
    };
    KeptStill keptStill;
    std::vector<std::uint32_t> stillIds;    // this step's still colliders that are not odd
    std::vector<std::uint8_t> odd;          // by proxy index: bounds not finite on the ground, read one by one
    std::vector<std::uint64_t> candidates;  // pairs with a trigger whose bounds meet (proxy indices)
    // An overlapping pair: its collider ids' key and its proxies.
    struct Touching {
        std::uint64_t key;
        std::uint32_t a, b;
        bool operator<(const Touching& o) const { return key < o.key; }
    };
    std::vector<Touching> touching;      // overlapping after this step
    std::vector<Touching> lastTouching;  // after the last step (proxies of the last step)
    physics::KeySet lastKeys;            // their keys
    std::vector<Touching> tested;
    std::vector<Event> events;
    std::vector<Event> spareEvents;  // storage for the next step's entries

    int Root(int i) {
        while (parent[static_cast<std::size_t>(i)] != i) {
            auto& p = parent[static_cast<std::size_t>(i)];
            p = parent[static_cast<std::size_t>(p)];
            i = p;
        }
        return i;
    }
};

namespace physics {

inline std::uint64_t IndexPair(std::uint32_t i, std::uint32_t j) {
    return i < j ? (std::uint64_t{i} << 32) | j : (std::uint64_t{j} << 32) | i;
}

inline std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) { return IndexPair(a, b); }

}  // namespace physics

}  // namespace engine
