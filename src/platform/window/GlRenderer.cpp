#include "platform/window/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace engine::gl {
namespace {

#ifdef ERACROWD_GLES
const char* kHeader = "#version 300 es\nprecision highp float;\n";
#else
const char* kHeader = "#version 330 core\n";
#endif

const char* kLitVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iColor;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 w = m * vec4(aPos, 1.0);
    // Inverse transpose of rotation x scale, without inverting a matrix.
    vec3 s2 = max(vec3(dot(iM0.xyz, iM0.xyz), dot(iM1.xyz, iM1.xyz), dot(iM2.xyz, iM2.xyz)), vec3(1e-8));
    vNormal = mat3(m) * (aNormal / s2);
    vWorld = w.xyz;
    vColor = iColor;
    gl_Position = uViewProj * w;
}
)";
const char* kLitFs = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
uniform vec3 uLight;
uniform vec3 uEye;
uniform vec4 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 l = -normalize(uLight);
    float diffuse = max(dot(n, l), 0.0);
    // Sky above, warm ground bounce below: a flat, friendly look.
    vec3 ambient = mix(vec3(0.40, 0.37, 0.35), vec3(0.56, 0.58, 0.64), 0.5 + 0.5 * n.y);
    vec3 v = normalize(uEye - vWorld);
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.18;
    vec3 c = vColor.rgb * (ambient + 0.5 * diffuse) + vec3(rim);
    if (uFog.y > uFog.x) {
        float f = clamp((distance(vWorld, uEye) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
        c = mix(c, uFogColor.rgb, f * f);
    }
    fragColor = vec4(min(c, vec3(1.0)), vColor.a);
}
)";
const char* kUiVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
uniform mat4 uMvp;
out vec2 vUv;
void main() {
    vUv = aUv;
    gl_Position = uMvp * vec4(aPos, 1.0);
}
)";
const char* kShapeFs = R"(
in vec2 vUv;
uniform vec4 uColor;
uniform vec2 uSize;
uniform int uShape;
uniform float uRadius;
uniform float uOutline;
uniform float uGradient;
uniform int uFillMethod;
uniform float uFillAmount;
uniform int uFillOrigin;
uniform int uFillClockwise;
out vec4 fragColor;
float RoundBox(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
bool Shown(vec2 t) {
    if (uFillMethod == 0) return true;
    if (uFillMethod == 1) return (uFillOrigin == 0 ? t.x : 1.0 - t.x) <= uFillAmount;
    if (uFillMethod == 2) return (uFillOrigin == 0 ? t.y : 1.0 - t.y) <= uFillAmount;
    vec2 centre = vec2(0.5);
    float side = 0.0;
    float sweep = 360.0;
    if (uFillMethod == 5) {
        float sides[4] = float[4](-90.0, 0.0, 90.0, 180.0);  // bottom, right, top, left
        side = sides[uFillOrigin];
    } else if (uFillMethod == 4) {
        vec2 centres[4] = vec2[4](vec2(0.5, 0.0), vec2(0.0, 0.5), vec2(0.5, 1.0), vec2(1.0, 0.5));
        float sides[4] = float[4](-90.0, 180.0, 90.0, 0.0);  // bottom, left, top, right
        centre = centres[uFillOrigin];
        side = sides[uFillOrigin] + (uFillClockwise == 1 ? -90.0 : 90.0);
        sweep = 180.0;
    } else {
        vec2 corners[4] = vec2[4](vec2(0.0), vec2(0.0, 1.0), vec2(1.0), vec2(1.0, 0.0));
        float diagonals[4] = float[4](45.0, -45.0, -135.0, 135.0);
        centre = corners[uFillOrigin];
        side = diagonals[uFillOrigin] + (uFillClockwise == 1 ? 45.0 : -45.0);
        sweep = 90.0;
    }
    vec2 d = t - centre;
    float a = degrees(atan(d.y, d.x));
    float rel = uFillClockwise == 1 ? side - a : a - side;
    rel = mod(rel + 720.0, 360.0);
    return rel <= uFillAmount * sweep + 0.001;
}
void main() {
    vec2 t = vUv / max(uSize, vec2(1e-4));
    if (!Shown(t)) discard;
    vec2 p = vUv - uSize * 0.5;
    vec2 half_ = uSize * 0.5;
    float d;
    if (uShape == 2) {
        float k = length(p / max(half_, vec2(1e-4)));
        d = (k - 1.0) * min(half_.x, half_.y);
    } else {
        d = RoundBox(p, half_, uShape == 1 ? min(uRadius, min(half_.x, half_.y)) : 0.0);
    }
    float aa = max(fwidth(d), 1e-4);
    float alpha = uShape == 0 ? 1.0 : clamp(0.5 - d / aa, 0.0, 1.0);
    vec3 c = uColor.rgb * mix(1.0 - uGradient * 0.22, 1.0 + uGradient * 0.12, t.y);
    if (uOutline > 0.0) c = mix(uColor.rgb * 0.55, c, clamp(0.5 - (d + uOutline) / aa, 0.0, 1.0));
    fragColor = vec4(min(c, vec3(1.0)), uColor.a * alpha);
}
)";
const char* kTextFs = R"(
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTex, vUv);
    fragColor = vec4(uColor.rgb * t.rgb, uColor.a * t.a);
}
)";

unsigned Compile(GLenum type, const char* body, std::string& error) {
    unsigned s = glCreateShader(type);
    const char* parts[2] = {kHeader, body};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    int ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error += std::string("a shader did not compile: ") + log;
    }
    return s;
}

unsigned Link(const char* vs, const char* fs, std::string& error) {
    unsigned p = glCreateProgram();
    unsigned v = Compile(GL_VERTEX_SHADER, vs, error), f = Compile(GL_FRAGMENT_SHADER, fs, error);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    int ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error += std::string("a shader program did not link: ") + log;
    }
    return p;
}

void PushVertex(std::vector<float>& v, Vector3 p, Vector3 n) { v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z}); }

// A surface of revolution around Y: radius(t) and height(t) for t in [0, 1].
template <typename R, typename H, typename N>
void Revolve(std::vector<float>& v, std::vector<unsigned>& idx, int rings, int segments, R radius, H height,
             N normalAt) {
    const unsigned base = static_cast<unsigned>(v.size() / 6);
    for (int i = 0; i <= rings; ++i) {
        float t = static_cast<float>(i) / rings;
        for (int j = 0; j <= segments; ++j) {
            float a = 2.0f * Mathf::PI * j / segments;
            float r = radius(t);
            PushVertex(v, {r * std::cos(a), height(t), r * std::sin(a)}, normalAt(t, a));
        }
    }
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            unsigned a = base + i * (segments + 1) + j, b = a + segments + 1;
            idx.insert(idx.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
}

void Cap(std::vector<float>& v, std::vector<unsigned>& idx, float y, float r, int segments) {
    unsigned centre = static_cast<unsigned>(v.size() / 6);
    PushVertex(v, {0, y, 0}, {0, y > 0 ? 1.0f : -1.0f, 0});
    for (int j = 0; j <= segments; ++j) {
        float a = 2.0f * Mathf::PI * j / segments;
        PushVertex(v, {r * std::cos(a), y, r * std::sin(a)}, {0, y > 0 ? 1.0f : -1.0f, 0});
    }
    for (unsigned j = 0; j < static_cast<unsigned>(segments); ++j)
        idx.insert(idx.end(), {centre, centre + 1 + j, centre + 2 + j});
}

Vector3 SphereNormal(float t, float a) {
    float s = std::sin(Mathf::PI * t);
    return {s * std::cos(a), -std::cos(Mathf::PI * t), s * std::sin(a)};
}

// Radius 0.5, 2 tall: two half spheres joined by a straight band.
void Capsule(std::vector<float>& v, std::vector<unsigned>& idx, int ringsPerHalf, int segments) {
    auto half = [&](float from, float centreY) {
        Revolve(
            v, idx, ringsPerHalf, segments, [from](float t) { return 0.5f * std::sin(Mathf::PI * (from + 0.5f * t)); },
            [from, centreY](float t) { return centreY - 0.5f * std::cos(Mathf::PI * (from + 0.5f * t)); },
            [from](float t, float a) { return SphereNormal(from + 0.5f * t, a); });
    };
    half(0.0f, -0.5f);
    Revolve(
        v, idx, 1, segments, [](float) { return 0.5f; }, [](float t) { return -0.5f + t; },
        [](float, float a) {
            return Vector3{std::cos(a), 0, std::sin(a)};
        });
    half(0.5f, 0.5f);
}

}  // namespace

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() {
    text_.reset();
    for (MeshData& d : meshes_) {
        if (d.vao) glDeleteVertexArrays(1, &d.vao);
        if (d.vbo) glDeleteBuffers(1, &d.vbo);
        if (d.ibo) glDeleteBuffers(1, &d.ibo);
    }
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    if (uiVao_) glDeleteVertexArrays(1, &uiVao_);
    if (uiVbo_) glDeleteBuffers(1, &uiVbo_);
    for (unsigned p : {litProgram_, shapeProgram_.id, textProgram_.id})
        if (p) glDeleteProgram(p);
}

bool GlRenderer::Init(const std::string& fontPath) {
    text_ = std::make_unique<TextRenderer>();
    if (!text_->Open(fontPath, error_)) return false;
    litProgram_ = Link(kLitVs, kLitFs, error_);
    shapeProgram_.id = Link(kUiVs, kShapeFs, error_);
    textProgram_.id = Link(kUiVs, kTextFs, error_);
    if (!error_.empty()) return false;
    litViewProj_ = glGetUniformLocation(litProgram_, "uViewProj");
    litLight_ = glGetUniformLocation(litProgram_, "uLight");
    litEye_ = glGetUniformLocation(litProgram_, "uEye");
    litFogColor_ = glGetUniformLocation(litProgram_, "uFogColor");
    litFog_ = glGetUniformLocation(litProgram_, "uFog");
    for (UiProgram* p : {&shapeProgram_, &textProgram_}) {
        auto at = [p](const char* n) { return glGetUniformLocation(p->id, n); };
        p->mvp = at("uMvp");
        p->color = at("uColor");
        p->size = at("uSize");
        p->shape = at("uShape");
        p->radius = at("uRadius");
        p->outline = at("uOutline");
        p->gradient = at("uGradient");
        p->fillMethod = at("uFillMethod");
        p->fillAmount = at("uFillAmount");
        p->fillOrigin = at("uFillOrigin");
        p->fillClockwise = at("uFillClockwise");
        p->tex = at("uTex");
    }
    BuildMeshes();
    glGenBuffers(1, &instanceVbo_);
    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(float) * 5 * 6, nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    return true;
}

GlRenderer::MeshData GlRenderer::Upload(const std::vector<float>& vertices, const std::vector<unsigned>& indices) {
    MeshData d;
    glGenVertexArrays(1, &d.vao);
    glGenBuffers(1, &d.vbo);
    glGenBuffers(1, &d.ibo);
    glBindVertexArray(d.vao);
    glBindBuffer(GL_ARRAY_BUFFER, d.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned)), indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    for (int k = 0; k < 5; ++k) {
        glEnableVertexAttribArray(2 + k);
        glVertexAttribDivisor(2 + k, 1);
    }
    glBindVertexArray(0);
    d.indexCount = static_cast<int>(indices.size());
    return d;
}

void GlRenderer::BuildMeshes() {
    // Unit sizes as editors use them: cube 1, sphere diameter 1, capsule and cylinder 2 tall, plane 10 wide.
    {
        std::vector<float> v;
        std::vector<unsigned> idx;
        const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (const Vector3& n : normals) {
            Vector3 u = std::fabs(n.y) > 0.5f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
            Vector3 w = Vector3::Cross(n, u);
            unsigned b = static_cast<unsigned>(v.size() / 6);
            for (int k = 0; k < 4; ++k) {
                float su = (k == 0 || k == 3) ? -0.5f : 0.5f, sw = (k < 2) ? -0.5f : 0.5f;
                PushVertex(v, n * 0.5f + u * su + w * sw, n);
            }
            idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        }
        meshes_[static_cast<int>(Mesh::Cube)] = Upload(v, idx);
    }
    {
        std::vector<float> v;
        std::vector<unsigned> idx;
        Revolve(
            v, idx, 12, 20, [](float t) { return 0.5f * std::sin(Mathf::PI * t); },
            [](float t) { return -0.5f * std::cos(Mathf::PI * t); }, SphereNormal);
        meshes_[static_cast<int>(Mesh::Sphere)] = Upload(v, idx);
    }
    {
        std::vector<float> v;
        std::vector<unsigned> idx;
        Capsule(v, idx, 7, 18);
        meshes_[static_cast<int>(Mesh::Capsule)] = Upload(v, idx);
    }
    {
        std::vector<float> v;
        std::vector<unsigned> idx;
        Capsule(v, idx, 2, 6);
        meshes_[static_cast<int>(Mesh::LowCapsule)] = Upload(v, idx);
    }
    {
        std::vector<float> v;
        std::vector<unsigned> idx;
        Revolve(
            v, idx, 4, 7, [](float t) { return 0.5f * std::sin(Mathf::PI * t); },
            [](float t) { return -0.5f * std::cos(Mathf::PI * t); }, SphereNormal);
        meshes_[static_cast<int>(Mesh::LowSphere)] = Upload(v, idx);
    }
    {
        std::vector<float> v;
        std::vector<unsigned> idx;
        Cap(v, idx, 0.0f, 0.5f, 12);
        for (std::size_t i = 4; i < v.size(); i += 6) v[i] = 1.0f;  // faces up
        meshes_[static_cast<int>(Mesh::Disc)] = Upload(v, idx);
    }
    {
        std::vector<float> v;
        std::vector<unsigned> idx;
        Revolve(
            v, idx, 1, 20, [](float) { return 0.5f; }, [](float t) { return -1.0f + 2.0f * t; },
            [](float, float a) {
                return Vector3{std::cos(a), 0, std::sin(a)};
            });
        Cap(v, idx, -1.0f, 0.5f, 20);
        Cap(v, idx, 1.0f, 0.5f, 20);
        meshes_[static_cast<int>(Mesh::Cylinder)] = Upload(v, idx);
    }
    {
        std::vector<float> v;
        std::vector<unsigned> idx = {0, 2, 1, 0, 3, 2};
        for (Vector3 p : {Vector3{-5, 0, -5}, Vector3{5, 0, -5}, Vector3{5, 0, 5}, Vector3{-5, 0, 5}})
            PushVertex(v, p, {0, 1, 0});
        meshes_[static_cast<int>(Mesh::Plane)] = Upload(v, idx);
    }
    {
        std::vector<float> v;
        std::vector<unsigned> idx = {0, 1, 2, 0, 2, 3};
        for (Vector3 p :
             {Vector3{-0.5f, -0.5f, 0}, Vector3{0.5f, -0.5f, 0}, Vector3{0.5f, 0.5f, 0}, Vector3{-0.5f, 0.5f, 0}})
            PushVertex(v, p, {0, 0, -1});
        meshes_[static_cast<int>(Mesh::Quad)] = Upload(v, idx);
    }
    {
        std::vector<float> v;
        std::vector<unsigned> idx;
        // Base radius 0.5 at y -0.5, tip at y 0.5.
        const float slope = 0.5f / std::sqrt(1.25f);
        Revolve(
            v, idx, 1, 20, [](float t) { return 0.5f * (1.0f - t); }, [](float t) { return -0.5f + t; },
            [slope](float, float a) {
                return Vector3{std::cos(a) * (1 - slope), slope, std::sin(a) * (1 - slope)};
            });
        Cap(v, idx, -0.5f, 0.5f, 20);
        meshes_[static_cast<int>(Mesh::Cone)] = Upload(v, idx);
    }
}

void GlRenderer::BeginFrame(int width, int height, Color clear) {
    width_ = width;
    height_ = height;
    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    screenProjection_ = Mat4::Ortho(0, static_cast<float>(width), 0, static_cast<float>(height));
    queue_.clear();
}

void GlRenderer::SetCamera(const Mat4& view, const Mat4& projection, Vector3 cameraPosition) {
    view_ = view;
    projection_ = projection;
    viewProjection_ = projection * view;
    eye_ = cameraPosition;
}

void GlRenderer::SetFog(Color color, float start, float end) {
    fogColor_ = color;
    fogStart_ = start;
    fogEnd_ = end;
}

void GlRenderer::DrawMesh(Mesh mesh, const Mat4& model, Color color) {
    Queued q;
    q.mesh = mesh;
    std::copy(std::begin(model.m), std::end(model.m), q.instance.model);
    q.instance.color[0] = color.r;
    q.instance.color[1] = color.g;
    q.instance.color[2] = color.b;
    q.instance.color[3] = color.a;
    // Distance along the view axis, for sorting see-through things back to front.
    q.depth = view_.m[2] * model.m[12] + view_.m[6] * model.m[13] + view_.m[10] * model.m[14] + view_.m[14];
    queue_.push_back(q);
}

void GlRenderer::DrawLine(Vector3 a, Vector3 b, Color color, float width) {
    Vector3 d = b - a;
    float len = d.magnitude();
    if (len < 1e-4f) return;
    Quaternion r = Quaternion::LookRotation(d / len);
    DrawMesh(Mesh::Cube, Mat4::TRS((a + b) * 0.5f, r, {width, width, len}), color);
}

void GlRenderer::DrawInstances(Mesh mesh, const Instance* first, int count) {
    const MeshData& d = meshes_[static_cast<int>(mesh)];
    glBindVertexArray(d.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const auto base = reinterpret_cast<std::uintptr_t>(first);  // an offset into the instance buffer
    for (int k = 0; k < 4; ++k)
        glVertexAttribPointer(2 + k, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + offsetof(Instance, model) + k * 4 * sizeof(float)));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, color)));
    glDrawElementsInstanced(GL_TRIANGLES, d.indexCount, GL_UNSIGNED_INT, nullptr, count);
    ++lastDrawCalls_;
}

void GlRenderer::FlushMeshes() {
    lastInstances_ = static_cast<int>(queue_.size());
    lastDrawCalls_ = 0;
    if (queue_.empty()) return;
    auto opaqueEnd = std::stable_partition(queue_.begin(), queue_.end(),
                                           [](const Queued& q) { return q.instance.color[3] >= 0.999f; });
    std::stable_sort(queue_.begin(), opaqueEnd, [](const Queued& a, const Queued& b) { return a.mesh < b.mesh; });
    std::stable_sort(opaqueEnd, queue_.end(), [](const Queued& a, const Queued& b) { return a.depth > b.depth; });
    batch_.clear();
    batch_.reserve(queue_.size());
    for (const Queued& q : queue_) batch_.push_back(q.instance);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const std::size_t bytes = batch_.size() * sizeof(Instance);
    if (bytes > instanceCapacity_) {
        instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    } else {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);  // orphan
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), batch_.data());

    glUseProgram(litProgram_);
    glUniformMatrix4fv(litViewProj_, 1, GL_FALSE, viewProjection_.m);
    glUniform3f(litLight_, light_.x, light_.y, light_.z);
    glUniform3f(litEye_, eye_.x, eye_.y, eye_.z);
    glUniform4f(litFogColor_, fogColor_.r, fogColor_.g, fogColor_.b, 1);
    glUniform2f(litFog_, fogStart_, fogEnd_);
    glEnable(GL_DEPTH_TEST);
    const std::size_t opaqueCount = static_cast<std::size_t>(opaqueEnd - queue_.begin());
    auto drawRuns = [&](std::size_t from, std::size_t to) {
        std::size_t i = from;
        while (i < to) {
            std::size_t j = i + 1;
            while (j < to && queue_[j].mesh == queue_[i].mesh) ++j;
            // Offsets into the bound instance buffer, passed as pointers the way OpenGL wants them.
            DrawInstances(queue_[i].mesh, reinterpret_cast<const Instance*>(i * sizeof(Instance)),
                          static_cast<int>(j - i));
            i = j;
        }
    };
    glDepthMask(GL_TRUE);
    drawRuns(0, opaqueCount);
    glDepthMask(GL_FALSE);
    drawRuns(opaqueCount, queue_.size());
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    queue_.clear();
}

void GlRenderer::BeginWorldUI() {
    uiMvp_ = &viewProjection_;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
}

void GlRenderer::BeginScreenUI() {
    uiMvp_ = &screenProjection_;
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

void GlRenderer::BeginOverlay(int x, int y, int w, int h) {
    FlushMeshes();
    glViewport(x, y, std::max(1, w), std::max(1, h));
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
}

void GlRenderer::EndOverlay() {
    FlushMeshes();
    glViewport(0, 0, width_, height_);
}

void GlRenderer::UseUi(const UiProgram& p) {
    glUseProgram(p.id);
    glUniformMatrix4fv(p.mvp, 1, GL_FALSE, uiMvp_->m);
}

void GlRenderer::DrawUiQuad(const UiProgram& p, const Quad& c, Vector2 uvSize, const Vector2* uv) {
    (void)p;
    Vector2 defaults[4] = {{0, 0}, {0, uvSize.y}, {uvSize.x, uvSize.y}, {uvSize.x, 0}};
    if (!uv) uv = defaults;
    const int order[6] = {0, 1, 2, 0, 2, 3};
    float verts[30];
    for (int k = 0; k < 6; ++k) {
        const Vector3& q = c[static_cast<std::size_t>(order[k])];
        const Vector2& t = uv[order[k]];
        float* o = verts + k * 5;
        o[0] = q.x;
        o[1] = q.y;
        o[2] = q.z;
        o[3] = t.x;
        o[4] = t.y;
    }
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof verts, verts, GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
}

void GlRenderer::DrawShape(const Quad& corners, Vector2 size, Color color, const ShapeStyle& style) {
    if (color.a <= 0.002f) return;
    if (style.fill.method != FillSpec::Method::None && style.fill.amount <= 0.0f) return;
    const UiProgram& p = shapeProgram_;
    UseUi(p);
    glUniform4f(p.color, color.r, color.g, color.b, color.a);
    glUniform2f(p.size, std::max(size.x, 1e-3f), std::max(size.y, 1e-3f));
    glUniform1i(p.shape, static_cast<int>(style.kind));
    glUniform1f(p.radius, style.radius);
    glUniform1f(p.outline, style.outline);
    glUniform1f(p.gradient, style.gradient);
    glUniform1i(p.fillMethod, static_cast<int>(style.fill.method));
    glUniform1f(p.fillAmount, style.fill.amount);
    glUniform1i(p.fillOrigin, std::clamp(style.fill.origin, 0, 3));
    glUniform1i(p.fillClockwise, style.fill.clockwise ? 1 : 0);
    DrawUiQuad(p, corners, size, nullptr);
}

void GlRenderer::DrawText(const Quad& c, Vector2 size, const TextSpec& label, float pixelsPerUnit) {
    if (label.color.a <= 0.002f || pixelsPerUnit <= 0) return;
    const TextImage* img =
        text_->Render(label, label.fontSize * pixelsPerUnit, size.x * pixelsPerUnit, size.y * pixelsPerUnit);
    if (!img) return;
    // Place the image in the box by the anchor, in the box's units.
    const float w = img->width / pixelsPerUnit, h = img->height / pixelsPerUnit;
    float left = (size.x - w) * 0.5f, bottom = (size.y - h) * 0.5f;
    switch (label.anchor) {
        case TextAnchor::TopLeft:
        case TextAnchor::Left:
        case TextAnchor::BottomLeft:
            left = 0;
            break;
        case TextAnchor::TopRight:
        case TextAnchor::Right:
        case TextAnchor::BottomRight:
            left = size.x - w;
            break;
        default:
            break;
    }
    switch (label.anchor) {
        case TextAnchor::TopLeft:
        case TextAnchor::Top:
        case TextAnchor::TopRight:
            bottom = size.y - h;
            break;
        case TextAnchor::BottomLeft:
        case TextAnchor::Bottom:
        case TextAnchor::BottomRight:
            bottom = 0;
            break;
        default:
            break;
    }
    // The box's frame: origin at the lower-left corner, axes along its edges, in box units.
    const Vector3 o = c[0];
    const Vector3 ex = size.x > 0 ? (c[3] - c[0]) / size.x : Vector3{};
    const Vector3 ey = size.y > 0 ? (c[1] - c[0]) / size.y : Vector3{};
    auto at = [&](float x, float y) { return o + ex * x + ey * y; };
    const Quad q = {at(left, bottom), at(left, bottom + h), at(left + w, bottom + h), at(left + w, bottom)};
    const Vector2 uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    const UiProgram& p = textProgram_;
    UseUi(p);
    const Color tint = img->baked ? Color{1, 1, 1, label.color.a} : label.color;
    glUniform4f(p.color, tint.r, tint.g, tint.b, tint.a);
    glUniform1i(p.tex, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, img->texture);
    DrawUiQuad(p, q, {1, 1}, uv);
}

void GlRenderer::DrawScreenRect(float x, float y, float w, float h, Color color, const ShapeStyle& style) {
    const float top = static_cast<float>(height_) - y, bottom = top - h;
    DrawShape({Vector3{x, bottom, 0}, Vector3{x, top, 0}, Vector3{x + w, top, 0}, Vector3{x + w, bottom, 0}}, {w, h},
              color, style);
}

void GlRenderer::DrawScreenText(const std::string& text, float x, float y, float w, float h, float fontSize,
                                Color color, TextAnchor anchor) {
    TextSpec label;
    label.text = text;
    label.fontSize = fontSize;
    label.color = color;
    label.anchor = anchor;
    const float top = static_cast<float>(height_) - y, bottom = top - h;
    DrawText({Vector3{x, bottom, 0}, Vector3{x, top, 0}, Vector3{x + w, top, 0}, Vector3{x + w, bottom, 0}}, {w, h},
             label, 1.0f);
}

std::vector<unsigned char> GlRenderer::ReadPixels(int& width, int& height) const {
    width = width_;
    height = height_;
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // OpenGL's rows start at the bottom; a PNG's at the top. The alpha is the window's, not ours.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return rgba;
}

bool GlRenderer::WritePng(const std::string& path, const std::vector<unsigned char>& rgba, int width, int height) {
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace engine::gl
