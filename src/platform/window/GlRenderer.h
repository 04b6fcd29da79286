#pragma once
// Draws lit primitive meshes (batched and instanced), UI shapes and text with OpenGL 3.3 core. The
// shaders use only what OpenGL ES 3.0 also runs, so the same code can serve a phone or browser build.
//
// UI quads are given by their four corners (lower-left, upper-left, upper-right, lower-right), so a
// rotated or tilted rectangle draws as it stands; in screen space the corners are pixels from the
// bottom-left corner (the UI's own frame), in world space they are world points.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/window/GlMath.h"
#include "platform/window/TextRenderer.h"

namespace engine::gl {

// The Low* shapes are cheap versions for things drawn by the hundred (crowd bodies); Disc is a flat
// round shape of diameter 1 lying in the XZ plane (shadows). A round shape only a few pixels across
// is drawn with a cheaper version of itself (see DrawMesh); LowCylinder, LowCone, TinyCapsule,
// MidCylinder, MidCone, SmallCapsule, LargeCylinder and LargeCone are only those stand-ins.
enum class Mesh {
    Cube,
    Sphere,
    Capsule,
    Cylinder,
    Plane,
    Quad,
    Cone,
    LowSphere,
    LowCapsule,
    Disc,
    LowCylinder,
    LowCone,
    TinyCapsule,
    MidCylinder,
    MidCone,
    SmallCapsule,
    LargeCylinder,
    LargeCone,
    Count
};

using Quad = std::array<Vector3, 4>;

enum class ShapeKind { Rect, Rounded, Ellipse };

// How much of a shape shows, as an image's fill amount does.
struct FillSpec {
    enum class Method { None, Horizontal, Vertical, Radial90, Radial180, Radial360 };
    Method method = Method::None;
    float amount = 1.0f;
    int origin = 0;
    bool clockwise = true;
};

struct ShapeStyle {
    ShapeKind kind = ShapeKind::Rect;
    float radius = 0;    // corner radius in the quad's own units (Rounded)
    float outline = 0;   // darker rim width in the quad's own units; 0: none
    float gradient = 0;  // 0..1: how much lighter the top is than the bottom
    FillSpec fill;
};

class GlRenderer {
  public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Needs a current OpenGL context. `fontPath` must hold every glyph the game's texts use.
    bool Init(const std::string& fontPath);
    const std::string& error() const { return error_; }

    void BeginFrame(int width, int height, Color clear);
    int width() const { return width_; }
    int height() const { return height_; }

    // ---- 3D ----
    void SetCamera(const Mat4& view, const Mat4& projection, Vector3 cameraPosition);
    // Fog fades far things into the sky colour; 0 end switches it off.
    void SetFog(Color color, float start, float end);
    // Queued; drawn by FlushMeshes, opaque ones batched by mesh, see-through ones back to front. A round
    // shape whose width on screen is under a few pixels is queued as its cheaper version; one wholly
    // outside the view is left out.
    void DrawMesh(Mesh mesh, const Mat4& model, Color color);
    // Whether a ball lies wholly outside the camera's view (nothing inside it could show).
    bool OutsideView(Vector3 centre, float radius) const { return viewVolume_.Excludes(centre, radius); }
    void DrawLine(Vector3 a, Vector3 b, Color color, float width);
    void FlushMeshes();
    int lastInstanceCount() const { return lastInstances_; }
    int lastDrawCalls() const { return lastDrawCalls_; }
    long lastTriangles() const { return lastTriangles_; }

    // ---- UI, in the 3D view (world corners) or over it (screen corners) ----
    void BeginWorldUI();  // depth-tested against the meshes, drawn in the order given
    void BeginScreenUI();
    // 3D drawn over everything so far inside a part of the window (pixels from the bottom-left): the
    // depth is cleared, the meshes queued after this land in that part. EndOverlay flushes them and
    // gives the whole window back.
    void BeginOverlay(int x, int y, int w, int h);
    void EndOverlay();
    // `size` is the quad's width and height in its own units (pixels on screen, canvas units in the world).
    // A world quad wholly outside the view is not drawn.
    void DrawShape(const Quad& corners, Vector2 size, Color color, const ShapeStyle& style);
    // A text laid out inside the quad; `pixelsPerUnit` says how finely to render it (screen: 1).
    void DrawText(const Quad& corners, Vector2 size, const TextSpec& label, float pixelsPerUnit);
    // Screen-space helpers for overlays: x, y from the top-left corner, in pixels.
    void DrawScreenRect(float x, float y, float w, float h, Color color, const ShapeStyle& style = {});
    void DrawScreenText(const std::string& text, float x, float y, float w, float h, float fontSize, Color color,
                        TextAnchor anchor = TextAnchor::Center);

    TextRenderer& text() { return *text_; }
    // UI shapes and texts drawn since BeginFrame, one draw call each.
    int uiQuadCount() const { return uiQuads_; }

    std::vector<unsigned char> ReadPixels(int& width, int& height) const;
    static bool WritePng(const std::string& path, const std::vector<unsigned char>& rgba, int width, int height);

  private:
    struct MeshData {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
    };
    struct Instance {
        float model[16];
        float color[4];
    };
    struct Queued {
        Mesh mesh;
        bool mirrored;  // a transform that turns the shape inside out (an odd number of negative scales)
        Instance instance;
        float depth;
    };
    struct UiProgram {
        unsigned id = 0;
        int mvp = -1, color = -1, size = -1, shape = -1, radius = -1, outline = -1, gradient = -1;
        int fillMethod = -1, fillAmount = -1, fillOrigin = -1, fillClockwise = -1, tex = -1;
    };
    void BuildMeshes();
    MeshData Upload(const std::vector<float>& vertices, const std::vector<unsigned>& indices);
    void DrawInstances(Mesh mesh, const Instance* first, int count);
    void DrawUiQuad(const UiProgram& p, const Quad& corners, Vector2 uvSize, const Vector2* uv);
    void UseUi(const UiProgram& p);
    bool WorldQuadOutOfView(const Quad& q) const;

    std::string error_;
    unsigned litProgram_ = 0;
    int litViewProj_ = -1, litLight_ = -1, litFogColor_ = -1, litFog_ = -1, litEye_ = -1;
    UiProgram shapeProgram_, textProgram_;
    unsigned instanceVbo_ = 0;
    std::size_t instanceCapacity_ = 0;
    unsigned uiVao_ = 0, uiVbo_ = 0;
    MeshData meshes_[static_cast<int>(Mesh::Count)];
    Mat4 view_, projection_, viewProjection_, screenProjection_;
    ViewVolume viewVolume_;
    const Mat4* uiMvp_ = &screenProjection_;
    Vector3 eye_;
    Vector3 light_{-0.35f, -1.0f, 0.55f};
    Color fogColor_{0.5f, 0.6f, 0.8f, 1};
    float fogStart_ = 0, fogEnd_ = 0;
    int width_ = 0, height_ = 0;
    int viewportHeight_ = 0;  // of the part of the window the 3D view draws in
    std::vector<Queued> queue_;
    std::vector<Instance> batch_;
    int lastInstances_ = 0, lastDrawCalls_ = 0;
    long lastTriangles_ = 0;
    int uiQuads_ = 0;
    std::unique_ptr<TextRenderer> text_;
};

}  // namespace engine::gl
