#pragma once
// The level scene the crowd benchmarks play: built by the game's own level builder, loaded and one frame
// run, with the crowd's ceiling lifted on purpose, since these benchmarks measure the engine past the
// sizes a shipped level allows.
#include "content/LevelBuilder.h"
#include "crowd/Spawner.h"
#include "platform/Engine.h"

namespace bench {

inline void LoadUncappedLevel(engine::Engine& e, const content::LevelData& level, float frame) {
    e.SetBuildList(
        {{"Start", nullptr},
         {"Level", [&level] { content::BuildLevelScene(level, {.appWide = true}).spawner->maxCount = 1 << 20; }}});
    e.LoadSceneImmediate(1);
    e.Step(frame);
}

}  // namespace bench
