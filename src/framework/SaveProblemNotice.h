#pragma once
// The notice that progress cannot be saved (a full disk, a save file that cannot be written): shown
// once a run, for a few seconds, as soon as a level scene sees the problem. The game plays on what
// the save file held; what is won now lasts until the game closes.
//
// Scene fields:
//   label   Ref<engine::Text>, the notice; hidden until shown
#include <string_view>

#include "platform/AppStatic.h"
#include "platform/Engine.h"

namespace engine {
class Text;
}

class SaveProblemNotice final : public engine::Component {
  public:
    static constexpr std::string_view kText =
        "Progress cannot be saved on this device: what you win now is kept until the game closes";
    static constexpr float kSeconds = 6.0f;

    engine::Ref<engine::Text> label;

    // Whether the notice is on screen now.
    bool showing() const;

  protected:
    void Start() override;
    void Update() override;

  private:
    float shownAt_ = -1;
    // Once a run, whichever level scene shows it.
    static inline engine::AppStatic<bool> told{false};
};
