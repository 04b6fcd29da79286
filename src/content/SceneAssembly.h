#pragma once
// Fills a freshly loaded scene with its objects, in the order their creation hooks must run.
#include "content/LevelFile.h"

namespace content {

// The start scene: the start-up component (skipping to `skipToSceneNumber`), the app-wide advert
// manager, impression controller and advert service start-up.
void BuildStartScene(int skipToSceneNumber);
// The hand-over scene: loads the level scene saved under "sceneToLoad".
void BuildHandOverScene();
// A level scene from its level file: the managers, the camera rig and the UI canvas.
void BuildLevelScene(const LevelData& level);

}  // namespace content
