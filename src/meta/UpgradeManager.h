#pragma once
// The five permanent upgrades bought with money on the before-start screen: year, count, fire rate,
// damage and income. Each has a saved level counter, a price by level (the remote list or the
// scene's), a button that is locked while the player cannot pay, and a rewarded button shown instead
// while it is locked. The year manager, the spawner, the bodies and the enemies read the amounts.
//
// Scene fields:
//   yearLevelPrice, countLevelPrice, rateLevelPrice, damageLevelPrice (int lists), incomeLevelPrice
//   (float list): local price per level; their lengths also cap the levels
//   damageUpgradeAmounts, incomeUpgradeAmounts, enemyExtraHealthPerLevel, extraIncomePerLevel,
//   playerBaseDamage: the local amounts
//   score                                       the money counter
//   year/count/rate/damage/incomePriceText, ...LevelText   the labels
//   year/count/rate/damage/incomeUpgradeBtnParent, ...UpgradeBtn, ...UpgradeBtnRewarded   buttons
//   year/count/rate/damage/incomeUpgradeBtnTr   the button transforms that bump
//   levelUpFX                                   the year upgrade's effect template
#include <array>
#include <vector>

#include "combat/EnemyType.h"
#include "framework/Singleton.h"
#include "platform/Template.h"

namespace engine {
class Button;
class Text;
}  // namespace engine
namespace Save {
class Changes;
}
class Score;
class EnemyBase;

enum class UpgradeType { Year = 0, Count = 1, Rate = 2, Damage = 3, Income = 4 };

class UpgradeManager final : public utility::singleton::Singleton<UpgradeManager> {
  public:
    using ButtonRef = engine::Ref<engine::Button>;
    using TransformRef = engine::Ref<engine::Transform>;
    using TextRef = engine::Ref<engine::Text>;

    std::vector<int> yearLevelPrice, countLevelPrice, rateLevelPrice, damageLevelPrice;
    std::vector<float> incomeLevelPrice;
    // Local damage bonus per damage level and local base damage of one crowd
    // hit, used when the remote upgrade record is absent.
    std::vector<float> damageUpgradeAmounts;
    // Local money bonus per income level, used when the remote money record has no lists.
    std::vector<float> incomeUpgradeAmounts;
    float playerBaseDamage = 1;
    // Local extra enemy health and extra money per level number, used when no
    // remote list applies (scene values; empty by default).
    std::vector<float> enemyExtraHealthPerLevel;
    std::vector<float> extraIncomePerLevel;
    // Years one year upgrade adds; set on the first frame.
    int yearUpgradePerLevel = 50;
    // The fire-rate step, set on the first frame.
    float rateUpgradePerLevel = 0.05f;
    std::array<bool, 6> bonusAgeYearEnabled{};
    engine::Ref<Score> score;
    TextRef yearPriceText, countPriceText, ratePriceText, damagePriceText, incomePriceText;
    TextRef yearLevelText, countLevelText, rateLevelText, damageLevelText, incomeLevelText;
    ButtonRef yearUpgradeBtnParent, countUpgradeBtnParent, rateUpgradeBtnParent, damageUpgradeBtnParent,
        incomeUpgradeBtnParent;
    ButtonRef yearUpgradeBtn, countUpgradeBtn, rateUpgradeBtn, damageUpgradeBtn, incomeUpgradeBtn;
    TransformRef yearUpgradeBtnTr, countUpgradeBtnTr, rateUpgradeBtnTr, damageUpgradeBtnTr, incomeUpgradeBtnTr;
    ButtonRef yearUpgradeBtnRewarded, countUpgradeBtnRewarded, rateUpgradeBtnRewarded, damageUpgradeBtnRewarded,
        incomeUpgradeBtnRewarded;
    engine::TemplateRef levelUpFX;

    // Recomputes the five locks: an upgrade is locked when the money is below the
    // cost of its level or its local price list has no further level; a locked
    // upgrade shows its rewarded button.
    void SetButtonsActiveAcccordingToCanPay();

    // The paid upgrades: the price of the current level is taken from the money. One the player
    // cannot pay (or whose local list has no further level) is refused.
    void UpgradeYear();
    void UpgradeCount();
    void UpgradeFireRate();
    void UpgradeDamage();
    void UpgradeIncome();

    // Raise the level and apply it, without payment (the paid path, the rewarded buttons, the
    // reward wheel). Each bumps its button, saves, refreshes the labels and the locks and sends
    // "upgrade_happened".
    void UpgradeYearEvents();
    void UpgradeCountEvents();
    void UpgradeFireRateEvents();
    void UpgradeDamageEvents();
    void UpgradeIncomeEvents();

    void UpgradeYearWithRewardedButton() { UpgradeYearEvents(); }
    void UpgradeCountWithRewardedButton() { UpgradeCountEvents(); }
    void UpgradeFireRateWithRewardedButton() { UpgradeFireRateEvents(); }
    void UpgradeDamageWithRewardedButton() { UpgradeDamageEvents(); }
    void UpgradeIncomeWithRewardedButton() { UpgradeIncomeEvents(); }

    // The level offer's reward: `times` year upgrades, then the offer panel (the parent of the
    // selected UI element) hides and the next level loads.
    void UpgradeYearWithRewardedButtonByOffer(int times);
    // The level offer's decline button: hides the parent of the selected UI
    // element (the offer panel) and loads the next level.
    void RejectUpgradeYearWithRewardedButtonByOffer();

    // The year upgrade's effect: the level-up burst at the crowd and every stick-man pops.
    void FX();

    int YearUpgradeLevel() const { return yearUpgradeLevel; }
    void SetYearUpgradeLevel(int level) { yearUpgradeLevel = level; }
    int LevelStartYear() const { return levelStartYear; }
    void SetLevelStartYear(int year) { levelStartYear = year; }
    // The level counter of an upgrade.
    int Level(UpgradeType type) const;
    // The price of an upgrade's current level, as its price label shows it.
    float Cost(UpgradeType type) const;
    // Whether the paid button of an upgrade is locked now (the player cannot pay or the list ends).
    bool IsLocked(UpgradeType type) const;

    // Years one year upgrade adds: the remote upgrade record's yearUpgradeAmount
    // when the record is there and the amount is above 0, else 50.
    int GetRemoteYearUpgradeAmount() const;
    // The whole damage bonus of the current damage level: its entry in the
    // remote record's damageUpgradeAmounts when the record is there, else in
    // the local list. A level past the list's end keeps the last entry; an
    // empty list gives 0.
    float GetRemoteDamageUpgradeAmount() const;

    // Seconds one fire-rate level takes off a shot interval: the remote upgrade record's
    // rateUpgradeAmount when the record is there and the amount is above 0, else 0.05.
    float GetRemoteRateUpgradeAmount() const;
    // The money bonus of the current income level for this enemy's type: from the remote money record's
    // per-type list when it has one, else from the local list. Like the damage bonus, a level past the
    // list's end keeps the last entry (rewarded upgrades go past the paid lock) and an empty list
    // gives 0.
    float GetRemoteIncomeUpgradeAmount(const EnemyBase& enemy) const;
    // The extra money per enemy of the current level number: the remote list for the type when the
    // money record and the list are there, else the local one; past its end the last entry; 0 for an
    // empty list.
    float GetRemoteExtraIncomePerLevel(EnemyType type) const;
    int IncomeUpgradeLevel() const { return incomeUpgradeLevel; }
    int RateUpgradeLevel() const { return rateUpgradeLevel; }

  protected:
    void Awake() override;
    void Start() override;

  private:
    struct Slot;
    Slot SlotOf(UpgradeType type);
    void Buy(UpgradeType type);
    // The effect; `batch` (the paid path) takes the level's save so it lands with the money.
    void Apply(UpgradeType type, Save::Changes* batch);
    void SetLabels(UpgradeType type);

    int GetRemoteYearUpgradeCost(int upgradeLevel) const;
    int GetRemoteCountUpgradeCost(int upgradeLevel) const;
    int GetRemoteRateUpgradeCost(int upgradeLevel) const;
    int GetRemoteDamageUpgradeCost(int upgradeLevel) const;
    float GetRemoteIncomeUpgradeCost(int upgradeLevel) const;

    int yearUpgradeLevel = 0, countUpgradeLevel = 0, rateUpgradeLevel = 0, damageUpgradeLevel = 0,
        incomeUpgradeLevel = 0;
    int levelStartYear = 0;
};

namespace engine {
template <typename E>
struct EnumNames;
}

template <>
struct engine::EnumNames<UpgradeType> {
    static constexpr std::string_view type = "UpgradeType";
    static constexpr std::array<std::string_view, 5> names{"Year", "Count", "Rate", "Damage", "Income"};
};
