#pragma once
// The runner: moves the crowd forward on its own and follows the finger sideways within the road's
// walls, and turns a quarter turn at each corner.
//
// Scene fields: forwardSpeed, horizontalSensitivity.
#include "framework/Singleton.h"
#include "platform/Engine.h"

namespace Tarnwick::RunnerTemplate {

class MovementController final : public utility::singleton::Singleton<MovementController> {
  public:
    // The heading on the map.
    enum class Direction : int { Forward = 0, Right = 1, Left = 2, Back = 3 };

    Direction currentDir = Direction::Forward;
    float forwardSpeed = 8.0f;            // world units per second; obstacles lower and restore it
    float horizontalSensitivity = 0.02f;  // world units sideways per reference pixel of finger movement
    // Finger movement is counted in pixels of a screen this wide, whatever the real screen's width.
    static constexpr float kReferenceWidth = 1080.0f;
    engine::Ref<engine::Transform> _playerTr;
    float _moveX = 0.0f;  // the last sideways step
    // Raised by the crowd at the road's edges; cleared by dragging away and at corners.
    bool isRightWall = false;
    bool isLeftWall = false;
    bool canPlayerMove = true;

    // A quarter turn over 1.5 s; `dir` must be Left or Right (std::out_of_range otherwise).
    void Rotate(Direction dir);
    // The heading after a turn to `dir`; Forward and Back leave it as it is.
    void FindDirection(Direction dir);
    // The heading `current` becomes after a turn to `dir` (std::out_of_range for an unknown `current`).
    static Direction HeadingAfter(Direction current, Direction dir);

  protected:
    void Start() override;
    void Update() override;

  private:
    void MovePlayerHorizontally();
};

// How long the runner's and the road follower's quarter turn at a corner lasts; the road is laid for it.
inline constexpr float kQuarterTurnSeconds = 1.5f;
// Shared by the runner and the road follower: a Left or Right quarter turn of `t` over kQuarterTurnSeconds.
void QuarterTurn(engine::Transform& t, MovementController::Direction dir);

}  // namespace Tarnwick::RunnerTemplate

using Tarnwick::RunnerTemplate::MovementController;
