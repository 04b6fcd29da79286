#pragma once
// UI as data: canvases, rectangles, images and texts. A screen-space canvas spans the screen, so the
// world position of anything on it is in screen pixels (origin bottom-left, y up); the rectangle's
// anchored position and the object's Transform stay in step either way round (tweens move the
// Transform, layout code sets anchored positions).
#include <array>
#include <cstdint>
#include <string>

#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/SceneList.h"

namespace engine {

class Canvas;
class RectTransform;

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // x, y: the lower-left corner
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 size() const { return {width, height}; }
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

// The UI rectangle of an object. Positions are relative to the parent's rectangle (an object whose
// parent has none measures from the parent's origin).
class RectTransform final : public Component {
  public:
    RectTransform();

    // The pivot's offset from the anchor reference point in the parent's rectangle.
    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 p);
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vector2 s);
    Vector2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vector2 a);
    Vector2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vector2 a);
    Vector2 pivot() const { return pivot_; }
    void SetPivot(Vector2 p);

    // In the object's own space, around the pivot.
    Rect rect() const;
    // Lower-left, upper-left, upper-right, lower-right, in world space.
    std::array<Vector3, 4> GetWorldCorners() const;
    // Whether a world point on the rectangle's plane falls inside it.
    bool ContainsWorldPoint(Vector3 world) const;

    // Re-derive the local position from the anchored one, here and below (after the parent changed size).
    void ApplyLayout();

    // The rectangle of an object, added when it has none.
    static RectTransform& Of(GameObject& go);

  private:
    friend class Canvas;
    Vector2 AnchorReference() const;
    void Sync() const;
    void WriteLocal();
    // Before the rectangles below this one are measured against a change of it, each takes the
    // anchored position its Transform showed against the geometry as it stood (what the last layout
    // pass gave those it reached).
    void SyncBelow() const;

    mutable Vector2 anchored_{0, 0};
    Vector2 sizeDelta_{100, 100};
    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    mutable Vector3 syncedLocal_;
    mutable const Transform* syncedParent_ = nullptr;
    mutable bool synced_ = false;
    std::uint64_t bornStamp_ = 0;  // the UI's layout count when it was made
};

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

// The root of a UI tree. A screen-space root canvas is laid over the whole screen; with
// ScaleWithScreenSize its units are those of the reference resolution, blended between fitting the
// width and the height by matchWidthOrHeight. A canvas inside another one draws as part of it (its
// own sortingOrder is not used); switching its component off hides its subtree.
class Canvas : public Component {
  public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;  // higher draws on top
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0.5f;
    float constantScaleFactor = 1.0f;

    bool isRootCanvas() const;
    bool isScreenSpace() const { return renderMode != RenderMode::WorldSpace; }
    float ScaleFactor(int screenW, int screenH) const;
    // Fit a screen-space root canvas to the screen and lay its tree out.
    void LayoutToScreen(int screenW, int screenH);
    RectTransform& rectTransform() { return RectTransform::Of(gameObject()); }

  protected:
    void Awake() override;
    void OnEnable() final;
    void OnDisable() final;

  private:
    friend class DrawnLists;
    friend class RectTransform;
    friend class UISystem;
    SceneListEntry listed_;  // with the drawn canvases while switched on
    // Fit a screen-space root canvas to the screen; its tree is laid out again only when its
    // rectangle changes (the rectangles below keep their places until something moves them).
    void FitToScreen(int screenW, int screenH);
    std::uint64_t laidStamp_ = 0;       // the layout count when a layout last reached its tree
    mutable std::uint64_t rootAt_ = 0;  // the ancestry edit count isRootCanvas last answered at
    mutable bool root_ = true;
};

// Something a canvas draws and a pointer can hit.
class Graphic : public Component {
  public:
    Color color = Color::white();
    bool raycastTarget = true;

    RectTransform& rectTransform() { return RectTransform::Of(gameObject()); }
    // The nearest canvas on this object or above it; null for a text standing in the world.
    Canvas* canvas() const;

  protected:
    void Awake() override;
};

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic {
  public:
    std::string sprite;  // sprite name; empty draws a plain rectangle in `color`
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    float fillAmount() const { return fillAmount_; }
    // Held to 0..1 (a loading bar fed progress x 100 is simply full); NaN counts as 0.
    void SetFillAmount(float v);

  private:
    float fillAmount_ = 1.0f;
};

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// A label, in a canvas or standing in the world. `text` is UTF-8 and may carry rich-text tags
// (<b>, <i>, <color=#RRGGBB>, <size=N>, ...), which the front end interprets.
class Text : public Graphic {
  public:
    std::string text;
    float fontSize = 36.0f;
    std::string font;  // font name; empty: the default font
    TextAlignment alignment = TextAlignment::Center;
    bool richText = true;
    bool wordWrap = true;

    void SetText(std::string value) { text = std::move(value); }
    // The text with its tags removed (what a reader sees), or the text as is when rich text is off.
    std::string PlainText() const;

  protected:
    // Listed with the drawn texts while switched on.
    void OnEnable() final;
    void OnDisable() final;

  private:
    friend class DrawnLists;
    SceneListEntry listed_;
};

// Tags a rich-text label understands are dropped; anything else in angle brackets is kept as text.
std::string StripRichTextTags(const std::string& text);

}  // namespace engine
