/*
 * Draws solid meshes in batches and flat UI quads at once, through OpenGL. DrawMesh merely queues;
 * FlushMeshes sorts the queue, uploads it as one instance buffer and draws each run of equal
 * meshes with one call. A frame goes BeginFrame, SetCamera, meshes, FlushMeshes, then BeginWorldUI
 * or BeginScreenUI before the shapes and texts that belong to it. Culling and sorting use the
 * camera set at DrawMesh, while the flush uploads the one set at that moment, so the camera must
 * not change while meshes are waiting.
 */
#include "platform/window/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "platform/window/GlMeshes.h"
#include "platform/window/GlShaders.h"

namespace engine::gl {

GlRenderer::GlRenderer() = default;

// Needs the OpenGL context to be current still. The checks let it run after an Init that stopped
// early, with part of the objects missing.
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
    litProgram_ = Link(shaders::kLitVs, shaders::kLitFs, error_);
    shapeProgram_.id = Link(shaders::kUiVs, shaders::kShapeFs, error_);
    textProgram_.id = Link(shaders::kUiVs, shaders::kTextFs, error_);
    // One test covers the three links, as they all report into error_; it therefore has to be
    // empty when Init begins.
    if (!error_.empty()) return false;
    litViewProj_ = glGetUniformLocation(litProgram_, "uViewProj");
    litLight_ = glGetUniformLocation(litProgram_, "uLight");
    litEye_ = glGetUniformLocation(litProgram_, "uEye");
    litFogColor_ = glGetUniformLocation(litProgram_, "uFogColor");
    litFog_ = glGetUniformLocation(litProgram_, "uFog");
    // Both UI programs share one set of locations. A uniform that a program lacks gets -1, which
    // OpenGL ignores when it is set.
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
    // Room for one quad: six vertices of five floats, three for position and two for texture
    // coordinates.
    glBufferData(GL_ARRAY_BUFFER, sizeof(float) * 5 * 6, nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    // The pointer call records the buffer bound at this moment, so uiVbo_ has to be bound first.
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
    // The vertex array remembers its index buffer, so this binding must happen while d.vao is
    // bound; DrawInstances then needs to bind just the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned)), indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    // Attributes 2 to 5 are the four columns of the model matrix and 6 is the colour. Divisor 1
    // advances them once per instance instead of per vertex. Their pointers are left to
    // DrawInstances, since the offset differs for each run.
    for (int k = 0; k < 5; ++k) {
        glEnableVertexAttribArray(2 + k);
        glVertexAttribDivisor(2 + k, 1);
    }
    glBindVertexArray(0);
    d.indexCount = static_cast<int>(indices.size());
    return d;
}

void GlRenderer::BuildMeshes() {
    for (int m = 0; m < static_cast<int>(Mesh::Count); ++m) {
        const MeshGeometry g = BuildGeometry(static_cast<Mesh>(m));
        meshes_[m] = Upload(g.vertices, g.indices);
    }
}

void GlRenderer::BeginFrame(int width, int height, Color clear) {
    width_ = width;
    height_ = height;
    viewportHeight_ = height;
    glViewport(0, 0, width, height);
    // glClear obeys the depth mask, and BeginWorldUI turns it off; without this line the old
    // depths could survive into the new frame.
    glDepthMask(GL_TRUE);
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha is blended separately so an opaque window stays opaque: half-transparent paint over
    // alpha 1 gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    screenProjection_ = Mat4::Ortho(0, static_cast<float>(width), 0, static_cast<float>(height));
    queue_.clear();
    uiQuads_ = 0;
}

// DrawMesh relies on everything derived here: the volume to cull, the combined matrix to pick
// detail, the view to sort.
void GlRenderer::SetCamera(const Mat4& view, const Mat4& projection, Vector3 cameraPosition) {
    view_ = view;
    projection_ = projection;
    viewProjection_ = projection * view;
    viewVolume_ = ViewVolume::Of(viewProjection_);
    eye_ = cameraPosition;
}

void GlRenderer::SetFog(Color color, float start, float end) {
    fogColor_ = color;
    fogStart_ = start;
    fogEnd_ = end;
}

void GlRenderer::DrawMesh(Mesh mesh, const Mat4& model, Color color) {
    // Wholly outside the view: the rasteriser would shade and clip every vertex of it for nothing.
    if (gl::OutsideView(viewVolume_, mesh, model)) return;
    Queued q;
    // The last argument is how many pixels one unit covers at distance 1. With a 90 degree field
    // of view m[5] is 1, so a height of 960 gives 480; a cylinder 1 wide at distance 10 is then 48
    // pixels across and gets the 16-sided version.
    q.mesh = MeshForSize(mesh, model, viewProjection_, projection_.m[5] * 0.5f * static_cast<float>(viewportHeight_));
    std::copy(std::begin(model.m), std::end(model.m), q.instance.model);
    q.instance.color[0] = color.r;
    q.instance.color[1] = color.g;
    q.instance.color[2] = color.b;
    q.instance.color[3] = color.a;
    const float* m = model.m;
    // A negative determinant means the model flips the shape, as a scale of (-1, 1, 1) does. That
    // reverses the winding of its triangles, so FlushMeshes must know which face is the front.
    q.mirrored =
        m[0] * (m[5] * m[10] - m[6] * m[9]) - m[4] * (m[1] * m[10] - m[2] * m[9]) + m[8] * (m[1] * m[6] - m[2] * m[5]) <
        0;
    // Distance along the view axis, for sorting see-through things back to front.
    q.depth = view_.m[2] * model.m[12] + view_.m[6] * model.m[13] + view_.m[10] * model.m[14] + view_.m[14];
    queue_.push_back(q);
}

// A line is a cube stretched along its own z and turned to point from a to b. From (0, 0, 0) to
// (0, 0, 4) it is centred at z = 2 with length 4. Being a mesh, it waits in the queue like the
// rest.
void GlRenderer::DrawLine(Vector3 a, Vector3 b, Color color, float width) {
    Vector3 d = b - a;
    float len = d.magnitude();
    // Too short to have a usable direction, and dividing by a length near zero would spoil the
    // rotation.
    if (len < 1e-4f) return;
    Quaternion r = Quaternion::LookRotation(d / len);
    DrawMesh(Mesh::Cube, Mat4::TRS((a + b) * 0.5f, r, {width, width, len}), color);
}

// `first` is a byte offset dressed as a pointer and must never be dereferenced. Pointing the
// attributes at that offset makes the draw start in the middle of the shared buffer.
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
    lastTriangles_ += static_cast<long>(d.indexCount / 3) * count;
}

void GlRenderer::FlushMeshes() {
    lastInstances_ = static_cast<int>(queue_.size());
    lastDrawCalls_ = 0;
    lastTriangles_ = 0;
    if (queue_.empty()) return;
    // Splits the queue into solid things, which may be drawn in whatever order batches best, and
    // see-through ones, whose order shows.
    auto opaqueEnd = std::stable_partition(queue_.begin(), queue_.end(),
                                           [](const Queued& q) { return q.instance.color[3] >= 0.999f; });
    // Puts equal meshes side by side so that they form long runs; mirrored ones are kept apart
    // because they need the other front face.
    std::stable_sort(queue_.begin(), opaqueEnd, [](const Queued& a, const Queued& b) {
        return a.mesh != b.mesh ? a.mesh < b.mesh : a.mirrored < b.mirrored;
    });
    // Farthest first, so nearer see-through things blend over what is behind them. Batches come
    // out shorter, as just neighbours with the same mesh can share a call.
    std::stable_sort(opaqueEnd, queue_.end(), [](const Queued& a, const Queued& b) { return a.depth > b.depth; });
    batch_.clear();
    batch_.reserve(queue_.size());
    // Copied after the sorting, so that instance i in the buffer is entry i in the queue; drawRuns
    // counts on that.
    for (const Queued& q : queue_) batch_.push_back(q.instance);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const std::size_t bytes = batch_.size() * sizeof(Instance);
    if (bytes > instanceCapacity_) {
        // Doubling keeps reallocations rare as scenes grow: at capacity 1000, a need of 1200 makes
        // it 2000 and a need of 3000 makes it 3000.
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
    // Opaque closed shapes leave out their backs (hidden behind their fronts anyway: half the
    // triangles the rasteriser would set up); see-through ones show both sides, as they always did.
    auto drawRuns = [&](std::size_t from, std::size_t to, bool opaque) {
        std::size_t i = from;
        while (i < to) {
            std::size_t j = i + 1;
            // For cube, cube, sphere the first pass ends at j = 2 and draws two instances, the
            // next draws one. See-through runs may mix mirrored and plain shapes, because they are
            // drawn without culling.
            while (j < to && queue_[j].mesh == queue_[i].mesh && (!opaque || queue_[j].mirrored == queue_[i].mirrored))
                ++j;
            if (opaque && IsClosed(queue_[i].mesh)) {
                // The scene's frame is left-handed: a side that winds counter-clockwise seen from
                // outside shows clockwise on screen, and the other way round when mirrored.
                glEnable(GL_CULL_FACE);
                glFrontFace(queue_[i].mirrored ? GL_CCW : GL_CW);
            } else {
                glDisable(GL_CULL_FACE);
            }
            // Offsets into the bound instance buffer, passed as pointers the way OpenGL wants them.
            DrawInstances(queue_[i].mesh, reinterpret_cast<const Instance*>(i * sizeof(Instance)),
                          static_cast<int>(j - i));
            i = j;
        }
    };
    // Opaque shapes replace what is behind them: blending them would make the rasteriser read back
    // and mix every pixel they cover for the same result.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    drawRuns(0, opaqueCount, true);
    glEnable(GL_BLEND);
    // See-through things are still hidden by solid ones in front, but leave no depth, so they
    // cannot block one another.
    glDepthMask(GL_FALSE);
    drawRuns(opaqueCount, queue_.size(), false);
    // Writing depth is switched back on for whatever draws next.
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
    queue_.clear();
}

// The depth test lets the scene hide labels placed in it, so the meshes must be flushed
// beforehand; without depth writes, overlapping UI quads do not cut into each other.
void GlRenderer::BeginWorldUI() {
    uiMvp_ = &viewProjection_;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
}

void GlRenderer::BeginScreenUI() {
    // A pointer to the matrix, not a copy: it also tells WorldQuadOutOfView which of the two modes
    // is active.
    uiMvp_ = &screenProjection_;
    // No depth test here, so later calls paint over earlier ones.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

// Gives a second 3D view its own rectangle. Meshes already waiting are flushed first, with the old
// viewport and camera, so the overlay's SetCamera belongs after this call.
void GlRenderer::BeginOverlay(int x, int y, int w, int h) {
    FlushMeshes();
    glViewport(x, y, std::max(1, w), std::max(1, h));
    viewportHeight_ = std::max(1, h);
    glDepthMask(GL_TRUE);
    // A clear ignores the viewport and wipes the depth of the whole window. Anything to be tested
    // against the main scene has to be drawn before the overlay.
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
}

void GlRenderer::EndOverlay() {
    // Draws the overlay's meshes while its viewport still holds. The camera is not put back, so
    // later 3D drawing must set its own.
    FlushMeshes();
    glViewport(0, 0, width_, height_);
    viewportHeight_ = height_;
}

void GlRenderer::UseUi(const UiProgram& p) {
    glUseProgram(p.id);
    glUniformMatrix4fv(p.mvp, 1, GL_FALSE, uiMvp_->m);
}

void GlRenderer::DrawUiQuad(const UiProgram& p, const Quad& c, Vector2 uvSize, const Vector2* uv) {
    (void)p;
    ++uiQuads_;
    // Corners run lower left, upper left, upper right, lower right. Without explicit coordinates
    // each gets its place in the box in box units, so the shader can measure along the edges.
    Vector2 defaults[4] = {{0, 0}, {0, uvSize.y}, {uvSize.x, uvSize.y}, {uvSize.x, 0}};
    if (!uv) uv = defaults;
    // Two triangles sharing the diagonal from corner 0 to corner 2.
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
    // A fill that has reached nothing would leave no visible pixel.
    if (style.fill.method != FillSpec::Method::None && style.fill.amount <= 0.0f) return;
    if (WorldQuadOutOfView(corners)) return;
    const UiProgram& p = shapeProgram_;
    UseUi(p);
    glUniform4f(p.color, color.r, color.g, color.b, color.a);
    // Kept above zero for the shader; the quad itself retains its true size.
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

// Has the text rendered to an image at its final pixel size, then places that image inside the
// box. `pixelsPerUnit` converts between box units and pixels: an image 200 pixels wide at 2 pixels
// per unit takes up 100 units.
void GlRenderer::DrawText(const Quad& c, Vector2 size, const TextSpec& label, float pixelsPerUnit) {
    if (label.color.a <= 0.002f || pixelsPerUnit <= 0) return;
    const TextImage* img =
        text_->Render(label, label.fontSize * pixelsPerUnit, size.x * pixelsPerUnit, size.y * pixelsPerUnit);
    if (!img) return;
    // Place the image in the box by the anchor, in the box's units.
    const float w = img->width / pixelsPerUnit, h = img->height / pixelsPerUnit;
    // Starts centred both ways; the two switches then move the axes the anchor names. Text 100
    // wide in a box of 300 starts at 100 when centred, at 0 when left, at 200 when right.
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
    // Dividing the edge by the size gives the step for one box unit, so the text follows a box
    // that is turned or scaled in the world. An empty box yields a zero step instead of a division
    // by zero.
    const Vector3 ex = size.x > 0 ? (c[3] - c[0]) / size.x : Vector3{};
    const Vector3 ey = size.y > 0 ? (c[1] - c[0]) / size.y : Vector3{};
    auto at = [&](float x, float y) { return o + ex * x + ey * y; };
    const Quad q = {at(left, bottom), at(left, bottom + h), at(left + w, bottom + h), at(left + w, bottom)};
    if (WorldQuadOutOfView(q)) return;
    // v runs downwards here because the image's first row is its top, while corner 0 is the lower
    // left.
    const Vector2 uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    const UiProgram& p = textProgram_;
    UseUi(p);
    // A baked image already carries its colours, so it is tinted white and takes just the alpha
    // from the label.
    const Color tint = img->baked ? Color{1, 1, 1, label.color.a} : label.color;
    glUniform4f(p.color, tint.r, tint.g, tint.b, tint.a);
    glUniform1i(p.tex, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, img->texture);
    DrawUiQuad(p, q, {1, 1}, uv);
}

// Out means all four corners lie beyond the same plane. Corners beyond different planes prove
// nothing, since the middle of the quad may still cross the view. Screen quads are not tested, as
// the planes belong to the 3D camera.
bool GlRenderer::WorldQuadOutOfView(const Quad& q) const {
    if (uiMvp_ != &viewProjection_) return false;
    for (const auto& p : viewVolume_.planes) {
        bool out = true;
        for (const Vector3& c : q) out = out && p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < 0;
        if (out) return true;
    }
    return false;
}

void GlRenderer::DrawScreenRect(float x, float y, float w, float h, Color color, const ShapeStyle& style) {
    // Callers count y from the top of the window, the projection from the bottom: at height 960, y
    // = 10 with h = 50 becomes a top of 950 and a bottom of 900. BeginScreenUI must be in force.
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
    // With a scale of 1 the box and the font size are both in window pixels.
    DrawText({Vector3{x, bottom, 0}, Vector3{x, top, 0}, Vector3{x + w, top, 0}, Vector3{x + w, bottom, 0}}, {w, h},
             label, 1.0f);
}

// Reads the framebuffer at the size given to the latest BeginFrame and returns tightly packed
// rows, top row first.
std::vector<unsigned char> GlRenderer::ReadPixels(int& width, int& height) const {
    width = width_;
    height = height_;
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // OpenGL's rows start at the bottom; a PNG's at the top. The alpha is the window's, not ours.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // Swaps rows from the outside in. With height 5, rows 0 and 4 then 1 and 3 change places, and
    // row 2 stays.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return rgba;
}

bool GlRenderer::WritePng(const std::string& path, const std::vector<unsigned char>& rgba, int width, int height) {
    // Expects rows from the top without padding, as ReadPixels delivers them; the library returns
    // 0 on failure.
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace engine::gl
