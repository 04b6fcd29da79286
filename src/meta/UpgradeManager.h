#pragma once
// The five permanent upgrades bought with money: the level counters, the cost
// rule, and the locks of the upgrade buttons (the level flow recomputes them on
// the win screen and hides some buttons on the first level).
//
// Scene fields:
//   yearLevelPrice, countLevelPrice, rateLevelPrice, damageLevelPrice (int
//   lists), incomeLevelPrice (float list): local price per level; their lengths
//   also cap the levels score                                   Ref<Score>, the
//   money counter year/count/rate/damage/incomeUpgradeBtnParent, ...UpgradeBtn,
//   ...UpgradeBtnRewarded   Ref<Button>
//   year/count/rate/damage/incomeUpgradeBtnTr Ref<Transform>
#include <array>
#include <vector>

#include "framework/Singleton.h"

namespace engine {
class Button;
}
class Score;

enum class UpgradeType { Year = 0, Count = 1, Rate = 2, Damage = 3, Income = 4 };

class UpgradeManager : public utility::singleton::Singleton<UpgradeManager> {
  public:
    using ButtonRef = engine::Ref<engine::Button>;
    using TransformRef = engine::Ref<engine::Transform>;

    std::vector<int> yearLevelPrice, countLevelPrice, rateLevelPrice, damageLevelPrice;
    std::vector<float> incomeLevelPrice;
    // Local damage bonus per damage level and local base damage of one crowd
    // hit, used when the remote upgrade record is absent.
    std::vector<float> damageUpgradeAmounts;
    float playerBaseDamage = 1;
    // Local extra enemy health and extra money per level number, used when no
    // remote list applies (scene values; empty by default).
    std::vector<float> enemyExtraHealthPerLevel;
    std::vector<float> extraIncomePerLevel;
    std::array<bool, 6> bonusAgeYearEnabled{};
    engine::Ref<Score> score;
    ButtonRef yearUpgradeBtnParent, countUpgradeBtnParent, rateUpgradeBtnParent, damageUpgradeBtnParent,
        incomeUpgradeBtnParent;
    ButtonRef yearUpgradeBtn, countUpgradeBtn, rateUpgradeBtn, damageUpgradeBtn, incomeUpgradeBtn;
    TransformRef yearUpgradeBtnTr, countUpgradeBtnTr, rateUpgradeBtnTr, damageUpgradeBtnTr, incomeUpgradeBtnTr;
    ButtonRef yearUpgradeBtnRewarded, countUpgradeBtnRewarded, rateUpgradeBtnRewarded, damageUpgradeBtnRewarded,
        incomeUpgradeBtnRewarded;

    // Recomputes the five locks: an upgrade is locked when the money is below the
    // cost of its level or its local price list has no further level; a locked
    // upgrade shows its rewarded button.
    void SetButtonsActiveAcccordingToCanPay();

    int YearUpgradeLevel() const { return yearUpgradeLevel; }

    // The level offer's decline button: hides the parent of the selected UI
    // element (the offer panel) and loads the next level.
    void RejectUpgradeYearWithRewardedButtonByOffer();

    // Years one year upgrade adds: the remote upgrade record's yearUpgradeAmount
    // when the record is there and the amount is above 0, else 50.
    int GetRemoteYearUpgradeAmount() const;
    // The whole damage bonus of the current damage level: its entry in the
    // remote record's damageUpgradeAmounts when the record is there, else in
    // the local list. A level past the list's end keeps the last entry; an
    // empty list gives 0.
    float GetRemoteDamageUpgradeAmount() const;

  protected:
    void Awake() override;

  private:
    int GetRemoteYearUpgradeCost(int upgradeLevel) const;
    int GetRemoteCountUpgradeCost(int upgradeLevel) const;
    int GetRemoteRateUpgradeCost(int upgradeLevel) const;
    int GetRemoteDamageUpgradeCost(int upgradeLevel) const;
    float GetRemoteIncomeUpgradeCost(int upgradeLevel) const;

    int yearUpgradeLevel = 0, countUpgradeLevel = 0, rateUpgradeLevel = 0, damageUpgradeLevel = 0,
        incomeUpgradeLevel = 0;
};
