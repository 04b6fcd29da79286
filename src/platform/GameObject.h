#pragma once
// Scene objects: a GameObject has a name, a tag, an active flag, a Transform and components.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

namespace engine {

class Engine;
class GameObject;
class Component;
class Collider;
class Template;
struct Routine;
struct RoutineState;

enum class Space { Self, World };

// A cheap name for a component type: the address of a variable made once per type. Comparing two is
// one compare, where a failing dynamic_cast walks the class tree comparing type names.
using ComponentType = const void*;
template <typename T>
inline constexpr char kComponentTypeTag = 0;
template <typename T>
constexpr ComponentType ComponentTypeOf() {
    return &kComponentTypeTag<std::remove_cv_t<T>>;
}

namespace detail {
// Counts the changes that can change what an object's ancestors hold: a parent changed, or a
// component joined or left an object with children. Whatever was derived from the ancestors while
// it stays the same still holds.
inline std::uint64_t ancestryEdits = 1;
// Counts the objects that stopped being active in the hierarchy: whatever was seen active while it
// stays the same still is.
inline std::uint64_t switchedOffObjects = 0;
}  // namespace detail

// Position, rotation and scale relative to the parent; world values are derived on demand.
class Transform final : public Object {
  public:
    Vector3 localPosition;
    Quaternion localRotation;
    Vector3 localScale{1, 1, 1};

  private:
    // Beside the local values they are compared with (read for every collider each step).
    Transform* parent_ = nullptr;
    mutable std::uint64_t stamp_ = 0;
    mutable std::uint64_t stampParent_ = 0;
    mutable Vector3 stampPosition_;
    mutable Quaternion stampRotation_;
    mutable Vector3 stampScale_;
    mutable std::uint64_t stampHeld_ = 0;  // the hold its stamp was last worked out in

  public:
    GameObject& gameObject() const { return *owner_; }

    Vector3 position() const;
    void SetPosition(Vector3 world);
    Quaternion rotation() const;
    void SetRotation(Quaternion world);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    Vector3 localEulerAngles() const { return localRotation.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { localRotation = Quaternion::Euler(e); }
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const { return Quaternion::Inverse(rotation()) * world; }

    void Translate(Vector3 delta, Space space = Space::Self);
    void Rotate(Vector3 euler, Space space = Space::Self);
    void LookAt(Vector3 worldTarget, Vector3 worldUp = Vector3::up());

    // A number for this transform's world pose, as its own local values and every parent's are now: it
    // stays the same while none of them changes (to the bit) and the chain of parents stays, and is new
    // (never given out before, larger than any earlier one) once any of that changed. Something kept
    // from the world pose (a collider's shape) stays true while the number it was made at is given.
    std::uint64_t poseStamp() const;
    bool PoseChangedSince(std::uint64_t stamp) const { return poseStamp() != stamp; }

    // For a stretch of code that only reads transforms (the physics step's gathering asks every
    // collider, and colliders share parents): while one is held, each transform's stamp is worked out
    // once and then given as it was. Nothing may change a transform while it is held.
    class PoseStampsHeld {
      public:
        PoseStampsHeld();
        ~PoseStampsHeld();
        PoseStampsHeld(const PoseStampsHeld&) = delete;
        PoseStampsHeld& operator=(const PoseStampsHeld&) = delete;

      private:
        std::uint64_t outer_;
    };

    Transform* parent() const { return parent_; }
    // Keeps the world pose by default, as re-parenting in an editor does.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform& GetChild(int index) const { return *children_.at(static_cast<std::size_t>(index)); }
    const std::vector<Transform*>& children() const { return children_; }
    Transform* Find(std::string_view childName) const;  // direct children only
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    Transform& root();
    bool IsChildOf(const Transform& other) const;

  private:
    friend class GameObject;
    friend class Engine;
    std::vector<Transform*>& SiblingList();
    void EraseFrom(std::vector<Transform*>& list);  // this transform, once
    GameObject* owner_ = nullptr;
    std::vector<Transform*> children_;
    // The last world rotation under a parent and what it was made from (the parent's world rotation
    // and the local one, to the bit): asked again with the same, it is given back, not worked out again.
    mutable bool rotationKept_ = false;
    mutable Quaternion rotationLocal_;
    mutable Quaternion rotationParent_;
    mutable Quaternion rotation_;
    // What the pose stamp was last given for: the local values and the parent's stamp then.
    std::uint64_t RefreshStamp(std::uint64_t parentStamp) const;
};

// Behaviour attached to a GameObject. The engine calls the hooks; inactive objects get none.
class Component : public Object {
  public:
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    template <typename T>
    T* GetComponent() const;

    // Routines run on this component and end when its object is deactivated or destroyed.
    std::shared_ptr<RoutineState> StartCoroutine(Routine routine);
    void StopCoroutine(const std::shared_ptr<RoutineState>& handle);
    void StopAllCoroutines();

    // When it was attached, counted by its engine: the same from run to run of one script, unlike
    // its address, so a look seeded from it (a figure's stride, a burst's sparks) repeats.
    std::uint64_t attachOrder() const { return attachSeq_; }

  protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    // A component that does not define one of these is left out of that phase from then on.
    virtual void Update() { noHook_ |= kNoUpdate; }
    virtual void FixedUpdate() { noHook_ |= kNoFixedUpdate; }
    virtual void LateUpdate() { noHook_ |= kNoLateUpdate; }
    virtual void OnTriggerEnter(Collider& /*other*/) { noHook_ |= kNoTriggerEnter; }
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

  private:
    friend class Engine;
    friend class GameObject;
    friend class RoutineScheduler;
    bool IsPendingDestroyComponent() const { return pendingDestroy_; }

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool startQueued_ = false;    // waits in the engine's list of starts to run
    bool startBatched_ = false;   // in the batch of starts running now
    // The routines it started that the scheduler still holds (each knows its place here), so
    // stopping them all is a walk of its own few, not of every routine running.
    std::vector<RoutineState*> routines_;
    // Which per-frame hooks it turned out not to have, and its places in the engine's lists (every
    // component; the started ones the fixed step, the update and the late update call).
    static constexpr std::uint8_t kNoFixedUpdate = 1, kNoUpdate = 2, kNoLateUpdate = 4, kNoTriggerEnter = 8;
    std::uint8_t noHook_ = 0;
    int slots_[4] = {-1, -1, -1, -1};
    std::uint64_t attachSeq_ = 0;   // when it was attached: the per-frame lists keep that order
    ComponentType type_ = nullptr;  // the type it was made as (exactly: AddComponent makes a T)
};

class GameObject final : public Object {
  public:
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    ~GameObject() override;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Engine& engine() const { return *engine_; }
    int sceneHandle() const { return sceneHandle_; }
    // Its place in the engine's list of objects (creation order). Places move down as destroyed
    // objects' holes close, but never past one another.
    int listIndex() const { return listSlot_; }
    // The template this object was instantiated from, if any (what copying the object rebuilds).
    const std::shared_ptr<const Template>& sourceTemplate() const { return template_; }

    bool activeSelf() const { return active_; }
    // Its own flag and every ancestor's on: kept as a flag, set as flags and parents change.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);
    bool CompareTag(std::string_view t) const { return tag == t; }

    template <typename T, typename... A>
    T& AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        c->type_ = ComponentTypeOf<T>();
        Attach(std::move(c));
        return ref;
    }

    // The first component, in attach order, that is a T and is not being destroyed. A final type is
    // matched by its type name alone; any other answer is remembered until the components change.
    template <typename T>
    T* GetComponent() const {
        if constexpr (std::is_final_v<T>) {
            for (const auto& c : components_)
                if (c->type_ == ComponentTypeOf<T>() && !c->IsPendingDestroyComponent())
                    return static_cast<T*>(c.get());
            return nullptr;
        } else {
            for (const Lookup& l : lookups_)
                if (l.type == ComponentTypeOf<T>()) return static_cast<T*>(l.found);
            T* found = nullptr;
            for (const auto& c : components_)
                if (!c->IsPendingDestroyComponent())
                    if ((found = As<T>(c.get()))) break;
            if (lookups_.capacity() == 0) lookups_.reserve(4);  // an object is asked for a few kinds
            lookups_.push_back({ComponentTypeOf<T>(), found});
            return found;
        }
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = As<T>(c.get())) out.push_back(t);
        return out;
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* child : transform_.children()) {
            if (auto* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (const auto& c : components_)
            if (auto* t = As<T>(c.get())) out.push_back(t);
        for (Transform* child : transform_.children())
            child->gameObject().GetComponentsInChildren<T>(out, includeInactive);
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren<T>(out, includeInactive);
        return out;
    }
    template <typename T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (auto* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  private:
    friend class Engine;
    friend class Transform;
    GameObject(Engine& e, std::string n, int sceneHandle);
    void Attach(std::unique_ptr<Component> c);
    // Whether `c` is a T: one compare for a final type, a cast otherwise (exact types first).
    template <typename T>
    static T* As(Component* c) {
        if (c->type_ == ComponentTypeOf<T>()) return static_cast<T*>(c);
        if constexpr (std::is_final_v<T>)
            return nullptr;
        else
            return Cast<T>(c);
    }
    // A cast's answer depends on the component's exact type alone (type_), so it is remembered per
    // exact type: a failing dynamic_cast walks the class tree comparing type names, and a new shot
    // or gate copy is asked for a few kinds at once.
    template <typename T>
    static T* Cast(Component* c) {
        struct Known {
            ComponentType type = nullptr;
            std::ptrdiff_t offset = 0;  // from the component to its T, or kNotT
        };
        static constexpr std::ptrdiff_t kNotT = PTRDIFF_MIN;
        static thread_local Known known[32];
        if (!c->type_) return dynamic_cast<T*>(c);
        Known& k = known[(reinterpret_cast<std::uintptr_t>(c->type_) * 0x9E3779B97F4A7C15ull) >> 59];
        if (k.type != c->type_) {
            T* t = dynamic_cast<T*>(c);
            k.type = c->type_;
            k.offset = t ? reinterpret_cast<std::uintptr_t>(t) - reinterpret_cast<std::uintptr_t>(c) : kNotT;
            return t;
        }
        if (k.offset == kNotT) return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(c) + k.offset);
    }
    // Forget the remembered lookups: a component joined, is being destroyed or left.
    void ComponentsChanged() {
        lookups_.clear();
        if (!transform_.children_.empty()) ++detail::ancestryEdits;
    }
    void PropagateActivation(bool becameActive, bool isOrigin);
    // Re-derive activeInHierarchy here and below (after its flag or its parent changed).
    void RefreshActiveInHierarchy();
    void SetSceneRecursive(int handle);

    Engine* engine_;
    int sceneHandle_;
    bool active_ = true;
    bool activeInHierarchy_ = true;
    std::shared_ptr<const Template> template_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    int listSlot_ = -1;  // its place in the engine's list of objects
    int ownSlot_ = -1;   // its place among the objects the engine owns
    // GetComponent answers by type (null included), kept until the components change.
    struct Lookup {
        ComponentType type;
        Component* found;
    };
    mutable std::vector<Lookup> lookups_;

    friend class Component;
};

inline Transform& Component::transform() const { return gameObject_->transform(); }
inline const std::string& Component::name() const { return gameObject_->name; }
inline const std::string& Component::tag() const { return gameObject_->tag; }
inline bool Component::CompareTag(std::string_view t) const { return gameObject_->CompareTag(t); }
inline bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }
template <typename T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

}  // namespace engine
