#pragma once
// The parts that make each figure its own silhouette: head-gear, the shape of its clothing and the
// weapon in its hand. A figure's mesh name reads "figure:<head-gear>:<clothing>"; its accent colour is
// its second material; a weapon is a mesh named "held:<shape>" under the figure's "WeaponSlots".
#include <string>

#include "platform/Math.h"
#include "platform/window/GlMath.h"
#include "platform/window/GlRenderer.h"

namespace engine::gl {

struct FigureLook {
    std::string headgear, clothing;
    Color accent{0.3f, 0.3f, 0.3f, 1};
};

struct HeldWeapon {
    bool has = false;
    std::string shape;
    Vector3 size{0.1f, 0.1f, 0.5f};
    Color colour{0.5f, 0.5f, 0.5f, 1}, accent{0.3f, 0.3f, 0.3f, 1};
};

// Empty parts for a mesh name that is not a figure's.
FigureLook ParseFigureLook(const std::string& meshName, Color accent);

// `head` is the head's frame (its centre, unrotated body axes) and `size` its diameter.
void DrawHeadgear(GlRenderer& r, const Mat4& head, float size, const FigureLook& look, Color body);
// `hips` is the frame at the hips; `H` the figure's height, `torsoR` the torso's radius.
void DrawClothing(GlRenderer& r, const Mat4& hips, float H, float torsoR, const FigureLook& look);
// `hand` is the frame at the hand, its -y along the arm away from the shoulder; `H` scales the weapon
// to the figure.
void DrawHeld(GlRenderer& r, const Mat4& hand, float H, const HeldWeapon& weapon);

}  // namespace engine::gl
