#pragma once
// Builds a level's road and everything the level file places on it: the road pieces with their
// corner triggers, gate rows, upgrade gates, bridges, the stop-shooting mark, the finish line and the
// level-end places behind it.
#include "content/LevelFighters.h"
#include "content/LevelRoad.h"

class LevelEndController;
class LevelEndEnemyManager;

namespace content {

// Builds `course` into the loaded scene for a runner at `forwardSpeed`; the level-end places go to
// `levelEnd.levelEndPosArray`; the enemies, allies and weapon pick-ups of `fighters` stand on it, made
// from the active catalogue; the formation manager stands at the formation's place. Nothing is built for
// a course without a road.
void BuildCourse(const CourseDef& course, float forwardSpeed, LevelEndController& levelEnd,
                 const FightersDef& fighters = {}, LevelEndEnemyManager* formation = nullptr);

}  // namespace content
