#pragma once
// The on-screen year counter: rolls from the year last shown to the new one in half a second, green
// while the year goes up and black while it goes down, then rests in (255, 255, 220) on the 0-to-1
// scale, which the text clamps to opaque white.
//
// Needs an engine::Text on the same object (taken at creation).
#include <cstdint>

#include "platform/GameObject.h"
#include "platform/Routine.h"

namespace engine {
class Text;
}

class YearText : public engine::Component {
  public:
    static constexpr float kRollSeconds = 0.5f;

    engine::Ref<engine::Text> yearText;
    // The year last shown; 0 before the first update.
    std::int32_t oldYear = 0;

    // Rolls to `newYear` while the counter is shown; a hidden counter ignores the update entirely, so
    // the next visible update rolls from the year last shown. A roll still running is not stopped.
    void UpdateYearText(int newYear);

  protected:
    void Awake() override;

  private:
    engine::Routine Roll(int newYear);
};
