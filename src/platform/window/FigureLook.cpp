/*
 * Splits a figure's mesh name into a head-gear word and a clothing word, then builds each look
 * from a few scaled primitive meshes. ParseFigureLook fills the FigureLook that DrawHeadgear and
 * DrawClothing read, while DrawHeld works from its own HeldWeapon. Each draw function picks a
 * branch by exact word and multiplies the caller's frame by a local placement, so the parts follow
 * the head, hips or hand. The head and hips frames face +z, and no state is kept between calls. An
 * unknown head-gear or clothing word draws nothing, but an unknown weapon shape is drawn as a gun.
 */
#include "platform/window/FigureLook.h"

#include <algorithm>
#include <vector>

namespace engine::gl {
namespace {

// Local placement of one part: scaled on its own axes first, then turned by angles in degrees,
// then moved, so the offset is not affected by the part's scale or turn.
Mat4 At(Vector3 p, Vector3 s, Vector3 euler = {}) { return Mat4::TRS(p, Quaternion::Euler(euler), s); }

bool Is(const std::string& s, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (s == n) return true;
    return false;
}

// Scales the colour channels and leaves alpha alone. A factor above 1 brightens instead, and
// nothing is clamped here: 0.9 times 1.3 gives 1.17.
Color Darker(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

}  // namespace

// "figure:horns:robe" has its second colon at index 12, so the head-gear is the 5 characters from
// index 7 and the clothing is the rest from 13. Without a second colon the clothing stays empty,
// and a further colon would stay inside the clothing word. A name without the prefix returns the
// defaults and ignores the accent passed in.
FigureLook ParseFigureLook(const std::string& meshName, Color accent) {
    FigureLook look;
    if (meshName.rfind("figure:", 0) != 0) return look;
    const std::size_t a = meshName.find(':', 7);
    look.headgear = meshName.substr(7, a == std::string::npos ? std::string::npos : a - 7);
    if (a != std::string::npos) look.clothing = meshName.substr(a + 1);
    look.accent = accent;
    return look;
}

// Offsets and scales are all multiples of the head's diameter, so one recipe fits heads of any
// size.
void DrawHeadgear(GlRenderer& r, const Mat4& head, float d, const FigureLook& look, Color body) {
    const std::string& g = look.headgear;
    const Color c = look.accent;
    if (g.empty() || g == "none") return;
    if (Is(g, {"hair", "slick"})) {
        r.DrawMesh(Mesh::LowSphere, head * At({0, d * 0.12f, -d * 0.06f}, {d * 1.05f, d * 0.8f, d * 1.05f}),
                   Color{0.2f, 0.12f, 0.06f, 1});
    } else if (g == "horns") {
        r.DrawMesh(Mesh::LowSphere, head * At({0, d * 0.15f, 0}, {d * 1.1f, d * 0.7f, d * 1.1f}), c);
        // The side s flips both the offset and the roll, which makes the second horn a mirror
        // image of the first.
        for (float s : {-1.0f, 1.0f})
            r.DrawMesh(Mesh::Cone,
                       head * At({s * d * 0.55f, d * 0.45f, 0}, {d * 0.22f, d * 0.6f, d * 0.22f}, {0, 0, -s * 35}),
                       Color{0.95f, 0.92f, 0.8f, 1});
    } else if (g == "crest") {
        r.DrawMesh(Mesh::LowSphere, head * At({0, d * 0.12f, 0}, {d * 1.1f, d * 0.85f, d * 1.1f}),
                   Color{0.85f, 0.65f, 0.2f, 1});
        r.DrawMesh(Mesh::Cube, head * At({0, d * 0.7f, -d * 0.1f}, {d * 0.14f, d * 0.55f, d * 1.1f}), c);
    } else if (Is(g, {"greathelm", "trooper", "helmet", "combat", "kettle"})) {
        // The two full helms enclose the head in a cylinder and get a dark eye slit in front; the
        // others are a dome raised to leave the face free.
        const bool full = Is(g, {"greathelm", "trooper"});
        r.DrawMesh(full ? Mesh::Cylinder : Mesh::LowSphere,
                   head * At({0, full ? 0.0f : d * 0.18f, 0},
                             full ? Vector3{d * 1.1f, d * 0.55f, d * 1.1f} : Vector3{d * 1.15f, d * 0.85f, d * 1.15f}),
                   g == "trooper" ? Color{0.96f, 0.96f, 0.96f, 1} : c);
        if (g == "kettle") r.DrawMesh(Mesh::Cylinder, head * At({0, d * 0.2f, 0}, {d * 1.7f, d * 0.03f, d * 1.7f}), c);
        if (full)
            r.DrawMesh(Mesh::Cube, head * At({0, 0, d * 0.5f}, {d * 0.7f, d * 0.1f, d * 0.1f}),
                       Color{0.1f, 0.1f, 0.1f, 1});
    } else if (g == "feathers") {
        r.DrawMesh(Mesh::Cylinder, head * At({0, d * 0.25f, 0}, {d * 1.05f, d * 0.06f, d * 1.05f}),
                   Color{0.8f, 0.2f, 0.1f, 1});
        // Five feathers, from -0.28 to 0.28 diameters across and rolled from -24 to 24 degrees.
        // For i = -1 the remainder is -1, which still counts as true, so both odd feathers take
        // the accent and the three even ones are pale.
        for (int i = -2; i <= 2; ++i)
            r.DrawMesh(
                Mesh::Cone,
                head * At({i * d * 0.14f, d * 0.75f, -d * 0.3f}, {d * 0.12f, d * 0.8f, d * 0.05f}, {0, 0, i * 12.0f}),
                i % 2 ? c : Color{0.95f, 0.95f, 0.9f, 1});
    } else if (Is(g, {"hood", "wrap", "bandana"})) {
        r.DrawMesh(Mesh::LowSphere, head * At({0, d * 0.05f, -d * 0.04f}, {d * 1.15f, d * 1.1f, d * 1.15f}), c);
        // The face plate sits in front of the cloth, which would otherwise cover the face; a
        // bandana goes without it.
        if (g != "bandana")
            r.DrawMesh(Mesh::Cube, head * At({0, d * 0.05f, d * 0.5f}, {d * 0.8f, d * 0.18f, d * 0.08f}),
                       Color{1.0f, 0.85f, 0.7f, 1});
    } else if (Is(g, {"tricorn", "fedora", "peaked", "cap", "beret"})) {
        const float brim = g == "fedora" ? 1.6f : g == "tricorn" ? 1.7f : 1.3f;
        // For a cap or peaked hat the brim slides forward, so it shows as a peak over the face
        // instead of an even rim.
        r.DrawMesh(
            Mesh::Cylinder,
            head * At({0, d * 0.38f, g == "cap" || g == "peaked" ? d * 0.2f : 0}, {d * brim, d * 0.03f, d * brim}), c);
        r.DrawMesh(g == "beret" ? Mesh::LowSphere : Mesh::Cylinder,
                   head * At({0, d * 0.55f, 0}, {d * 0.95f, g == "beret" ? d * 0.35f : d * 0.2f, d * 0.95f}),
                   Darker(c, 0.85f));
        if (g == "tricorn")
            for (float s : {-1.0f, 1.0f})
                r.DrawMesh(Mesh::Cone, head * At({s * d * 0.7f, d * 0.5f, 0}, {d * 0.25f, d * 0.35f, d * 0.25f}), c);
    } else if (Is(g, {"gasmask", "mask", "visor"})) {
        r.DrawMesh(Mesh::LowSphere, head * At({0, d * 0.1f, 0}, {d * 1.1f, d * 1.0f, d * 1.1f}), Darker(c, 0.8f));
        r.DrawMesh(g == "visor" ? Mesh::Cube : Mesh::Cylinder,
                   head * At({0, g == "visor" ? d * 0.1f : -d * 0.15f, d * 0.5f}, {d * 0.7f, d * 0.25f, d * 0.2f},
                             {g == "visor" ? 0.0f : 90.0f, 0, 0}),
                   g == "visor" ? Color{0.3f, 0.9f, 1.0f, 1} : Color{0.15f, 0.15f, 0.15f, 1});
    } else if (Is(g, {"antenna", "antennae"})) {
        // A single antenna also boxes the head in with a cube of the body's colour, a little
        // larger than the head.
        if (g == "antenna") r.DrawMesh(Mesh::Cube, head * At({0, 0, 0}, {d * 1.05f, d * 1.05f, d * 1.05f}), body);
        const float sides[] = {-1.0f, 1.0f, 0.0f};
        // With s = 0 the sideways offset and the tilt both vanish, so the one stalk stands upright
        // in the middle; the pair uses -1 and 1 to lean apart symmetrically.
        for (const float s : g == "antenna" ? std::vector<float>{sides[2]} : std::vector<float>{sides[0], sides[1]}) {
            r.DrawMesh(Mesh::Cylinder,
                       head * At({s * d * 0.25f, d * 0.75f, 0}, {d * 0.06f, d * 0.3f, d * 0.06f}, {0, 0, -s * 20}),
                       Darker(c, 0.8f));
            r.DrawMesh(Mesh::LowSphere, head * At({s * d * 0.45f, d * 1.1f, 0}, {d * 0.22f, d * 0.22f, d * 0.22f}), c);
        }
    } else if (g == "bubble") {
        // Wide enough to enclose the whole head, hence the low alpha: the head can only show
        // through if the renderer blends it.
        r.DrawMesh(Mesh::LowSphere, head * At({0, d * 0.05f, 0}, {d * 1.6f, d * 1.6f, d * 1.6f}),
                   Color{0.7f, 0.9f, 1.0f, 0.35f});
    } else if (g == "tiara") {
        r.DrawMesh(Mesh::Cone, head * At({0, d * 0.62f, d * 0.1f}, {d * 0.35f, d * 0.45f, d * 0.12f}), c);
        r.DrawMesh(Mesh::LowSphere, head * At({0, d * 0.15f, -d * 0.1f}, {d * 1.1f, d * 0.9f, d * 1.1f}),
                   Color{0.95f, 0.8f, 0.3f, 1});
    } else if (g == "wizardhat") {
        r.DrawMesh(Mesh::Cylinder, head * At({0, d * 0.35f, 0}, {d * 1.6f, d * 0.03f, d * 1.6f}),
                   Color{0.3f, 0.15f, 0.6f, 1});
        r.DrawMesh(Mesh::Cone, head * At({0, d * 1.0f, 0}, {d * 0.95f, d * 1.3f, d * 0.95f}),
                   Color{0.3f, 0.15f, 0.6f, 1});
    } else if (g == "pigtails") {
        r.DrawMesh(Mesh::LowSphere, head * At({0, d * 0.12f, -d * 0.05f}, {d * 1.05f, d * 0.8f, d * 1.05f}),
                   Color{0.35f, 0.2f, 0.1f, 1});
        for (float s : {-1.0f, 1.0f})
            r.DrawMesh(Mesh::LowSphere,
                       head * At({s * d * 0.62f, -d * 0.05f, -d * 0.1f}, {d * 0.42f, d * 0.55f, d * 0.42f}),
                       Color{0.35f, 0.2f, 0.1f, 1});
    } else if (g == "nemes") {
        // Set back so that the face stays clear: with a unit cube the front is at -0.15 + 0.45 =
        // 0.3 diameters, behind the head's own front at 0.5.
        r.DrawMesh(Mesh::Cube, head * At({0, -d * 0.1f, -d * 0.15f}, {d * 1.3f, d * 1.3f, d * 0.9f}),
                   Color{0.2f, 0.35f, 0.8f, 1});
        r.DrawMesh(Mesh::Cylinder, head * At({0, d * 0.45f, 0}, {d * 1.1f, d * 0.08f, d * 1.1f}),
                   Color{0.95f, 0.8f, 0.25f, 1});
    } else if (g == "leaves") {
        r.DrawMesh(Mesh::Cone, head * At({0, d * 0.6f, 0}, {d * 0.9f, d * 0.5f, d * 0.9f}), c);
    }
}

// Heights are fractions of H measured from the hips, and widths mostly follow torsoR, so a stout
// figure gets wider clothes but not longer ones.
void DrawClothing(GlRenderer& r, const Mat4& hips, float H, float torsoR, const FigureLook& look) {
    const std::string& k = look.clothing;
    const Color c = look.accent;
    if (k.empty() || k == "plain") return;
    if (Is(k, {"leaves", "skirt", "kilt", "fringe"})) {
        // A flared skirt from the waist down to the knees.
        r.DrawMesh(Mesh::Cone, hips * At({0, -0.06f * H, 0}, {torsoR * 3.2f, 0.3f * H, torsoR * 2.8f}), c);
    } else if (Is(k, {"robe", "dress", "coat", "cape"})) {
        if (k == "cape") {
            r.DrawMesh(Mesh::Cube,
                       hips * At({0, 0.08f * H, -torsoR * 1.05f}, {torsoR * 2.4f, 0.5f * H, 0.02f * H}, {-6, 0, 0}), c);
        } else {
            // Only the hem moves with this value. For a cone one unit tall about its centre, the
            // top stays at 0.24 H, while the bottom is at 0.08 H - down * H: -0.22 H for a coat
            // and -0.34 H for a robe or dress.
            const float down = k == "coat" ? 0.3f : 0.42f;
            r.DrawMesh(
                Mesh::Cone,
                hips * At({0, 0.16f * H - down * H * 0.5f, 0}, {torsoR * 3.4f, down * H + 0.16f * H, torsoR * 3.0f}),
                c);
        }
    } else if (Is(k, {"armour", "plates", "exo", "spacesuit", "fur", "vest"})) {
        const float w = k == "vest" ? 1.9f : 2.5f;
        r.DrawMesh(Mesh::Cube, hips * At({0, 0.2f * H, 0}, {torsoR * w, 0.26f * H, torsoR * 1.8f}), c);
        // Shoulder pieces go with the hard suits only; a vest or fur keeps just the body block.
        if (k != "vest" && k != "fur")
            for (float s : {-1.0f, 1.0f})
                r.DrawMesh(Mesh::LowSphere,
                           hips * At({s * torsoR * 1.35f, 0.31f * H, 0}, {torsoR * 1.1f, torsoR * 0.8f, torsoR * 1.1f}),
                           c);
    } else if (Is(k,
                  {"tunic", "tabard", "uniform", "suit", "hoodie", "overalls", "apron", "camo", "bodysuit", "wrap"})) {
        // A shirt of the accent colour over the torso, with a front panel or belt.
        r.DrawMesh(Mesh::LowCapsule, hips * At({0, 0.19f * H, 0}, {torsoR * 2.15f, 0.17f * H, torsoR * 1.8f}), c);
        r.DrawMesh(Mesh::Cube, hips * At({0, 0.07f * H, torsoR * 0.85f}, {torsoR * 1.6f, 0.035f * H, 0.02f * H}),
                   Darker(c, 0.6f));
        // The panel lies slightly further forward than the belt, so it stays visible where the two
        // meet. The 1.3 makes it lighter than the shirt.
        if (Is(k, {"tabard", "apron", "suit"}))
            r.DrawMesh(Mesh::Cube, hips * At({0, 0.2f * H, torsoR * 0.92f}, {torsoR * 0.7f, 0.24f * H, 0.015f * H}),
                       k == "suit" ? Color{0.95f, 0.95f, 0.95f, 1} : Darker(c, 1.3f));
    }
}

void DrawHeld(GlRenderer& r, const Mat4& hand, float H, const HeldWeapon& w) {
    if (!w.has) return;
    // Weapon sizes are meant for a figure 1.8 tall: at a height of 0.9 the factor is 0.5 and a
    // length of 0.5 becomes 0.25.
    const float k = H / 1.8f;
    const Vector3 s{w.size.x * k, w.size.y * k, w.size.z * k};
    const std::string& shape = w.shape;
    // Held at the grip: long guns and staves lie along the hand's forward axis, thrown things sit in it.
    if (Is(shape, {"sphere", "orb", "star", "disc"})) {
        // Moved half its height along -y, away from the arm, so that it rests against the hand
        // instead of being centred on it.
        r.DrawMesh(
            shape == "disc" || shape == "star" ? Mesh::Cylinder : Mesh::LowSphere,
            hand * At({0, -s.y * 0.5f, 0}, shape == "disc" || shape == "star" ? Vector3{s.x, s.y * 0.5f, s.z} : s),
            w.colour);
        return;
    }
    if (Is(shape, {"staff", "spear", "blade", "bow"})) {
        const bool upright = shape != "spear";
        // The largest dimension counts as the length, so it does not matter which axis the size
        // was given along.
        const float len = std::max({s.x, s.y, s.z});
        // The shaft is at most 0.08 k thick plus a fixed 0.02, which keeps a very thin weapon
        // visible. A spear is turned 90 degrees to point forward and shifted by a quarter of its
        // length, so more of it is ahead of the hand than behind.
        r.DrawMesh(Mesh::Cylinder,
                   hand * At({0, 0, upright ? 0.0f : len * 0.25f},
                             {std::min(s.x, 0.08f * k) + 0.02f, len * 0.5f, std::min(s.x, 0.08f * k) + 0.02f},
                             {upright ? 0.0f : 90.0f, 0, 0}),
                   w.colour);
        // The tip sits half a length from the shaft's centre: 0.5 of the length up a staff, and
        // 0.25 + 0.5 = 0.75 forward on a spear. A blade or bow has none.
        if (shape == "spear" || shape == "staff")
            r.DrawMesh(shape == "spear" ? Mesh::Cone : Mesh::LowSphere,
                       hand * At(upright ? Vector3{0, len * 0.5f, 0} : Vector3{0, 0, len * 0.75f},
                                 {0.09f * k, 0.14f * k, 0.09f * k}, {upright ? 0.0f : 90.0f, 0, 0}),
                       w.accent);
        return;
    }
    // Guns and tools: a body along the aim with the accent on the barrel's end.
    r.DrawMesh(Mesh::Cube, hand * At({0, -0.02f * k, s.z * 0.35f}, s), w.colour);
    // A unit cube centred at 0.35 of the length ends at 0.35 + 0.5 = 0.85, which is where this
    // block is centred.
    r.DrawMesh(Mesh::Cube, hand * At({0, -0.02f * k, s.z * 0.85f}, {s.x * 0.6f, s.y * 0.6f, s.z * 0.12f}), w.accent);
}

}  // namespace engine::gl
