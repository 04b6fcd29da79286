#pragma once
// The start and hand-over scenes; a level scene is built by content/LevelBuilder.h.

namespace content {

// The start scene: the start-up component (skipping to `skipToSceneNumber`), the app-wide advert
// manager, impression controller and advert service start-up.
void BuildStartScene(int skipToSceneNumber);
// The hand-over scene: loads the level scene saved under "sceneToLoad".
void BuildHandOverScene();

}  // namespace content
