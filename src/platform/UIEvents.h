#pragma once
// Pressing the UI: buttons, the event system that remembers the selection, and the queries a front
// end or the headless runner needs (what lies under a screen point, which buttons can be pressed).
#include <array>
#include <string_view>
#include <vector>

#include "platform/Delegate.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/UI.h"

namespace engine {

struct ColorBlock {
    Color normalColor = Color::white();
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.502f};
};

// A control that can be made non-interactable; its target graphic is tinted accordingly.
class Selectable : public Component {
  public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // unset: the graphic on the same object
    ColorBlock colors;

    bool IsInteractable() const { return interactable; }
    Graphic* target() const;
    Color CurrentTint() const { return interactable ? colors.normalColor : colors.disabledColor; }
};

class Button : public Selectable {
  public:
    Delegate<void()> onClick;

    // Press it: only an active, enabled, interactable button reacts. It becomes the event system's
    // selected object, then its listeners run. Returns whether it reacted.
    bool Click();
};

// One per scene; the first enabled one is `current`. Final: finding them all at a level's start is a
// type compare per component rather than a cast.
class EventSystem final : public Component {
  public:
    static EventSystem* current();
    static EventSystem* current(Engine& e);
    // Every event system of the live scenes, optionally including those on inactive objects.
    static std::vector<EventSystem*> FindAll(Engine& e, bool includeInactive);

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    void SetSelectedGameObject(GameObject* go) { selected_ = go; }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    Ref<GameObject> selected_;
};

// One thing to draw on a canvas, back to front.
struct UIDrawItem {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;        // the root canvas it belongs to
    std::array<Vector3, 4> corners;  // world space: lower-left, upper-left, upper-right, lower-right
    Color color;                     // the graphic's colour times its control's tint
};

class UISystem : public EngineSystem {
  public:
    static constexpr SystemOrder kOrder = SystemOrder::UI;
    explicit UISystem(Engine& e) : engine_(e) {}

    // Fit screen-space canvases to the screen and lay every canvas out (also done each frame, after
    // the late updates, and before every hit test).
    void RefreshLayout();
    void OnLateUpdate() override { RefreshLayout(); }

    // Raycast targets on screen-space canvases under a screen point, top-most first: higher
    // sortingOrder first, then later in drawing order (a later sibling draws over an earlier one).
    std::vector<Graphic*> RaycastAll(Vector2 screenPoint);
    // Whether a press at the point lands on the UI (any raycast target) rather than the 3D view.
    bool IsOverUI(Vector2 screenPoint) { return !RaycastAll(screenPoint).empty(); }
    // The enabled button that a press at the point reaches: the top-most hit graphic's own button or
    // that of its nearest ancestor; null when nothing is hit or the top-most hit belongs to no button
    // (a panel in front blocks what lies behind it).
    Button* ButtonAt(Vector2 screenPoint);
    // A pointer press at the point, as a player's tap: needs a current event system. Returns the
    // button that reacted, or null.
    Button* ClickAt(Vector2 screenPoint);

    // The first active, enabled, interactable button whose object has that name (creation order).
    Button* FindButton(std::string_view objectName);
    // Active, enabled buttons (interactable or not), in creation order.
    std::vector<Button*> ActiveButtons();

    // Screen-space canvases back to front (sortingOrder, then creation order); world-space canvases
    // follow, each in its own drawing order, for the front end to place in the 3D view.
    std::vector<UIDrawItem> DrawList();

  private:
    friend class EventSystem;
    friend class Canvas;
    friend class RectTransform;
    std::vector<Canvas*> ScreenCanvasesBackToFront();
    Engine& engine_;
    std::vector<Ref<EventSystem>> eventSystems_;
    std::vector<Ref<Canvas>> canvases_;  // switched on at some point; those off or gone are dropped
    // Layouts are counted: a rectangle knows the count it was made at, a canvas the count its tree
    // was last laid out at, and the count the latest pass began at tells whether it reached them.
    std::uint64_t layoutStamp_ = 0;
    std::uint64_t passStart_ = 0;
};

}  // namespace engine
