#pragma once
// Scene singletons reached through I(): the scene's own instance if one is placed, else one made on
// demand (named "<full type name> (Singleton)"). Two copies exist, with the same lookup; they differ only
// in which instances survive scene loads and in SetInstance.
#include <mutex>
#include <string>

#include "platform/AppStatic.h"
#include "platform/Engine.h"

namespace framework_detail {

// "Namespace.Type" for a C++ type, the way the game's object names spell it.
std::string FullTypeName(const std::type_info& type);
// Logged whenever a singleton has to be created because no scene placed one.
void WarnCreatedOnDemand(const std::string& objectName);

template <typename T>
T& Lookup(engine::Ref<T>& instance, std::recursive_mutex& lock, bool exemptTypesDieWithScene) {
    // Asked many times a frame by every member: a live instance is answered before the lock.
    if (T* live = instance.get()) return *live;
    std::lock_guard<std::recursive_mutex> guard(lock);  // reentrant: an Awake may ask for its own type
    if (T* live = instance.get()) return *live;
    if (T* found = engine::FindFirstObjectOfType<T>()) {
        instance = found;
        return *found;
    }
    const std::string typeName = FullTypeName(typeid(T));
    engine::GameObject& go = engine::CreateGameObject(typeName + " (Singleton)");
    T& created = go.AddComponent<T>();
    instance = &created;
    // A created upgrade manager or spawner belongs to its level and dies with it.
    const bool exempt = exemptTypesDieWithScene && (typeName == "UpgradeManager" || typeName == "Spawner");
    if (!exempt) engine::DontDestroyOnLoad(go);
    WarnCreatedOnDemand(go.name);
    return created;
}

// The shared core of both copies: one lock and one instance per closed type.
template <typename T, bool ExemptTypesDieWithScene>
class SingletonCore : public engine::Component {
  public:
    static T& I() {
        // The common answer, a live instance, without the call into the lookup.
        engine::Ref<T>& instance = m_Instance.get();
        if (T* live = instance.get()) return *live;
        return Lookup<T>(instance, m_Lock, ExemptTypesDieWithScene);
    }
    static void Init() { m_Instance.get().reset(); }
    // True when an instance is live, without creating one.
    static bool HasInstance() { return static_cast<bool>(m_Instance.get().get()); }

  protected:
    SingletonCore() = default;
    static void StoreInstance(T* instance) { m_Instance.get() = engine::Ref<T>(instance); }

  private:
    static inline std::recursive_mutex m_Lock;
    static inline engine::AppStatic<engine::Ref<T>> m_Instance;
};

}  // namespace framework_detail

namespace utility::singleton {

template <typename T>
class Singleton : public framework_detail::SingletonCore<T, true> {
  protected:
    Singleton() = default;
};

}  // namespace utility::singleton

namespace Tarnwick::Core {

template <typename T>
class Singleton : public framework_detail::SingletonCore<T, false> {
  public:
    // Stores the instance with no checks.
    static void SetInstance(T* instance) { framework_detail::SingletonCore<T, false>::StoreInstance(instance); }

  protected:
    Singleton() = default;
};

}  // namespace Tarnwick::Core
