#pragma once
// Draws lit primitive meshes, flat 2D rectangles and text with OpenGL 3.3 core. The shaders use only
// what OpenGL ES 3.0 also runs, so the same code can serve a phone or browser build.
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"
#include "platform/window/GlMath.h"

namespace engine::gl {

enum class Mesh { Cube, Sphere, Capsule, Cylinder, Plane, Quad };
enum class TextAlign { Left, Center, Right };

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Needs a current OpenGL context. `fontPath` must hold every glyph the game's texts use.
    bool Init(const std::string& fontPath);

    void BeginFrame(int width, int height, Color clear);
    void SetCamera(const Mat4& view, const Mat4& projection, Vector3 lightDirection);
    void DrawMesh(Mesh mesh, const Mat4& model, Color color);
    // A camera-facing quad of world size (w, h) at `centre`, e.g. a health bar or an in-world label plate.
    void DrawLine(Vector3 a, Vector3 b, Color color, float width);

    // Screen space: pixels, origin top-left.
    void Begin2D();
    void DrawRect(float x, float y, float w, float h, Color color);
    // Horizontal fill from the left, for fill-amount images (bars, timers).
    void DrawRectFill(float x, float y, float w, float h, Color color, float fillAmount);
    // Returns the drawn text's width in pixels. Rich-text tags such as <color=#fff> or <b> are dropped.
    float DrawText(const std::string& utf8, float x, float y, float pixelSize, Color color, TextAlign align,
                   float boxWidth);
    // A text drawn into the 3D scene, facing the camera, `worldHeight` tall, centred on `centre`.
    void DrawWorldText(const std::string& utf8, Vector3 centre, float worldHeight, Color color);

    std::vector<unsigned char> ReadPixels(int& width, int& height) const;
    static bool WritePng(const std::string& path, const std::vector<unsigned char>& rgba, int width, int height);

    static std::string StripRichText(const std::string& text);

private:
    struct MeshData {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
    };
    struct TextTexture {
        unsigned tex = 0;
        int w = 0, h = 0;
        std::list<std::string>::iterator lru;
    };
    void BuildMeshes();
    MeshData Upload(const std::vector<float>& vertices, const std::vector<unsigned>& indices);
    TextTexture* Text(const std::string& text, int pixelSize);
    void DrawTexturedQuad(unsigned tex, float x, float y, float w, float h, Color color);

    unsigned litProgram_ = 0, flatProgram_ = 0, textProgram_ = 0;
    unsigned quadVao_ = 0, quadVbo_ = 0;
    std::map<Mesh, MeshData> meshes_;
    Mat4 view_, projection_, viewProjection_;
    Vector3 light_{0.3f, -1.0f, 0.5f};
    int width_ = 0, height_ = 0;
    std::string fontPath_;
    std::map<int, void*> fonts_;  // TTF_Font* by pixel size
    std::unordered_map<std::string, TextTexture> texts_;
    std::list<std::string> textLru_;
};

}  // namespace engine::gl
