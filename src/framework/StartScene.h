#pragma once
// The start scene's component: survives every scene load, skips on to the first
// scene to play, and gives each loaded level scene its own LevelTracker.
//
// Scene fields:
//   levelTracker       template holding a LevelTracker (optional)
//   skipSceneOnStart   skip on the first frame (default true)
//   skipSceneNow       skip again every frame while set (default false)
//   skipToSceneNumber  scene to skip to; <= 0 means "the next scene"
//                      (default 2). A build whose hand-over scene
//                      (LevelHandler) is scene 1 wants 1 here, so that a
//                      restart resumes the saved level.
#include "platform/Engine.h"
#include "platform/Template.h"

class StartScene : public engine::Component {
  public:
    engine::TemplateRef levelTracker;
    bool skipSceneOnStart = true;
    bool skipSceneNow = false;
    int skipToSceneNumber = 2;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

  private:
    void Skip() const;
    void OnSceneLoaded(engine::Scene scene);
};
