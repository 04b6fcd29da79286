#pragma once
// The level scene the crowd benchmarks play: built by the game's own level builder, loaded and one frame
// run, with the crowd's ceiling lifted on purpose, since these benchmarks measure the engine past the
// sizes a shipped level allows.
#include "content/LevelBuilder.h"
#include "crowd/RoadMeasure.h"
#include "crowd/Spawner.h"
#include "evolution/Gate.h"
#include "platform/Engine.h"

namespace bench {

inline void LoadUncappedLevel(engine::Engine& e, const content::LevelData& level, float frame) {
    e.SetBuildList(
        {{"Start", nullptr},
         {"Level", [&level] { content::BuildLevelScene(level, {.appWide = true}).spawner->maxCount = 1 << 20; }}});
    e.LoadSceneImmediate(1);
    e.Step(frame);
}

// A crowd growing to `members` at its first gate, then running a long straight road lined with rows of
// tough enemies, every member shooting its age's rifle (the musketeers: a straight shot every 0.8 s).
inline content::LevelData FiringCrowdLevel(int members, float speed) {
    content::LevelData level;
    level.forwardSpeed = speed;
    level.startingYear = 700;
    content::RoadDef road;
    road.width = 14;
    road.pieces = {RoadPiece::Straight(600)};
    content::CourseDef& course = level.course;
    course.measure = RoadMeasure::Of(road.pieces, road.width, speed);
    course.road = road;
    content::GateDef grow;
    grow.type = Gate::GateType::Math;
    grow.value = members - 1;
    course.gates.push_back(content::GateRowDef{8, {grow}});
    // A row of seven every 12 units, tough enough that a big crowd's volleys keep landing on them.
    for (float at = 30; at < 560; at += 12)
        level.fighters.enemies.push_back(content::EnemyRowDef{at, "Armored", 0, 7, 1.6f});
    course.stopShootingAt = course.measure.length - 8;
    course.finishAt = course.measure.length - 4;
    return level;
}

}  // namespace bench
