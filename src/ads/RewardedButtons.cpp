// The rewarded buttons of the before-start screen, the shop and the level offer.
#include "ads/ShopRewardedButton.h"
#include "ads/Tracker.h"
#include "ads/UpgradeRewardedButton.h"
#include "ads/YearOfferRewardedButton.h"
#include "config/RemoteConfigData.h"
#include "meta/ShopManager.h"

// Grants first, then tracks an event named after the upgrade; Rate reports as
// "UpgradeFireRate_completed". A new upgrade type needs its own case here, or the finished video
// grants nothing.
void UpgradeRewardedButton::OnRewardedFinished() {
    UpgradeManager& upgrades = UpgradeManager::I();
    const char* event = nullptr;
    switch (upgradeType) {
        case UpgradeType::Year:
            upgrades.UpgradeYearEvents();
            event = "UpgradeYear_completed";
            break;
        case UpgradeType::Count:
            upgrades.UpgradeCountEvents();
            event = "UpgradeCount_completed";
            break;
        case UpgradeType::Rate:
            upgrades.UpgradeFireRateEvents();
            event = "UpgradeFireRate_completed";
            break;
        case UpgradeType::Damage:
            upgrades.UpgradeDamageEvents();
            event = "UpgradeDamage_completed";
            break;
        case UpgradeType::Income:
            upgrades.UpgradeIncomeEvents();
            event = "UpgradeIncome_completed";
            break;
    }
    // Stays null when upgradeType matches no case; a string_view must not be built from a null
    // pointer.
    if (event) Tracker::I().Track(event);
}

// Passes no item, so ShopManager decides which one is unlocked.
void ShopRewardedButton::OnRewardedFinished() { ShopManager::I().UnlockItemWithRewardedButton(); }

int YearOfferRewardedButton::OfferedUpgrades() {
    constexpr int kDefaultUpgrades = 3;
    const auto& offer = RemoteConfigData::I().levelOfferConfig;
    // The default stands in only for an absent record: a record holding 0 gives 0, not 3.
    return offer ? offer->yearUpgradeCount : kDefaultUpgrades;
}

// Reads the count when the video has finished, not at the click.
void YearOfferRewardedButton::OnRewardedFinished() {
    UpgradeManager::I().UpgradeYearWithRewardedButtonByOffer(OfferedUpgrades());
}
