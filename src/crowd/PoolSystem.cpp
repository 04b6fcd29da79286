/*
 * Recycles game objects through one waiting list per name. DestroyPool switches an object off and
 * queues it under its current name; InstantiniatePool hands back the one that has waited longest,
 * or clones the source when none waits. Both reach their list through FindPoolClass, so an object
 * must keep its name between the two calls.
 */
#include "crowd/PoolSystem.h"

#include <algorithm>

#include "platform/Routine.h"

namespace {
engine::AppStatic<std::deque<PoolClass>> g_pools;
}

std::deque<PoolClass>& PoolSystem::pools() { return g_pools.get(); }

// An unknown key gets a new list and a holder object, named with an added "s", under which new
// clones are placed.
PoolClass& PoolSystem::FindPoolClass(const std::string& type) {
    auto& list = pools();
    for (auto& p : list)
        if (p.type == type) return p;
    engine::GameObject& holder = engine::CreateGameObject(type + "s");
    list.emplace_back(type, engine::Ref<engine::Transform>(&holder.transform()));
    return list.back();
}

engine::GameObject& PoolSystem::InstantiniatePool(IPoolObject& obj) {
    engine::GameObject& source = obj.poolGameObject();
    const std::string key = source.name;
    PoolClass& pc = FindPoolClass(key);
    // Waiting objects whose scene has gone are dead: reusing one would reach freed memory.
    pc.pools.erase(std::remove_if(pc.pools.begin(), pc.pools.end(), [](const auto& r) { return !r; }), pc.pools.end());
    if (pc.pools.empty()) {
        engine::GameObject& copy = engine::Instantiate(source, pc.Parent());
        copy.name = key;  // DestroyPool files it under this name later
        return copy;
    }
    // Only the active flag is changed here; the caller resets parent, position and motion.
    engine::GameObject& reused = *pc.pools.front();
    reused.SetActive(true);
    pc.pools.erase(pc.pools.begin());
    return reused;
}

void PoolSystem::DestroyPool(IPoolObject& obj) {
    engine::GameObject& go = obj.poolGameObject();
    FindPoolClass(go.name).pools.emplace_back(&go);
    go.SetActive(false);
}

std::vector<engine::Ref<engine::GameObject>>& PoolSystem::GetAllPool(engine::GameObject*, const std::string& key) {
    return FindPoolClass(key).pools;
}

const std::string& PoolSystem::GetPoolType(IPoolObject& obj) { return FindPoolClass(obj.poolGameObject().name).type; }

void PoolSystem::ResetPools() { pools().clear(); }

void PoolObject::Start() {
    if (autoDestroyWithTime) StartCoroutine(ReturnAfterTime());
}

engine::Routine PoolObject::ReturnAfterTime() {
    co_await engine::WaitForSeconds{time};
    PoolSystem::DestroyPool(*this);
}
