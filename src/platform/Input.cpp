/*
 * Queues finger events as they are reported and turns them into one finger list per frame, then
 * feeds that list to the enabled joysticks. BeginFrame drives it all: it drops lifted fingers,
 * ages the rest, replays the queue in order and calls Track on the sticks last, so they see the
 * finished list. Joysticks enter and leave the input's list as they are enabled and disabled.
 */
#include "platform/Input.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_set>

namespace engine {

Input& Input::Current() {
    if (!Engine::HasCurrent()) throw std::logic_error("the input needs a running application (no Engine)");
    return Engine::Current().GetSystem<InputSystem>().input();
}

void Input::FingerDown(int id, Vector2 p) { queued_.push_back({EventType::Down, id, p}); }
void Input::FingerMove(int id, Vector2 p) { queued_.push_back({EventType::Move, id, p}); }
void Input::FingerUp(int id, Vector2 p) { queued_.push_back({EventType::Up, id, p}); }

Finger* Input::Find(int id) {
    for (Finger& f : fingers_)
        if (f.index == id) return &f;
    return nullptr;
}

const Finger* Input::FindFinger(int id) const {
    for (const Finger& f : fingers_)
        if (f.index == id) return &f;
    return nullptr;
}

void Input::BeginFrame(float unscaledDt) {
    // Lifted fingers go first, so whatever is left was touching last frame and can be marked so
    // below.
    std::erase_if(fingers_, [](const Finger& f) { return !f.isTouching; });
    for (Finger& f : fingers_) {
        f.wasTouching = true;
        f.lastScreenPosition = f.screenPosition;
        f.age += unscaledDt;
        f.tap = false;
    }

    // Each finger changes its touching state at most once per frame; the rest of its events wait.
    std::vector<Event> later;
    // Once one event of a finger is put off, its later ones follow, or a move or up could overtake
    // the down before it.
    std::unordered_set<int> waiting;
    for (const Event& e : queued_) {
        if (waiting.count(e.id)) {
            later.push_back(e);
            continue;
        }
        // Looked up anew for each event, since adding a finger can move the list's storage.
        Finger* f = Find(e.id);
        switch (e.type) {
            case EventType::Down:
                if (f && !f->isTouching) {  // lifted in this very frame: down again next frame
                    waiting.insert(e.id);
                    later.push_back(e);
                } else if (!f) {
                    Finger fresh;
                    fresh.index = e.id;
                    fresh.screenPosition = fresh.lastScreenPosition = fresh.startScreenPosition = e.position;
                    fresh.isTouching = true;
                    // An empty std::function throws when called, hence the check first.
                    fresh.startedOverGui = overGui_ && overGui_(e.position);
                    fingers_.push_back(fresh);
                }
                break;
            case EventType::Move:
                if (f && f->isTouching) {
                    f->travel += Vector2::Distance(f->screenPosition, e.position);
                    f->screenPosition = e.position;
                }
                break;
            case EventType::Up:
                if (!f || !f->isTouching) break;
                if (!f->wasTouching) {  // went down in this frame: let it be down for one frame
                    waiting.insert(e.id);
                    later.push_back(e);
                    break;
                }
                // The way to the lift point counts too, so a swipe reported only by its up is no
                // tap.
                f->travel += Vector2::Distance(f->screenPosition, e.position);
                f->screenPosition = e.position;
                f->isTouching = false;
                f->tap = f->age <= tapSeconds && f->travel <= tapPixels;
                break;
        }
    }
    // Put-off events now head the queue, before anything reported later.
    queued_ = std::move(later);

    std::erase_if(joysticks_, [](const Ref<TouchJoystick>& j) { return !j; });
    const std::vector<Ref<TouchJoystick>> sticks = joysticks_;  // a joystick may switch itself off
    for (const Ref<TouchJoystick>& j : sticks)
        if (TouchJoystick* stick = j.get(); stick && stick->isActiveAndEnabled()) stick->Track(fingers_);
}

void Input::AddJoystick(TouchJoystick& joystick) {
    // A stick listed twice would be tracked twice a frame.
    for (const auto& j : joysticks_)
        if (j.get() == &joystick) return;
    joysticks_.emplace_back(&joystick);
}

void Input::RemoveJoystick(const TouchJoystick& joystick) {
    std::erase_if(joysticks_, [&](const Ref<TouchJoystick>& j) { return !j || j.get() == &joystick; });
}

// ---- joystick ----

namespace {
// Beyond this angle from an axis the stick no longer counts as pointing along it (eight directions).
constexpr float kSnapDegrees = 67.5f;
constexpr float kDegrees = 57.29578f;
}  // namespace

// With snapping, input (0.9, 0.3) lies about 18 degrees from horizontal and 72 from vertical, so
// this gives 1 and a snapped Vertical gives 0. At 45 degrees both give 1, a diagonal.
float TouchJoystick::Horizontal() const {
    if (!snapX || input_.x == 0.0f) return input_.x;
    const float fromHorizontal = std::atan2(std::fabs(input_.y), std::fabs(input_.x)) * kDegrees;
    return fromHorizontal > kSnapDegrees ? 0.0f : Mathf::Sign(input_.x);
}

float TouchJoystick::Vertical() const {
    if (!snapY || input_.y == 0.0f) return input_.y;
    const float fromVertical = std::atan2(std::fabs(input_.x), std::fabs(input_.y)) * kDegrees;
    return fromVertical > kSnapDegrees ? 0.0f : Mathf::Sign(input_.y);
}

bool TouchJoystick::InArea(Vector2 p) const {
    if (areaMax.x <= areaMin.x || areaMax.y <= areaMin.y) return true;
    return p.x >= areaMin.x && p.x <= areaMax.x && p.y >= areaMin.y && p.y <= areaMax.y;
}

void TouchJoystick::Release() {
    fingerId_ = -1;
    input_ = Vector2::zero();
    base_ = basePosition;
}

// Follows the held finger, or releases the stick if it is gone; the same call may then take
// another finger.
void TouchJoystick::Track(const std::vector<Finger>& fingers) {
    const Finger* held = nullptr;
    if (fingerId_ >= 0) {
        for (const Finger& f : fingers)
            if (f.index == fingerId_ && f.isTouching) held = &f;
        if (!held) Release();
    }
    if (!held) {
        for (const Finger& f : fingers) {
            // Only a finger that went down in this frame is taken; one sliding in from outside is
            // not.
            if (f.WentDown() && InArea(f.startScreenPosition)) {
                held = &f;
                fingerId_ = f.index;
                base_ = mode == Mode::Floating ? f.startScreenPosition : basePosition;
                break;
            }
        }
    }
    if (!held) return;

    // The lower bound avoids dividing by zero. With a range of 100, a finger 150 pixels to the
    // right gives 1.5, cut to 1 below.
    Vector2 v = (held->screenPosition - base_) / std::max(handleRange, 1e-3f);
    const float length = v.magnitude();
    if (length > 1.0f) v = v / length;
    input_ = length < deadZone ? Vector2::zero() : v;
}

void TouchJoystick::OnEnable() {
    base_ = basePosition;
    gameObject().engine().GetSystem<InputSystem>().input().AddJoystick(*this);
}

void TouchJoystick::OnDisable() {
    // Clears the deflection, as a disabled stick is no longer tracked and would keep its last
    // value.
    Release();
    // No new system while the application closes.
    if (auto* system = gameObject().engine().FindSystem<InputSystem>()) system->input().RemoveJoystick(*this);
}

}  // namespace engine
