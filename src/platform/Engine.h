#pragma once
// The application: owns every object, the scenes, the clock, the routines and the engine systems,
// and runs the frame loop.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/Delegate.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Template.h"

namespace engine {

struct RoutineState;
class RoutineScheduler;

// Scene handles of the two places that are not loaded scenes.
inline constexpr int kDontDestroyOnLoadScene = -1;
inline constexpr int kHiddenScene = -2;  // templates' stand-ins: never updated, never found

struct EngineConfig {
    std::filesystem::path dataDir;                          // empty: nothing is written to disk
    std::optional<std::filesystem::path> remoteConfigFile;  // --remote-config
    std::uint64_t seed = 0;
    bool headless = true;
    bool timeFrames = false;  // fill lastFrame(): a clock read per phase of every frame (benchmarks ask)
};

// The order the engine systems run in, in every phase of the frame, whatever order the game first
// reaches them in. Each system names its place as `static constexpr SystemOrder kOrder`; a new system
// takes its place in this list. Within a phase the ones that hook it run in this order:
//   frame start   Ads, Analytics (callbacks the services hold back), then Input (this frame's fingers)
//   fixed step    Physics, then Navigation
//   after update  Audio, Tweens, Particles, Animators
//   late update   Cameras, then UI (the layout of what the cameras show)
//   draw          FrontEnd
// (DrawnLists hooks no phase: it only keeps lists.)
enum class SystemOrder {
    RemoteConfig,
    SaveStore,
    Prefs,
    Haptics,
    Ads,
    Analytics,
    Input,
    Physics,
    Navigation,
    Audio,
    Tweens,
    Particles,
    Animators,
    Cameras,
    UI,
    DrawnLists,
    FrontEnd,
};

// A subsystem that lives as long as the Engine and hooks into the frame (physics, tweens, input, ...).
class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    virtual void OnFrameStart() {}             // before the fixed steps; input is read here
    virtual void OnFixedStep(float /*dt*/) {}  // after fixed updates and fixed-step routines
    virtual void OnAfterUpdate() {}            // after update and routines (tweens run here)
    virtual void OnLateUpdate() {}             // after late update
    virtual void OnDraw() {}                   // the front end draws here
    virtual void OnEndOfFrame() {}             // after end-of-frame routines, before destruction
};

struct TimeState {
    double time = 0, unscaledTime = 0, fixedTime = 0, realtimeSinceStartup = 0;
    float deltaTime = 0, unscaledDeltaTime = 0;
    float timeScale = 1.0f;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    int targetFrameRate = -1;
    std::int64_t frameCount = 0;
    bool inFixedTimeStep = false;
    double fixedAccumulator = 0;
};

// Where the last frame's time went, in milliseconds of wall time, phase by phase (benchmarks read it
// to tell what a slow frame spent its time on; nothing in the game does). Only with
// EngineConfig::timeFrames; otherwise only the fixed steps are counted.
struct FrameTimes {
    double frameStart = 0;    // the systems' frame start (input)
    double starts = 0;        // Start of the components that joined, and their joining the frame's lists
    double fixedUpdate = 0;   // components' FixedUpdate and the fixed-step routines
    double fixedSystems = 0;  // the systems' fixed step (physics, with the trigger hooks it calls)
    double update = 0;
    double routines = 0;
    double afterUpdate = 0;  // the systems' after-update: tweens, particles, animators
    double late = 0;         // late update, the systems' late update, the draw
    double endOfFrame = 0;   // end-of-frame routines and systems
    double destroy = 0;      // the destructions the frame asked for, and a scene load
    int fixedSteps = 0;
};

class Engine {
  public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();

    EngineConfig& config() { return config_; }
    TimeState& time() { return time_; }
    const FrameTimes& lastFrame() const { return frameTimes_; }
    std::mt19937_64& random() { return rng_; }

    // One frame whose real length is `unscaledDt` seconds (a simulated clock when headless).
    void Step(float unscaledDt);
    void RunFrames(int frames, float unscaledDt = 1.0f / 60.0f);
    void RunSeconds(float seconds, float fps = 60.0f);

    GameObject& CreateGameObject(std::string name = "GameObject");
    void Destroy(GameObject& go);
    void Destroy(Component& c);
    void DontDestroyOnLoad(GameObject& go);

    // Trigger-enter on every active, enabled component of `target` (the physics world calls this).
    void DeliverTriggerEnter(GameObject& target, Collider& other);

    // Application pause and quit notifications to every active component.
    void SendApplicationPause(bool paused);
    void Quit();
    bool quitRequested() const { return quitRequested_; }

    // Every live object in creation order (including inactive ones). While a batch of destructions
    // runs, the slots of objects already gone are null until the batch ends.
    const std::vector<GameObject*>& objects() const { return objectList_; }
    // Counts every object switched off by its own flag and every batch of objects freed: a list
    // that saw all its objects on and alive may trust that while this stays the same.
    std::uint64_t deactivations() const { return deactivations_; }

    template <typename T>
    T* FindFirstObjectOfType() {
        for (GameObject* go : objectList_) {
            if (!go || go->IsPendingDestroy() || go->sceneHandle() == kHiddenScene || !go->activeInHierarchy())
                continue;
            if (auto* c = go->GetComponent<T>()) return c;
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> FindObjectsOfType() {
        std::vector<T*> out;
        for (GameObject* go : objectList_) {
            if (!go || go->IsPendingDestroy() || go->sceneHandle() == kHiddenScene || !go->activeInHierarchy())
                continue;
            for (auto* c : go->GetComponents<T>()) out.push_back(c);
        }
        return out;
    }
    GameObject* Find(std::string_view name);  // first active object with that name
    // Root objects of a scene (kDontDestroyOnLoadScene for the survivors), in order.
    std::vector<GameObject*> GetRootGameObjects(int sceneHandle);

    template <typename T>
    T& GetSystem() {
        if (T* known = KnownSystem<T>()) return *known;
        auto it = systems_.find(std::type_index(typeid(T)));
        if (it != systems_.end()) return static_cast<T&>(*it->second);
        auto sys = std::make_unique<T>(*this);
        T& ref = *sys;
        systems_.emplace(std::type_index(typeid(T)), std::move(sys));
        AddSystem(ref, T::kOrder);
        Know(SystemSlot<T>(), &ref);
        return ref;
    }
    template <typename T>
    T* FindSystem() {
        if (T* known = KnownSystem<T>()) return known;
        auto it = systems_.find(std::type_index(typeid(T)));
        return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    RoutineScheduler& routines() { return *routines_; }

    // Scene state (reached through SceneManager).
    void SetBuildList(std::vector<SceneDef> list) { buildList_ = std::move(list); }
    const std::vector<SceneDef>& buildList() const { return buildList_; }
    Scene activeScene() const { return activeScene_; }
    void RequestLoad(int buildIndex, std::shared_ptr<AsyncOperation> op);
    Delegate<void(Scene, LoadSceneMode)>& sceneLoaded() { return sceneLoaded_; }
    // Loads a scene now, outside the frame loop (start-up and tests).
    void LoadSceneImmediate(int buildIndex);

    GameObject& InstantiateTemplate(const TemplateRef& t, Transform* parent, const Vector3* pos, const Quaternion* rot);

    std::uint64_t generation() const { return generation_; }

  private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    // Systems are reached many times a frame (the screen size, the cameras): each type gets a place in
    // a short list, so reaching one is an index rather than hashing the type's name.
    static std::size_t NextSystemSlot();
    template <typename T>
    static std::size_t SystemSlot() {
        static const std::size_t slot = NextSystemSlot();
        return slot;
    }
    template <typename T>
    T* KnownSystem() const {
        const std::size_t slot = SystemSlot<T>();
        return slot < knownSystems_.size() ? static_cast<T*>(knownSystems_[slot]) : nullptr;
    }
    void Know(std::size_t slot, EngineSystem* sys);
    // Places `sys` among the running systems by its declared order.
    void AddSystem(EngineSystem& sys, SystemOrder order);
    // Calls `hook` on every system in the declared order. A system made during the pass runs from the
    // next one.
    template <typename Hook>
    void ForEachSystem(Hook&& hook);
    void RegisterObject(GameObject* go);
    void OnComponentAttached(Component& c);
    // Awake once, then OnEnable if the object is active and the component enabled, then queue Start.
    void ActivateComponent(Component& c);
    std::vector<Transform*>& SceneRoots(int handle);
    void FlushAwakeBatch(std::size_t from);
    void RunPendingStarts();
    void ProcessDestroyQueue();
    void DestroyNow(GameObject& go);
    void DestroyComponentNow(Component& c);
    // Takes a component about to be freed out of the lists of awakes and starts waiting to run.
    void Forget(Component& c);
    void CompactLists();
    void QueueStart(Component& c);
    void ProcessSceneLoad();
    void DoLoadScene(int buildIndex);
    template <typename F>
    void ForEachActiveComponent(int phase, F&& f);
    void Unlist(Component& c);
    void JoinPhases();
    // After a component's enabledCalled_ or pendingDestroy_ changes: whether its hooks are called.
    void HooksChanged(const Component& c);
    static bool Callable(const Component& c);

    EngineConfig config_;
    TimeState time_;
    FrameTimes frameTimes_;
    std::mt19937_64 rng_;
    std::uint64_t generation_;

    // Every object made, at its own place (GameObject::ownSlot_); places freed by destruction are
    // reused. A map keyed by address rehashed as a gate's thousands of new objects came in.
    std::vector<std::unique_ptr<GameObject>> owned_;
    std::vector<int> freeOwnSlots_;
    std::vector<GameObject*> objectList_;
    std::vector<Component*> components_;  // every component in attach order; null once gone
    // The components each per-frame hook is called on (fixed, update, late): the started ones, in
    // attach order; a component drops out of one once it shows it has no such hook. Components that
    // never start (the many parts of inactive models) cost the frame nothing.
    std::vector<Component*> phases_[3];
    // Beside each phase list, whether its component is called now (started, enabled, not being
    // destroyed): a pass reads this instead of every listed component, and most of those listed are
    // switched off at a time (a pool's spare shots, the crowd's fallen).
    std::vector<std::uint8_t> callable_[3];
    std::vector<Component*> joining_;  // started since the lists were last merged
    // The per-frame hooks each type of component turned out not to have (its components' noHook_).
    std::unordered_map<ComponentType, std::uint8_t> noHooksOfType_;
    std::uint64_t attachSeq_ = 0;
    bool listsHoleFree_ = true;  // objectList_: closed up at every frame's end (objects() shows it)
    // Null entries in components_ and the phase lists, which are closed up only once they are an
    // eighth of the components: the passes skip them, and closing up renumbers all that follows.
    std::size_t componentHoles_ = 0;
    std::uint64_t deactivations_ = 0;
    std::vector<Component*> pendingStart_;
    // The starts running now, taken from pendingStart_; a component freed meanwhile is nulled here.
    std::vector<Component*> startBatch_;
    std::vector<Component*> awakeBatch_;
    int awakeBatchDepth_ = 0;
    // The components whose Awake or OnEnable is running, innermost last: a hook that loads a scene at
    // once frees them with it, and Forget marks them so that nothing of them is read afterwards.
    struct Activation {
        Component* component;
        bool freed;
    };
    std::vector<Activation> activating_;
    // Handles, not pointers: something queued may be freed with another object before its turn.
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;

    std::unordered_map<std::type_index, std::unique_ptr<EngineSystem>> systems_;
    struct RunningSystem {
        SystemOrder order;
        EngineSystem* system;
    };
    std::vector<RunningSystem> systemOrder_;   // by declared order
    std::vector<EngineSystem*> systemsMade_;   // in the order they were made; they go in reverse
    std::vector<EngineSystem*> systemPass_;    // the systems of the pass that runs now
    bool systemPassStale_ = true;              // the order changed since systemPass_ was made
    std::vector<EngineSystem*> knownSystems_;  // by type slot; null: not made (or gone)
    std::unique_ptr<RoutineScheduler> routines_;

    std::unordered_map<int, std::vector<Transform*>> roots_;
    std::vector<SceneDef> buildList_;
    Scene activeScene_;
    int nextSceneHandle_ = 1;
    int pendingLoad_ = -1;
    std::shared_ptr<AsyncOperation> pendingOp_;
    Delegate<void(Scene, LoadSceneMode)> sceneLoaded_;
    bool quitRequested_ = false;
    Engine* previous_ = nullptr;
};

// Clock of the running Engine.
class Time {
  public:
    static float time();
    static float unscaledTime();
    static float deltaTime();  // the fixed step inside fixed updates
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static float realtimeSinceStartup();
    static std::int64_t frameCount();
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
};

// Seeded from the Engine's config, so headless runs repeat exactly.
class Random {
  public:
    static float value();  // [0, 1]
    static float Range(float minInclusive, float maxInclusive);
    static int Range(int minInclusive, int maxExclusive);
};

// Shorthands on the running Engine.
GameObject& CreateGameObject(std::string name = "GameObject");
void Destroy(GameObject& go);
void Destroy(Component& c);
void DontDestroyOnLoad(GameObject& go);
template <typename T>
T* FindFirstObjectOfType() {
    return Engine::Current().FindFirstObjectOfType<T>();
}
template <typename T>
std::vector<T*> FindObjectsOfType() {
    return Engine::Current().FindObjectsOfType<T>();
}

}  // namespace engine
