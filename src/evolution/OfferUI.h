#pragma once
// The level offer screen: every few levels, between a won level and the next, the crowd may jump
// several year upgrades ahead for a rewarded video. It shows the year the crowd started the level
// with, the year after the offer and the portrait of that year's age; the decline button comes after
// 3 seconds.
//
// Scene fields:
//   offerUI        the offer panel (hidden on levels that are not offer levels)
//   shine          a ray that turns; plusSign shown when the offer reaches a new age
//   currYear, nextYear   the two year texts
//   rejectOfferButton    the decline button, shown after 3 s
//   characters     one portrait per ordinary age; bonusCharacters the first three bonus ages'
#include <array>
#include <memory>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Routine.h"

namespace engine {
class Text;
}
class YearManager;

// Data asset; nothing in the offer reads it.
class OfferManager {
  public:
    std::vector<bool> LevelIndexes;
};

class OfferUI : public engine::Component {
  public:
    static constexpr float kDeclineDelay = 3.0f;
    static constexpr float kShineDegreesPerSecond = 10.0f;

    std::shared_ptr<OfferManager> offerManager;
    engine::Ref<engine::GameObject> offerUI;
    engine::Ref<engine::GameObject> shine;
    engine::Ref<engine::GameObject> plusSign;
    engine::Ref<engine::Text> currYear;
    engine::Ref<engine::Text> nextYear;
    engine::Ref<engine::GameObject> rejectOfferButton;
    std::array<engine::Ref<engine::GameObject>, 20> characters;
    std::array<engine::Ref<engine::GameObject>, 3> bonusCharacters;
    engine::Ref<YearManager> ym;
    int startYear = 0;
    int yearUpgradeCount = 3;
    int yearUpgradeAmount = 0;

    bool IsOfferLevel() const { return isOfferLevel; }
    // Whether `levelCount` is an offer level by the offer screen's own rule (the remote level offer
    // record's starting level and spacing, else every fifth level from 5; the record's switch is not
    // read here): 1 an offer level, 0 not, -1 below the first offer level.
    static int OfferRule(int levelCount);

  protected:
    void Start() override;
    void Update() override;

  private:
    void ShowNextAge();
    engine::Routine ShowDeclineLater();
    bool isOfferLevel = false;
};
