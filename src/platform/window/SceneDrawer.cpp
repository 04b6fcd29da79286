/*
 * Turns the scene's active renderers, particle systems, texts and UI items into calls on a
 * GlRenderer, one frame at a time. Draw is the entry point: it refills the per-frame lists, draws
 * the world and its labels through the main camera, then the screen UI, then the overlay cameras
 * in their own viewports. DrawWorld has to run before DrawWorldUI, because it stores the
 * viewProjection_ matrix the labels are projected with. The lists hold raw pointers for the
 * current frame, while tracks_ carries a skinned body's last position, speed and time of death
 * from one frame to the next. The free functions ahead of the methods keep no state and turn
 * components into poses, shapes, colours and text specs.
 */
#include "platform/window/SceneDrawer.h"

#include "platform/window/FigureLook.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/Animation.h"
#include "platform/Camera.h"
#include "platform/DrawnLists.h"
#include "platform/Engine.h"
#include "platform/Particles.h"
#include "platform/Render.h"
#include "platform/RenderLine.h"
#include "platform/UI.h"
#include "platform/UIEvents.h"

namespace engine::gl {
namespace {

Mesh ToMesh(PrimitiveType p) {
    switch (p) {
        case PrimitiveType::Sphere:
            return Mesh::Sphere;
        case PrimitiveType::Capsule:
            return Mesh::Capsule;
        case PrimitiveType::Cylinder:
            return Mesh::Cylinder;
        case PrimitiveType::Plane:
            return Mesh::Plane;
        case PrimitiveType::Quad:
            return Mesh::Quad;
        default:
            return Mesh::Cube;
    }
}

// The size of each unit mesh, so a shape's size (its extents) becomes a scale.
Vector3 UnitExtent(PrimitiveType p) {
    switch (p) {
        case PrimitiveType::Capsule:
        case PrimitiveType::Cylinder:
            return {1, 2, 1};
        case PrimitiveType::Plane:
            return {10, 1, 10};
        default:
            return {1, 1, 1};
    }
}

// Shifts and multiplies stir the bits so that neighbouring seeds, such as s + 1 and s + 2, give
// unrelated results. The same seed gives the same result on each call, and 0 maps to 0.
std::uint32_t Hash(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return static_cast<std::uint32_t>(x);
}
// Keeps 24 bits because a float holds integers of that size exactly; the result runs from 0 to 1
// with both ends possible.
float Unit(std::uint64_t seed) { return static_cast<float>(Hash(seed) & 0xFFFFFF) / static_cast<float>(0xFFFFFF); }

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string Lower(const std::string& s) {
    std::string out = s;
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}
// Matches a word anywhere inside the text, so "running" satisfies "run". The words are in lower
// case, so callers pass text through Lower first.
bool Has(const std::string& lower, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (lower.find(w) != std::string::npos) return true;
    return false;
}

Mat4 Translate(Vector3 p) { return Mat4::TRS(p, Quaternion::identity(), Vector3::one()); }

// What a body is doing, read from its animator and from how fast it moves.
struct Pose {
    bool running = false;
    bool dancing = false;
    bool aiming = false;    // a gun or a bow held out
    bool throwing = false;  // an overarm throw, over and over
    bool dead = false;
    float deadFor = 0;  // seconds
    float throwSpeed = 1.0f;
    // Negative means no phase is known, and DrawPerson then swings the arm on a sine of the clock
    // instead.
    float throwPhase = -1;  // where the throw's cycle stands (0..1), when the animator plays one
};

// Several flags can be true at once; DrawPerson settles the order, with death first, then dancing,
// aiming and throwing. Without an enabled animator, running is the one flag that can be set, and
// it comes from speed alone.
Pose PoseOf(const Animator* a, float speed, float deadFor) {
    Pose p;
    // Speed is in world units per second, so a body moved by script at 2 units per second runs
    // even if its animator says nothing.
    p.running = speed > 0.6f;
    if (a && a->enabled()) {
        const std::string s = Lower(a->currentState());
        p.dead = Has(s, {"die", "dead", "death"}) || a->GetBool("Dead") || a->GetBool("dead") || a->GetBool("isDead");
        p.dancing = Has(s, {"dance", "win", "victory", "cheer"}) || a->GetBool("Dance") || a->GetBool("Win") ||
                    a->GetBool("Victory");
        p.aiming = Has(s, {"shoot", "attack", "fire", "aim"}) || a->GetBool("Shoot") || a->GetBool("Attack");
        // The Throw flag alone sets throwing but leaves throwPhase at -1; the phase is read just
        // when the state's name contains "throw".
        p.throwing = Has(s, {"throw"}) || a->GetBool("Throw");
        p.running = p.running || Has(s, {"run", "walk", "move"}) || a->GetBool("run") || a->GetBool("Run") ||
                    a->GetBool("isRunning") || a->GetFloat("speed") > 0.1f || a->GetFloat("Speed") > 0.1f;
        // Zero or less counts as 1, since a factor of 0 would hold the sine-driven arm still.
        p.throwSpeed = a->GetFloat("ThrowSpeed") > 0 ? a->GetFloat("ThrowSpeed") : 1.0f;
        // The animator's own cycle, so the release drawn is the release its event fires.
        if (Has(s, {"throw"})) p.throwPhase = a->cycleFraction();
    }
    p.deadFor = deadFor;
    return p;
}

// A little person standing in a box of `size` whose base frame is `frame` (centre of the box).
void DrawPerson(GlRenderer& r, const Mat4& frame, Vector3 size, Color body, const Pose& pose, float seed, float clock,
                float pixelsTall, const FigureLook& look, const HeldWeapon& held) {
    // The floor of 0.05 keeps the division by 0.4 * H on the next line finite for a flat shape.
    const float H = std::max(0.05f, size.y);
    // Build relative to a normal width of 0.4 of the height: 0.8 wide and 2 tall gives 1, while
    // 0.2 wide gives 0.25 and is clamped to 0.5.
    const float slim = std::clamp(size.x / (0.4f * H), 0.5f, 1.6f);
    // Runs at 1.6 cycles per second. The seed, between 0 and 1, shifts the start by up to a full
    // turn so that a crowd does not move in step.
    const float phase = clock * Mathf::PI * 2.0f * 1.6f + seed * 6.28f;
    const Color skin{1.0f, 0.82f, 0.68f, body.a};
    const Color legs{body.r * 0.55f, body.g * 0.55f, body.b * 0.6f, body.a};

    float bob = 0, lean = 0, legSwing = 0, armSwing = 0, armRaise = 0, armForward = 0, fall = 0;
    float rightArm = 0;  // extra swing of the throwing arm
    if (pose.dead) {
        // The fall takes 0.35 seconds: at 0.175 the factor is 0.5, which tips the figure back 44
        // of its 88 degrees. Past that time it stays at 1.
        fall = std::min(1.0f, pose.deadFor / 0.35f);
    } else {
        if (pose.running) {
            // The legs get this angle with opposite signs, and the arms the reverse of the leg on
            // their own side, which makes a natural stride.
            legSwing = std::sin(phase) * 38.0f;
            armSwing = -std::sin(phase) * 32.0f;
            // The absolute value of the sine peaks twice per cycle, so the body lifts once for
            // each step.
            bob = std::fabs(std::sin(phase)) * 0.035f * H;
            lean = 8.0f;
        } else {
            armSwing = std::sin(clock * 2.0f + seed * 6.28f) * 4.0f;
        }
        // Dancing overrides the arm swing and the bob set above, but leaves legSwing and lean, so
        // a figure that runs and dances still strides.
        if (pose.dancing) {
            armRaise = 150.0f + std::sin(phase * 1.5f) * 15.0f;
            armSwing = 0;
            bob = std::fabs(std::sin(phase * 0.9f)) * 0.12f * H;
        } else if (pose.aiming) {
            // A negative turn about X lifts the hanging arms to nearly level in front. The swing
            // is cut to a fifth so the aim stays steady.
            armForward = -80.0f;
            armSwing *= 0.2f;
        } else if (pose.throwing && pose.throwPhase >= 0) {
            // Wound back over the head until the release at 0.55 of the cycle, thrown through, back up.
            const float t = pose.throwPhase;
            // The three pieces join up: -40 degrees at 0, -180 at 0.55, +20 at 0.7 and -40 again
            // at 1, so the arm does not jump when the cycle wraps.
            rightArm = t < 0.55f  ? -40.0f - 140.0f * (t / 0.55f)
                       : t < 0.7f ? -180.0f + 200.0f * ((t - 0.55f) / 0.15f)
                                  : 20.0f - 60.0f * ((t - 0.7f) / 0.3f);
        } else if (pose.throwing) {
            // Swings between -150 and -40 degrees, with throwSpeed setting the pace.
            rightArm = -150.0f + 110.0f * (0.5f + 0.5f * std::sin(clock * 9.0f * pose.throwSpeed + seed * 6.28f));
        }
    }
    Color shirt = body;
    // Darkens the torso and sleeves; the legs and skin took their colours from the body colour
    // above and keep them.
    if (pose.dead) shirt = Color{body.r * 0.6f, body.g * 0.6f, body.b * 0.6f, body.a};
    // The whole figure: bob up, lean into the run, or fall back when dead (pivot at the feet).
    Mat4 root = frame * Translate({0, -0.5f * H, 0}) *
                Mat4::TRS({0, bob, 0}, Quaternion::Euler(lean - 88.0f * fall, 0, 0), Vector3::one()) *
                Translate({0, 0.5f * H, 0});
    const float head = 0.23f * H;
    // At this size the clothing and the held weapon are left out as well, and the function returns
    // early.
    if (pixelsTall < 24.0f) {
        // Too small to show limbs: a body and a head.
        r.DrawMesh(
            Mesh::LowCapsule,
            root * Mat4::TRS({0, -0.11f * H, 0}, Quaternion::identity(), {0.3f * H * slim, 0.39f * H, 0.24f * H}),
            shirt);
        // Half a head below the top of the box, so the crown of the head touches 0.5 * H. The full
        // figure uses the same placing, which keeps the head still when the detail level changes.
        const Mat4 headAt = root * Mat4::TRS({0, 0.5f * H - head * 0.5f, 0}, Quaternion::identity(), Vector3::one());
        r.DrawMesh(Mesh::LowSphere, headAt * Mat4::TRS({}, Quaternion::identity(), {head, head, head}), skin);
        DrawHeadgear(r, headAt, head, look, body);
        return;
    }
    // The joint is the limb's upper end. The capsule is first moved down by half its length and
    // then rotated, so it swings about the joint rather than its middle. The y scale is half the
    // length because a unit capsule is 2 tall, as in UnitExtent.
    auto limb = [&](Vector3 joint, Quaternion rot, float length, float radius, Color c) {
        r.DrawMesh(
            Mesh::LowCapsule,
            root * Mat4::TRS(joint, rot, Vector3::one()) *
                Mat4::TRS({0, -length * 0.5f, 0}, Quaternion::identity(), {2 * radius, length * 0.5f, 2 * radius}),
            c);
    };
    // Heights are measured from the centre of the box: with H = 2 the hip is at -0.1 and the leg
    // is 0.94 long. Limiting slim to 1 lets limbs thin with a narrow body but not thicken with a
    // wide one.
    const float hip = -0.05f * H, legLen = 0.47f * H, legR = 0.07f * H * std::min(1.0f, slim);
    const float torsoR = 0.13f * H * slim, shoulder = 0.25f * H, armLen = 0.34f * H,
                armR = 0.05f * H * std::min(1.0f, slim);
    limb({-0.07f * H * slim, hip, 0}, Quaternion::Euler(legSwing, 0, 0), legLen, legR, legs);
    limb({0.07f * H * slim, hip, 0}, Quaternion::Euler(-legSwing, 0, 0), legLen, legR, legs);
    // Torso: a capsule from the hip to the neck.
    const float torsoLen = 0.38f * H;
    r.DrawMesh(Mesh::LowCapsule,
               root * Mat4::TRS({0, hip + torsoLen * 0.5f, 0}, Quaternion::identity(),
                                {2 * torsoR, torsoLen * 0.5f, 2 * torsoR * 0.8f}),
               shirt);
    // Places the arm's axis just outside the torso; at 0.8 of its radius the arm still overlaps
    // the side slightly, so no gap shows at the shoulder.
    const float ax = torsoR + armR * 0.8f;
    DrawClothing(r, root * Mat4::TRS({0, hip, 0}, Quaternion::identity(), Vector3::one()), H, torsoR, look);
    limb({-ax, shoulder, 0}, Quaternion::Euler(armSwing + armForward, 0, -armRaise), armLen, armR, shirt);
    // Mirrors the left arm's swing and raise, and adds the throw. The hand's frame below uses this
    // same rotation; if the two differed, the weapon would come away from the arm.
    const Quaternion rightRot = Quaternion::Euler(-armSwing + armForward + rightArm, 0, armRaise);
    limb({ax, shoulder, 0}, rightRot, armLen, armR, shirt);
    // The weapon in the right hand, turned with the arm so it points where the arm does.
    const Mat4 hand = root * Mat4::TRS({ax, shoulder, 0}, rightRot, Vector3::one()) *
                      Mat4::TRS({0, -armLen, 0}, Quaternion::Euler(90, 0, 0), Vector3::one());
    DrawHeld(r, hand, H, held);
    const Mat4 headAt = root * Mat4::TRS({0, 0.5f * H - head * 0.5f, 0}, Quaternion::identity(), Vector3::one());
    r.DrawMesh(Mesh::LowSphere, headAt * Mat4::TRS({}, Quaternion::identity(), {head, head, head}), skin);
    DrawHeadgear(r, headAt, head, look, body);
}

// The weapon a figure holds: the shown "held:" model under its own or its parent's "WeaponSlots".
HeldWeapon HeldBy(const GameObject& figure) {
    // The figure's own slots win over the parent's, and the first active child that matches ends
    // the search. With no match, held is returned as constructed.
    HeldWeapon held;
    const Transform* slots = figure.transform().Find("WeaponSlots");
    if (!slots && figure.transform().parent()) slots = figure.transform().parent()->Find("WeaponSlots");
    if (!slots) return held;
    for (const Transform* child : slots->children()) {
        const GameObject& go = child->gameObject();
        if (!go.activeSelf()) continue;
        const auto* mesh = go.GetComponent<MeshRenderer>();
        // rfind with position 0 can match only at the start, so this is a prefix test that does
        // not search the rest of the name.
        if (!mesh || mesh->mesh.meshName.rfind("held:", 0) != 0) continue;
        held.has = true;
        // Drops the five characters of the prefix: "held:bow" becomes "bow".
        held.shape = mesh->mesh.meshName.substr(5);
        held.size = mesh->mesh.size;
        const auto& mats = mesh->sharedMaterials();
        // Material 0 gives the main colour and material 1 the accent. A missing or null material
        // leaves the default in HeldWeapon.
        if (!mats.empty() && mats[0]) held.colour = mats[0]->color;
        if (mats.size() > 1 && mats[1]) held.accent = mats[1]->color;
        break;
    }
    return held;
}

// The parts an ordinary body wears on the shared figure: the active child with a "worn:" mesh.
const MeshRenderer* WornBy(const GameObject& figure) {
    // Looks at direct children and takes the first match. Null tells DrawWorld to use the figure's
    // own mesh name and materials.
    for (const Transform* child : figure.transform().children()) {
        const GameObject& go = child->gameObject();
        if (!go.activeSelf()) continue;
        const auto* mesh = go.GetComponent<MeshRenderer>();
        if (mesh && mesh->mesh.meshName.rfind("worn:", 0) == 0) return mesh;
    }
    return nullptr;
}

// Maps a world point to pixels: after division by w, -1 lands on 0 and +1 on the full width or
// height. The visible flag speaks only of depth, so a point beyond the side of the screen still
// counts as visible.
Vector2 Project(const Mat4& vp, Vector3 p, int width, int height, bool& visible) {
    const float x = vp.m[0] * p.x + vp.m[4] * p.y + vp.m[8] * p.z + vp.m[12];
    const float y = vp.m[1] * p.x + vp.m[5] * p.y + vp.m[9] * p.z + vp.m[13];
    const float w = vp.m[3] * p.x + vp.m[7] * p.y + vp.m[11] * p.z + vp.m[15];
    // Points at or behind the camera have a w near or below zero; dividing by it would blow up or
    // mirror the position.
    visible = w > 1e-3f;
    if (!visible) return {};
    return {(x / w * 0.5f + 0.5f) * static_cast<float>(width), (y / w * 0.5f + 0.5f) * static_cast<float>(height)};
}

// Rendering sizes for labels in the world come from a short list, so moving the camera does not make
// a new texture every frame.
float QuantisedPixels(float px) {
    static const float kSteps[] = {8, 10, 12, 14, 16, 18, 20, 24, 28, 32, 36, 40, 48, 56, 64, 72, 80, 96, 112, 128};
    // Allows 8% of shrink before stepping up: 17 pixels stays at 16, since 16 * 1.08 is 17.28,
    // while 17.5 goes to 18. Sizes beyond the list end at 128.
    for (float s : kSteps)
        if (px <= s * 1.08f) return s;
    return 128;
}

ShapeStyle ImageStyle(const Image& image, Vector2 size, bool isButton) {
    ShapeStyle style;
    const std::string sprite = Lower(image.sprite);
    // Round words are tested first, so a button with a "circle" sprite becomes an ellipse and
    // still gets the button's gradient and outline. With no sprite and no button, the kind keeps
    // its default.
    if (Has(sprite, {"circle", "round", "knob", "dot", "ring"})) {
        style.kind = ShapeKind::Ellipse;
    } else if (!sprite.empty() || isButton) {
        style.kind = ShapeKind::Rounded;
        // A quarter of the shorter side, capped at 36: a 40 by 200 image gets 10, a 400 by 200
        // image gets 36 rather than 50.
        style.radius = std::min(std::min(size.x, size.y) * 0.25f, 36.0f);
    }
    if (isButton) {
        style.gradient = 1.0f;
        // At least 2 units, so a small button keeps a visible edge: 4% of a 40-unit side would be
        // 1.6.
        style.outline = std::max(2.0f, std::min(size.x, size.y) * 0.04f);
    }
    // Fill settings are copied for Filled images alone; for other types the image's fillAmount has
    // no effect on what is drawn.
    if (image.type == ImageType::Filled) {
        switch (image.fillMethod) {
            case FillMethod::Horizontal:
                style.fill.method = FillSpec::Method::Horizontal;
                break;
            case FillMethod::Vertical:
                style.fill.method = FillSpec::Method::Vertical;
                break;
            case FillMethod::Radial90:
                style.fill.method = FillSpec::Method::Radial90;
                break;
            case FillMethod::Radial180:
                style.fill.method = FillSpec::Method::Radial180;
                break;
            case FillMethod::Radial360:
                style.fill.method = FillSpec::Method::Radial360;
                break;
        }
        style.fill.amount = image.fillAmount();
        style.fill.origin = image.fillOrigin;
        style.fill.clockwise = image.fillClockwise;
    }
    return style;
}

// A symbol drawn for a sprite name, or null when the sprite is a plain shape.
const char* IconGlyph(const std::string& sprite) {
    // The first word found in table order wins, so a name holding both "heart" and "check" shows a
    // heart. The sprite name must already be in lower case, and the returned pointer stays valid
    // because the glyphs are string literals.
    static const struct {
        const char* word;
        const char* glyph;
    } kIcons[] = {{"star", "\u2605"},  {"heart", "\u2665"}, {"check", "\u2713"}, {"tick", "\u2713"},
                  {"close", "\u2715"}, {"cross", "\u2715"}, {"arrow", "\u2192"}, {"next", "\u2192"},
                  {"hand", "\u21c6"},  {"drag", "\u21c6"},  {"swipe", "\u21c6"}, {"gesture", "\u21c6"}};
    for (const auto& i : kIcons)
        if (sprite.find(i.word) != std::string::npos) return i.glyph;
    return nullptr;
}

bool IsCoin(const std::string& sprite) { return Has(sprite, {"coin", "money", "gold", "cash"}); }

// An image as the player sees it: a shape, a coin, or a symbol.
void DrawImage(GlRenderer& r, const Quad& q, Vector2 size, const Image& image, Color color, bool isButton, float ppu) {
    // Tries coin, then symbol, then plain shape, so "gold_star" is drawn as a coin. Filled images
    // skip the first two, because neither of those branches applies a fill.
    const std::string sprite = Lower(image.sprite);
    if (IsCoin(sprite) && image.type != ImageType::Filled) {
        // A nearly white tint means the sprite's own colour was expected, so gold stands in for
        // it; a real tint is kept. Alpha passes through in both cases, so fades still work.
        const bool plain = color.r > 0.95f && color.g > 0.95f && color.b > 0.95f;
        const Color gold = plain ? Color{1.0f, 0.78f, 0.15f, color.a} : color;
        ShapeStyle coin;
        coin.kind = ShapeKind::Ellipse;
        coin.outline = std::min(size.x, size.y) * 0.12f;
        coin.gradient = 1.0f;
        r.DrawShape(q, size, gold, coin);
        return;
    }
    if (const char* glyph = IconGlyph(sprite); glyph && image.type != ImageType::Filled) {
        TextSpec label;
        label.text = glyph;
        // Nine tenths of the shorter side, so the symbol fits in a box that is not square.
        label.fontSize = std::min(size.x, size.y) * 0.9f;
        label.color = color;
        label.richText = false;
        label.wordWrap = false;
        r.DrawText(q, size, label, ppu);
        return;
    }
    r.DrawShape(q, size, color, ImageStyle(image, size, isButton));
}

TextSpec TextOf(const Text& text, Color color) {
    TextSpec label;
    label.text = text.text;
    label.fontSize = text.fontSize;
    label.color = color;
    // The cast goes by number, so both enums must list the anchors in the same order. Reordering
    // one would move text without a compile error.
    label.anchor = static_cast<TextAnchor>(static_cast<int>(text.alignment));
    label.richText = text.richText;
    label.wordWrap = text.wordWrap;
    return label;
}

// The button must sit on the same object as the graphic and name it as its target; a button that
// targets a graphic on another object is not found here.
bool IsButtonGraphic(const Graphic& g) {
    for (Button* b : g.gameObject().GetComponents<Button>())
        if (b->target() == &g) return true;
    return false;
}

}  // namespace

void SceneDrawer::Draw(Engine& e, int width, int height) {
    // Reset here because DrawWorld adds to the counts once for each camera it draws.
    stats_ = {};
    Camera* cam = Camera::main(e);
    // An overlay camera must not serve as the main view, so the first ordinary camera takes its
    // place. If there is none, cam stays null and the frame has a plain background, the screen UI
    // and the overlays.
    if (!cam || cam->overlay) {
        cam = nullptr;
        for (Camera* c : Camera::allCameras(e))
            if (!c->overlay) {
                cam = c;
                break;
            }
    }
    Color sky = cam ? cam->backgroundColor : Color{0.19f, 0.30f, 0.47f, 1};
    // Advanced before any drawing, so a track stamped with this number belongs to a body met in
    // this frame. The clean-up at the end relies on that.
    ++frame_;
    // What is switched on, in the scene's order, read once for the frame (no search of the scene).
    DrawnLists& lists = e.GetSystem<DrawnLists>();
    // Cleared and refilled each frame, because the pointers are not owned and an object may be
    // gone by the next frame.
    renderers_.clear();
    lists.renderers.ForEach([this](Renderer& r) { renderers_.push_back(&r); });
    particles_.clear();
    lists.particles.ForEach([this](ParticleSystem& p) { particles_.push_back(&p); });
    texts_.clear();
    lists.texts.ForEach([this](Text& t) { texts_.push_back(&t); });
    ui_ = e.GetSystem<UISystem>().DrawList();
    renderer_.BeginFrame(width, height, sky);
    // The background has already been set by BeginFrame, so with Nothing the world and its labels
    // are skipped but the UI still appears.
    if (cam && cam->clearFlags != CameraClearFlags::Nothing) {
        DrawWorld(e, *cam, width, height);
        DrawWorldUI(width, height);
    }
    DrawScreenUI(e, width, height);
    stats_.uiDrawCalls = renderer_.uiQuadCount();
    // Models standing on a screen (display platforms) come last, over the UI, each in its viewport.
    const float sx = static_cast<float>(width) / static_cast<float>(std::max(1, Screen::width(e)));
    const float sy = static_cast<float>(height) / static_cast<float>(std::max(1, Screen::height(e)));
    // pixelRect is in Screen units and is scaled to the target: with a Screen width of 1080 and a
    // target of 540, x = 200 becomes 100. This pass overwrites viewProjection_, which is harmless
    // here because DrawWorldUI has finished.
    for (Camera* over : Camera::overlayCameras(e)) {
        const Rect px = over->pixelRect();
        const int x = static_cast<int>(std::lround(px.x * sx)), y = static_cast<int>(std::lround(px.y * sy));
        // A tiny rectangle could round to 0; one pixel keeps the viewport from being empty.
        const int w = std::max(1, static_cast<int>(std::lround(px.width * sx)));
        const int h = std::max(1, static_cast<int>(std::lround(px.height * sy)));
        renderer_.BeginOverlay(x, y, w, h);
        DrawWorld(e, *over, w, h);
        renderer_.EndOverlay();
    }
    ui_.clear();
    // Bodies no camera drew this frame are forgotten.
    for (auto it = tracks_.begin(); it != tracks_.end();)
        it = it->second.frame == frame_ ? std::next(it) : tracks_.erase(it);
}

// Runs once for the main camera and once per overlay camera. Bodies and shapes go first, then
// lines, then particles, and FlushMeshes closes the pass.
void SceneDrawer::DrawWorld(Engine& e, Camera& cam, int width, int height) {
    Transform& ct = cam.transform();
    // The camera's own scale is replaced by one, which keeps the matrix a pure rotation and move,
    // as InverseRigid needs.
    Mat4 view = Mat4::TRS(ct.position(), ct.rotation(), Vector3::one()).InverseRigid();
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(1, height));
    // orthographicSize is half the visible height, so half the width is that times the aspect.
    Mat4 proj = cam.orthographic ? Mat4::OrthoView(cam.orthographicSize * aspect, cam.orthographicSize,
                                                   cam.nearClipPlane, cam.farClipPlane)
                                 : Mat4::Perspective(cam.fieldOfView, aspect, cam.nearClipPlane, cam.farClipPlane);
    renderer_.SetCamera(view, proj, ct.position());
    // Outside overlays, both fog distances are bounded by the far plane: a far plane of 100 gives
    // 50 and 100, one of 1000 gives 90 and 260.
    if (cam.overlay)
        renderer_.SetFog(cam.backgroundColor, 0, 0);
    else
        renderer_.SetFog(cam.backgroundColor, std::min(90.0f, cam.farClipPlane * 0.5f),
                         std::min(260.0f, cam.farClipPlane));
    viewProjection_ = proj * view;
    const double clock = e.time().time;

    for (Renderer* r : renderers_) {
        if (!cam.DrawsLayer(r->gameObject().layer)) continue;
        const MeshShape* shape = r->shape();
        if (!shape) continue;
        // A weapon in a hand, and the parts a figure wears, are drawn with the figure.
        if (shape->meshName.rfind("held:", 0) == 0 || shape->meshName.rfind("worn:", 0) == 0) continue;
        auto mat = r->sharedMaterial();
        const Color c = mat ? mat->color : Color::white();
        // Comes before the tracking below, so a fully faded body is not stamped here, and its
        // track is dropped at the end of the frame unless another camera stamps it.
        if (c.a <= 0.002f) continue;
        Transform& t = r->transform();
        const Mat4 object = Mat4::TRS(t.position(), t.rotation(), t.lossyScale());
        if (dynamic_cast<SkinnedMeshRenderer*>(r)) {
            const Animator* anim = r->gameObject().GetComponentInParent<Animator>();
            // attachOrder gives each body a fixed seed, so its rhythm does not change between
            // frames.
            const float seed = Unit(r->attachOrder());
            const Vector3 centre = t.TransformPoint(shape->center);
            // The first lookup creates the entry, and a frame of 0 marks it as new. A body that
            // was forgotten and comes back starts again in the same way.
            Track& track = tracks_[&r->gameObject()];
            // Speed is renewed only when the clock has moved on. In a paused game, or for a second
            // camera in the same frame, the old speed stays and there is no division by zero.
            // Moving 0.1 units in 0.05 seconds gives 2.
            if (track.frame != 0 && clock > track.time)
                track.speed = Vector3::Distance(centre, track.last) / static_cast<float>(clock - track.time);
            if (track.frame == 0 || clock > track.time) {
                track.last = centre;
                track.time = clock;
            }
            // Stamped before the view test below, so a body off screen keeps its speed and its
            // time of death.
            track.frame = frame_;
            Pose pose = PoseOf(anim, track.speed, 0);
            // Records the clock on the first dead frame and leaves it alone afterwards, so deadFor
            // grows from 0. A negative value means alive, and a revived body is set back to that.
            if (pose.dead && track.deadSince < 0) track.deadSince = clock;
            if (!pose.dead) track.deadSince = -1;
            pose.deadFor = pose.dead ? static_cast<float>(clock - track.deadSince) : 0;
            const float depth = view.m[2] * centre.x + view.m[6] * centre.y + view.m[10] * centre.z + view.m[14];
            // Height on screen in pixels, which picks the detail level in DrawPerson.
            // Orthographic: 2 units tall, a height of 1000 and a size of 5 give 200. In
            // perspective, proj.m[5] does the same job and depth shrinks the result, with a floor
            // of 0.1 against division by zero.
            const float tall = cam.orthographic ? shape->size.y * height / (2 * cam.orthographicSize)
                                                : shape->size.y * std::fabs(t.lossyScale().y) * proj.m[5] * 0.5f *
                                                      height / std::max(0.1f, depth);
            // Every part of a figure lies within 2.5 of its heights of the box's centre (the head-gear's
            // tip, an arm raised, the whole figure fallen over at its feet), a held weapon's parts
            // within twice its longest side beyond that; a figure whose ball is out of view is
            // passed over whole.
            const HeldWeapon held = HeldBy(r->gameObject());
            const Vector3 s = t.lossyScale();
            const float heldLongest = held.has ? std::max({held.size.x, held.size.y, held.size.z}) : 0.0f;
            // For a body 0.5 by 1.8 by 0.5 holding a weapon whose longest side is 1, this is 3 *
            // 1.8 + 2 = 7.4. A taller figure scales the weapon's share up by its height over 1.8.
            const float reach = 3.0f * std::max({shape->size.x, shape->size.y, shape->size.z, 0.05f}) +
                                2.0f * heldLongest * std::max(0.05f, shape->size.y) / 1.8f;
            // Uses the largest scale axis, so the ball still covers a body that is stretched
            // unevenly.
            if (renderer_.OutsideView(centre, reach * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)})))
                continue;
            const MeshRenderer* worn = WornBy(r->gameObject());
            const auto& mats = worn ? worn->sharedMaterials() : r->sharedMaterials();
            // Swaps the prefix so that worn parts go through the same parser as a figure's own
            // mesh name: "worn:abc" becomes "figure:abc". The second material gives the accent, or
            // dark grey if it is missing.
            const FigureLook look =
                ParseFigureLook(worn ? "figure:" + worn->mesh.meshName.substr(5) : shape->meshName,
                                mats.size() > 1 && mats[1] ? mats[1]->color : Color{0.3f, 0.3f, 0.3f, 1});
            // The worn parts colour the figure until it dies; then it greys as every body does.
            const Color body = worn && !pose.dead && !mats.empty() && mats[0] ? mats[0]->color : c;
            // DrawPerson expects a frame at the centre of the box and an unscaled size, because
            // the object's matrix already carries the scale.
            DrawPerson(renderer_, object * Translate(shape->center), shape->size, body, pose, seed,
                       static_cast<float>(clock), tall, look, held);
            // A soft shadow at the feet.
            const Vector3 feet = t.TransformPoint(shape->center - Vector3{0, shape->size.y * 0.5f, 0});
            // At least 0.3 of the height, so a thin body still has a shadow: 0.4 wide and 1.8 tall
            // gives 0.54.
            const float rad = std::max(shape->size.x, shape->size.y * 0.3f) * std::fabs(t.lossyScale().x);
            // Raised by 0.02 so it does not flicker against a floor at the same height, and given
            // no rotation so it stays level however the body turns.
            renderer_.DrawMesh(Mesh::Disc,
                               Mat4::TRS(feet + Vector3{0, 0.02f, 0}, Quaternion::identity(), {rad, 1, rad}),
                               {0, 0, 0, 0.22f * c.a});
            continue;
        }
        const Vector3 unit = UnitExtent(shape->primitive);
        // Dividing by the unit mesh's size gives the scale: a cylinder of size {1, 4, 1} gets {1,
        // 2, 1}, and a plane of size {5, 1, 5} gets {0.5, 1, 0.5}.
        const Vector3 scale{shape->size.x / unit.x, shape->size.y / unit.y, shape->size.z / unit.z};
        renderer_.DrawMesh(ToMesh(shape->primitive), object * Mat4::TRS(shape->center, Quaternion::identity(), scale),
                           c);
    }

    for (Renderer* r : renderers_) {
        if (r->shape()) continue;  // line renderers are the ones with no shape
        auto* line = dynamic_cast<LineRenderer*>(r);
        if (!line) continue;
        const int n = line->positionCount();
        if (n < 2 || !cam.DrawsLayer(line->gameObject().layer)) continue;
        // A loop has one more segment, from the last point back to the first. With 4 points, i = 3
        // joins point 3 to point (3 + 1) % 4 = 0.
        const int segments = line->loop ? n : n - 1;
        for (int i = 0; i < segments; ++i) {
            Vector3 a = line->GetPosition(i), b = line->GetPosition((i + 1) % n);
            if (!line->useWorldSpace) {
                a = line->transform().TransformPoint(a);
                b = line->transform().TransformPoint(b);
            }
            // Width and colour are sampled at the segment's middle: with 4 segments k is 0.125,
            // 0.375, 0.625 and 0.875.
            const float k = (i + 0.5f) / static_cast<float>(segments);
            const float w = Mathf::Lerp(line->startWidth, line->endWidth, k) * line->widthMultiplier;
            // The floor of 0.02 keeps a line that tapers to nothing from vanishing.
            renderer_.DrawLine(a, b, line->colorGradient.Evaluate(k), std::max(0.02f, w));
        }
    }
    DrawParticles(cam);
    // Has to follow the particles, and to come before the counters are read, so that they cover
    // everything this camera drew.
    renderer_.FlushMeshes();
    stats_.meshInstances += renderer_.lastInstanceCount();
    stats_.drawCalls += renderer_.lastDrawCalls();
    stats_.triangles += renderer_.lastTriangles();
}

// No particle is stored. Each position is worked out again from the system's time and a seeded
// hash, so cameras drawing the same frame agree and a paused system stands still.
void SceneDrawer::DrawParticles(const Camera& cam) {
    for (ParticleSystem* ps : particles_) {
        if (!ps->IsAlive() || !cam.DrawsLayer(ps->gameObject().layer)) continue;
        const auto& m = ps->main();
        Transform& t = ps->transform();
        // The floors on life and duration keep the divisions below finite.
        const float life = std::max(0.05f, m.startLifetime);
        const float duration = std::max(0.05f, m.duration);
        const std::uint64_t id = ps->attachOrder() * 31u;
        const Vector3 box = t.lossyScale();
        const float thinnest = std::min({std::fabs(box.x), std::fabs(box.y), std::fabs(box.z)});
        const float widest = std::max({std::fabs(box.x), std::fabs(box.y), std::fabs(box.z)});
        Color c = m.startColor;
        // Time for a looping system includes the completed loops, so a spark born late in one loop
        // carries on into the next instead of vanishing at the wrap.
        if (m.loop) {
            // Scenery that keeps going: sparks rising through the box, and a glowing sheet when it is flat.
            const float T = ps->completedLoops() * duration + ps->time();
            // Flat means the thinnest side is under 35% of the widest: a box of {4, 3, 0.2}
            // qualifies, since 0.2 is below 1.4. A zero-sized box is ruled out first.
            if (widest > 0 && thinnest < 0.35f * widest && ps->isPlaying()) {
                const Mat4 object = Mat4::TRS(t.position(), t.rotation(), box);
                renderer_.DrawMesh(Mesh::Cube, object, {c.r, c.g, c.b, 0.38f * c.a});
                // A brighter band along the bottom, from -0.5 to -0.34 of the box's height,
                // slightly larger than the sheet so that it shows around it.
                renderer_.DrawMesh(Mesh::Cube,
                                   object * Mat4::TRS({0, -0.42f, 0}, Quaternion::identity(), {1.02f, 0.16f, 1.3f}),
                                   {std::min(1.0f, c.r + 0.25f), std::min(1.0f, c.g + 0.25f),
                                    std::min(1.0f, c.b + 0.25f), 0.55f * c.a});
            }
            // Aims for about 24 sparks alive at once: a duration of 1 and a life of 2 give 12 per
            // cycle. The clamp holds extreme ratios between 4 and 48.
            const int perCycle = std::clamp(static_cast<int>(24 * duration / life), 4, 48);
            const float period = duration / static_cast<float>(perCycle);
            // Finds the sparks still alive without visiting older ones. With T = 3, life = 2 and
            // period = 0.25, first is 5 and last is 12, so 8 are drawn. The loop starts at 0 or
            // later, as nothing was born before the start.
            const long first = static_cast<long>(std::floor((T - life) / period)) + 1;
            const long last = static_cast<long>(std::floor(T / period));
            for (long k = std::max(0L, first); k <= last; ++k) {
                const float age = T - static_cast<float>(k) * period;
                // Catches a spark that rounding in the two floor calls let in at either end.
                if (age < 0 || age >= life) continue;
                // The seed depends on the spark's number, so it keeps its place for its whole
                // life. Steps of 7 keep s + 1 and s + 2 apart from those of the next spark.
                const std::uint64_t s = id + static_cast<std::uint64_t>(k % 4096) * 7u;
                const float f = age / life;
                // In the box's own space, from -0.5 to 0.5: x and z are fixed by the seed while y
                // climbs from bottom to top over the life.
                const Vector3 local{Unit(s + 1) - 0.5f, -0.5f + f, Unit(s + 2) - 0.5f};
                const Vector3 p = t.TransformPoint(local);
                const float size = std::max(0.04f, 0.18f * m.startSize * (1.0f - 0.6f * f));
                renderer_.DrawMesh(Mesh::Sphere, Mat4::TRS(p, Quaternion::identity(), {size, size, size}),
                                   {std::min(1.0f, c.r + 0.3f), std::min(1.0f, c.g + 0.3f), std::min(1.0f, c.b + 0.3f),
                                    c.a * (1.0f - f)});
            }
            continue;
        }
        // A one-shot burst from the centre; sparks keep flying a little after the emission stops.
        float T = ps->time();
        if (!ps->isPlaying() && !ps->isPaused()) T = duration + 0.5f * life;  // lingering: the last of it
        const Vector3 origin = t.position();
        const int count = 14;
        for (int i = 0; i < count; ++i) {
            // Including playCount gives each replay a new scatter, while within one play the same
            // i keeps the same path.
            const std::uint64_t s =
                id + static_cast<std::uint64_t>(i) * 13u + static_cast<std::uint64_t>(ps->playCount()) * 977u;
            // Births are spread over the first quarter of the duration: with a duration of 2, the
            // last of the 14 appears at about 0.46 seconds.
            const float emitted = duration * 0.25f * static_cast<float>(i) / count;
            const float age = T - emitted;
            if (age < 0 || age >= life) continue;
            const float f = age / life;
            const float yaw = Unit(s + 3) * Mathf::PI * 2;
            const float up = 0.25f + 0.75f * Unit(s + 4);
            // The steeper the climb, the narrower the spread: up = 0.25 leaves 0.85 sideways, up =
            // 1 leaves 0.4.
            const Vector3 dir{std::cos(yaw) * (1 - up * 0.6f), up, std::sin(yaw) * (1 - up * 0.6f)};
            // Start speed is capped at 12, so a setting of 20 gives between 2.1 and 4.5 units per
            // second.
            const float speed = std::min(m.startSpeed, 12.0f) * (0.35f + 0.4f * Unit(s + 5)) * 0.5f;
            // Drag takes off up to 40% of the distance by the end of life, and the last term pulls
            // straight down in world space, whatever the emitter's rotation.
            const Vector3 p = origin + dir * (speed * age * (1.0f - 0.4f * f)) - Vector3{0, 2.0f * age * age, 0};
            const float size = std::max(0.04f, 0.22f * m.startSize * (1.0f - 0.7f * f));
            renderer_.DrawMesh(Mesh::Cube,
                               Mat4::TRS(p, Quaternion::Euler(age * 300 + yaw * 50, age * 200, 0), {size, size, size}),
                               {c.r, c.g, c.b, c.a * (1.0f - f * f)});
        }
    }
}

// Needs viewProjection_ from the main camera's DrawWorld, with the same width and height, or sizes
// in pixels come out wrong.
void SceneDrawer::DrawWorldUI(int width, int height) {
    renderer_.BeginWorldUI();
    auto drawText = [&](const Text& text, const std::array<Vector3, 4>& c, Color color) {
        const Vector2 size = const_cast<Text&>(text).rectTransform().rect().size();
        if (size.x <= 0 || size.y <= 0) return;
        bool v0 = false, v1 = false;
        // Corners 0 and 1 span the quad's height, so their distance in pixels over size.y is
        // pixels per unit. If either is behind the camera, that distance means nothing and the
        // text is skipped.
        const Vector2 a = Project(viewProjection_, c[0], width, height, v0);
        const Vector2 b = Project(viewProjection_, c[1], width, height, v1);
        if (!v0 || !v1) return;
        const float ppu = (b - a).magnitude() / size.y;
        const float px = text.fontSize * ppu;
        // Below 5 pixels a label cannot be read, so it is not drawn.
        if (px < 5.0f) return;
        TextSpec label = TextOf(text, color);
        label.outline = true;
        // The stepped size sets the texture's resolution, while the corners still set the size on
        // screen. Font size 36 at 0.5 pixels per unit is 18 pixels, which is passed on as 18 / 36.
        renderer_.DrawText(c, size, label, QuantisedPixels(px) / text.fontSize);
        ++stats_.uiItems;
    };
    for (const UIDrawItem& item : ui_) {
        if (!item.canvas || item.canvas->isScreenSpace()) continue;
        if (auto* image = dynamic_cast<Image*>(item.graphic)) {
            // Health bars of enemies far down the road or behind the camera: most of a level's world
            // images at any moment, and each a draw call of its own. One wholly out of view is passed
            // over (a ball half as big again as the quad: an icon's glyph stays inside it).
            const Vector3 mid = (item.corners[0] + item.corners[1] + item.corners[2] + item.corners[3]) * 0.25f;
            float reach = 0;
            for (const Vector3& corner : item.corners) reach = std::max(reach, Vector3::Distance(corner, mid));
            if (renderer_.OutsideView(mid, reach * 1.5f)) continue;
            const Vector2 size = image->rectTransform().rect().size();
            bool v0 = false, v1 = false;
            const Vector2 a = Project(viewProjection_, item.corners[0], width, height, v0);
            const Vector2 b = Project(viewProjection_, item.corners[1], width, height, v1);
            // Unlike text, an image with a corner behind the camera is still drawn; it falls back
            // to 1 pixel per unit, since no measure is available.
            const float ppu = v0 && v1 && size.y > 0 ? (b - a).magnitude() / size.y : 1.0f;
            DrawImage(renderer_, item.corners, size, *image, item.color, IsButtonGraphic(*image), std::max(0.05f, ppu));
            ++stats_.uiItems;
        } else if (auto* text = dynamic_cast<Text*>(item.graphic)) {
            drawText(*text, item.corners, item.color);
        }
    }
    // Labels standing in the world on no canvas at all.
    for (Text* text : texts_) {
        // Text on a canvas is left to the UI list above, so it is not drawn twice.
        if (text->canvas()) continue;
        drawText(*text, text->rectTransform().GetWorldCorners(), text->color);
    }
}

void SceneDrawer::DrawScreenUI(Engine& e, int width, int height) {
    renderer_.BeginScreenUI();
    const float sx = static_cast<float>(width) / static_cast<float>(std::max(1, Screen::width(e)));
    const float sy = static_cast<float>(height) / static_cast<float>(std::max(1, Screen::height(e)));
    for (const UIDrawItem& item : ui_) {
        if (!item.canvas || !item.canvas->isScreenSpace()) continue;
        Quad q = item.corners;
        // Moves the corners from Screen units to target pixels and flattens them to z = 0. The
        // size below stays in the item's own units, so radii and fonts keep their proportions.
        for (Vector3& p : q) p = {p.x * sx, p.y * sy, 0};
        const Vector2 size = item.graphic->rectTransform().rect().size();
        // Also protects the divisions by size.y below.
        if (size.x <= 0 || size.y <= 0) continue;
        if (auto* image = dynamic_cast<Image*>(item.graphic)) {
            DrawImage(renderer_, q, size, *image, item.color, IsButtonGraphic(*image),
                      (q[1] - q[0]).magnitude() / size.y);
            ++stats_.uiItems;
        } else if (auto* text = dynamic_cast<Text*>(item.graphic)) {
            // The true ratio is used here without rounding to steps, as this text does not change
            // size when the camera moves.
            const float ppu = (q[1] - q[0]).magnitude() / size.y;
            renderer_.DrawText(q, size, TextOf(*text, item.color), ppu);
            ++stats_.uiItems;
        }
    }
}

}  // namespace engine::gl
