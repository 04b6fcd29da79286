#pragma once
// Lays a level's road out from a list of pieces: straight pieces and square corner pieces, each a
// `Road` with its surface and kerbs, and a corner trigger before every corner. The triggers stand where
// the road follower, turning its quarter turn (kQuarterTurnSeconds) at the runner's speed, comes out of
// the turn on the next piece's centre line. RoadMeasure measures the same path without building it. The centre path it
// returns places gates, marks and enemies by distance.
//
//   RoadPlan plan;
//   plan.forwardSpeed = runner.forwardSpeed;
//   plan.pieces = {RoadPiece::Straight(60), RoadPiece::Corner(Direction::Right), RoadPiece::Straight(80)};
//   RoadLayout road = BuildRoad(plan);
//   RoadPoint gateAt = road.At(30);   // position and heading 30 units down the road
#include <memory>
#include <vector>

#include "crowd/MovementController.h"
#include "platform/Render.h"

class Road;

struct RoadPiece {
    enum class Kind { Straight, Corner };
    Kind kind = Kind::Straight;
    float length = 0;  // a straight piece's length along the heading
    MovementController::Direction turn = MovementController::Direction::Right;  // a corner's turn

    static RoadPiece Straight(float length) { return {Kind::Straight, length, MovementController::Direction::Right}; }
    static RoadPiece Corner(MovementController::Direction turn) { return {Kind::Corner, 0, turn}; }
};

struct RoadPlan {
    engine::Vector3 start;  // where the runner and the road follower start, on the centre line
    float startYaw = 0;     // the heading at the start in degrees (0: Forward, along +z)
    float width = 10.0f;    // the surface; the crowd's rules keep the centre within 4 of the centre line
    float kerbWidth = 0.6f;
    float kerbHeight = 0.4f;
    float forwardSpeed = 8.0f;  // the runner's speed: the corner triggers' places depend on it
    // Depth along the road of the follower's and the crowd's trigger boxes (both the same), and of the
    // corner triggers.
    float followerDepth = 1.0f;
    float cornerTriggerDepth = 0.2f;
    std::shared_ptr<engine::Material> roadMat, turnRoadMat, sideMat;  // the scene's own look
    std::vector<RoadPiece> pieces;
};

struct RoadPoint {
    float distance = 0;  // along the follower's path from the start
    engine::Vector3 position;
    float yaw = 0;  // degrees
    MovementController::Direction heading = MovementController::Direction::Forward;
};

struct RoadLayout {
    std::vector<engine::Ref<Road>> roads;  // in plan order
    std::vector<engine::Ref<engine::GameObject>> cornerTriggers;
    std::vector<RoadPoint> path;  // the follower's path, sampled every frame in turns
    // Distance along the path at which each corner's turn starts.
    std::vector<float> cornerDistances;
    float length = 0;

    // The point of the path at `distance` (held to the path's ends).
    RoadPoint At(float distance) const;
};

// How far the follower travels during one corner turn, in the frame it had before the turn: `forward`
// along the old heading and `sideways` toward the turn, at `speed` and 60 frames a second.
struct TurnDisplacement {
    float forward = 0;
    float sideways = 0;
};
TurnDisplacement CornerTurnDisplacement(float speed);
// How far along its path the follower travels during one corner turn at `speed`.
float CornerTurnLength(float speed);

// Builds the pieces under `parent` (the scene root when null). A plan whose corners come closer than
// the crowd's corner cool-down (CrowdController::kCornerCooldown) logs a warning naming the corner;
// std::invalid_argument for a non-positive width or speed, a negative length or a corner that is neither Left nor
// Right.
RoadLayout BuildRoad(const RoadPlan& plan, engine::Transform* parent = nullptr);
