#include "platform/window/GlRenderer.h"

#include <SDL_ttf.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "platform/Debug.h"

namespace engine::gl {
namespace {

#ifdef ERACROWD_GLES
const char* kHeader = "#version 300 es\nprecision mediump float;\n";
#else
const char* kHeader = "#version 330 core\n";
#endif

const char* kLitVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uMvp;
uniform mat4 uModel;
out vec3 vNormal;
void main() {
    vNormal = mat3(uModel) * aNormal;
    gl_Position = uMvp * vec4(aPos, 1.0);
}
)";
const char* kLitFs = R"(
in vec3 vNormal;
uniform vec4 uColor;
uniform vec3 uLight;
out vec4 fragColor;
void main() {
    float diffuse = max(dot(normalize(vNormal), -normalize(uLight)), 0.0);
    vec3 c = uColor.rgb * (0.45 + 0.6 * diffuse);
    fragColor = vec4(min(c, vec3(1.0)), uColor.a);
}
)";
const char* kFlatVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
uniform mat4 uProj;
out vec2 vUv;
void main() {
    vUv = aUv;
    gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";
const char* kFlatFs = R"(
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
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

unsigned Compile(GLenum type, const char* body) {
    unsigned s = glCreateShader(type);
    const char* parts[2] = {kHeader, body};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    int ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Debug::LogError(std::string("Shader did not compile: ") + log);
    }
    return s;
}

unsigned Link(const char* vs, const char* fs) {
    unsigned p = glCreateProgram();
    unsigned v = Compile(GL_VERTEX_SHADER, vs), f = Compile(GL_FRAGMENT_SHADER, fs);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    int ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) Debug::LogError("Shader program did not link");
    return p;
}

void PushVertex(std::vector<float>& v, Vector3 p, Vector3 n) {
    v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
}

// A latitude-longitude surface of revolution around Y: radius(t) and height(t) for t in [0, 1].
template <typename R, typename H, typename N>
void Revolve(std::vector<float>& v, std::vector<unsigned>& idx, int rings, int segments, R radius, H height,
             N normalAt) {
    const unsigned base = static_cast<unsigned>(v.size() / 6);
    for (int i = 0; i <= rings; ++i) {
        float t = static_cast<float>(i) / rings;
        for (int j = 0; j <= segments; ++j) {
            float a = 2.0f * Mathf::PI * j / segments;
            float r = radius(t);
            Vector3 p{r * std::cos(a), height(t), r * std::sin(a)};
            PushVertex(v, p, normalAt(t, a));
        }
    }
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            unsigned a = base + i * (segments + 1) + j, b = a + segments + 1;
            idx.insert(idx.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
}

}  // namespace

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() {
    for (auto& [size, font] : fonts_) TTF_CloseFont(static_cast<TTF_Font*>(font));
    for (auto& [key, t] : texts_) glDeleteTextures(1, &t.tex);
    for (auto& [mesh, d] : meshes_) {
        glDeleteVertexArrays(1, &d.vao);
        glDeleteBuffers(1, &d.vbo);
        glDeleteBuffers(1, &d.ibo);
    }
    if (quadVao_) glDeleteVertexArrays(1, &quadVao_);
    if (quadVbo_) glDeleteBuffers(1, &quadVbo_);
    if (litProgram_) glDeleteProgram(litProgram_);
    if (flatProgram_) glDeleteProgram(flatProgram_);
    if (textProgram_) glDeleteProgram(textProgram_);
    if (TTF_WasInit()) TTF_Quit();
}

bool GlRenderer::Init(const std::string& fontPath) {
    fontPath_ = fontPath;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Debug::LogError(std::string("Font library did not start: ") + TTF_GetError());
        return false;
    }
    litProgram_ = Link(kLitVs, kLitFs);
    flatProgram_ = Link(kFlatVs, kFlatFs);
    textProgram_ = Link(kFlatVs, kTextFs);
    BuildMeshes();
    glGenVertexArrays(1, &quadVao_);
    glGenBuffers(1, &quadVbo_);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(float) * 24, nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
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
        meshes_[Mesh::Cube] = Upload(v, idx);
    }
    {
        std::vector<float> v;
        std::vector<unsigned> idx;
        Revolve(
            v, idx, 12, 18, [](float t) { return 0.5f * std::sin(Mathf::PI * t); },
            [](float t) { return -0.5f * std::cos(Mathf::PI * t); },
            [](float t, float a) {
                float s = std::sin(Mathf::PI * t);
                return Vector3{s * std::cos(a), -std::cos(Mathf::PI * t), s * std::sin(a)};
            });
        meshes_[Mesh::Sphere] = Upload(v, idx);
    }
    {
        std::vector<float> v;
        std::vector<unsigned> idx;
        // Capsule: radius 0.5, height 2 — a sphere split at the equator and stretched by 1.
        Revolve(
            v, idx, 14, 18, [](float t) { return 0.5f * std::sin(Mathf::PI * t); },
            [](float t) {
                float y = -0.5f * std::cos(Mathf::PI * t);
                return y + (t < 0.5f ? -0.5f : 0.5f);
            },
            [](float t, float a) {
                float s = std::sin(Mathf::PI * t);
                return Vector3{s * std::cos(a), -std::cos(Mathf::PI * t), s * std::sin(a)};
            });
        meshes_[Mesh::Capsule] = Upload(v, idx);
    }
    {
        std::vector<float> v;
        std::vector<unsigned> idx;
        Revolve(
            v, idx, 1, 18, [](float) { return 0.5f; }, [](float t) { return -1.0f + 2.0f * t; },
            [](float, float a) { return Vector3{std::cos(a), 0, std::sin(a)}; });
        // Caps.
        for (float y : {-1.0f, 1.0f}) {
            unsigned centre = static_cast<unsigned>(v.size() / 6);
            PushVertex(v, {0, y, 0}, {0, y, 0});
            for (int j = 0; j <= 18; ++j) {
                float a = 2.0f * Mathf::PI * j / 18;
                PushVertex(v, {0.5f * std::cos(a), y, 0.5f * std::sin(a)}, {0, y, 0});
            }
            for (unsigned j = 0; j < 18; ++j) idx.insert(idx.end(), {centre, centre + 1 + j, centre + 2 + j});
        }
        meshes_[Mesh::Cylinder] = Upload(v, idx);
    }
    {
        std::vector<float> v;
        std::vector<unsigned> idx = {0, 1, 2, 0, 2, 3};
        for (Vector3 p : {Vector3{-5, 0, -5}, Vector3{5, 0, -5}, Vector3{5, 0, 5}, Vector3{-5, 0, 5}})
            PushVertex(v, p, {0, 1, 0});
        meshes_[Mesh::Plane] = Upload(v, idx);
    }
    {
        std::vector<float> v;
        std::vector<unsigned> idx = {0, 1, 2, 0, 2, 3};
        for (Vector3 p : {Vector3{-0.5f, -0.5f, 0}, Vector3{0.5f, -0.5f, 0}, Vector3{0.5f, 0.5f, 0},
                          Vector3{-0.5f, 0.5f, 0}})
            PushVertex(v, p, {0, 0, -1});
        meshes_[Mesh::Quad] = Upload(v, idx);
    }
}

void GlRenderer::BeginFrame(int width, int height, Color clear) {
    width_ = width;
    height_ = height;
    glViewport(0, 0, width, height);
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void GlRenderer::SetCamera(const Mat4& view, const Mat4& projection, Vector3 lightDirection) {
    view_ = view;
    projection_ = projection;
    viewProjection_ = projection * view;
    light_ = lightDirection;
}

void GlRenderer::DrawMesh(Mesh mesh, const Mat4& model, Color color) {
    auto it = meshes_.find(mesh);
    if (it == meshes_.end()) return;
    glUseProgram(litProgram_);
    Mat4 mvp = viewProjection_ * model;
    glUniformMatrix4fv(glGetUniformLocation(litProgram_, "uMvp"), 1, GL_FALSE, mvp.m);
    glUniformMatrix4fv(glGetUniformLocation(litProgram_, "uModel"), 1, GL_FALSE, model.m);
    glUniform4f(glGetUniformLocation(litProgram_, "uColor"), color.r, color.g, color.b, color.a);
    glUniform3f(glGetUniformLocation(litProgram_, "uLight"), light_.x, light_.y, light_.z);
    glBindVertexArray(it->second.vao);
    glDrawElements(GL_TRIANGLES, it->second.indexCount, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

void GlRenderer::DrawLine(Vector3 a, Vector3 b, Color color, float width) {
    Vector3 d = b - a;
    float len = d.magnitude();
    if (len < 1e-4f) return;
    Quaternion r = Quaternion::LookRotation(d / len);
    DrawMesh(Mesh::Cube, Mat4::TRS((a + b) * 0.5f, r, {width, width, len}), color);
}

void GlRenderer::Begin2D() {
    glDisable(GL_DEPTH_TEST);
    Mat4 proj = Mat4::Ortho(0, static_cast<float>(width_), static_cast<float>(height_), 0);
    glUseProgram(flatProgram_);
    glUniformMatrix4fv(glGetUniformLocation(flatProgram_, "uProj"), 1, GL_FALSE, proj.m);
    glUseProgram(textProgram_);
    glUniformMatrix4fv(glGetUniformLocation(textProgram_, "uProj"), 1, GL_FALSE, proj.m);
}

void GlRenderer::DrawRect(float x, float y, float w, float h, Color color) {
    float verts[24] = {x, y, 0, 0, x + w, y, 1, 0, x + w, y + h, 1, 1, x, y, 0, 0, x + w, y + h, 1, 1, x, y + h, 0, 1};
    glUseProgram(flatProgram_);
    glUniform4f(glGetUniformLocation(flatProgram_, "uColor"), color.r, color.g, color.b, color.a);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof verts, verts);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
}

void GlRenderer::DrawRectFill(float x, float y, float w, float h, Color color, float fillAmount) {
    DrawRect(x, y, w * Mathf::Clamp01(fillAmount), h, color);
}

void GlRenderer::DrawTexturedQuad(unsigned tex, float x, float y, float w, float h, Color color) {
    float verts[24] = {x, y, 0, 0, x + w, y, 1, 0, x + w, y + h, 1, 1, x, y, 0, 0, x + w, y + h, 1, 1, x, y + h, 0, 1};
    glUseProgram(textProgram_);
    glUniform4f(glGetUniformLocation(textProgram_, "uColor"), color.r, color.g, color.b, color.a);
    glUniform1i(glGetUniformLocation(textProgram_, "uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof verts, verts);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
}

std::string GlRenderer::StripRichText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            std::size_t close = text.find('>', i);
            // Only tags made of plain ASCII letters, '=', '#', digits, '/', '.', '%' count as markup.
            if (close != std::string::npos && close - i < 40) {
                bool tag = true;
                for (std::size_t k = i + 1; k < close; ++k) {
                    unsigned char c = static_cast<unsigned char>(text[k]);
                    if (!(std::isalnum(c) || c == '=' || c == '#' || c == '/' || c == '.' || c == '%' || c == '-' ||
                          c == '"'))
                        tag = false;
                }
                if (tag && close > i + 1) {
                    i = close;
                    continue;
                }
            }
        }
        out += text[i];
    }
    return out;
}

GlRenderer::TextTexture* GlRenderer::Text(const std::string& text, int pixelSize) {
    const std::string key = std::to_string(pixelSize) + "|" + text;
    auto it = texts_.find(key);
    if (it != texts_.end()) {
        textLru_.splice(textLru_.begin(), textLru_, it->second.lru);
        return &it->second;
    }
    TTF_Font*& font = reinterpret_cast<TTF_Font*&>(fonts_[pixelSize]);
    if (!font) {
        font = TTF_OpenFont(fontPath_.c_str(), pixelSize);
        if (!font) {
            Debug::LogError("Font could not be opened: " + fontPath_);
            return nullptr;
        }
    }
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* raw = TTF_RenderUTF8_Blended(font, text.c_str(), white);
    if (!raw) return nullptr;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(raw);
    if (!s) return nullptr;
    TextTexture t;
    t.w = s->w;
    t.h = s->h;
    glGenTextures(1, &t.tex);
    glBindTexture(GL_TEXTURE_2D, t.tex);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, s->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, s->w, s->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, s->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    SDL_FreeSurface(s);
    // Keep the cache bounded: texts such as counters change every frame.
    if (texts_.size() >= 512) {
        auto& old = texts_[textLru_.back()];
        glDeleteTextures(1, &old.tex);
        texts_.erase(textLru_.back());
        textLru_.pop_back();
    }
    textLru_.push_front(key);
    t.lru = textLru_.begin();
    return &texts_.emplace(key, t).first->second;
}

float GlRenderer::DrawText(const std::string& utf8, float x, float y, float pixelSize, Color color, TextAlign align,
                           float boxWidth) {
    const std::string plain = StripRichText(utf8);
    if (plain.empty()) return 0;
    TextTexture* t = Text(plain, std::max(6, static_cast<int>(std::lround(pixelSize))));
    if (!t) return 0;
    float w = static_cast<float>(t->w), h = static_cast<float>(t->h);
    if (boxWidth > 0 && w > boxWidth) {  // shrink to fit rather than overflow the box
        h *= boxWidth / w;
        w = boxWidth;
    }
    float left = x;
    if (align == TextAlign::Center) left = x + (boxWidth - w) * 0.5f;
    if (align == TextAlign::Right) left = x + boxWidth - w;
    DrawTexturedQuad(t->tex, left, y - h * 0.5f, w, h, color);
    return w;
}

void GlRenderer::DrawWorldText(const std::string& utf8, Vector3 centre, float worldHeight, Color color) {
    // Projected to the screen and drawn flat: in-world labels stay readable at any angle.
    Vector3 top = centre + Vector3{0, worldHeight * 0.5f, 0}, bottom = centre - Vector3{0, worldHeight * 0.5f, 0};
    auto toScreen = [&](Vector3 p, bool& visible) {
        float cx = viewProjection_.m[0] * p.x + viewProjection_.m[4] * p.y + viewProjection_.m[8] * p.z + viewProjection_.m[12];
        float cy = viewProjection_.m[1] * p.x + viewProjection_.m[5] * p.y + viewProjection_.m[9] * p.z + viewProjection_.m[13];
        float cw = viewProjection_.m[3] * p.x + viewProjection_.m[7] * p.y + viewProjection_.m[11] * p.z + viewProjection_.m[15];
        visible = cw > 0.05f;
        if (!visible) return Vector2{};
        return Vector2{(cx / cw * 0.5f + 0.5f) * width_, (1.0f - (cy / cw * 0.5f + 0.5f)) * height_};
    };
    bool v1 = false, v2 = false;
    Vector2 a = toScreen(top, v1), b = toScreen(bottom, v2);
    if (!v1 || !v2) return;
    float px = std::fabs(b.y - a.y);
    if (px < 4) return;
    Begin2D();
    DrawText(utf8, (a.x + b.x) * 0.5f - 1000.0f, (a.y + b.y) * 0.5f, px, color, TextAlign::Center, 2000.0f);
    glEnable(GL_DEPTH_TEST);
}

std::vector<unsigned char> GlRenderer::ReadPixels(int& width, int& height) const {
    width = width_;
    height = height_;
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // OpenGL's rows start at the bottom.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
    return rgba;
}

bool GlRenderer::WritePng(const std::string& path, const std::vector<unsigned char>& rgba, int width, int height) {
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace engine::gl
