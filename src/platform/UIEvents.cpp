/*
 * Turns canvas trees into hit tests and a draw list, and carries a press to a button. Drawing and
 * hit testing share one depth-first walk over screen canvases in ascending sortingOrder; the
 * raycast reverses the result, so what is drawn last is hit first. Both refresh the layout first,
 * because corners and containment need rectangles fitted to the screen. A press runs from ClickAt
 * through ButtonAt and RaycastAll to Button::Click, which stores the selection in the current
 * event system before its listeners run. Event systems join and leave the UI system's list as they
 * switch on and off.
 */
#include "platform/UIEvents.h"

#include <algorithm>

#include "platform/Camera.h"
#include "platform/DrawnLists.h"
#include "platform/Engine.h"

namespace engine {

namespace {
Color Tinted(Color c, Color tint) { return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a}; }

bool LiveObject(const GameObject* go) { return go && !go->IsPendingDestroy() && go->sceneHandle() != kHiddenScene; }

// Depth-first over an active canvas tree: parents before children, siblings in order, which is the
// order they are drawn in. A nested canvas that is switched off hides its subtree.
template <typename F>
void WalkCanvasTree(Transform& t, bool isRoot, F&& visit) {
    GameObject& go = t.gameObject();
    if (!go.activeInHierarchy()) return;
    // The root skips this test because the drawn list its callers start from holds canvases only
    // while they are switched on.
    if (!isRoot)
        if (auto* nested = go.GetComponent<Canvas>(); nested && !nested->enabled()) return;
    visit(go);
    for (Transform* child : t.children()) WalkCanvasTree(*child, false, visit);
}
}  // namespace

// ---- controls ----

Graphic* Selectable::target() const {
    if (Graphic* g = targetGraphic.get()) return g;
    // Null when the object has no graphic either; DrawList then tints nothing, since no draw item
    // has a null graphic.
    return GetComponent<Graphic>();
}

bool Button::Click() {
    if (!isActiveAndEnabled() || !interactable) return false;
    if (EventSystem* es = EventSystem::current(gameObject().engine())) es->SetSelectedGameObject(&gameObject());
    // The selection is already set, so a listener sees this object as selected. A listener may
    // destroy the button, so nothing after this call touches it.
    onClick.Invoke();
    return true;
}

// ---- event system ----

void EventSystem::OnEnable() { gameObject().engine().GetSystem<UISystem>().eventSystems_.emplace_back(this); }

void EventSystem::OnDisable() {
    if (auto* ui = gameObject().engine().FindSystem<UISystem>()) {
        auto& list = ui->eventSystems_;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [this](const Ref<EventSystem>& r) { return !r || r.get() == this; }),
                   list.end());
    }
}

EventSystem* EventSystem::current(Engine& e) {
    auto* ui = e.FindSystem<UISystem>();
    if (!ui) return nullptr;
    // The list is in order of switching on: with A then B, A is current, but switching A off and
    // on again leaves B, A and B takes over.
    for (const auto& r : ui->eventSystems_)
        if (EventSystem* es = r.get(); es && es->isActiveAndEnabled()) return es;
    return nullptr;
}
EventSystem* EventSystem::current() { return current(Engine::Current()); }

std::vector<EventSystem*> EventSystem::FindAll(Engine& e, bool includeInactive) {
    std::vector<EventSystem*> out;
    // Searches the objects themselves, because an event system that is switched off is not in the
    // UI system's list.
    for (GameObject* go : e.objects()) {
        if (!LiveObject(go) || (!includeInactive && !go->activeInHierarchy())) continue;
        for (EventSystem* es : go->GetComponents<EventSystem>()) out.push_back(es);
    }
    return out;
}

// ---- queries ----

void UISystem::RefreshLayout() {
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                   [](const Ref<Canvas>& r) {
                                       const Canvas* c = r.get();
                                       return !c || !c->isActiveAndEnabled();
                                   }),
                    canvases_.end());
    const int w = Screen::width(engine_);
    const int h = Screen::height(engine_);
    // If the count stood at 10 and nothing else moves it, the pass starts at 11 and two root
    // canvases get 12 and 13, so a laidStamp_ above the pass's start means this pass reached that
    // tree.
    const std::uint64_t start = ++layoutStamp_;
    // The canvases listed now, by place: one switched on by a layout joins at the end and waits for
    // the next pass (a copy of the list cost a handle's two counts per canvas per frame).
    const std::size_t n = canvases_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Canvas* c = canvases_[i].get();
        if (!c || !c->isRootCanvas()) continue;
        // A world-space tree keeps what its rectangles were given; a screen-space one follows the screen.
        if (c->isScreenSpace()) c->FitToScreen(w, h);
        c->laidStamp_ = ++layoutStamp_;
    }
    // Stored only after the loop, so during a pass passStart_ still holds the start of the one
    // before.
    passStart_ = start;
}

std::vector<Canvas*> UISystem::ScreenCanvasesBackToFront() {
    std::vector<Canvas*> out;
    engine_.GetSystem<DrawnLists>().canvases.ForEach([&out](Canvas& c) {
        if (c.isRootCanvas() && c.isScreenSpace()) out.push_back(&c);
    });
    // Stable, so canvases with equal sortingOrder keep the order of the drawn list.
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

std::vector<Graphic*> UISystem::RaycastAll(Vector2 screenPoint) {
    RefreshLayout();
    const Vector3 p{screenPoint.x, screenPoint.y, 0.0f};
    std::vector<Graphic*> backToFront;
    for (Canvas* c : ScreenCanvasesBackToFront()) {
        WalkCanvasTree(c->transform(), true, [&](GameObject& go) {
            for (Graphic* g : go.GetComponents<Graphic>())
                if (g->enabled() && g->raycastTarget && g->rectTransform().ContainsWorldPoint(p))
                    backToFront.push_back(g);
        });
    }
    std::reverse(backToFront.begin(), backToFront.end());
    return backToFront;
}

Button* UISystem::ButtonAt(Vector2 screenPoint) {
    const std::vector<Graphic*> hits = RaycastAll(screenPoint);
    if (hits.empty()) return nullptr;
    // Climbs from the front hit only, passing over buttons that are off. One that is merely not
    // interactable is still returned, so it takes the press and Click refuses it.
    for (Transform* t = &hits.front()->transform(); t; t = t->parent())
        for (Button* b : t->gameObject().GetComponents<Button>())
            if (b->isActiveAndEnabled()) return b;
    return nullptr;
}

Button* UISystem::ClickAt(Vector2 screenPoint) {
    if (!EventSystem::current(engine_)) return nullptr;
    Button* b = ButtonAt(screenPoint);
    if (!b) return nullptr;
    // The handle outlives the listeners: if one of them destroys the button, the result is null
    // and not a dangling pointer.
    Ref<Button> keep(b);
    return b->Click() ? keep.get() : nullptr;
}

Button* UISystem::FindButton(std::string_view objectName) {
    for (Button* b : engine_.FindObjectsOfType<Button>())
        if (b->enabled() && b->interactable && b->gameObject().name == objectName) return b;
    return nullptr;
}

std::vector<Button*> UISystem::ActiveButtons() {
    std::vector<Button*> out;
    for (Button* b : engine_.FindObjectsOfType<Button>())
        if (b->enabled()) out.push_back(b);
    return out;
}

std::vector<UIDrawItem> UISystem::DrawList() {
    RefreshLayout();
    std::vector<Canvas*> canvases = ScreenCanvasesBackToFront();
    engine_.GetSystem<DrawnLists>().canvases.ForEach([&canvases](Canvas& c) {
        if (c.isRootCanvas() && !c.isScreenSpace()) canvases.push_back(&c);
    });
    std::vector<UIDrawItem> out;
    for (Canvas* c : canvases) {
        const std::size_t first = out.size();
        // Tints wait until the walk is done, because a control's target may sit on a child visited
        // after the control.
        std::vector<Selectable*> controls;
        WalkCanvasTree(c->transform(), true, [&](GameObject& go) {
            for (Graphic* g : go.GetComponents<Graphic>())
                if (g->enabled()) out.push_back({g, c, g->rectTransform().GetWorldCorners(), g->color});
            for (Selectable* s : go.GetComponents<Selectable>())
                if (s->enabled()) controls.push_back(s);
        });
        for (Selectable* s : controls) {
            Graphic* g = s->target();
            // Starts at this canvas's first item. Two controls sharing a target both multiply in:
            // a white graphic under two default disabled tints ends at alpha 0.502 x 0.502, about
            // 0.25.
            for (std::size_t i = first; i < out.size(); ++i)
                if (out[i].graphic == g) out[i].color = Tinted(out[i].color, s->CurrentTint());
        }
    }
    return out;
}

}  // namespace engine
