/*
 * Turns a road plan into scene objects and into the path a follower will run over them. BuildRoad
 * carries two cursors through the pieces: `edge`, where the next piece begins, and `walker`, where
 * the follower is. They part at corners, because a turn is a curve and not a right angle.
 * SimulateTurn replays that curve frame by frame, and both the place of a corner trigger and the
 * recorded path come from it, so the two agree. RoadLayout::At later reads the path by distance.
 */
#include "crowd/RoadBuilder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "crowd/CrowdController.h"
#include "crowd/Road.h"
#include "crowd/RotationTrigger.h"
#include "platform/Debug.h"
#include "platform/Physics.h"
#include "platform/TweenEase.h"

namespace {

using engine::Vector3;
using Direction = MovementController::Direction;

using Tarnwick::RunnerTemplate::kQuarterTurnSeconds;
// The frame the turn is walked in: the game's 60 frames a second.
constexpr float kFrame = 1.0f / 60.0f;

// Yaw 0 points along +z and 90 along +x, so a growing yaw turns right.
Vector3 Forward(float yawDeg) {
    const float a = yawDeg * engine::Mathf::Deg2Rad;
    return {std::sin(a), 0, std::cos(a)};
}
Vector3 Right(float yawDeg) { return Forward(yawDeg + 90.0f); }

Direction HeadingOfYaw(float yawDeg) {
    // The second modulo brings negative yaws into 0 to 3: -90 rounds to -1, then becomes 3, which
    // is Left.
    const int quarter = ((static_cast<int>(std::lround(yawDeg / 90.0f)) % 4) + 4) % 4;
    switch (quarter) {
        case 1:
            return Direction::Right;
        case 2:
            return Direction::Back;
        case 3:
            return Direction::Left;
        default:
            return Direction::Forward;
    }
}

// The follower's turn frame by frame as the engine runs it: each frame it steps along its present heading,
// then the rotation tween (out-quad over the quarter turn) moves on.
template <typename OnFrame>
void SimulateTurn(float speed, float sign, OnFrame&& onFrame) {
    float elapsed = 0, angle = 0;
    Vector3 at;
    // The step comes before the rotation, so the first frame still runs straight on. The last
    // frame may pass the end of the quarter turn; capping the ease input at 1 makes its angle a
    // full 90 degrees.
    while (elapsed < kQuarterTurnSeconds) {
        at += Forward(angle) * (speed * kFrame);
        elapsed += kFrame;
        angle =
            sign * 90.0f * engine::EvaluateEase(engine::Ease::OutQuad, std::min(elapsed / kQuarterTurnSeconds, 1.0f));
        onFrame(at, angle);
    }
}

engine::MeshRenderer& Block(engine::GameObject& piece, const char* name, Vector3 localPos, Vector3 size,
                            const std::shared_ptr<engine::Material>& material) {
    engine::GameObject& go = engine::CreateGameObject(name);
    go.transform().SetParent(&piece.transform(), false);
    go.transform().localPosition = localPos;
    auto& mr = go.AddComponent<engine::MeshRenderer>();
    mr.mesh.primitive = engine::PrimitiveType::Cube;
    mr.mesh.size = size;
    // Without a material the renderer keeps what it was created with.
    if (material) mr.SetSharedMaterial(material);
    return mr;
}

engine::GameObject& Piece(const char* name, Vector3 centre, float yaw, engine::Transform* parent) {
    engine::GameObject& go = engine::CreateGameObject(name);
    if (parent) go.transform().SetParent(parent, false);
    // Set after parenting and as world values, so the plan's coordinates hold under a parent that
    // is itself moved or turned.
    go.transform().SetPosition(centre);
    go.transform().SetRotation(engine::Quaternion::Euler(0, yaw, 0));
    return go;
}

}  // namespace

// Measured on a right turn from the origin at yaw 0, where z is the old heading and x the side
// turned to. A left turn is the mirror image, so one measurement serves both.
TurnDisplacement CornerTurnDisplacement(float speed) {
    Vector3 end;
    SimulateTurn(speed, 1.0f, [&](Vector3 at, float) { end = at; });
    return {end.z, end.x};
}

float CornerTurnLength(float speed) {
    int frames = 0;
    SimulateTurn(speed, 1.0f, [&](Vector3, float) { ++frames; });
    // Each frame covers the same distance, so frames times step is the length along the curve; at
    // speed 8 a step is about 0.133.
    return static_cast<float>(frames) * speed * kFrame;
}

// Finds the first sample at or past `distance` and blends it with the one before: between samples
// at 10 and 20, distance 15 gives t = 0.5. An empty path gives a default point.
RoadPoint RoadLayout::At(float distance) const {
    if (path.empty()) return {};
    if (distance <= path.front().distance) return path.front();
    for (std::size_t i = 1; i < path.size(); ++i) {
        const RoadPoint& a = path[i - 1];
        const RoadPoint& b = path[i];
        if (distance > b.distance) continue;
        const float span = b.distance - a.distance;
        const float t = span > 0 ? (distance - a.distance) / span : 0.0f;
        RoadPoint p = a;
        p.distance = distance;
        p.position = Vector3::LerpUnclamped(a.position, b.position, t);
        // A plain blend works because BuildRoad lets yaw run on past 360 or below 0 without
        // wrapping it.
        p.yaw = a.yaw + (b.yaw - a.yaw) * t;
        // A heading cannot be blended, so the earlier sample's holds until the next sample is
        // reached.
        p.heading = t < 1.0f ? a.heading : b.heading;
        return p;
    }
    return path.back();
}

RoadLayout BuildRoad(const RoadPlan& plan, engine::Transform* parent) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(plan.width > 0)) throw std::invalid_argument(fmt::format("road width must be above 0, not {}", plan.width));
    if (!(plan.forwardSpeed > 0))
        throw std::invalid_argument(fmt::format("forwardSpeed must be above 0, not {}", plan.forwardSpeed));

    RoadLayout layout;
    const float w = plan.width;
    const float k = plan.kerbWidth;
    const float h = plan.kerbHeight;
    const TurnDisplacement turn = CornerTurnDisplacement(plan.forwardSpeed);

    Vector3 edge = plan.start;  // where the next piece begins, on the centre line
    float yaw = plan.startYaw;
    Direction heading = HeadingOfYaw(yaw);
    RoadPoint walker{0, plan.start, yaw, heading};  // the follower
    layout.path.push_back(walker);
    // Records the walker with whatever yaw and heading it has now, so these must be set before the
    // call. Distances only grow or stay equal, which At's search relies on.
    auto walkTo = [&](Vector3 to) {
        walker.distance += Vector3::Distance(walker.position, to);
        walker.position = to;
        layout.path.push_back(walker);
    };

    for (std::size_t i = 0; i < plan.pieces.size(); ++i) {
        const RoadPiece& piece = plan.pieces[i];
        const Vector3 f = Forward(yaw);
        if (piece.kind == RoadPiece::Kind::Straight) {
            if (piece.length < 0)
                throw std::invalid_argument(
                    fmt::format("road piece {}: a straight piece of length {}", i, piece.length));
            engine::GameObject& go = Piece("Road", edge + f * (piece.length * 0.5f), yaw, parent);
            Road& road = go.AddComponent<Road>();
            // The slab is 0.1 thick and centred at -0.05, which puts its top level with the
            // piece's origin.
            road.roadRenderer = &Block(go, "Surface", {0, -0.05f, 0}, {w, 0.1f, piece.length}, plan.roadMat);
            // With width 10 and kerb width 0.6 the kerb's centre is 5.3 to the side, so its inner
            // face meets the surface's edge at 5.
            road.side1Renderer =
                &Block(go, "Kerb1", {-(w + k) * 0.5f, h * 0.5f, 0}, {k, h, piece.length}, plan.sideMat);
            road.side2Renderer = &Block(go, "Kerb2", {(w + k) * 0.5f, h * 0.5f, 0}, {k, h, piece.length}, plan.sideMat);
            layout.roads.emplace_back(&road);
            edge += f * piece.length;
            continue;
        }

        if (piece.turn != Direction::Left && piece.turn != Direction::Right)
            throw std::invalid_argument(fmt::format("road piece {}: a corner turns Left or Right", i));
        const float sign = piece.turn == Direction::Right ? 1.0f : -1.0f;
        const Vector3 centre = edge + f * (w * 0.5f);
        engine::GameObject& go = Piece("TurnRoad", centre, yaw, parent);
        Road& road = go.AddComponent<Road>();
        road.isTurnRoad = true;
        road.roadRenderer = &Block(go, "Surface", {0, -0.05f, 0}, {w, 0.1f, w}, plan.turnRoadMat);
        // Kerbs on the far side and on the side away from the turn; the road goes on through the other.
        road.side1Renderer = &Block(go, "Kerb1", {0, h * 0.5f, (w + k) * 0.5f}, {w + 2 * k, h, k}, plan.sideMat);
        // Local +x is the right-hand side, so a right turn (sign 1) puts this kerb on the left.
        road.side2Renderer = &Block(go, "Kerb2", {-sign * (w + k) * 0.5f, h * 0.5f, 0}, {k, h, w}, plan.sideMat);
        layout.roads.emplace_back(&road);

        // The follower starts turning as its trigger box touches the corner trigger, and comes out of the
        // turn `turn.forward` further along the old heading: on the new piece's centre line.
        const Vector3 entry = centre - f * turn.forward;
        // Overlaps are seen in the physics step after the frame that made them, on average half a frame's
        // run late: the trigger stands that much earlier.
        const float lag = plan.forwardSpeed * kFrame * 0.5f;
        // Two boxes touch when their centres are half of both depths apart: (1.0 + 0.2) / 2 = 0.6
        // with the defaults. At speed 8 the lag takes off about 0.067, so the trigger stands about
        // 0.533 past the entry.
        const Vector3 triggerAt = entry + f * ((plan.followerDepth + plan.cornerTriggerDepth) * 0.5f - lag);
        engine::GameObject& trigger = Piece("Corner", triggerAt, yaw, parent);
        auto& box = trigger.AddComponent<engine::BoxCollider>();
        box.isTrigger = true;
        box.size = {w + 2 * k, 4.0f, plan.cornerTriggerDepth};
        trigger.AddComponent<RotationTrigger>().triggerDir = piece.turn;
        layout.cornerTriggers.emplace_back(&trigger);

        walkTo(entry);
        if (!layout.cornerDistances.empty()) {
            // Counted from the start of one turn to the start of the next, so the time spent
            // turning is included.
            const float seconds = (walker.distance - layout.cornerDistances.back()) / plan.forwardSpeed;
            if (seconds < CrowdController::kCornerCooldown)
                engine::Debug::LogWarning(fmt::format(
                    "Road piece {}: this corner comes {:.2f} s after the previous one; the crowd ignores a corner "
                    "within {} s",
                    i, seconds, CrowdController::kCornerCooldown));
        }
        layout.cornerDistances.push_back(walker.distance);

        const Vector3 r = Right(yaw);
        const float startYaw = yaw;
        const Direction after = MovementController::HeadingAfter(heading, piece.turn);
        // The simulated turn is in its own frame: z runs along the old heading and x to its right,
        // negative in a left turn. Every sample carries the new heading at once, while its yaw
        // still swings.
        SimulateTurn(plan.forwardSpeed, sign, [&](Vector3 at, float angle) {
            walker.yaw = startYaw + angle;
            walker.heading = after;
            walkTo(entry + f * at.z + r * at.x);
        });
        yaw = startYaw + sign * 90.0f;
        heading = after;
        walker.yaw = yaw;
        // The next piece begins at the middle of the corner square's open side, wherever the
        // follower came out.
        edge = centre + Forward(yaw) * (w * 0.5f);
    }

    // On to the end of the last piece, unless the last turn already carried the follower past it.
    const Vector3 toEnd = edge - walker.position;
    if (Vector3::Dot(toEnd, Forward(yaw)) > 0) walkTo(edge);
    layout.length = walker.distance;
    return layout;
}
