#include "crowd/TarnwickPoolManager.h"

#include <algorithm>
#include <cmath>

#include "platform/Debug.h"

Pool* TarnwickPoolManager::GetPool(const std::string& poolName) {
    for (auto& p : pools)
        if (p.name == poolName) return &p;
    return nullptr;
}

namespace {
// "{name}-{number}": the copy's own name and its 1-based number in its template's list.
engine::GameObject& Numbered(engine::GameObject& copy, std::size_t number) {
    copy.name.append(1, '-').append(fmt::format_int(number).c_str());
    return copy;
}
}  // namespace

engine::GameObject* Pool::Spawn(const engine::TemplateRef& prefab) {
    if (poolLimit < 1) {
        engine::Debug::LogError(fmt::format("Pool \"{}\" has a limit of {}: it cannot spawn", name, poolLimit));
        return nullptr;
    }
    auto& list = pooledObjects[prefab.get()];
    engine::GameObject* obj = nullptr;
    if (static_cast<int>(list.size()) < poolLimit) {
        obj = &Numbered(engine::Instantiate(prefab), list.size() + 1);
    } else {
        // The oldest copy that is put away, else the oldest of all (taken back while in use).
        InUseFront& front = inUseFront_[prefab.get()];
        const std::uint64_t deactivations = engine::Engine::Current().deactivations();
        const std::size_t from = front.deactivations == deactivations ? std::min(front.copies, list.size()) : 0;
        auto pick = std::find_if(list.begin() + static_cast<std::ptrdiff_t>(from), list.end(),
                                 [](const auto& r) { return !r || !r->activeSelf(); });
        // All before the pick are in use; with none put away, all but the oldest stay so.
        front.deactivations = deactivations;
        if (pick == list.end()) {
            pick = list.begin();
            ++recycledInUse;
            front.copies = list.size() - 1;
        } else {
            front.copies = static_cast<std::size_t>(pick - list.begin());
        }
        engine::Ref<engine::GameObject> oldest = *pick;
        list.erase(pick);
        if (oldest) {
            obj = oldest.get();
        } else {
            // Someone destroyed the oldest copy outright; make its replacement instead of reviving it.
            obj = &Numbered(engine::Instantiate(prefab), list.size() + 1);
        }
    }
    list.emplace_back(obj);
    lives_[obj] = ++spawns_;
    obj->SetActive(true);
    if (resetToPrefabRotation && prefab) obj->transform().SetRotation(prefab->rotation());
    if (autoDespawnEnabled) DespawnDelayed(*obj, despawnDelaySeconds);
    return obj;
}

void Pool::Despawn(engine::GameObject& obj) {
    onObjectDespawned.Invoke(obj);
    obj.SetActive(false);
}

void Pool::DespawnDelayed(engine::GameObject& obj, float delay) {
    if (obj.IsPendingDestroy()) return;
    // Whole milliseconds, halves to even, in real time so pauses do not stretch it.
    const int ms = static_cast<int>(std::nearbyint(static_cast<double>(delay) * 1000.0));
    TarnwickPoolManager& mgr = TarnwickPoolManager::I();
    mgr.StartCoroutine(mgr.DespawnAfter(name, engine::Ref<engine::GameObject>(&obj), LifeOf(obj), ms));
}

std::uint64_t Pool::LifeOf(const engine::GameObject& obj) const {
    const auto it = lives_.find(&obj);
    return it == lives_.end() ? 0 : it->second;
}

engine::Routine TarnwickPoolManager::DespawnAfter(std::string poolName, engine::Ref<engine::GameObject> obj,
                                                  std::uint64_t life, int milliseconds) {
    co_await engine::WaitForSecondsRealtime{static_cast<float>(milliseconds) / 1000.0f};
    // An object destroyed during the wait is left alone, and so is one recycled into a new life.
    Pool* pool = GetPool(poolName);
    if (obj && pool && pool->LifeOf(*obj) == life) pool->Despawn(*obj);
}
