#include "meta/UpgradeManager.h"

#include <algorithm>

#include "config/RemoteConfigData.h"
#include "framework/LevelManager.h"
#include "framework/Score.h"
#include "platform/UIEvents.h"
#include "save/SaveKeys.h"

namespace {

// Entry `level` of a price list; past its end (a level that a rewarded upgrade
// pushed beyond the list) the last entry, and 0 for an empty list, so that the
// lock check never reads outside it.
template <class T>
T Entry(const std::vector<T>& list, int level) {
    if (list.empty()) return T{};
    if (level < 0) return list.front();
    return level < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(level)] : list.back();
}

int RemoteOrLocal(const std::vector<int> UpgradeConfig::*remote, const std::vector<int>& local, int level) {
    const auto& config = RemoteConfigData::I().upgradeConfig;
    if (config && !((*config).*remote).empty()) return Entry((*config).*remote, level);
    return Entry(local, level);
}

void SetInteractable(const engine::Ref<engine::Button>& b, bool value) {
    if (auto* button = b.get()) button->interactable = value;
}

void SetShown(const engine::Ref<engine::Button>& b, bool value) {
    if (auto* button = b.get()) button->gameObject().SetActive(value);
}

}  // namespace

void UpgradeManager::Awake() {
    const Save::Key<bool>* rareFlags[6] = {&Save::Keys::isFirstRareUnlocked, &Save::Keys::isSecondRareUnlocked,
                                           &Save::Keys::isThirdRareUnlocked, &Save::Keys::isFourthRareUnlocked,
                                           &Save::Keys::isFifthRareUnlocked, &Save::Keys::isSixthRareUnlocked};
    for (std::size_t i = 0; i < 6; ++i) bonusAgeYearEnabled[i] = Save::Load(*rareFlags[i]);
    yearUpgradeLevel = Save::Load(Save::Keys::yearUpgradeLevel);
    countUpgradeLevel = Save::Load(Save::Keys::countUpgradeLevel);
    rateUpgradeLevel = Save::Load(Save::Keys::rateUpgradeLevel);
    damageUpgradeLevel = Save::Load(Save::Keys::damageUpgradeLevel);
    incomeUpgradeLevel = Save::Load(Save::Keys::incomeUpgradeLevel);
    // The first affordability check must see the saved money before the counter
    // has started.
    if (auto* s = score.get()) s->score = Save::Load(Save::Keys::money);
    SetButtonsActiveAcccordingToCanPay();
}

int UpgradeManager::GetRemoteYearUpgradeCost(int level) const {
    return RemoteOrLocal(&UpgradeConfig::yearUpgradeCosts, yearLevelPrice, level);
}
int UpgradeManager::GetRemoteCountUpgradeCost(int level) const {
    return RemoteOrLocal(&UpgradeConfig::countUpgradeCosts, countLevelPrice, level);
}
int UpgradeManager::GetRemoteRateUpgradeCost(int level) const {
    return RemoteOrLocal(&UpgradeConfig::rateUpgradeCosts, rateLevelPrice, level);
}
int UpgradeManager::GetRemoteDamageUpgradeCost(int level) const {
    return RemoteOrLocal(&UpgradeConfig::damageUpgradeCosts, damageLevelPrice, level);
}
float UpgradeManager::GetRemoteIncomeUpgradeCost(int level) const {
    const auto& config = RemoteConfigData::I().upgradeConfig;
    if (config && !config->incomeUpgradeCosts.empty())
        return static_cast<float>(Entry(config->incomeUpgradeCosts, level));
    return Entry(incomeLevelPrice, level);
}

int UpgradeManager::GetRemoteYearUpgradeAmount() const {
    constexpr int kFallbackYears = 50;
    const auto& config = RemoteConfigData::I().upgradeConfig;
    if (config && config->yearUpgradeAmount > 0) return config->yearUpgradeAmount;
    return kFallbackYears;
}

float UpgradeManager::GetRemoteDamageUpgradeAmount() const {
    const auto& config = RemoteConfigData::I().upgradeConfig;
    const std::vector<float>& amounts = config ? config->damageUpgradeAmounts : damageUpgradeAmounts;
    if (amounts.empty()) return 0;
    const std::size_t index =
        static_cast<std::size_t>(std::clamp(damageUpgradeLevel, 0, static_cast<int>(amounts.size()) - 1));
    return amounts[index];
}

void UpgradeManager::RejectUpgradeYearWithRewardedButtonByOffer() {
    if (engine::EventSystem* events = engine::EventSystem::current())
        if (engine::GameObject* selected = events->currentSelectedGameObject())
            if (engine::Transform* panel = selected->transform().parent()) panel->gameObject().SetActive(false);
    LevelManager::LoadNextScene();
}

void UpgradeManager::SetButtonsActiveAcccordingToCanPay() {
    const ButtonRef* all[] = {&yearUpgradeBtn,        &countUpgradeBtn,      &rateUpgradeBtn,
                              &damageUpgradeBtn,      &incomeUpgradeBtn,     &yearUpgradeBtnParent,
                              &countUpgradeBtnParent, &rateUpgradeBtnParent, &damageUpgradeBtnParent,
                              &incomeUpgradeBtnParent};
    for (const ButtonRef* b : all) SetInteractable(*b, true);

    const float money = score ? score->score : 0.0f;
    struct Row {
        float cost;
        int level;
        std::size_t listLength;
        const ButtonRef& paid;
        const ButtonRef& parent;
        const ButtonRef& rewarded;
    };
    const Row rows[] = {
        {static_cast<float>(GetRemoteYearUpgradeCost(yearUpgradeLevel)), yearUpgradeLevel, yearLevelPrice.size(),
         yearUpgradeBtn, yearUpgradeBtnParent, yearUpgradeBtnRewarded},
        {static_cast<float>(GetRemoteCountUpgradeCost(countUpgradeLevel)), countUpgradeLevel, countLevelPrice.size(),
         countUpgradeBtn, countUpgradeBtnParent, countUpgradeBtnRewarded},
        {static_cast<float>(GetRemoteRateUpgradeCost(rateUpgradeLevel)), rateUpgradeLevel, rateLevelPrice.size(),
         rateUpgradeBtn, rateUpgradeBtnParent, rateUpgradeBtnRewarded},
        {static_cast<float>(GetRemoteDamageUpgradeCost(damageUpgradeLevel)), damageUpgradeLevel,
         damageLevelPrice.size(), damageUpgradeBtn, damageUpgradeBtnParent, damageUpgradeBtnRewarded},
        {GetRemoteIncomeUpgradeCost(incomeUpgradeLevel), incomeUpgradeLevel, incomeLevelPrice.size(), incomeUpgradeBtn,
         incomeUpgradeBtnParent, incomeUpgradeBtnRewarded},
    };
    for (const Row& r : rows) {
        const bool locked =
            money < r.cost || static_cast<long long>(r.level) + 1 >= static_cast<long long>(r.listLength);
        if (locked) {
            SetInteractable(r.paid, false);
            SetInteractable(r.parent, false);
        }
        SetShown(r.rewarded, locked);
    }
}
