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

}  // namespace engine::gl
