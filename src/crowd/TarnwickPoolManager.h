#pragma once
// Named pools for projectiles, hit effects and crowd members taken out of play. Each pool keeps every
// object it made per template, up to its limit, and recycles the oldest.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/Singleton.h"
#include "platform/Delegate.h"
#include "platform/Routine.h"

class Pool {
  public:
    engine::Delegate<void(engine::GameObject&)> onObjectDespawned;
    std::string name;
    int poolLimit = 100;
    bool resetToPrefabRotation = false;
    bool autoDespawnEnabled = false;
    float despawnDelaySeconds = 3.0f;
    // Oldest first. A deque: the copy taken is usually near the front, and taking it out of a list of
    // 1,500 shots moved every copy behind it.
    std::map<const engine::Template*, std::deque<engine::Ref<engine::GameObject>>> pooledObjects;
    // Copies taken back while still active because every copy of their template was in use (a shot
    // still flying); a pool at its limit takes back its oldest put-away copy first.
    long long recycledInUse = 0;

    // Null only for a pool whose limit is below 1 (logged).
    engine::GameObject* Spawn(const engine::TemplateRef& prefab);
    void Despawn(engine::GameObject& obj);
    // Despawns `obj` after `delay` seconds of real time, unless it has been spawned again meanwhile: a
    // delayed despawn belongs to the life of the object it was asked in.
    void DespawnDelayed(engine::GameObject& obj, float delay);

  private:
    friend class TarnwickPoolManager;
    // Which spawn of this pool each of its objects is living (0: never spawned here).
    std::uint64_t LifeOf(const engine::GameObject& obj) const;
    // Asked for by address only: a hash, not a tree walked for every spawn.
    std::unordered_map<const engine::GameObject*, std::uint64_t> lives_;
    std::uint64_t spawns_ = 0;
    // Per template: how many copies at the front of its list were last seen in use, and the engine's
    // count of deactivations then. While that count stands they still are, and the search for a
    // put-away copy starts after them (a big crowd's volley otherwise searched every flying shot for
    // every shot).
    struct InUseFront {
        std::uint64_t deactivations = 0;
        std::size_t copies = 0;
    };
    std::map<const engine::Template*, InUseFront> inUseFront_;
};

class TarnwickPoolManager final : public Tarnwick::Core::Singleton<TarnwickPoolManager> {
  public:
    std::vector<Pool> pools;  // scene data: "projectiles", "effects" and "characters" at least

    Pool* GetPool(const std::string& poolName);

  private:
    friend class Pool;
    engine::Routine DespawnAfter(std::string poolName, engine::Ref<engine::GameObject> obj, std::uint64_t life,
                                 int milliseconds);
};
