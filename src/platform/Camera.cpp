/*
 * Keeps the screen size and the lists of switched-on cameras, virtual cameras and brains in one
 * CameraSystem per engine, and turns world points into pixels and back. Components enlist
 * themselves in OnEnable(); OnLateUpdate() then prunes the lists, poses the virtual cameras that
 * have a target, picks the live one and hands it to the brains, which move their own transforms.
 * Brains read the live camera's transform, so the posing has to come first. Between two prunes the
 * lists may hold entries that are off or gone, so the lookups test for that themselves.
 */
#include "platform/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Engine.h"
#include "platform/Render.h"

namespace engine {

// ---- screen ----

int Screen::width(Engine& e) { return e.GetSystem<CameraSystem>().screenWidth; }
int Screen::height(Engine& e) { return e.GetSystem<CameraSystem>().screenHeight; }
void Screen::SetResolution(Engine& e, int w, int h) {
    auto& sys = e.GetSystem<CameraSystem>();
    sys.screenWidth = std::max(1, w);
    sys.screenHeight = std::max(1, h);
}
int Screen::width() { return width(Engine::Current()); }
int Screen::height() { return height(Engine::Current()); }
void Screen::SetResolution(int w, int h) { SetResolution(Engine::Current(), w, h); }

// ---- camera ----

template <typename T>
void CameraSystem::Enlist(std::vector<Ref<T>>& list, T& item) {
    // A component switched off and on again before the next prune is still listed: it keeps its
    // old place and is not added twice. One pruned in between rejoins at the end.
    for (const auto& r : list)
        if (r.get() == &item) return;
    list.emplace_back(&item);
}

template <typename T>
void CameraSystem::Prune(std::vector<Ref<T>>& list) {
    // remove_if keeps the survivors in their order, which main() and the depth ties in
    // allCameras() depend on.
    list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<T>& r) { return !r || !r->isActiveAndEnabled(); }),
               list.end());
}

void Camera::OnEnable() {
    auto& sys = gameObject().engine().GetSystem<CameraSystem>();
    CameraSystem::Enlist(sys.cameras_, *this);
}

// Looked up often (every enemy's health bar turns to it each step), so it reads the list of cameras
// that were switched on rather than searching the scene.
Camera* Camera::main(Engine& e) {
    for (const auto& r : e.GetSystem<CameraSystem>().cameras_)
        if (Camera* c = r.get(); c && c->isActiveAndEnabled() && c->CompareTag("MainCamera")) return c;
    return nullptr;
}
Camera* Camera::main() { return main(Engine::Current()); }

std::vector<Camera*> Camera::allCameras(Engine& e) {
    std::vector<Camera*> out;
    for (const auto& r : e.GetSystem<CameraSystem>().cameras_)
        if (Camera* c = r.get(); c && c->isActiveAndEnabled()) out.push_back(c);
    // The sort must be stable for equal depths to stay in list order: depths 1, 0, 1 come out as
    // second, first, third.
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

std::vector<Camera*> Camera::overlayCameras(Engine& e) {
    std::vector<Camera*> out;
    for (Camera* c : allCameras(e))
        if (c->overlay) out.push_back(c);
    return out;
}

Rect Camera::pixelRect() const {
    Engine& e = gameObject().engine();
    const float w = static_cast<float>(Screen::width(e)), h = static_cast<float>(Screen::height(e));
    // The floor of 0.001 pixel keeps an empty viewport from causing a division by zero in aspect()
    // and ScreenToWorldPoint(). On a 1080 x 1920 screen the viewport {0.5, 0, 0.5, 1} gives {540,
    // 0, 540, 1920}.
    return {viewport.x * w, viewport.y * h, std::max(1e-3f, viewport.width * w), std::max(1e-3f, viewport.height * h)};
}

float Camera::aspect() const {
    const Rect r = pixelRect();
    return r.width / r.height;
}

std::vector<GameObject*> Camera::VisibleObjects() const {
    std::vector<GameObject*> out;
    const Rect r = pixelRect();
    for (Renderer* renderer : gameObject().engine().FindObjectsOfType<Renderer>()) {
        const MeshShape* shape = renderer->shape();
        GameObject& go = renderer->gameObject();
        if (!shape || !renderer->enabled() || !DrawsLayer(go.layer)) continue;
        const Vector3 p = WorldToScreenPoint(go.transform().TransformPoint(shape->center));
        // With a positive near plane the first test also drops points behind the camera, whose
        // perspective x and y come out mirrored and could otherwise fall inside the view.
        if (p.z < nearClipPlane || p.z > farClipPlane || !r.Contains({p.x, p.y})) continue;
        // Only the last entry is compared, so an object with several renderers is merged into one
        // entry when they follow each other in the search result.
        if (out.empty() || out.back() != &go) out.push_back(&go);
    }
    return out;
}

namespace {
// Half the view's extent at distance 1 (perspective) or in world units (orthographic).
Vector2 HalfExtent(const Camera& c) {
    // The field of view is vertical, so the width follows from the aspect: 60 degrees on 1080 x
    // 1920 gives h = tan 30° = 0.577 and a half width of 0.577 * 0.5625 = 0.325.
    const float a = c.aspect();
    if (c.orthographic) return {c.orthographicSize * a, c.orthographicSize};
    const float h = std::tan(c.fieldOfView * 0.5f * Mathf::Deg2Rad);
    return {h * a, h};
}
}  // namespace

// Brings the point into the camera's own axes, scales it to -1..1 across the view and maps that
// range onto the viewport. For an unrotated 60-degree camera at the origin on a full 1080 x 1920
// screen, (0, 2.887, 10) gives ny = 2.887 / (10 * 0.577) = 0.5 and lands at (540, 1440, 10).
Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Transform& t = transform();
    const Vector3 local = Quaternion::Inverse(t.rotation()) * (world - t.position());
    const Vector2 half = HalfExtent(*this);
    float nx, ny;
    if (orthographic) {
        nx = local.x / half.x;
        ny = local.y / half.y;
    } else {
        // A point level with the camera would divide by zero, so the divisor is held a millionth
        // away from it on the point's own side. The z returned is still the true one.
        const float z = std::fabs(local.z) < 1e-6f ? (local.z < 0 ? -1e-6f : 1e-6f) : local.z;
        nx = local.x / (z * half.x);
        ny = local.y / (z * half.y);
    }
    const Rect r = pixelRect();
    return {r.x + (nx + 1.0f) * 0.5f * r.width, r.y + (ny + 1.0f) * 0.5f * r.height, local.z};
}

// Runs WorldToScreenPoint() backwards. In perspective the sideways offset grows with screen.z, so
// a depth of 0 returns the camera's own position whatever the pixel.
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const Rect r = pixelRect();
    const float nx = 2.0f * (screen.x - r.x) / r.width - 1.0f;
    const float ny = 2.0f * (screen.y - r.y) / r.height - 1.0f;
    const Vector2 half = HalfExtent(*this);
    const Vector3 local = orthographic ? Vector3{nx * half.x, ny * half.y, screen.z}
                                       : Vector3{nx * half.x * screen.z, ny * half.y * screen.z, screen.z};
    const Transform& t = transform();
    return t.position() + t.rotation() * local;
}

CameraRay Camera::ScreenPointToRay(Vector2 screen) const {
    const Vector3 onNear = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
    if (orthographic) return {onNear, transform().forward()};
    // Perspective rays fan out from the camera's position, so the direction runs from there to the
    // near point; this needs a near plane above 0. Orthographic rays are parallel instead.
    return {onNear, (onNear - transform().position()).normalized()};
}

// ---- virtual cameras ----

void VirtualCamera::OnEnable() {
    auto& sys = gameObject().engine().GetSystem<CameraSystem>();
    // Each switch-on gets a higher number than those before it, so a re-enabled camera wins over
    // others of equal priority in LiveCamera().
    activation_ = ++sys.activations_;
    CameraSystem::Enlist(sys.virtualCameras_, *this);
}

// Worked out from the list as it is now, so it can differ from a brain's activeVirtualCamera()
// until that brain is driven again.
bool VirtualCamera::isLive() const { return gameObject().engine().GetSystem<CameraSystem>().LiveCamera() == this; }

Quaternion VirtualCamera::HeadingOf(const Transform& t) const {
    // Asked twice a frame (position and rotation) of a target that mostly keeps its heading; the
    // angles and the turn back are worked out again only when its world rotation changed.
    const Quaternion r = t.rotation();
    // The bits are compared, so any difference just means working it out again. A change of target
    // needs no reset, since the result depends on the rotation alone.
    if (!headingKept_ || std::memcmp(&headingFrom_, &r, sizeof r) != 0) {
        // Only the turn about the vertical axis is kept, so a target that pitches or rolls does
        // not swing the offset up or sideways.
        heading_ = Quaternion::Euler(0, r.eulerAngles().y, 0);
        headingFrom_ = r;
        headingKept_ = true;
    }
    return heading_;
}

Vector3 VirtualCamera::DesiredPosition() const {
    if (const Transform* f = follow.get()) {
        if (binding == FollowBinding::TargetHeading) return f->position() + HeadingOf(*f) * followOffset;
        return f->position() + followOffset;
    }
    return transform().position();
}

Quaternion VirtualCamera::DesiredRotation() const {
    if (const Transform* target = lookAt.get()) {
        // Measured from the desired position, not the present one, so the answer holds before the
        // transform has been moved. A target closer than about 0.00001 units gives no usable
        // direction and falls through to the cases below.
        const Vector3 d = target->position() - DesiredPosition();
        if (d.sqrMagnitude() > 1e-10f) return Quaternion::LookRotation(d);
    }
    if (const Transform* f = follow.get(); f && binding == FollowBinding::TargetHeading)
        return (HeadingOf(*f) * followRotation).normalized();
    return transform().rotation();
}

VirtualCamera* VirtualCamera::Find(Engine& e, std::string_view cameraId) {
    // Searches the objects themselves because the system's list leaves out cameras that are off.
    // With a duplicate id the first in object order is returned.
    for (GameObject* go : e.objects()) {
        if (!go || go->IsPendingDestroy() || go->sceneHandle() == kHiddenScene) continue;
        for (VirtualCamera* v : go->GetComponents<VirtualCamera>())
            if (v->cameraId() == cameraId) return v;
    }
    return nullptr;
}
VirtualCamera* VirtualCamera::Find(std::string_view cameraId) { return Find(Engine::Current(), cameraId); }

VirtualCamera* CameraSystem::LiveCamera() const {
    VirtualCamera* best = nullptr;
    for (const auto& r : virtualCameras_) {
        VirtualCamera* v = r.get();
        if (!v || !v->isActiveAndEnabled()) continue;
        // With priorities 10, 10 and 5 activated 1st, 3rd and 4th, the second camera wins:
        // priority decides first and activation only settles the tie.
        if (!best || v->priority > best->priority ||
            (v->priority == best->priority && v->activation_ > best->activation_))
            best = v;
    }
    return best;
}

void CameraSystem::OnLateUpdate() {
    Prune(cameras_);
    Prune(virtualCameras_);
    Prune(brains_);
    for (const auto& ref : virtualCameras_) {
        VirtualCamera* v = ref.get();
        // Cameras that are not live are posed too, so a switch finds them in place. One without
        // targets keeps the pose its transform already has.
        if (!v || (!v->follow && !v->lookAt)) continue;
        const Vector3 p = v->DesiredPosition();
        const Quaternion q = v->DesiredRotation();
        v->transform().SetPosition(p);
        v->transform().SetRotation(q);
    }
    // Chosen once, after the posing, so all brains driven in this frame get the same camera.
    VirtualCamera* live = LiveCamera();
    const float dt = engine_.time().deltaTime;
    // A brain switched on meanwhile only joins the end of the list: it is driven from the next frame.
    for (std::size_t i = 0, n = brains_.size(); i < n; ++i)
        if (CameraBrain* b = brains_[i].get(); b && b->isActiveAndEnabled()) b->Drive(live, dt);
}

void CameraBrain::OnEnable() {
    auto& sys = gameObject().engine().GetSystem<CameraSystem>();
    CameraSystem::Enlist(sys.brains_, *this);
}

// ---- brain ----

float CameraBrain::blendProgress() const {
    // This is the plain share of time, before easing: 0.5 s into a 2 s blend gives 0.25, while an
    // eased view has covered 0.156 of the way.
    if (!blending_ || blendTime_ <= 0) return 1.0f;
    return Mathf::Clamp01(blendElapsed_ / blendTime_);
}

// Notes a change of live camera, then follows it on each call. The goal is read afresh every time,
// so a blend closes in on a moving camera and ends exactly on its pose.
void CameraBrain::Drive(VirtualCamera* live, float dt) {
    Transform& t = transform();
    Camera* cam = GetComponent<Camera>();
    if (live != live_.get()) {
        live_ = live;
        if (!live) {
            blending_ = false;  // nothing live: the camera stays where it is
            return;
        }
        // The first live camera is always cut to, as there is no earlier view to leave from.
        // hadLive_ then stays set, so after a spell with nothing live the next camera is blended
        // to from where the view stopped.
        const bool blend = hadLive_ && defaultBlend.style != CameraBlend::Style::Cut && defaultBlend.time > 0;
        hadLive_ = true;
        blending_ = blend;
        if (blend) {
            // From wherever the camera is now, so an interrupted blend carries on smoothly.
            blendElapsed_ = 0;
            blendTime_ = defaultBlend.time;
            blendStyle_ = defaultBlend.style;
            fromPosition_ = t.position();
            fromRotation_ = t.rotation();
            fromFov_ = cam ? cam->fieldOfView : live->fieldOfView;
        }
    }
    if (!live) return;
    Vector3 pos = live->transform().position();
    Quaternion rot = live->transform().rotation();
    float fov = live->fieldOfView;
    if (blending_) {
        blendElapsed_ += dt;
        float u = Mathf::Clamp01(blendElapsed_ / blendTime_);
        if (u >= 1.0f) blending_ = false;
        // The curve starts and ends at zero speed: 0.25 becomes 0.156, 0.5 stays 0.5 and 1 stays
        // 1, so the last step still lands on the live pose.
        if (blendStyle_ == CameraBlend::Style::EaseInOut) u = u * u * (3.0f - 2.0f * u);
        pos = Vector3::Lerp(fromPosition_, pos, u);
        rot = Quaternion::Slerp(fromRotation_, rot, u);
        fov = Mathf::Lerp(fromFov_, fov, u);
    }
    t.SetPosition(pos);
    t.SetRotation(rot);
    if (cam) cam->fieldOfView = fov;
}

}  // namespace engine
