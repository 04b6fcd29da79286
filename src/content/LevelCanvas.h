#pragma once
// The level's screen canvas: the UI manager, the money counter and every panel the UI states show.
#include "content/LevelBuilder.h"

namespace content {

// Fills `parts.ui`, `parts.score` and `parts.shop`.
void BuildLevelCanvas(const LevelData& level, LevelParts& parts);

}  // namespace content
