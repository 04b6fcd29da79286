/*
 * Runs the frame loop and carries each object and component from creation to destruction. A
 * component goes from attachment to Awake and OnEnable, then through a start queue into three
 * phase lists kept in attach order, which Step walks. Freed entries become nulls in these lists
 * instead of being erased, because hooks may destroy or create things while a list is being read;
 * CompactLists closes the gaps later. Destroy only queues, and the queues are worked off at the
 * frame's end, just before a requested scene load. The statics and free functions at the bottom
 * forward to the Engine that g_current points to.
 */
#include "platform/Engine.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>

#include "platform/AppStatic.h"
#include "platform/Debug.h"
#include "platform/Routine.h"

namespace engine {
namespace {
// The engine the static calls reach. A new Engine takes this place and keeps the former one in
// previous_, so engines must be destroyed in the reverse order of their making for the right one
// to come back.
Engine* g_current = nullptr;
}  // namespace

// rng_ is seeded from config_, not from the parameter, which has been moved from by then; this
// relies on config_ being declared before rng_ in the class.
Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      rng_(config_.seed),
      generation_(++detail::applicationGeneration),
      routines_(std::make_unique<RoutineScheduler>()) {
    previous_ = g_current;
    g_current = this;
    // Objects made before the first load need a scene too. It has no place in the build list,
    // hence -1, and takes handle 1, clear of the negative handles of the hidden and surviving
    // scenes.
    activeScene_ = Scene{-1, "Untitled", nextSceneHandle_++};
}

// Objects go before systems, so that destruction hooks can still reach physics, audio and the
// rest.
Engine::~Engine() {
    // Hooks find their engine through Current(), so this one must be current even if another was
    // made after it.
    g_current = this;
    routines_->StopAll();
    // Survivors and the active scene go the way a closing application takes them.
    std::vector<GameObject*> roots;
    // Only roots are gathered, since DestroyNow takes the whole subtree. They are gathered before
    // the first one goes because a hook may append to objectList_.
    for (GameObject* go : objectList_)
        if (go && !go->transform().parent()) roots.push_back(go);
    for (GameObject* go : roots) DestroyNow(*go);
    CompactLists();
    // A second time, for routines that OnDisable or OnDestroy hooks started during the destruction
    // above.
    routines_->StopAll();
    systemOrder_.clear();
    systemPassStale_ = true;
    // The newest goes first, as a later system may lean on an earlier one. Its slot in
    // knownSystems_ is nulled before it is freed, so that the quick lookup cannot return a dead
    // system.
    while (!systemsMade_.empty()) {
        EngineSystem* sys = systemsMade_.back();
        systemsMade_.pop_back();
        std::replace(knownSystems_.begin(), knownSystems_.end(), sys, static_cast<EngineSystem*>(nullptr));
        for (auto it = systems_.begin(); it != systems_.end(); ++it) {
            if (it->second.get() == sys) {
                systems_.erase(it);
                break;
            }
        }
    }
    g_current = previous_;
}

// The numbers belong to the process, not to one engine: SystemSlot keeps its number in a static,
// so a type has the same index in every Engine's knownSystems_.
std::size_t Engine::NextSystemSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

void Engine::Know(std::size_t slot, EngineSystem* sys) {
    // A type's number may lie well beyond the list's end, for it can come from another engine or
    // from a lookup that made nothing. Slot 5 in a list of 2 grows it to 6, and the nulls between
    // read as not made.
    if (slot >= knownSystems_.size()) knownSystems_.resize(slot + 1, nullptr);
    knownSystems_[slot] = sys;
}

void Engine::AddSystem(EngineSystem& sys, SystemOrder order) {
    // upper_bound places a system behind those of equal order. With Input and Physics running, Ads
    // goes in front of both and Navigation behind both.
    const auto at = std::upper_bound(systemOrder_.begin(), systemOrder_.end(), order,
                                     [](SystemOrder o, const RunningSystem& r) { return o < r.order; });
    systemOrder_.insert(at, RunningSystem{order, &sys});
    systemPassStale_ = true;
    systemsMade_.push_back(&sys);
}

template <typename Hook>
void Engine::ForEachSystem(Hook&& hook) {
    // A copy: a hook may make a system, which takes its place in the order at once. Made again only
    // once the order changed (a dozen passes a frame read the same).
    if (systemPassStale_) {
        systemPass_.clear();
        for (const RunningSystem& r : systemOrder_) systemPass_.push_back(r.system);
        systemPassStale_ = false;
    }
    for (std::size_t i = 0; i < systemPass_.size(); ++i) hook(*systemPass_[i]);
}

// Callers get a reference, so there is no way to report a missing engine and the process ends.
// Code that may run without one asks HasCurrent first.
Engine& Engine::Current() {
    if (!g_current) {
        std::fprintf(stderr, "engine: no Engine is running\n");
        std::abort();
    }
    return *g_current;
}

bool Engine::HasCurrent() { return g_current != nullptr; }

// ---- objects ----

GameObject& Engine::CreateGameObject(std::string name) {
    auto go = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name), activeScene_.handle));
    // Stays valid when the pointer moves into owned_ and when owned_ grows, as only the pointer
    // changes place, not the object.
    GameObject& ref = *go;
    if (freeOwnSlots_.empty()) {
        ref.ownSlot_ = static_cast<int>(owned_.size());
        owned_.push_back(std::move(go));
    } else {
        // The place freed last is taken first: with 3 and 7 free, in that order, the new object
        // goes to 7. ownSlot_ therefore says nothing about age; objectList_ keeps the creation
        // order.
        ref.ownSlot_ = freeOwnSlots_.back();
        freeOwnSlots_.pop_back();
        owned_[static_cast<std::size_t>(ref.ownSlot_)] = std::move(go);
    }
    RegisterObject(&ref);
    return ref;
}

// A new object has no parent yet, so it is entered as a root of its scene. listSlot_ lets
// DestroyNow null its entry without a search.
void Engine::RegisterObject(GameObject* go) {
    go->listSlot_ = static_cast<int>(objectList_.size());
    objectList_.push_back(go);
    roots_[go->sceneHandle()].push_back(&go->transform());
}

// An unknown handle gets an empty list here. The reference holds until that entry is erased, which
// DoLoadScene does for the scene it leaves.
std::vector<Transform*>& Engine::SceneRoots(int handle) { return roots_[handle]; }

// Objects queued for destruction stay in roots_ until they are freed, so they are filtered out
// here.
std::vector<GameObject*> Engine::GetRootGameObjects(int sceneHandle) {
    std::vector<GameObject*> out;
    for (Transform* t : roots_[sceneHandle])
        if (!t->gameObject().IsPendingDestroy()) out.push_back(&t->gameObject());
    return out;
}

// Reads the list from its start, so of several active objects with one name the oldest is
// returned.
GameObject* Engine::Find(std::string_view name) {
    for (GameObject* go : objectList_)
        if (go && !go->IsPendingDestroy() && go->name == name && go->activeInHierarchy() &&
            go->sceneHandle() != kHiddenScene)
            return go;
    return nullptr;
}

void Engine::OnComponentAttached(Component& c) {
    // slots_[0] is the place in components_; slots_[1] to slots_[3] are the places in the fixed,
    // update and late lists, negative while not listed.
    c.slots_[0] = static_cast<int>(components_.size());
    c.attachSeq_ = ++attachSeq_;
    components_.push_back(&c);
    // While a scene or template is being built, waking is put off until all of it stands, so that
    // an Awake can find components attached after its own.
    if (awakeBatchDepth_ > 0) {
        awakeBatch_.push_back(&c);
        return;
    }
    if (c.gameObject().activeInHierarchy()) ActivateComponent(c);
}

// May be called again on a component that is already awake: the flags let each step run only when
// it is due. Each is set before its hook, so a hook that leads back here does not run twice.
void Engine::ActivateComponent(Component& c) {
    if (c.pendingDestroy_) return;
    // This call's own entry. Hooks may attach components and nest further calls, which push and
    // pop above it; an index is kept because the vector may move as it grows.
    const std::size_t depth = activating_.size();
    activating_.push_back({&c, false});
    struct Pop {
        std::vector<Activation>& list;
        std::size_t depth;
        ~Pop() { list.resize(depth); }
    } pop{activating_, depth};
    const auto freed = [&] { return activating_[depth].freed; };
    if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
        // The freed test must stand first: if Awake freed c, nothing of c may be read. Awake may
        // also have queued c for destruction or switched its object off, and then OnEnable is not
        // called.
        if (freed() || c.pendingDestroy_ || !c.gameObject().activeInHierarchy()) return;
    }
    if (c.enabled_ && !c.enabledCalled_ && c.gameObject().activeInHierarchy()) {
        c.enabledCalled_ = true;
        // For a component enabled again after its Start this turns its flags in the phase lists
        // back on. On the first enabling it is in no phase list yet and nothing is written.
        HooksChanged(c);
        c.OnEnable();
        if (freed()) return;
    }
    if (c.enabledCalled_ && !c.started_) QueueStart(c);
}

void Engine::QueueStart(Component& c) {
    if (c.started_) return;
    // A flag, not a search of the list: a gate adding a thousand members queues thousands of starts.
    if (c.startQueued_) return;
    c.startQueued_ = true;
    pendingStart_.push_back(&c);
}

// Wakes the entries from one build's mark onward and removes just those. With from 3 and five
// entries, 3 and 4 are woken and erased, and anything appended at 5 or later stays for the outer
// flush.
void Engine::FlushAwakeBatch(std::size_t from) {
    // In place, by index: an awake may make more objects, whose own batches are flushed after this
    // one's entries and taken off again, or add components that wait at the end for an outer batch.
    // A component freed meanwhile (only a scene loaded at once can do that) is nulled in the list.
    const std::size_t end = awakeBatch_.size();
    for (std::size_t i = from; i < end; ++i) {
        Component* c = awakeBatch_[i];
        // An entry whose object is inactive leaves the batch without being woken.
        if (c && c->gameObject().activeInHierarchy()) ActivateComponent(*c);
    }
    awakeBatch_.erase(awakeBatch_.begin() + static_cast<std::ptrdiff_t>(from),
                      awakeBatch_.begin() + static_cast<std::ptrdiff_t>(end));
}

void Engine::RunPendingStarts() {
    // A gate's thousand members queue thousands of starts: the batch is a list of pointers, reused,
    // and a component freed while it runs is nulled in it by its destruction.
    while (!pendingStart_.empty()) {
        startBatch_.swap(pendingStart_);
        pendingStart_.clear();
        for (Component* c : startBatch_)
            if (c) {
                // The two flags tell Forget which list holds the component, so that freeing one
                // seldom needs a search. They are turned over for the whole batch before the first
                // Start can free anything.
                c->startQueued_ = false;
                c->startBatched_ = true;
            }
        for (std::size_t i = 0; i < startBatch_.size(); ++i) {
            Component* c = startBatch_[i];
            if (!c) continue;
            c->startBatched_ = false;
            // One that was disabled or queued for destruction since then is dropped unstarted;
            // with both flags off it can be queued again.
            if (c->started_ || c->pendingDestroy_ || !c->enabledCalled_) continue;
            c->started_ = true;
            // Entered before Start runs, because Start may free c and c must not be touched after
            // it. Forget then nulls the entry.
            joining_.push_back(c);
            c->Start();
        }
        startBatch_.clear();
    }
    // Merged once after all rounds, so these components are listed before the next phase of the
    // frame reads the lists.
    if (!joining_.empty()) JoinPhases();
}

// Marks and queues the object, which stays in memory until ProcessDestroyQueue unless its parent
// or scene goes first. Its components are not marked here, so their per-frame hooks still run for
// the rest of the frame.
void Engine::Destroy(GameObject& go) {
    if (go.pendingDestroy_) return;
    go.pendingDestroy_ = true;
    routines_->NoteOwnerEdit();
    destroyQueue_.push_back(&go);
}

void Engine::Destroy(Component& c) {
    if (c.pendingDestroy_) return;
    c.pendingDestroy_ = true;
    routines_->NoteOwnerEdit();
    // Here the mark takes effect at once: the component's flags go to 0 and a phase running now
    // passes over it.
    HooksChanged(c);
    c.gameObject().ComponentsChanged();
    componentDestroyQueue_.push_back(&c);
}

void Engine::DontDestroyOnLoad(GameObject& go) {
    // Only a root can survive; a child is carried by its root, as in the editor.
    GameObject& rootGo = go.transform().root().gameObject();
    if (rootGo.sceneHandle() == kDontDestroyOnLoadScene) return;
    // Fetched before SetSceneRecursive changes the handle. Leaving this list is what makes the
    // root survive, as DoLoadScene destroys the roots listed under the active scene.
    auto& list = roots_[rootGo.sceneHandle()];
    list.erase(std::remove(list.begin(), list.end(), &rootGo.transform()), list.end());
    rootGo.SetSceneRecursive(kDontDestroyOnLoadScene);
    roots_[kDontDestroyOnLoadScene].push_back(&rootGo.transform());
}

// Entries are nulled, not erased, because these lists may be in the middle of a walk by index
// further up the call stack.
void Engine::Forget(Component& c) {
    // std::replace wants the old and the new value in one type, which a bare nullptr would not
    // give.
    constexpr Component* gone = nullptr;
    if (c.startQueued_) std::replace(pendingStart_.begin(), pendingStart_.end(), &c, gone);
    if (c.startBatched_) std::replace(startBatch_.begin(), startBatch_.end(), &c, gone);
    if (!awakeBatch_.empty()) std::replace(awakeBatch_.begin(), awakeBatch_.end(), &c, gone);
    // Started in a batch that has not joined the frame's lists yet (a later start loaded a scene at
    // once, freeing this one).
    if (c.started_ && !joining_.empty()) std::replace(joining_.begin(), joining_.end(), &c, gone);
    for (Activation& a : activating_)
        if (a.component == &c) a.freed = true;
}

// The hooks run while the component is still attached and listed; it is freed last. One that never
// woke gets no OnDestroy.
void Engine::DestroyComponentNow(Component& c) {
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        HooksChanged(c);
        c.OnDisable();
    }
    if (c.awoken_) c.OnDestroy();
    routines_->StopAllOf(&c);
    Unlist(c);
    Forget(c);
    // Fetched before the erase below frees c, which cannot be asked for its object afterwards.
    GameObject& owner = c.gameObject();
    owner.components_.erase(std::remove_if(owner.components_.begin(), owner.components_.end(),
                                           [&](const auto& p) { return p.get() == &c; }),
                            owner.components_.end());
    owner.ComponentsChanged();
}

// Goes over the subtree in separate passes: OnDisable on all of it, then OnDestroy on all of it,
// then unlinking, then freeing. A hook can thus still read the other members of the subtree.
void Engine::DestroyNow(GameObject& go) {
    std::vector<GameObject*> subtree;
    std::vector<GameObject*> stack{&go};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        subtree.push_back(g);
        // Pushed in reverse so that they pop in order: A with children B and C gives A, B, B's
        // descendants, then C.
        for (auto it = g->transform().children_.rbegin(); it != g->transform().children_.rend(); ++it)
            stack.push_back(&(*it)->gameObject());
    }
    routines_->NoteOwnerEdit();
    for (GameObject* g : subtree) {
        g->pendingDestroy_ = true;
        // By index, with the size read every turn, because a hook may add a component here and
        // move the vector's storage. The added one is then marked as well.
        for (std::size_t i = 0; i < g->components_.size(); ++i) {
            Component& c = *g->components_[i];
            c.pendingDestroy_ = true;
            HooksChanged(c);
            g->ComponentsChanged();
            if (c.enabledCalled_) {
                c.enabledCalled_ = false;
                c.OnDisable();
            }
        }
    }
    for (GameObject* g : subtree) {
        for (std::size_t i = 0; i < g->components_.size(); ++i) {
            Component& c = *g->components_[i];
            if (c.awoken_) c.OnDestroy();
            routines_->StopAllOf(&c);
        }
    }
    // Unlink the subtree's root from its parent or its scene's root list.
    Transform& t = go.transform();
    // A child stands in its parent's children_ and a root in its scene's list, so one removal
    // detaches the whole subtree.
    auto& siblings = t.parent_ ? t.parent_->children_ : roots_[go.sceneHandle()];
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &t), siblings.end());
    // Comes after the last hook, so that no hook can queue again what has already been forgotten.
    for (GameObject* g : subtree) {
        for (auto& c : g->components_) {
            Forget(*c);
        }
    }
    for (GameObject* g : subtree)
        for (auto& c : g->components_) Unlist(*c);
    for (GameObject* g : subtree)
        if (g->listSlot_ >= 0) {
            objectList_[static_cast<std::size_t>(g->listSlot_)] = nullptr;
            g->listSlot_ = -1;
            listsHoleFree_ = false;
        }
    ++deactivations_;
    // A parent precedes its children in subtree, so the reverse order frees children first. The
    // slot is read before reset, as it is stored in the object being freed.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        const int slot = (*it)->ownSlot_;
        owned_[static_cast<std::size_t>(slot)].reset();
        freeOwnSlots_.push_back(slot);
    }
}

// The one rule for who gets per-frame hooks. callable_ holds copies of its result, which go stale
// if a listed component's fields change without HooksChanged; started_ is set before listing, and
// JoinPhases works the result out anew.
bool Engine::Callable(const Component& c) { return c.started_ && c.enabledCalled_ && !c.pendingDestroy_; }

void Engine::HooksChanged(const Component& c) {
    const std::uint8_t callable = Callable(c);
    for (int k = 0; k < 3; ++k)
        if (c.slots_[k + 1] >= 0) callable_[k][static_cast<std::size_t>(c.slots_[k + 1])] = callable;
}

// Moves no other entry. The flag must go to 0 together with the pointer, because
// ForEachActiveComponent tests only the flag before it reads through the entry.
void Engine::Unlist(Component& c) {
    if (c.slots_[0] >= 0) {
        components_[static_cast<std::size_t>(c.slots_[0])] = nullptr;
        ++componentHoles_;
    }
    for (int k = 0; k < 3; ++k)
        if (c.slots_[k + 1] >= 0) {
            phases_[k][static_cast<std::size_t>(c.slots_[k + 1])] = nullptr;
            callable_[k][static_cast<std::size_t>(c.slots_[k + 1])] = 0;
        }
    for (int& slot : c.slots_) slot = -1;
}

// May move and renumber entries, so Step reaches it, through RunPendingStarts, between phases and
// not within one.
void Engine::JoinPhases() {
    // Those started since the last merge go into each list at their attach place; where that is not
    // the end, the lists' places are numbered afresh (holes close on the way).
    std::vector<Component*> fresh;
    fresh.reserve(joining_.size());
    for (Component* c : joining_)
        if (c && c->slots_[0] >= 0) {  // not freed or destroyed meanwhile
            // A type that showed it has no such hook has none in any of its components: they are not
            // listed for it (a member's renderers, collider and animator would each be called once).
            if (c->type_)
                if (const auto known = noHooksOfType_.find(c->type_); known != noHooksOfType_.end())
                    c->noHook_ |= known->second;
            fresh.push_back(c);
        }
    joining_.clear();
    auto bySeq = [](const Component* a, const Component* b) { return a->attachSeq_ < b->attachSeq_; };
    // They mostly started in the order they were attached (a gate's members, one after another).
    if (!std::is_sorted(fresh.begin(), fresh.end(), bySeq)) std::sort(fresh.begin(), fresh.end(), bySeq);
    static constexpr std::uint8_t kBits[3] = {Component::kNoFixedUpdate, Component::kNoUpdate,
                                              Component::kNoLateUpdate};
    // Mostly they were all attached after every listed one (new objects): they go at the end, and the
    // list is not read through (holes close at the frame's end, as they would anyway). One walk over
    // them fills every such list, so each new component is read once, not once a list.
    bool atEnd[3];
    for (int k = 0; k < 3; ++k) {
        const std::vector<Component*>& list = phases_[k];
        const Component* last = nullptr;
        // Finds the last live entry, which has the highest attachSeq_ of its list. If that is 40
        // and the new ones are 41 and 45, they go at the end; with 38 and 45 the list has to be
        // merged.
        for (std::size_t i = list.size(); i-- > 0 && !last;) last = list[i];
        atEnd[k] = fresh.empty() || !last || last->attachSeq_ < fresh.front()->attachSeq_;
    }
    if (atEnd[0] || atEnd[1] || atEnd[2])
        for (Component* c : fresh) {
            // Worked out and not assumed to be 1: its own Start or a later one may have switched
            // the component off again.
            const std::uint8_t callable = Callable(*c);
            for (int k = 0; k < 3; ++k) {
                if (!atEnd[k] || (c->noHook_ & kBits[k])) continue;
                c->slots_[k + 1] = static_cast<int>(phases_[k].size());
                phases_[k].push_back(c);
                callable_[k].push_back(callable);
            }
        }
    std::vector<Component*> merged;
    for (int k = 0; k < 3; ++k) {
        if (atEnd[k]) continue;
        std::vector<Component*>& list = phases_[k];
        std::vector<std::uint8_t>& callable = callable_[k];
        merged.clear();
        merged.reserve(list.size() + fresh.size());
        callable.clear();
        callable.reserve(list.size() + fresh.size());
        std::size_t a = 0, b = 0;
        // An ordinary merge by attachSeq_: 10, null, 30 with a new 20 becomes 10, 20, 30 at places
        // 0, 1, 2. Nulls and new components without this hook are passed over first, so the
        // comparison below reads real entries on both sides.
        while (a < list.size() || b < fresh.size()) {
            Component* c;
            if (a < list.size() && !list[a]) {
                ++a;
                continue;
            }
            if (b < fresh.size() && (fresh[b]->noHook_ & kBits[k])) {
                ++b;
                continue;
            }
            if (b >= fresh.size() || (a < list.size() && list[a]->attachSeq_ < fresh[b]->attachSeq_))
                c = list[a++];
            else
                c = fresh[b++];
            c->slots_[k + 1] = static_cast<int>(merged.size());
            merged.push_back(c);
            callable.push_back(Callable(*c));
        }
        list.swap(merged);
    }
}

void Engine::CompactLists() {
    // Closing the holes moves what comes after the first one: those places follow. What stands
    // before it is not touched (a frame's holes are mostly the objects of that frame).
    auto compact = [](auto& list, auto&& renumber) {
        // For A, null, B, null, C the first gap is at 1: B moves to 1, C to 2, and the list
        // shrinks to 3.
        auto first = std::find(list.begin(), list.end(), nullptr);
        std::size_t kept = static_cast<std::size_t>(first - list.begin());
        for (auto it = first; it != list.end(); ++it)
            if (*it) {
                // Must come before the move is recorded elsewhere: the phase lists still need the
                // entry's old place to fetch its flag.
                renumber(**it, kept);
                list[kept++] = *it;
            }
        list.resize(kept);
    };
    if (!listsHoleFree_) {
        compact(objectList_, [](GameObject& go, std::size_t at) { go.listSlot_ = static_cast<int>(at); });
        listsHoleFree_ = true;
    }
    // With 800 entries the gaps wait until there are 100. Below 16 entries the division gives 0 or
    // 1, so a single gap is enough.
    if (componentHoles_ > 0 && componentHoles_ >= components_.size() / 8) {
        compact(components_, [](Component& c, std::size_t at) { c.slots_[0] = static_cast<int>(at); });
        for (int k = 0; k < 3; ++k) {
            // A phase's flags move with its entries.
            std::vector<std::uint8_t>& callable = callable_[k];
            compact(phases_[k], [k, &callable](Component& c, std::size_t at) {
                // An entry only moves toward the front, so this overwrites a flag that has already
                // been moved or whose entry is gone.
                callable[at] = callable[static_cast<std::size_t>(c.slots_[k + 1])];
                c.slots_[k + 1] = static_cast<int>(at);
            });
            callable.resize(phases_[k].size());
        }
        componentHoles_ = 0;
    }
    pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), nullptr), pendingStart_.end());
}

void Engine::ProcessDestroyQueue() {
    // Destruction hooks may queue more, so this goes on until both queues are empty. In each round
    // components go before objects.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        // Taken out whole, because a hook that calls Destroy appends to the member queue, which
        // must not be the one being walked.
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (auto& r : comps)
            if (Component* c = r.get()) DestroyComponentNow(*c);
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& r : objs)
            if (GameObject* g = r.get()) DestroyNow(*g);
    }
    CompactLists();
}

// ---- scenes ----

void Engine::RequestLoad(int buildIndex, std::shared_ptr<AsyncOperation> op) {
    // Nothing is loaded here; ProcessSceneLoad acts on it at the frame's end. A later request of
    // the same kind takes the place of an earlier one.
    if (op) {
        pendingOp_ = std::move(op);
    } else {
        pendingLoad_ = buildIndex;
    }
}

void Engine::LoadSceneImmediate(int buildIndex) { DoLoadScene(buildIndex); }

void Engine::DoLoadScene(int buildIndex) {
    // Checked before anything is destroyed, so a bad index leaves the present scene standing.
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        Debug::LogError(fmt::format("Scene with build index {} could not be loaded: the build list has {} scenes",
                                    buildIndex, buildList_.size()));
        return;
    }
    // Handles: a root's destruction hooks may take another root with it.
    std::vector<Ref<GameObject>> roots;
    for (Transform* t : roots_[activeScene_.handle]) roots.emplace_back(&t->gameObject());
    for (const Ref<GameObject>& g : roots)
        if (GameObject* alive = g.get()) DestroyNow(*alive);
    // Handles only rise, so this one is not used again. The entry must outlast the loop above, in
    // which DestroyNow looks up each root's list by handle.
    roots_.erase(activeScene_.handle);
    CompactLists();

    // Set before the build, because CreateGameObject puts new objects into activeScene_.
    activeScene_ = Scene{buildIndex, buildList_[static_cast<std::size_t>(buildIndex)].name, nextSceneHandle_++};
    const std::size_t from = awakeBatch_.size();
    // Counted, not switched, so that a load within another build leaves the outer batch waiting.
    ++awakeBatchDepth_;
    if (buildList_[static_cast<std::size_t>(buildIndex)].build)
        buildList_[static_cast<std::size_t>(buildIndex)].build();
    --awakeBatchDepth_;
    FlushAwakeBatch(from);
    // Listeners hear of the scene after its components woke but before their Start, which waits
    // for the next RunPendingStarts.
    sceneLoaded_.Invoke(activeScene_, LoadSceneMode::Single);
}

void Engine::ProcessSceneLoad() {
    if (pendingLoad_ >= 0) {
        int index = pendingLoad_;
        // Cleared before loading, so that a load requested by an Awake of the new scene is kept
        // for the next frame.
        pendingLoad_ = -1;
        DoLoadScene(index);
        return;
    }
    if (pendingOp_) {
        auto op = pendingOp_;
        // Progress is counted in frames: from 0 it reads 0.3, 0.6 and 0.9, and the fourth frame
        // loads the scene. While allowSceneActivation is false it waits at 0.9.
        if (op->progress < 0.9f) {
            op->progress = std::min(0.9f, op->progress + 0.3f);
        } else if (op->allowSceneActivation) {
            pendingOp_.reset();
            DoLoadScene(op->sceneIndex);
            // Set after the load, so that code waiting for isDone finds the new scene in place.
            op->progress = 1.0f;
            op->isDone = true;
        }
    }
}

GameObject& Engine::InstantiateTemplate(const TemplateRef& t, Transform* parent, const Vector3* pos,
                                        const Quaternion* rot) {
    // A null template gives an object with this plain name on which nothing is built.
    GameObject& go = CreateGameObject(t ? t->name() + "(Clone)" : std::string("GameObject"));
    go.template_ = t;
    // The placement is settled before Build and before the awakes of this batch, so they find the
    // object where it will stand. A rotation passed in is set last and wins over the template's.
    if (t) go.transform().localRotation = t->rotation();
    if (parent) go.transform().SetParent(parent, false);
    if (pos) go.transform().SetPosition(*pos);
    if (rot) go.transform().SetRotation(*rot);
    const std::size_t from = awakeBatch_.size();
    ++awakeBatchDepth_;
    if (t) t->Build(go);
    --awakeBatchDepth_;
    FlushAwakeBatch(from);
    return go;
}

// ---- frame loop ----

template <typename F>
void Engine::ForEachActiveComponent(int phase, F&& f) {
    static constexpr std::uint8_t kBits[3] = {Component::kNoFixedUpdate, Component::kNoUpdate,
                                              Component::kNoLateUpdate};
    std::vector<Component*>& list = phases_[phase];
    std::vector<std::uint8_t>& callable = callable_[phase];
    const std::uint8_t bit = kBits[phase];
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!callable[i]) {
            // Most entries are switched off (a pool's spare shots, the fallen): past them eight at once.
            for (std::uint64_t next = 0; i + 8 < n; i += 8) {
                // Reads the eight flags after i as one word; zero means all are off. With n 20 and
                // i 0 it reads 1 to 8, then 9 to 16, and at 16 the bound stops it, leaving 17 to
                // 19 to be tested singly.
                std::memcpy(&next, callable.data() + i + 1, sizeof next);
                if (next != 0) break;
            }
            continue;
        }
        Component* c = list[i];
        // Looked at before the call, not after it, because the hook may free c. A bit set during
        // the call therefore takes the entry off in the next pass.
        if (c->noHook_ & bit) {
            if (c->type_) noHooksOfType_[c->type_] |= bit;
            list[i] = nullptr;
            callable[i] = 0;
            c->slots_[phase + 1] = -1;
            ++componentHoles_;
            continue;
        }
        f(*c);
    }
}

void Engine::Step(float unscaledDt) {
    Engine* saved = g_current;
    g_current = this;
    auto& t = time_;
    if (unscaledDt < 0) unscaledDt = 0;
    t.frameCount++;
    t.unscaledDeltaTime = unscaledDt;
    t.unscaledTime += unscaledDt;
    t.realtimeSinceStartup += unscaledDt;
    // The length is capped before it is scaled: a 2 second frame at the default cap and a
    // timeScale of 0.5 moves scaled time by about 0.167, while unscaled time moves by 2.
    const float scaled = std::min(unscaledDt, t.maximumDeltaTime) * t.timeScale;
    t.deltaTime = scaled;
    t.time += scaled;

    FrameTimes& ft = frameTimes_;
    ft = {};
    const bool timed = config_.timeFrames;
    auto mark = timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    // Adds the time since the last mark to `phase`.
    auto lap = [&mark, timed](double& phase) {
        if (!timed) return;
        const auto now = std::chrono::steady_clock::now();
        phase += std::chrono::duration<double, std::milli>(now - mark).count();
        mark = now;
    };

    ForEachSystem([&](EngineSystem& sys) { sys.OnFrameStart(); });
    lap(ft.frameStart);
    RunPendingStarts();
    lap(ft.starts);

    t.fixedAccumulator += scaled;
    const float fdt = t.fixedDeltaTime;
    // From an empty accumulator, a 0.05 second frame with a 0.02 step runs two steps and leaves
    // 0.01 for later frames. The small tolerance lets a step run when rounding left the sum a hair
    // short.
    while (t.fixedAccumulator >= fdt - 1e-7) {
        t.fixedAccumulator -= fdt;
        t.fixedTime += fdt;
        // Makes Time::deltaTime return the fixed step for the updates, routines and systems below.
        t.inFixedTimeStep = true;
        ForEachActiveComponent(0, [](Component& c) { c.FixedUpdate(); });
        routines_->ResumeFixedStep();
        lap(ft.fixedUpdate);
        ForEachSystem([&](EngineSystem& sys) { sys.OnFixedStep(fdt); });
        lap(ft.fixedSystems);
        t.inFixedTimeStep = false;
        ++ft.fixedSteps;
        // Components made during this step start before the next one, so they take part in it.
        RunPendingStarts();
        lap(ft.starts);
    }

    ForEachActiveComponent(1, [](Component& c) { c.Update(); });
    lap(ft.update);
    routines_->ResumeFrame();
    lap(ft.routines);
    ForEachSystem([&](EngineSystem& sys) { sys.OnAfterUpdate(); });
    lap(ft.afterUpdate);
    ForEachActiveComponent(2, [](Component& c) { c.LateUpdate(); });
    ForEachSystem([&](EngineSystem& sys) { sys.OnLateUpdate(); });
    ForEachSystem([&](EngineSystem& sys) { sys.OnDraw(); });
    lap(ft.late);
    routines_->ResumeEndOfFrame();
    ForEachSystem([&](EngineSystem& sys) { sys.OnEndOfFrame(); });
    lap(ft.endOfFrame);

    ProcessDestroyQueue();
    // The new scene's components wake here and start early in the next frame.
    ProcessSceneLoad();
    lap(ft.destroy);
    g_current = saved;
}

void Engine::RunFrames(int frames, float unscaledDt) {
    // The flag is read between frames, so a frame in which Quit is called still runs to its end.
    for (int i = 0; i < frames && !quitRequested_; ++i) Step(unscaledDt);
}

void Engine::RunSeconds(float seconds, float fps) {
    // Rounds to the nearest whole frame: 0.01 seconds at 60 fps is 0.6 and gives one frame.
    const int frames = static_cast<int>(std::lround(static_cast<double>(seconds) * fps));
    RunFrames(frames, 1.0f / fps);
}

void Engine::DeliverTriggerEnter(GameObject& target, Collider& other) {
    if (target.IsPendingDestroy() || !target.activeInHierarchy()) return;
    // Handles, taken before any hook runs (a hook may add components), of those that may hear it: a
    // component that showed it has no such hook is passed over (most of an object's do not listen).
    // Few listen on an object, so they are held on the stack: every trigger contact comes through here.
    constexpr std::size_t kFew = 8;
    std::array<Ref<Component>, kFew> few;
    std::vector<Ref<Component>> many;
    std::size_t n = 0;
    for (const auto& owned : target.components_) {
        Component* c = owned.get();
        if (!c || (c->noHook_ & Component::kNoTriggerEnter)) continue;
        // At the ninth listener the eight held on the stack are copied over, and from then on all
        // are read from many, in the same order.
        if (n == kFew) many.assign(few.begin(), few.end());
        if (n < kFew)
            few[n] = Ref<Component>(c);
        else
            many.emplace_back(c);
        ++n;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const Ref<Component>& r = n > kFew ? many[i] : few[i];
        Component* c = r.get();
        // Asked again before each call, because an earlier hook may have freed, disabled or queued
        // this one.
        if (!c || !c->enabledCalled_ || c->pendingDestroy_) continue;
        c->OnTriggerEnter(other);
        // The type's other components are passed over from when they join (a hook may free the scene).
        if ((c = r.get()) && (c->noHook_ & Component::kNoTriggerEnter) && c->type_)
            noHooksOfType_[c->type_] |= Component::kNoTriggerEnter;
    }
}

void Engine::SendApplicationPause(bool paused) {
    // A snapshot in handles: a hook may attach components, which can move components_, or free
    // some. Those attached meanwhile are not told.
    std::vector<Ref<Component>> live(components_.begin(), components_.end());
    for (auto& r : live)
        if (Component* c = r.get(); c && c->enabledCalled_) c->OnApplicationPause(paused);
}

void Engine::Quit() {
    if (quitRequested_) return;
    // Set before the hooks run, so that one of them calling Quit again returns at once.
    quitRequested_ = true;
    std::vector<Ref<Component>> live(components_.begin(), components_.end());
    for (auto& r : live)
        if (Component* c = r.get(); c && c->enabledCalled_) c->OnApplicationQuit();
}

// ---- statics on the running engine ----

float Time::time() { return static_cast<float>(Engine::Current().time().time); }
// The clock is summed in double and narrowed only on reading, so small frame lengths are not lost
// to float rounding in a long run.
float Time::unscaledTime() { return static_cast<float>(Engine::Current().time().unscaledTime); }
float Time::deltaTime() {
    auto& t = Engine::Current().time();
    return t.inFixedTimeStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::unscaledDeltaTime() { return Engine::Current().time().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return Engine::Current().time().fixedDeltaTime; }
float Time::timeScale() { return Engine::Current().time().timeScale; }
// A negative scale counts as 0, which stops scaled time and with it the fixed steps, while
// unscaled time goes on.
void Time::SetTimeScale(float scale) { Engine::Current().time().timeScale = std::max(0.0f, scale); }
float Time::realtimeSinceStartup() { return static_cast<float>(Engine::Current().time().realtimeSinceStartup); }
std::int64_t Time::frameCount() { return Engine::Current().time().frameCount; }
int Time::targetFrameRate() { return Engine::Current().time().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { Engine::Current().time().targetFrameRate = fps; }

float Random::value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(Engine::Current().random()); }
float Random::Range(float minInclusive, float maxInclusive) {
    // An empty or reversed range, which the distribution does not accept, returns the lower bound
    // without drawing a number.
    if (maxInclusive <= minInclusive) return minInclusive;
    return std::uniform_real_distribution<float>(minInclusive, maxInclusive)(Engine::Current().random());
}
int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // This distribution includes both its ends, hence the minus 1: Range(0, 3) gives 0, 1 or 2.
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(Engine::Current().random());
}

GameObject& CreateGameObject(std::string name) { return Engine::Current().CreateGameObject(std::move(name)); }
void Destroy(GameObject& go) { Engine::Current().Destroy(go); }
void Destroy(Component& c) { Engine::Current().Destroy(c); }
void DontDestroyOnLoad(GameObject& go) { Engine::Current().DontDestroyOnLoad(go); }

void SceneManager::SetBuildList(std::vector<SceneDef> list) { Engine::Current().SetBuildList(std::move(list)); }
int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(Engine::Current().buildList().size()); }
Scene SceneManager::GetActiveScene() { return Engine::Current().activeScene(); }
void SceneManager::LoadScene(int buildIndex) { Engine::Current().RequestLoad(buildIndex, nullptr); }
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    // Shared with the caller, who watches progress and can hold the switch back, while
    // ProcessSceneLoad moves it along.
    auto op = std::make_shared<AsyncOperation>();
    op->sceneIndex = buildIndex;
    Engine::Current().RequestLoad(buildIndex, op);
    return op;
}
Delegate<void(Scene, LoadSceneMode)>& SceneManager::sceneLoaded() { return Engine::Current().sceneLoaded(); }

GameObject& Instantiate(const TemplateRef& t, Transform* parent) {
    return Engine::Current().InstantiateTemplate(t, parent, nullptr, nullptr);
}
GameObject& Instantiate(const TemplateRef& t, Vector3 position, Quaternion rotation, Transform* parent) {
    return Engine::Current().InstantiateTemplate(t, parent, &position, &rotation);
}
// The copy is built anew from the template, so changes made to the original's components since
// then are not carried over; only its name is.
GameObject& Instantiate(const GameObject& original, Transform* parent) {
    if (!original.sourceTemplate()) {
        Debug::LogError(fmt::format("Cannot copy '{}': it was not made from a template", original.name));
        // Callers are promised a reference, so after the error they still get an object, with
        // nothing built on it.
        GameObject& go = Engine::Current().CreateGameObject(original.name + "(Clone)");
        if (parent) go.transform().SetParent(parent, false);
        return go;
    }
    GameObject& go = Engine::Current().InstantiateTemplate(original.sourceTemplate(), parent, nullptr, nullptr);
    // Set after the build, so an Awake that ran within it saw the template's name.
    go.name = original.name + "(Clone)";
    return go;
}

}  // namespace engine
