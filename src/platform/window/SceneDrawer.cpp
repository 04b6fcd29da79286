#include "platform/window/SceneDrawer.h"

#include <algorithm>
#include <cmath>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Particles.h"
#include "platform/Render.h"
#include "platform/RenderLine.h"
#include "platform/UI.h"
#include "platform/UIEvents.h"

namespace engine::gl {
namespace {

Mesh ToMesh(PrimitiveType p) {
    switch (p) {
        case PrimitiveType::Sphere: return Mesh::Sphere;
        case PrimitiveType::Capsule: return Mesh::Capsule;
        case PrimitiveType::Cylinder: return Mesh::Cylinder;
        case PrimitiveType::Plane: return Mesh::Plane;
        case PrimitiveType::Quad: return Mesh::Quad;
        default: return Mesh::Cube;
    }
}

// The size of each unit mesh, so a shape's size (its extents) becomes a scale.
Vector3 UnitExtent(PrimitiveType p) {
    switch (p) {
        case PrimitiveType::Capsule:
        case PrimitiveType::Cylinder: return {1, 2, 1};
        case PrimitiveType::Plane: return {10, 1, 10};
        case PrimitiveType::Quad: return {1, 1, 1};
        default: return {1, 1, 1};
    }
}

}  // namespace

void SceneDrawer::Draw(Engine& e, int width, int height) {
    Camera* cam = Camera::main(e);
    if (!cam) {
        auto all = Camera::allCameras(e);
        cam = all.empty() ? nullptr : all.front();
    }
    renderer_.BeginFrame(width, height, cam ? cam->backgroundColor : Color{0.2f, 0.25f, 0.35f, 1});
    if (cam) DrawWorld(e, width, height);
    DrawScreenUI(e, width, height);
}

void SceneDrawer::DrawWorld(Engine& e, int width, int height) {
    Camera* cam = Camera::main(e);
    if (!cam) cam = Camera::allCameras(e).front();
    Transform& ct = cam->transform();
    Mat4 view = Mat4::TRS(ct.position(), ct.rotation(), Vector3::one()).InverseRigid();
    Mat4 proj = Mat4::Perspective(cam->fieldOfView, static_cast<float>(width) / std::max(1, height), cam->nearClipPlane,
                                  cam->farClipPlane);
    renderer_.SetCamera(view, proj, Vector3{0.35f, -1.0f, 0.45f});

    for (Renderer* r : e.FindObjectsOfType<Renderer>()) {
        if (!r->enabled()) continue;
        const MeshShape* shape = r->shape();
        if (!shape) continue;
        auto mat = r->sharedMaterial();
        Color c = mat ? mat->color : Color::white();
        Transform& t = r->transform();
        Vector3 unit = UnitExtent(shape->primitive);
        Vector3 scale{shape->size.x / unit.x, shape->size.y / unit.y, shape->size.z / unit.z};
        Mat4 model = Mat4::TRS(t.position(), t.rotation(), t.lossyScale()) *
                     Mat4::TRS(shape->center, Quaternion::identity(), scale);
        renderer_.DrawMesh(ToMesh(shape->primitive), model, c);
    }

    for (LineRenderer* line : e.FindObjectsOfType<LineRenderer>()) {
        if (!line->enabled() || line->positionCount() < 2) continue;
        for (int i = 0; i + 1 < line->positionCount(); ++i) {
            Vector3 a = line->GetPosition(i), b = line->GetPosition(i + 1);
            if (!line->useWorldSpace) {
                a = line->transform().TransformPoint(a);
                b = line->transform().TransformPoint(b);
            }
            float t = static_cast<float>(i) / (line->positionCount() - 1);
            renderer_.DrawLine(a, b, line->colorGradient.Evaluate(t), std::max(0.03f, line->startWidth));
        }
    }

    // Particles: a small burst of sparks that spreads over the effect's life.
    for (ParticleSystem* ps : e.FindObjectsOfType<ParticleSystem>()) {
        if (!ps->isPlaying()) continue;
        const auto& m = ps->main();
        float life = std::max(0.05f, m.duration);
        float k = std::min(1.0f, ps->time() / life);
        Vector3 p = ps->transform().position();
        Color c = m.startColor;
        c.a *= 1.0f - 0.7f * k;
        float size = std::max(0.05f, 0.15f * m.startSize);
        for (int i = 0; i < 8; ++i) {
            float a = Mathf::PI * 2 * i / 8;
            Vector3 offset{std::cos(a) * k * 0.8f, 0.3f + k * 0.6f * ((i % 3) / 2.0f), std::sin(a) * k * 0.8f};
            renderer_.DrawMesh(Mesh::Cube, Mat4::TRS(p + offset, Quaternion::identity(), {size, size, size}), c);
        }
    }

    // Labels standing in the world (gate values, the year counter, damage numbers).
    for (Text* text : e.FindObjectsOfType<Text>()) {
        if (!text->enabled()) continue;
        Canvas* canvas = text->canvas();
        if (canvas && canvas->isScreenSpace()) continue;
        float worldHeight = text->fontSize * std::fabs(text->transform().lossyScale().y);
        renderer_.DrawWorldText(text->text, text->transform().position(), worldHeight, text->color);
    }
}

void SceneDrawer::DrawScreenUI(Engine& e, int width, int height) {
    UISystem& ui = e.GetSystem<UISystem>();
    ui.RefreshLayout();
    renderer_.Begin2D();
    const float sx = static_cast<float>(width) / std::max(1, Screen::width(e));
    const float sy = static_cast<float>(height) / std::max(1, Screen::height(e));
    for (const UIDrawItem& item : ui.DrawList()) {
        if (!item.canvas || !item.canvas->isScreenSpace()) continue;
        // Corners are screen pixels from the bottom-left; the renderer wants the top-left origin.
        float minX = item.corners[0].x, maxX = item.corners[2].x;
        float minY = item.corners[0].y, maxY = item.corners[2].y;
        float x = minX * sx, w = (maxX - minX) * sx;
        float y = (static_cast<float>(Screen::height(e)) - maxY) * sy, h = (maxY - minY) * sy;
        if (auto* image = dynamic_cast<Image*>(item.graphic)) {
            if (item.color.a <= 0.001f) continue;
            if (image->type == ImageType::Filled)
                renderer_.DrawRectFill(x, y, w, h, item.color, image->fillAmount());
            else
                renderer_.DrawRect(x, y, w, h, item.color);
        } else if (auto* text = dynamic_cast<Text*>(item.graphic)) {
            TextAlign align = TextAlign::Center;
            switch (text->alignment) {
                case TextAlignment::TopLeft:
                case TextAlignment::Left:
                case TextAlignment::BottomLeft: align = TextAlign::Left; break;
                case TextAlignment::TopRight:
                case TextAlignment::Right:
                case TextAlignment::BottomRight: align = TextAlign::Right; break;
                default: break;
            }
            float px = text->fontSize * std::fabs(text->transform().lossyScale().y) * sy;
            renderer_.DrawText(text->text, x, y + h * 0.5f, px, item.color, align, w);
        }
    }
}

}  // namespace engine::gl
