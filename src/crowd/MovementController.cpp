/*
 * Each frame the runner steps forward along its own z axis, then sideways by the first finger's
 * movement. Both steps are in local space, so a corner only has to rotate the transform for them
 * to follow the new road. Rotate starts that turn as a tween and updates currentDir at once, so
 * the heading is ahead of the visible angle until the tween ends.
 */
#include "crowd/MovementController.h"

#include <fmt/format.h>

#include <stdexcept>

#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/Tween.h"

namespace Tarnwick::RunnerTemplate {

using Direction = MovementController::Direction;

void QuarterTurn(engine::Transform& t, Direction dir) {
    float yaw = 0;
    if (dir == Direction::Left)
        yaw = -90.0f;
    else if (dir == Direction::Right)
        yaw = 90.0f;
    else
        throw std::out_of_range(fmt::format("dir: a corner turns Left or Right, not {}", static_cast<int>(dir)));
    // The target is the current angle plus the yaw, so a right turn from 90 degrees ends at 180.
    // Starting a turn while another still runs would build on a half-turned angle.
    engine::Tween::Rotate(t, t.eulerAngles() + engine::Vector3{0, yaw, 0}, kQuarterTurnSeconds);
}

void MovementController::Start() { _playerTr = &transform(); }

// Clearing canPlayerMove stops both the forward run and the steering; a turn already under way is
// a tween and goes on.
void MovementController::Update() {
    if (!canPlayerMove || !_playerTr) return;
    _playerTr->Translate(engine::Vector3{0, 0, forwardSpeed * engine::Time::deltaTime()}, engine::Space::Self);
    MovePlayerHorizontally();
}

void MovementController::MovePlayerHorizontally() {
    auto& fingers = engine::Input::Current().fingers();
    // Only the first finger steers, and the frame in which it lands is skipped, so touching the
    // screen does not move the crowd.
    if (fingers.empty() || fingers.front().WentDown()) return;
    engine::Finger& finger = fingers.front();
    if (!finger.isTouching) return;

    // The finger's movement counts in pixels of the 1080-wide reference screen, so a drag across the
    // screen steers as far in any window as on the phone (and as headless).
    const float toReference = kReferenceWidth / static_cast<float>(engine::Screen::width());
    // On a 540-wide screen a 50 pixel drag counts as 100 reference pixels, which at a sensitivity
    // of 0.02 is 2 units sideways.
    _moveX = finger.ScreenDelta().x * toReference * horizontalSensitivity;
    if (_moveX > 0) isLeftWall = false;
    if (_moveX < 0) isRightWall = false;
    // At a wall only a movement away from it remains.
    if (isLeftWall) _moveX = engine::Mathf::Clamp(_moveX, 0.0f, 100.0f);
    // A drag to the left has already cleared isRightWall above, so with the flag still set the
    // step is zero or to the right, and this cuts it to 0.
    if (isRightWall) _moveX = engine::Mathf::Clamp(_moveX, -100.0f, 0.0f);

    _playerTr->Translate(engine::Vector3{_moveX, 0, 0}, engine::Space::Self);
    // Restarts the measurement from the latest position, so the next frame steers by new movement
    // only.
    finger.startScreenPosition = finger.lastScreenPosition;
}

void MovementController::Rotate(Direction dir) {
    QuarterTurn(transform(), dir);
    FindDirection(dir);
}

// The turn is relative to the current heading: Left from Right gives Forward, and Left from Left
// gives Back. Four turns the same way lead back to the start.
Direction MovementController::HeadingAfter(Direction current, Direction dir) {
    const bool left = dir == Direction::Left;
    const bool right = dir == Direction::Right;
    switch (current) {
        case Direction::Forward:
            return left ? Direction::Left : right ? Direction::Right : current;
        case Direction::Right:
            return left ? Direction::Forward : right ? Direction::Back : current;
        case Direction::Left:
            return left ? Direction::Back : right ? Direction::Forward : current;
        case Direction::Back:
            return left ? Direction::Right : right ? Direction::Left : current;
    }
    throw std::out_of_range(fmt::format("currentDir: {} is not a heading", static_cast<int>(current)));
}

void MovementController::FindDirection(Direction dir) { currentDir = HeadingAfter(currentDir, dir); }

}  // namespace Tarnwick::RunnerTemplate
