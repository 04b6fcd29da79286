/*
 * Builds canvas pieces in layers: UiObject makes and places the bare rect, and the panel, label,
 * button and toggle builders put their components on top of it. The kStretch anchor with zero
 * position and size makes a piece fill its parent, which is how captions, icons and markers cover
 * their button.
 */
#include "content/UiBuild.h"

#include "platform/Engine.h"
#include "platform/UI.h"
#include "platform/UIEvents.h"

namespace content::ui {

using engine::GameObject;
using engine::Vector2;

// Anchors and pivot come from `a`, so `pos` and `size` are read relative to them: the same zero
// size fills the parent with kStretch but is an empty rect with kCentre.
GameObject& UiObject(const std::string& name, GameObject& parent, const Anchor& a, Vector2 pos, Vector2 size) {
    GameObject& go = engine::CreateGameObject(name);
    go.transform().SetParent(&parent.transform(), false);
    auto& rt = engine::RectTransform::Of(go);
    rt.SetAnchorMin(a.min);
    rt.SetAnchorMax(a.max);
    rt.SetPivot(a.pivot);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(pos);
    return go;
}

GameObject& Panel(const std::string& name, GameObject& parent, engine::Color colour) {
    GameObject& go = UiObject(name, parent, kStretch, {0, 0}, {0, 0});
    auto& image = go.AddComponent<engine::Image>();
    image.color = colour;
    // Hidden only after its image is in place; whoever shows the panel has to activate it.
    go.SetActive(false);
    return go;
}

engine::Text& Label(const std::string& name, GameObject& parent, const Anchor& a, Vector2 pos, Vector2 size,
                    std::string text, float fontSize) {
    GameObject& go = UiObject(name, parent, a, pos, size);
    auto& label = go.AddComponent<engine::Text>();
    label.text = std::move(text);
    label.fontSize = fontSize;
    label.raycastTarget = false;
    return label;
}

engine::Button& MakeButton(const std::string& name, GameObject& parent, const Anchor& a, Vector2 pos, Vector2 size,
                           const std::string& caption, engine::Color colour) {
    GameObject& go = UiObject(name, parent, a, pos, size);
    auto& image = go.AddComponent<engine::Image>();
    image.color = colour;
    auto& button = go.AddComponent<engine::Button>();
    // The caption is a child of the button, so moving or hiding the button takes it along.
    if (!caption.empty()) Label(name + "Label", go, kStretch, {0, 0}, {0, 0}, caption, 44);
    return button;
}

engine::Button& Toggle(const std::string& name, GameObject& parent, Vector2 pos, const std::string& caption) {
    // The empty caption keeps MakeButton from adding its own label, so the icon below becomes
    // child 0 and the marker child 1.
    engine::Button& button = MakeButton(name, parent, kTop, pos, {200, 200}, "", engine::Color{0.2f, 0.6f, 0.9f, 1});
    GameObject& go = button.gameObject();
    Label(name + "Icon", go, kStretch, {0, 0}, {0, 0}, caption, 40);
    GameObject& off = UiObject("OffMarker", go, kStretch, {0, 0}, {0, 0});
    auto& cross = off.AddComponent<engine::Image>();
    cross.color = engine::Color{0.8f, 0.1f, 0.1f, 0.6f};
    // The marker covers the whole button, so it must let taps through or the setting could not be
    // switched back on.
    cross.raycastTarget = false;
    off.SetActive(false);
    return button;
}

}  // namespace content::ui
