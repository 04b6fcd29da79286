#pragma once
// The loading screen: loads the scene named in the preference "LevelCount"
// (default 2) in the background, fills the bar, and holds the screen at least 2
// seconds.
//
// Scene fields:
//   slideImage   Ref<engine::Image>, the loading bar (a filled image)
#include "platform/Engine.h"
#include "platform/Routine.h"

namespace engine {
class Image;
}

class LoadSceneAsync : public engine::Component {
  public:
    engine::Ref<engine::Image> slideImage;

  protected:
    void Start() override;

  private:
    engine::Routine LoadAsyncScene();
};
