#pragma once
// The primitive meshes the window draws, as vertex data (position and normal, six floats a vertex)
// and triangle indices, ready for upload.
#include <vector>

#include "platform/window/GlRenderer.h"

namespace engine::gl {

struct MeshGeometry {
    std::vector<float> vertices;
    std::vector<unsigned> indices;
};

// Unit sizes: cube 1, sphere diameter 1, capsule and cylinder 2 tall, plane 10 wide.
MeshGeometry BuildGeometry(Mesh mesh);

// Whether the shape is closed (its back faces are never seen from outside); the triangles of every
// mesh wind counter-clockwise seen from outside.
bool IsClosed(Mesh mesh);

// The mesh to draw for `mesh` placed by `model`: a round shape small on screen is drawn with a cheaper
// version of itself, with fewer sides the smaller it is (the software rasteriser's work on the main
// thread grows with the triangles, and at those sizes the two outlines differ by under a pixel). `pixelsPerUnit` is the
// 3D view's pixels for one unit at distance 1 (the projection's vertical scale times half the view's height).
Mesh MeshForSize(Mesh mesh, const Mat4& model, const Mat4& viewProjection, float pixelsPerUnit);

// True only when every point of `mesh` placed by `model` lies outside `view`: nothing of it can show.
bool OutsideView(const ViewVolume& view, Mesh mesh, const Mat4& model);

}  // namespace engine::gl
