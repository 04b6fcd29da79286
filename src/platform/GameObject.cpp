#include "platform/GameObject.h"

#include <algorithm>
#include <cstring>

#include "platform/Engine.h"
#include "platform/Routine.h"

namespace engine {

// ---- Transform ----

Vector3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition) : localPosition; }

void Transform::SetPosition(Vector3 world) { localPosition = parent_ ? parent_->InverseTransformPoint(world) : world; }

namespace {
// The chain from a transform up to its root, root last: world values are folded down it from the root.
// Deep trees (rare) fold through the first kInline ancestors and recurse for the rest.
constexpr int kInline = 32;

bool SameBits(const Quaternion& a, const Quaternion& b) { return std::memcmp(&a, &b, sizeof(Quaternion)) == 0; }
bool SameBits(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof(Vector3)) == 0; }

// Stamps come from one count for every transform, so a stamp names one pose of one transform: a child
// that moves to another parent sees a different parent stamp even if both parents stood still.
std::uint64_t poseStamps = 0;
// The hold now in force (0: none) and the last one given.
std::uint64_t heldStamps = 0;
std::uint64_t holds = 0;
}  // namespace

Transform::PoseStampsHeld::PoseStampsHeld() : outer_(heldStamps) { heldStamps = ++holds; }

Transform::PoseStampsHeld::~PoseStampsHeld() { heldStamps = outer_; }

std::uint64_t Transform::RefreshStamp(std::uint64_t parentStamp) const {
    if (stamp_ == 0 || stampParent_ != parentStamp || !SameBits(stampPosition_, localPosition) ||
        !SameBits(stampRotation_, localRotation) || !SameBits(stampScale_, localScale)) {
        stamp_ = ++poseStamps;
        stampParent_ = parentStamp;
        stampPosition_ = localPosition;
        stampRotation_ = localRotation;
        stampScale_ = localScale;
    }
    return stamp_;
}

std::uint64_t Transform::poseStamp() const {
    if (heldStamps != 0 && stampHeld_ == heldStamps) return stamp_;
    // Refreshed from the root down, each against its parent's stamp as it is now.
    const std::uint64_t stamp = RefreshStamp(parent_ ? parent_->poseStamp() : 0);
    stampHeld_ = heldStamps;
    return stamp;
}

Quaternion Transform::rotation() const {
    if (!parent_) return localRotation;
    const Quaternion parentRotation = parent_->rotation();
    if (rotationKept_ && SameBits(rotationLocal_, localRotation) && SameBits(rotationParent_, parentRotation))
        return rotation_;
    rotation_ = (parentRotation * localRotation).normalized();
    rotationKept_ = true;
    rotationLocal_ = localRotation;
    rotationParent_ = parentRotation;
    return rotation_;
}

void Transform::SetRotation(Quaternion world) {
    localRotation = parent_ ? (Quaternion::Inverse(parent_->rotation()) * world).normalized() : world;
}

Vector3 Transform::lossyScale() const {
    if (!parent_) return localScale;
    const Transform* chain[kInline];
    int n = 0;
    const Transform* t = this;
    for (; t && n < kInline; t = t->parent_) chain[n++] = t;
    Vector3 s = t ? Vector3::Scale(t->lossyScale(), chain[n - 1]->localScale) : chain[n - 1]->localScale;
    for (int i = n - 2; i >= 0; --i) s = Vector3::Scale(s, chain[i]->localScale);
    return s;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector3 p = local;
    for (const Transform* t = this; t; t = t->parent_)
        p = t->localRotation * Vector3::Scale(t->localScale, p) + t->localPosition;
    return p;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    Vector3 v = Quaternion::Inverse(localRotation) * (p - localPosition);
    auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return {safeDiv(v.x, localScale.x), safeDiv(v.y, localScale.y), safeDiv(v.z, localScale.z)};
}

void Transform::Translate(Vector3 delta, Space space) {
    if (space == Space::World)
        SetPosition(position() + delta);
    else
        SetPosition(position() + TransformDirection(delta));
}

void Transform::Rotate(Vector3 euler, Space space) {
    Quaternion q = Quaternion::Euler(euler);
    if (space == Space::Self)
        localRotation = (localRotation * q).normalized();
    else
        SetRotation((q * rotation()).normalized());
}

void Transform::LookAt(Vector3 worldTarget, Vector3 worldUp) {
    Vector3 d = worldTarget - position();
    if (d.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(d, worldUp));
}

std::vector<Transform*>& Transform::SiblingList() {
    if (parent_) return parent_->children_;
    return owner_->engine().SceneRoots(owner_->sceneHandle());
}

void Transform::EraseFrom(std::vector<Transform*>& list) {
    // From the back: a new object is made a root and then moved under its parent at once, so it is
    // nearly always last in a root list that can hold thousands.
    const auto it = std::find(list.rbegin(), list.rend(), this);
    if (it != list.rend()) list.erase(std::next(it).base());
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // No cycles; a transform without children (every object as it is made) cannot be above its new parent.
    if (newParent && (newParent == this || (!children_.empty() && newParent->IsChildOf(*this)))) return;
    // The world pose is kept only when asked: a copy placed under its holder does not walk its chain.
    Vector3 wp, ws;
    Quaternion wr;
    if (worldPositionStays) {
        wp = position();
        wr = rotation();
        ws = lossyScale();
    }
    EraseFrom(SiblingList());
    parent_ = newParent;
    ++detail::ancestryEdits;
    if (newParent) {
        // A child lives in its parent's scene.
        owner_->SetSceneRecursive(newParent->owner_->sceneHandle());
    }
    SiblingList().push_back(this);
    const bool wasActive = owner_->activeInHierarchy_;
    owner_->RefreshActiveInHierarchy();
    if (wasActive && !owner_->activeInHierarchy_) owner_->engine_->routines().NoteOwnerEdit();
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
        auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
        localScale = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
    }
}

Transform* Transform::Find(std::string_view childName) const {
    for (Transform* c : children_)
        if (c->owner_->name == childName) return c;
    return nullptr;
}

int Transform::GetSiblingIndex() const {
    auto& list = const_cast<Transform*>(this)->SiblingList();
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto& list = SiblingList();
    EraseFrom(list);
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

// ---- GameObject ----

GameObject::GameObject(Engine& e, std::string n, int sceneHandle)
    : name(std::move(n)), engine_(&e), sceneHandle_(sceneHandle) {
    transform_.owner_ = this;
}

GameObject::~GameObject() = default;

void GameObject::RefreshActiveInHierarchy() {
    const Transform* p = transform_.parent_;
    const bool now = active_ && (!p || p->owner_->activeInHierarchy_);
    if (now == activeInHierarchy_) return;  // what is below follows this one: unchanged too
    activeInHierarchy_ = now;
    if (!now) ++detail::switchedOffObjects;
    for (Transform* c : transform_.children_) c->owner_->RefreshActiveInHierarchy();
}

void GameObject::SetSceneRecursive(int handle) {
    sceneHandle_ = handle;
    for (Transform* c : transform_.children_) c->owner_->SetSceneRecursive(handle);
}

void GameObject::SetActive(bool value) {
    if (active_ == value) return;
    const bool parentActive = !transform_.parent_ || transform_.parent_->owner_->activeInHierarchy();
    active_ = value;
    if (!value) ++engine_->deactivations_;
    RefreshActiveInHierarchy();  // before any hook runs: the hooks see the whole subtree's new state
    if (!parentActive || IsPendingDestroy()) {
        // Switched off without its hooks: nothing ends its routines until a pass finds them.
        if (!value) engine_->routines().NoteOwnerEdit();
        return;
    }
    if (value) {
        PropagateActivation(true, true);
        return;
    }
    RoutineScheduler& routines = engine_->routines();
    struct Deactivation {
        RoutineScheduler& routines;
        ~Deactivation() { routines.EndDeactivation(); }
    } under{routines};
    routines.BeginDeactivation(*this);
    PropagateActivation(false, true);
}

void GameObject::PropagateActivation(bool becameActive, bool isOrigin) {
    // Below the object that toggled, only objects whose own flag is on change state.
    if (!isOrigin && !active_) return;
    if (becameActive) {
        for (std::size_t i = 0; i < components_.size(); ++i) engine_->ActivateComponent(*components_[i]);
    } else {
        bool routines = false;
        for (std::size_t i = 0; i < components_.size(); ++i) {
            Component& c = *components_[i];
            if (c.enabledCalled_) {
                c.enabledCalled_ = false;
                engine_->HooksChanged(c);
                c.OnDisable();
            }
        }
        // Only an object whose components run routines has routines to end (the scheduler's list is
        // long in a big crowd, and most objects going inactive run none).
        for (const auto& c : components_) routines = routines || !c->routines_.empty();
        if (routines) engine_->routines().StopInactive();
    }
    auto kids = transform_.children_;
    for (Transform* child : kids) child->owner_->PropagateActivation(becameActive, false);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    c->gameObject_ = this;
    Component& ref = *c;
    // Most objects carry a few: room for four at once instead of growing one by one.
    if (components_.capacity() == 0) components_.reserve(4);
    components_.push_back(std::move(c));
    ComponentsChanged();
    engine_->OnComponentAttached(ref);
}

// ---- Component ----

Component::~Component() = default;

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (!awoken_ || !gameObject_->activeInHierarchy() || pendingDestroy_) return;
    if (value && !enabledCalled_) {
        gameObject_->engine().ActivateComponent(*this);
    } else if (!value && enabledCalled_) {
        enabledCalled_ = false;
        gameObject_->engine().HooksChanged(*this);
        OnDisable();
    }
}

std::shared_ptr<RoutineState> Component::StartCoroutine(Routine routine) {
    if (!gameObject_->activeInHierarchy()) {
        // An inactive object cannot run routines; the routine never starts.
        auto s = std::make_shared<RoutineState>();
        s->done = true;
        return s;
    }
    return gameObject_->engine().routines().Start(std::move(routine), this);
}

void Component::StopCoroutine(const std::shared_ptr<RoutineState>& handle) {
    gameObject_->engine().routines().Stop(handle);
}

void Component::StopAllCoroutines() { gameObject_->engine().routines().StopAllOf(this); }

}  // namespace engine
