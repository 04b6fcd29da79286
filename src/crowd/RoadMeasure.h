#pragma once
// The path the road follower runs along a road's pieces, measured without building the road: where each
// corner's turn starts and ends and where the road ends. It matches BuildRoad's layout for the same
// pieces, width and speed: both walk the same turn (CornerTurnDisplacement, CornerTurnLength).
#include <cstddef>
#include <vector>

#include "crowd/RoadBuilder.h"

struct RoadMeasure {
    struct Turn {
        float start = 0, end = 0;  // distances along the path
        std::size_t piece = 0;     // index in the pieces
        MovementController::Direction turn = MovementController::Direction::Right;
        // How far the turn starts past the end of the previous turn (or the start); below 0 the
        // straight before the corner is too short for the follower to turn onto the next centre line.
        float approach = 0;
    };
    std::vector<Turn> turns;
    float length = 0;
    // The heading on a straight stretch at `distance` (the one before a turn while it is turning).
    MovementController::Direction HeadingAt(float distance) const;
    // The first turn whose arc meets the stretch from `from` to `to`, or null.
    const Turn* TurnAt(float from, float to) const;

    static RoadMeasure Of(const std::vector<RoadPiece>& pieces, float width, float forwardSpeed);
};
