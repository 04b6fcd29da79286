#pragma once
// The switched-on components of one kind, in the scene's order, kept as they are switched on and off
// instead of searched for in the whole scene every frame. The scene's order is the order a search
// gives: objects as they were created, then each object's components as they were added. A component
// holds a SceneListEntry and hands itself to its list in OnEnable and OnDisable, which the engine calls
// when the component is switched on or off, its object (or a parent) is activated or deactivated, and
// before it is destroyed:
//
//   class Lamp : public Component { ... friend class LampLists; SceneListEntry listed_; };
//   SceneList<Lamp, &Lamp::listed_> lamps;               // in an engine system
//   lamps.Add(*this);                                    // Lamp::OnEnable
//   decltype(lamps)::Remove(*this);                      // Lamp::OnDisable
//   lamps.ForEach([](Lamp& l) { ... });                  // every switched-on lamp, in scene order
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Object.h"

namespace engine {

// Whether a component is switched on, and whether its list holds it (or will at its next refresh).
struct SceneListEntry {
    bool on = false;
    bool listed = false;
};

template <typename T, SceneListEntry T::*Entry>
class SceneList {
  public:
    // `c` is switched on; it is listed once, however often it is switched on.
    void Add(T& c) {
        SceneListEntry& e = c.*Entry;
        e.on = true;
        if (e.listed) return;
        e.listed = true;
        joining_.emplace_back(&c);
    }
    // `c` is switched off; it leaves the list at the next refresh (unless it is switched on before).
    static void Remove(T& c) { (c.*Entry).on = false; }
    static bool On(const T& c) { return (c.*Entry).on; }

    // `f(T&)` on every switched-on component in the scene's order, passing over objects being
    // destroyed this frame and templates' stand-ins (which no search finds either). `f` may switch
    // components on or off: those it switches on join at the next pass.
    template <typename F>
    void ForEach(F&& f) {
        Refresh();
        for (std::size_t i = 0; i < items_.size(); ++i) {
            T* c = items_[i].get();
            if (!c || !On(*c)) continue;
            const GameObject& go = c->gameObject();
            if (go.IsPendingDestroy() || go.sceneHandle() == kHiddenScene) continue;
            f(*c);
        }
    }

    // Drops what was switched off or destroyed since the last refresh and merges in, in their
    // places, what was switched on.
    void Refresh() {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            T* c = items_[i].get();
            if (!c) continue;
            if (!On(*c)) {
                (c->*Entry).listed = false;
                continue;
            }
            if (kept != i) items_[kept] = std::move(items_[i]);  // a handle moved onto itself empties
            ++kept;
        }
        items_.resize(kept);
        if (joining_.empty()) return;
        std::vector<Keyed> joined;
        joined.reserve(joining_.size());
        for (const Ref<T>& r : joining_) {
            T* c = r.get();
            if (!c) continue;
            if (!On(*c)) {
                (c->*Entry).listed = false;
                continue;
            }
            joined.push_back({KeyOf(*c), c});
        }
        joining_.clear();
        if (joined.empty()) return;
        std::sort(joined.begin(), joined.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
        // One pass: the list is sorted, and so are the newcomers.
        std::vector<Ref<T>> merged;
        merged.reserve(items_.size() + joined.size());
        std::size_t a = 0, b = 0;
        while (a < items_.size() || b < joined.size()) {
            if (b == joined.size() || (a < items_.size() && KeyOf(*items_[a].get()) < joined[b].key))
                merged.push_back(std::move(items_[a++]));
            else
                merged.emplace_back(joined[b++].c);
        }
        items_ = std::move(merged);
    }

    // Every listed component after a refresh, switched-on ones only, in the scene's order.
    std::vector<T*> Items() {
        std::vector<T*> out;
        ForEach([&out](T& c) { out.push_back(&c); });
        return out;
    }

  private:
    using Key = std::pair<int, std::size_t>;
    struct Keyed {
        Key key;
        T* c;
    };
    // Its object's place in the engine's list of objects, then its place on its object. Places move
    // as holes close, but never past one another, so a sorted list stays sorted.
    static Key KeyOf(const T& c) {
        const GameObject& go = c.gameObject();
        const auto& list = go.components();
        std::size_t at = 0;
        while (at < list.size() && list[at].get() != static_cast<const Component*>(&c)) ++at;
        return {go.listIndex(), at};
    }

    std::vector<Ref<T>> items_;
    std::vector<Ref<T>> joining_;
};

}  // namespace engine
