#pragma once
// The crowd's own numbers, riding just above it: the head count, read every frame from the spawner, and
// the year row beside it. The labels go with the crowd: hidden once it has no member left.
//
// Scene fields:
//   spawner     Ref<Spawner>, the crowd whose members are counted
//   countText   Ref<engine::Text>, the head count
//   labels      Ref<engine::GameObject>, everything shown (hidden while the crowd is empty)
#include "platform/Engine.h"

namespace engine {
class Text;
}
class Spawner;

class HeadCountText : public engine::Component {
  public:
    engine::Ref<Spawner> spawner;
    engine::Ref<engine::Text> countText;
    engine::Ref<engine::GameObject> labels;

  protected:
    void LateUpdate() override;

  private:
    int shown_ = -1;
};
