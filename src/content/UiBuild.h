#pragma once
// Small builders for the UI tree of a canvas: an anchored rect, a hidden full-screen panel, a label, a
// button with its caption and a settings toggle. Panels of the level canvas and of later screens use them.
#include <string>

#include "platform/Math.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace content::ui {

struct Anchor {
    engine::Vector2 min, max, pivot;
};
inline constexpr Anchor kCentre{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
inline constexpr Anchor kStretch{{0, 0}, {1, 1}, {0.5f, 0.5f}};
inline constexpr Anchor kTop{{0.5f, 1}, {0.5f, 1}, {0.5f, 1}};
inline constexpr Anchor kBottomStretch{{0, 0}, {1, 0}, {0.5f, 0}};
inline constexpr Anchor kTopLeft{{0, 1}, {0, 1}, {0, 1}};
inline constexpr Anchor kTopRight{{1, 1}, {1, 1}, {1, 1}};
inline constexpr Anchor kLeftMiddle{{0, 0.5f}, {0, 0.5f}, {0, 0.5f}};

inline constexpr engine::Color kClear{0, 0, 0, 0};
inline constexpr engine::Color kDim{0, 0, 0, 0.6f};
inline constexpr engine::Color kGreen{0.2f, 0.75f, 0.3f, 1};
inline constexpr engine::Color kOrange{0.95f, 0.6f, 0.1f, 1};

// A child of `parent` with a rect transform anchored at `a`, `pos` from its anchor, `size` big.
engine::GameObject& UiObject(const std::string& name, engine::GameObject& parent, const Anchor& a, engine::Vector2 pos,
                             engine::Vector2 size);
// A full-screen panel; hidden until its UI state shows it.
engine::GameObject& Panel(const std::string& name, engine::GameObject& parent, engine::Color colour);
// A text that lets taps through to what lies under it.
engine::Text& Label(const std::string& name, engine::GameObject& parent, const Anchor& a, engine::Vector2 pos,
                    engine::Vector2 size, std::string text, float fontSize);
// A coloured button; `caption` (when not empty) is a label filling it.
engine::Button& MakeButton(const std::string& name, engine::GameObject& parent, const Anchor& a, engine::Vector2 pos,
                           engine::Vector2 size, const std::string& caption, engine::Color colour);
// A settings toggle: child 0 its icon, child 1 the marker shown while the setting is off.
engine::Button& Toggle(const std::string& name, engine::GameObject& parent, engine::Vector2 pos,
                       const std::string& caption);

}  // namespace content::ui
