#pragma once
// What the front end draws for 3D objects: materials and renderers holding a primitive shape.
// Nothing here draws; the window reads these each frame.
#include <memory>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/SceneList.h"

namespace engine {

// A material is an asset shared by every renderer that uses it; a renderer's own copy comes from
// Renderer::material(), so changing one enemy's colour never tints the others.
class Material {
  public:
    std::string name;
    Color color = Color::white();
    std::string mainTexture;  // texture name; empty draws the plain colour
    std::string shader = "Standard";

    explicit Material(std::string materialName = "Material", Color c = Color::white())
        : name(std::move(materialName)), color(c) {}

    static std::shared_ptr<Material> Create(std::string materialName, Color c = Color::white());
    // A copy named "<name> (Instance)", as a renderer makes for itself.
    std::shared_ptr<Material> Clone() const;
};

enum class PrimitiveType { Cube, Sphere, Capsule, Cylinder, Plane, Quad };

// The shape a mesh renderer draws, in the object's local space.
struct MeshShape {
    PrimitiveType primitive = PrimitiveType::Cube;
    Vector3 size{1, 1, 1};  // extents along local X, Y, Z
    Vector3 center{0, 0, 0};
    std::string meshName;  // a named model the front end may draw instead of the primitive
};

class Renderer : public Component {
  public:
    // Slot 0 of the shared list; null when the renderer has none.
    std::shared_ptr<Material> sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> m);
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> list);

    // This renderer's own copy of slot `index` (copied from the shared one on first use; a renderer with
    // no material gets a white default). Out-of-range indices are logged and return null.
    std::shared_ptr<Material> GetMaterial(int index = 0);
    Material& material() { return *GetMaterial(0); }
    // Assigns a material to slot 0 as a shared one; the next material() copies it again.
    void SetMaterial(std::shared_ptr<Material> m) { SetSharedMaterial(std::move(m)); }
    int materialCount() const { return static_cast<int>(materials_.size()); }

    // The shape to draw, if this renderer draws one (line renderers draw their points instead).
    virtual const MeshShape* shape() const { return nullptr; }

  protected:
    // Listed with the window's drawn renderers while switched on (final: a kind of renderer that
    // hooked these itself would drop out of the list).
    void OnEnable() final;
    void OnDisable() final;

  private:
    friend class DrawnLists;
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> owned_;  // slot holds this renderer's own copy
    SceneListEntry listed_;
};

class MeshRenderer : public Renderer {
  public:
    MeshShape mesh;
    const MeshShape* shape() const override { return &mesh; }
};

// A deformable character body; drawn like a mesh renderer, posed by the object's animator.
class SkinnedMeshRenderer : public Renderer {
  public:
    MeshShape mesh;
    const MeshShape* shape() const override { return &mesh; }
};

}  // namespace engine
