#include "crowd/RoadMeasure.h"

#include <cmath>

using Direction = MovementController::Direction;

Direction RoadMeasure::HeadingAt(float distance) const {
    Direction d = Direction::Forward;
    for (const Turn& t : turns) {
        if (distance < t.end) break;
        d = MovementController::HeadingAfter(d, t.turn);
    }
    return d;
}

const RoadMeasure::Turn* RoadMeasure::TurnAt(float from, float to) const {
    for (const Turn& t : turns)
        if (to >= t.start && from <= t.end) return &t;
    return nullptr;
}

RoadMeasure RoadMeasure::Of(const std::vector<RoadPiece>& pieces, float width, float speed) {
    // The same walk as BuildRoad's follower, along one line: `ahead` is how far the end of the laid
    // pieces lies ahead of the follower on its heading.
    RoadMeasure m;
    const TurnDisplacement turn = CornerTurnDisplacement(speed);
    const float arc = CornerTurnLength(speed);
    float walked = 0, ahead = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const RoadPiece& p = pieces[i];
        if (p.kind == RoadPiece::Kind::Straight) {
            ahead += p.length;
            continue;
        }
        const float toEntry = ahead + width * 0.5f - turn.forward;
        walked += std::fabs(toEntry);
        m.turns.push_back(Turn{walked, walked + arc, i, p.turn, toEntry});
        walked += arc;
        ahead = width * 0.5f - turn.sideways;
    }
    if (ahead > 0) walked += ahead;
    m.length = walked;
    return m;
}
