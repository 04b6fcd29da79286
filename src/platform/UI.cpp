/*
 * Places UI rectangles by anchors, pivot and size against the parent's rectangle, fits canvases to
 * the screen, and strips markup from rich text. The Transform holds the real position and the
 * anchored position is a cache beside it, so Sync reads outside moves back in before WriteLocal
 * pushes a placement out. Size, anchor and pivot setters sync this rectangle and those below while
 * the old values still stand, then change the value and lay out downwards. Layout stamps from the
 * UISystem tell which rectangles a canvas layout has already reached.
 */
#include "platform/UI.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "platform/Camera.h"
#include "platform/DrawnLists.h"
#include "platform/Engine.h"
#include "platform/UIEvents.h"

namespace engine {

namespace {
Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }

// Looks one level up only. Under a parent with no rectangle, sizeDelta_ is the whole size and the
// anchors have no effect.
RectTransform* ParentRect(const Transform& t) {
    return t.parent() ? t.parent()->gameObject().GetComponent<RectTransform>() : nullptr;
}

// Lay out every rectangle below `t`, through objects that have none.
void LayoutChildren(Transform& t) {
    // ApplyLayout carries on below its own rectangle, so the recursion here only has to pass
    // through objects without one.
    for (Transform* child : t.children()) {
        if (auto* rt = child->gameObject().GetComponent<RectTransform>()) {
            rt->ApplyLayout();
        } else {
            LayoutChildren(*child);
        }
    }
}
}  // namespace

// ---- rect transform ----

RectTransform::RectTransform() {
    // The stamp records which layouts came before this rectangle; SyncBelow compares it with the
    // canvas's own stamp.
    if (!Engine::HasCurrent()) return;
    if (const auto* ui = Engine::Current().FindSystem<UISystem>()) bornStamp_ = ui->layoutStamp_;
}

RectTransform& RectTransform::Of(GameObject& go) {
    if (auto* rt = go.GetComponent<RectTransform>()) return *rt;
    return go.AddComponent<RectTransform>();
}

// In local space with the pivot at the origin, worked out afresh up the parent chain on every
// call. With a parent 800 wide, anchors 0 to 1, sizeDelta -20 and pivot 0.5, the width is 780 and
// x is -390.
Rect RectTransform::rect() const {
    Vector2 size = sizeDelta_;
    if (const RectTransform* p = ParentRect(transform())) {
        const Rect pr = p->rect();
        size += Mul(pr.size(), anchorMax_ - anchorMin_);
    }
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

// The point in the parent's space that the anchored position is measured from: the pivot's
// fraction of the way between the anchors. A parent 800 wide with pivot 0.5 starts at -400;
// anchors 0.5 to 1 and pivot 0.5 give 0.75, so the reference is -400 + 600 = 200.
Vector2 RectTransform::AnchorReference() const {
    const RectTransform* p = ParentRect(transform());
    if (!p) return {0, 0};
    const Rect pr = p->rect();
    return pr.min() + Mul(pr.size(), anchorMin_ + Mul(anchorMax_ - anchorMin_, pivot_));
}

// Measures against the rectangles as they are now, so it must run before an anchor, pivot or
// parent size changes; afterwards the change would leak into the anchored position.
void RectTransform::Sync() const {
    const Transform& t = transform();
    // Someone moved the Transform (a tween, a re-parent): the anchored position follows it.
    if (!synced_ || t.localPosition != syncedLocal_ || t.parent() != syncedParent_) {
        const Vector2 ref = AnchorReference();
        anchored_ = {t.localPosition.x - ref.x, t.localPosition.y - ref.y};
        syncedLocal_ = t.localPosition;
        syncedParent_ = t.parent();
        synced_ = true;
    }
}

// Leaves z alone, and records what it wrote so the next Sync doesn't take it for an outside move.
void RectTransform::WriteLocal() {
    Transform& t = transform();
    const Vector2 ref = AnchorReference();
    t.localPosition.x = ref.x + anchored_.x;
    t.localPosition.y = ref.y + anchored_.y;
    syncedLocal_ = t.localPosition;
    syncedParent_ = t.parent();
    synced_ = true;
}

Vector2 RectTransform::anchoredPosition() const {
    Sync();
    return anchored_;
}

// Moving changes no size, so nothing below is laid out again; children follow through the
// Transform.
void RectTransform::SetAnchoredPosition(Vector2 p) {
    Sync();
    anchored_ = p;
    WriteLocal();
}

// A setter that keeps the value changes nothing: what is below was laid out against it already.
void RectTransform::SetSizeDelta(Vector2 s) {
    Sync();
    if (s == sizeDelta_) return;
    SyncBelow();
    sizeDelta_ = s;
    // The anchor reference doesn't depend on the own size, so this rectangle stays put and only
    // those below are placed again.
    LayoutChildren(transform());
}

// The anchored position is kept and the Transform moves instead: with pivot 0 in a parent 800
// wide, going from 0 to 0.25 shifts it 200 to the right.
void RectTransform::SetAnchorMin(Vector2 a) {
    Sync();
    if (a == anchorMin_) return;
    SyncBelow();
    anchorMin_ = a;
    ApplyLayout();
}

void RectTransform::SetAnchorMax(Vector2 a) {
    Sync();
    if (a == anchorMax_) return;
    SyncBelow();
    anchorMax_ = a;
    ApplyLayout();
}

void RectTransform::SetPivot(Vector2 p) {
    Sync();
    if (p == pivot_) return;
    SyncBelow();
    // Shifts the rectangle around its origin, and the children with it: at width 100, going from
    // pivot 0 to 1 moves the left edge from 0 to -100.
    pivot_ = p;
    ApplyLayout();
}

void RectTransform::SyncBelow() const {
    // Only a tree the latest pass laid out (or a canvas laid out since, as it was switched on) had
    // its rectangles given their places; the others find theirs when the layout below reaches them.
    const Canvas* root = nullptr;
    // Doesn't stop at the first canvas found: the outermost one carries the stamp that counts.
    for (const Transform* t = &transform(); t; t = t->parent())
        if (const auto* c = t->gameObject().GetComponent<Canvas>()) root = c;
    if (!root) return;
    const auto* ui = gameObject().engine().FindSystem<UISystem>();
    if (!ui || root->laidStamp_ == 0 || root->laidStamp_ <= ui->passStart_) return;
    const std::uint64_t laid = root->laidStamp_;
    auto visit = [laid](auto& self, const Transform& t) -> void {
        for (const Transform* child : t.children()) {
            // A rectangle born at stamp 5 under a canvas laid at 5 came after that layout. Unless
            // already synced it is skipped, so its anchored position is first taken against the
            // new rectangle.
            if (const auto* rt = child->gameObject().GetComponent<RectTransform>();
                rt && (rt->synced_ || rt->bornStamp_ < laid))
                rt->Sync();
            self(self, *child);
        }
    };
    visit(visit, transform());
}

// Must run parent first, as children measure against this rectangle. One never synced stays where
// its Transform has it, since Sync and WriteLocal then use the same reference.
void RectTransform::ApplyLayout() {
    Sync();
    WriteLocal();
    LayoutChildren(transform());
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    const Rect r = rect();
    const Transform& t = transform();
    return {t.TransformPoint({r.x, r.y, 0}), t.TransformPoint({r.x, r.y + r.height, 0}),
            t.TransformPoint({r.x + r.width, r.y + r.height, 0}), t.TransformPoint({r.x + r.width, r.y, 0})};
}

bool RectTransform::ContainsWorldPoint(Vector3 world) const {
    const Vector3 s = transform().lossyScale();
    if (s.x == 0.0f || s.y == 0.0f) return false;  // squashed flat: nothing to hit
    // Testing in local space accounts for rotation and scale; the depth is ignored.
    const Vector3 local = transform().InverseTransformPoint(world);
    return rect().Contains({local.x, local.y});
}

// ---- canvas ----

void Canvas::Awake() { RectTransform::Of(gameObject()); }

void Canvas::OnEnable() {
    Engine& e = gameObject().engine();
    auto& list = e.GetSystem<UISystem>().canvases_;
    // OnDisable leaves this list alone, so a canvas switched on again may still be in it.
    if (std::none_of(list.begin(), list.end(), [this](const Ref<Canvas>& r) { return r.get() == this; }))
        list.emplace_back(this);
    e.GetSystem<DrawnLists>().canvases.Add(*this);
    // Laid out at once, so rectangles built under it this frame measure against the screen.
    if (isRootCanvas()) LayoutToScreen(Screen::width(e), Screen::height(e));
}

void Canvas::OnDisable() { decltype(DrawnLists::canvases)::Remove(*this); }

bool Canvas::isRootCanvas() const {
    // Asked of every canvas each frame; the answer holds while no ancestor changes.
    if (rootAt_ == detail::ancestryEdits) return root_;
    root_ = true;
    for (const Transform* t = transform().parent(); t && root_; t = t->parent())
        if (t->gameObject().GetComponent<Canvas>()) root_ = false;
    rootAt_ = detail::ancestryEdits;
    return root_;
}

// Blends the two ratios as logarithms, so doubling and halving weigh the same. A 3840x1080 screen
// against 1920x1080 gives logs 1 and 0; a match of 0.5 yields 2^0.5, about 1.41. The result must
// stay above zero because FitToScreen divides by it.
float Canvas::ScaleFactor(int screenW, int screenH) const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize || referenceResolution.x <= 0 || referenceResolution.y <= 0)
        return constantScaleFactor > 0 ? constantScaleFactor : 1.0f;
    const float logW = std::log2(static_cast<float>(std::max(1, screenW)) / referenceResolution.x);
    const float logH = std::log2(static_cast<float>(std::max(1, screenH)) / referenceResolution.y);
    return std::exp2(Mathf::LerpUnclamped(logW, logH, Mathf::Clamp01(matchWidthOrHeight)));
}

void Canvas::LayoutToScreen(int screenW, int screenH) {
    if (!isRootCanvas() || !isScreenSpace())
        rectTransform().ApplyLayout();
    else
        FitToScreen(screenW, screenH);
    // Raised after the layout, so rectangles that existed before it have a smaller birth stamp and
    // later ones don't.
    laidStamp_ = ++gameObject().engine().GetSystem<UISystem>().layoutStamp_;
}

void Canvas::FitToScreen(int screenW, int screenH) {
    RectTransform& rt = rectTransform();
    const float scale = ScaleFactor(screenW, screenH);
    const float w = static_cast<float>(std::max(1, screenW));
    const float h = static_cast<float>(std::max(1, screenH));
    // Size in canvas units: 1920 pixels at scale 2 make 960 units, which localScale below turns
    // back into 1920.
    const Vector2 size{w / scale, h / scale};
    const Vector2 half{0.5f, 0.5f};
    // The tree below measures against the canvas's rectangle only: while that stays, it stays laid out.
    const bool rectChanges =
        rt.sizeDelta_ != size || rt.anchorMin_ != half || rt.anchorMax_ != half || rt.pivot_ != half;
    // The fields below are written without their setters, so the children's anchored positions
    // have to be taken here, before the old rectangle is gone.
    if (rectChanges) rt.SyncBelow();
    rt.sizeDelta_ = size;
    rt.anchorMin_ = rt.anchorMax_ = rt.pivot_ = half;
    Transform& t = transform();
    t.SetRotation(Quaternion::identity());
    t.SetPosition({w * 0.5f, h * 0.5f, 0.0f});
    // Divides out the parent's scale so the canvas ends up at the wanted world scale: a scale of 1
    // under a parent scaled by 2 needs 0.5. A zero parent scale gives 0 instead of infinity.
    const Vector3 ps = t.parent() ? t.parent()->lossyScale() : Vector3::one();
    auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    t.localScale = {safeDiv(scale, ps.x), safeDiv(scale, ps.y), safeDiv(scale, ps.z)};
    // Forces a fresh anchored position: the anchors may have changed while localPosition stayed
    // equal, which Sync alone wouldn't notice.
    rt.synced_ = false;
    if (rectChanges) LayoutChildren(t);
}

// ---- graphics ----

void Graphic::Awake() { RectTransform::Of(gameObject()); }

// The nearest canvas, beginning with this object itself; null when there is none above.
Canvas* Graphic::canvas() const {
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) return c;
    return nullptr;
}

// NaN is caught first, since every ordered comparison with it is false and a clamp may let it
// through.
void Image::SetFillAmount(float v) { fillAmount_ = std::isnan(v) ? 0.0f : Mathf::Clamp01(v); }

void Text::OnEnable() { gameObject().engine().GetSystem<DrawnLists>().texts.Add(*this); }
void Text::OnDisable() { decltype(DrawnLists::texts)::Remove(*this); }

std::string Text::PlainText() const { return richText ? StripRichTextTags(text) : text; }

namespace {
bool IsRichTag(std::string_view inside) {
    static constexpr std::string_view kTags[] = {
        "b",     "i",      "u",         "s",           "color",       "size",   "sup",    "sub",     "mark",
        "alpha", "font",   "material",  "sprite",      "line-height", "cspace", "mspace", "voffset", "nobr",
        "align", "indent", "lowercase", "uppercase",   "smallcaps",   "style",  "link",   "pos",     "margin",
        "width", "rotate", "gradient",  "font-weight", "br",          "noparse"};
    if (!inside.empty() && inside.front() == '/') inside.remove_prefix(1);
    if (!inside.empty() && inside.front() == '#') return true;  // <#RRGGBB>
    // The name ends at the first '=' or space: "size=20" gives "size" and "/Color" gives "color".
    // Empty brackets match no name and stay in the text.
    const std::size_t end = inside.find_first_of("= ");
    std::string name(inside.substr(0, end));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return std::find(std::begin(kTags), std::end(kTags), name) != std::end(kTags);
}
}  // namespace

std::string StripRichTextTags(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            const std::size_t close = text.find('>', i + 1);
            if (close != std::string::npos) {
                const std::string_view inside(text.data() + i + 1, close - i - 1);
                if (IsRichTag(inside)) {
                    if (inside == "br") out += '\n';
                    i = close + 1;
                    continue;
                }
            }
        }
        // Unknown tags and a '<' that is never closed are kept as text. Only one character is
        // taken, so a tag right behind is still found: "<<b>x" becomes "<x".
        out += text[i++];
    }
    return out;
}

}  // namespace engine
