/*
 * Runs five permanent upgrades through one path: a Slot gathers the level counter, save key,
 * labels and buttons of one upgrade, and the shared code works on that. A paid press goes through
 * the lock check, takes the price and applies the upgrade, with money and level saved in one
 * batch; a free one applies it directly and saves at once. Prices and amounts come from the remote
 * record where it supplies them, otherwise from the scene's lists. Levels and money must be loaded
 * before labels and locks are computed, since both read them.
 */
#include "meta/UpgradeManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "combat/EnemyBase.h"

#include "config/RemoteConfigData.h"
#include "crowd/Spawner.h"
#include "crowd/StickMan.h"
#include "evolution/YearManager.h"
#include "framework/LevelManager.h"
#include "framework/Score.h"
#include "platform/Analytics.h"
#include "platform/Debug.h"
#include "platform/SaveStore.h"
#include "platform/Tween.h"
#include "platform/UI.h"
#include "platform/UIEvents.h"
#include "presentation/SoundManager.h"
#include "save/SaveKeys.h"

namespace {

// Entry `level` of a price list; past its end (a level that a rewarded upgrade
// pushed beyond the list) the last entry, and 0 for an empty list, so that the
// lock check never reads outside it.
template <class T>
T Entry(const std::vector<T>& list, int level) {
    // Must come first, because front() and back() on an empty vector are undefined.
    if (list.empty()) return T{};
    // Tested before the cast to size_t, which would turn a negative level into a huge index. With
    // the list {10, 20, 30}, level -2 gives 10, level 1 gives 20 and level 7 gives 30.
    if (level < 0) return list.front();
    return level < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(level)] : list.back();
}

// The member pointer names which price list of the record to read, so the four int-priced upgrades
// share this choice. An empty remote list counts as absent and the local one is used; the two
// lists are never mixed entry by entry.
int RemoteOrLocal(const std::vector<int> UpgradeConfig::*remote, const std::vector<int>& local, int level) {
    const auto& config = RemoteConfigData::I().upgradeConfig;
    if (config && !((*config).*remote).empty()) return Entry((*config).*remote, level);
    return Entry(local, level);
}

// Like the two helpers below, it skips a reference that resolves to null, so a scene may leave out
// a button or label.
void SetInteractable(const engine::Ref<engine::Button>& b, bool value) {
    if (auto* button = b.get()) button->interactable = value;
}

void SetShown(const engine::Ref<engine::Button>& b, bool value) {
    if (auto* button = b.get()) button->gameObject().SetActive(value);
}

void SetText(const engine::Ref<engine::Text>& t, std::string value) {
    if (auto* text = t.get()) text->SetText(std::move(value));
}

// The hidden parent of the UI element the player pressed last: the panel its button sits on.
engine::GameObject* SelectedPanel() {
    // Each step can be null: no event system, nothing selected, or a selected element without a
    // parent. Callers get nullptr then and hide nothing.
    if (engine::EventSystem* events = engine::EventSystem::current())
        if (engine::GameObject* selected = events->currentSelectedGameObject())
            if (engine::Transform* panel = selected->transform().parent()) return &panel->gameObject();
    return nullptr;
}

}  // namespace

// One upgrade's fields, so the five share one path.
struct UpgradeManager::Slot {
    // A reference into the manager, so raising it through even a const Slot changes the real
    // counter. A Slot must not outlive the manager.
    int& level;
    const Save::Key<std::int32_t>& key;
    // Length of the local price list, even when the prices themselves come from the remote record;
    // IsLocked uses it as the level cap.
    std::size_t listLength;
    const TextRef& priceText;
    const TextRef& levelText;
    const ButtonRef& paid;
    const ButtonRef& parent;
    const ButtonRef& rewarded;
    const TransformRef& tr;
    // The scale the button grows to when the upgrade is applied, and the one it settles back to.
    float bump, rest;
};

// The braces fill Slot by position, and several neighbouring fields share a type, so swapping two
// texts or two buttons would still compile. Keep each list in the order of the struct's fields.
UpgradeManager::Slot UpgradeManager::SlotOf(UpgradeType type) {
    switch (type) {
        case UpgradeType::Year:
            return {yearUpgradeLevel,
                    Save::Keys::yearUpgradeLevel,
                    yearLevelPrice.size(),
                    yearPriceText,
                    yearLevelText,
                    yearUpgradeBtn,
                    yearUpgradeBtnParent,
                    yearUpgradeBtnRewarded,
                    yearUpgradeBtnTr,
                    1.5f,
                    1.3f};
        case UpgradeType::Count:
            return {countUpgradeLevel,
                    Save::Keys::countUpgradeLevel,
                    countLevelPrice.size(),
                    countPriceText,
                    countLevelText,
                    countUpgradeBtn,
                    countUpgradeBtnParent,
                    countUpgradeBtnRewarded,
                    countUpgradeBtnTr,
                    1.5f,
                    1.3f};
        case UpgradeType::Rate:
            return {rateUpgradeLevel,
                    Save::Keys::rateUpgradeLevel,
                    rateLevelPrice.size(),
                    ratePriceText,
                    rateLevelText,
                    rateUpgradeBtn,
                    rateUpgradeBtnParent,
                    rateUpgradeBtnRewarded,
                    rateUpgradeBtnTr,
                    1.4f,
                    1.2f};
        case UpgradeType::Damage:
            return {damageUpgradeLevel,
                    Save::Keys::damageUpgradeLevel,
                    damageLevelPrice.size(),
                    damagePriceText,
                    damageLevelText,
                    damageUpgradeBtn,
                    damageUpgradeBtnParent,
                    damageUpgradeBtnRewarded,
                    damageUpgradeBtnTr,
                    1.4f,
                    1.2f};
        // Income leaves the switch and uses the return below, which gives the function a result on
        // every path.
        case UpgradeType::Income:
            break;
    }
    return {incomeUpgradeLevel,
            Save::Keys::incomeUpgradeLevel,
            incomeLevelPrice.size(),
            incomePriceText,
            incomeLevelText,
            incomeUpgradeBtn,
            incomeUpgradeBtnParent,
            incomeUpgradeBtnRewarded,
            incomeUpgradeBtnTr,
            1.5f,
            1.3f};
}

// Loads the saved state first, then derives the labels and locks from it. SetLabels reads both the
// level and its price, so running it before the loads would show the starting prices.
void UpgradeManager::Awake() {
    // The order here fixes the meaning of the indexes in bonusAgeYearEnabled: entry 0 is the first
    // rare flag, entry 5 the sixth.
    const Save::Key<bool>* rareFlags[6] = {&Save::Keys::isFirstRareUnlocked, &Save::Keys::isSecondRareUnlocked,
                                           &Save::Keys::isThirdRareUnlocked, &Save::Keys::isFourthRareUnlocked,
                                           &Save::Keys::isFifthRareUnlocked, &Save::Keys::isSixthRareUnlocked};
    for (std::size_t i = 0; i < 6; ++i) bonusAgeYearEnabled[i] = Save::Load(*rareFlags[i]);
    yearUpgradeLevel = Save::Load(Save::Keys::yearUpgradeLevel);
    countUpgradeLevel = Save::Load(Save::Keys::countUpgradeLevel);
    rateUpgradeLevel = Save::Load(Save::Keys::rateUpgradeLevel);
    damageUpgradeLevel = Save::Load(Save::Keys::damageUpgradeLevel);
    incomeUpgradeLevel = Save::Load(Save::Keys::incomeUpgradeLevel);
    for (UpgradeType t :
         {UpgradeType::Year, UpgradeType::Count, UpgradeType::Rate, UpgradeType::Damage, UpgradeType::Income})
        SetLabels(t);
    // The first affordability check must see the saved money before the counter
    // has started.
    if (auto* s = score.get()) s->score = Save::Load(Save::Keys::money);
    SetButtonsActiveAcccordingToCanPay();
}

// Replaces the declared defaults of both steps with the remote or fallback amounts. The starting
// year is copied here and moved again by each year upgrade.
void UpgradeManager::Start() {
    yearUpgradePerLevel = GetRemoteYearUpgradeAmount();
    rateUpgradePerLevel = GetRemoteRateUpgradeAmount();
    levelStartYear = YearManager::I().year;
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
// Kept apart from RemoteOrLocal because the types differ: the local income prices are floats, and
// a remote entry is converted to float.
float UpgradeManager::GetRemoteIncomeUpgradeCost(int level) const {
    const auto& config = RemoteConfigData::I().upgradeConfig;
    if (config && !config->incomeUpgradeCosts.empty())
        return static_cast<float>(Entry(config->incomeUpgradeCosts, level));
    return Entry(incomeLevelPrice, level);
}

int UpgradeManager::GetRemoteYearUpgradeAmount() const {
    constexpr int kFallbackYears = 50;
    const auto& config = RemoteConfigData::I().upgradeConfig;
    // An amount of 0 or less counts as not set; otherwise a year upgrade would cost money and
    // leave the year unchanged or lower it.
    if (config && config->yearUpgradeAmount > 0) return config->yearUpgradeAmount;
    return kFallbackYears;
}

float UpgradeManager::GetRemoteDamageUpgradeAmount() const {
    const auto& config = RemoteConfigData::I().upgradeConfig;
    // A remote record that is present decides alone: if its list is empty the bonus is 0, without
    // a look at the local list.
    const std::vector<float>& amounts = config ? config->damageUpgradeAmounts : damageUpgradeAmounts;
    if (amounts.empty()) return 0;
    // Clamped at both ends: with three amounts, level 5 reads index 2 and a negative level reads
    // index 0. The empty check above keeps the upper bound from becoming -1.
    const std::size_t index =
        static_cast<std::size_t>(std::clamp(damageUpgradeLevel, 0, static_cast<int>(amounts.size()) - 1));
    return amounts[index];
}

// SlotOf is not const because it hands out a writable level; the cast is harmless to constness
// here since the level is only read.
int UpgradeManager::Level(UpgradeType type) const { return const_cast<UpgradeManager*>(this)->SlotOf(type).level; }

// Always the price of the next purchase at the current counter, so its result changes as soon as
// Apply raises the level. Whole prices pass through float, which is exact up to 16,777,216.
float UpgradeManager::Cost(UpgradeType type) const {
    switch (type) {
        case UpgradeType::Year:
            return static_cast<float>(GetRemoteYearUpgradeCost(yearUpgradeLevel));
        case UpgradeType::Count:
            return static_cast<float>(GetRemoteCountUpgradeCost(countUpgradeLevel));
        case UpgradeType::Rate:
            return static_cast<float>(GetRemoteRateUpgradeCost(rateUpgradeLevel));
        case UpgradeType::Damage:
            return static_cast<float>(GetRemoteDamageUpgradeCost(damageUpgradeLevel));
        case UpgradeType::Income:
            break;
    }
    return GetRemoteIncomeUpgradeCost(incomeUpgradeLevel);
}

bool UpgradeManager::IsLocked(UpgradeType type) const {
    const Slot s = const_cast<UpgradeManager*>(this)->SlotOf(type);
    // Without a score object the money counts as 0, so anything with a price above 0 is locked.
    const float money = score ? score->score : 0.0f;
    // With ten local prices, level 8 can still be bought (9 < 10) and level 9 is locked (10 >=
    // 10), so paid upgrades stop at counter 9. An empty list locks from the start. The sum is done
    // in 64 bits so a counter at the top of int cannot overflow.
    return money < Cost(type) || static_cast<long long>(s.level) + 1 >= static_cast<long long>(s.listLength);
}

float UpgradeManager::GetRemoteRateUpgradeAmount() const {
    constexpr float kFallbackStep = 0.05f;
    const auto& config = RemoteConfigData::I().upgradeConfig;
    if (config && config->rateUpgradeAmount > 0) return config->rateUpgradeAmount;
    return kFallbackStep;
}

float UpgradeManager::GetRemoteIncomeUpgradeAmount(const EnemyBase& enemy) const {
    const auto& drops = RemoteConfigData::I().enemyMoneyDropConfig;
    const std::vector<float>* amounts = &incomeUpgradeAmounts;
    // The Basic list alone decides whether the remote lists are used, for whichever enemy type is
    // asked about. On the local path the type plays no part.
    if (drops && !drops->basicIncomeUpgradeAmounts.empty()) {
        switch (enemy.enemyType) {
            case EnemyType::Basic:
                amounts = &drops->basicIncomeUpgradeAmounts;
                break;
            case EnemyType::BasicArmored:
                amounts = &drops->basicArmoredIncomeUpgradeAmounts;
                break;
            case EnemyType::Big:
                amounts = &drops->bigIncomeUpgradeAmounts;
                break;
            case EnemyType::Rare:
                amounts = &drops->rareIncomeUpgradeAmounts;
                break;
            default:
                // Reached only while the remote lists are in use, for an enemy type that has no
                // case above.
                throw std::out_of_range(
                    fmt::format("enemyType: {} is not an enemy type", static_cast<int>(enemy.enemyType)));
        }
    }
    return Entry(*amounts, incomeUpgradeLevel);
}

// Indexed by the number of the level being played, not by an upgrade counter.
float UpgradeManager::GetRemoteExtraIncomePerLevel(EnemyType type) const {
    const RemoteConfigData& remote = RemoteConfigData::I();
    const std::vector<float>* list = &extraIncomePerLevel;
    if (remote.enemyMoneyDropConfig) {
        const auto found = remote.extraIncomeLevelLists.find(type);
        if (found != remote.extraIncomeLevelLists.end()) list = &found->second;
    }
    if (list->empty()) return 0;
    // Level numbers start at 1 and indexes at 0; a count below 1 is treated as level 1. With three
    // entries, level 2 reads index 1 and level 5 reads index 2, the last.
    const int n = std::max(LevelManager::levelCount.get(), 1);
    return Entry(*list, std::min(n, static_cast<int>(list->size())) - 1);
}

// Call it after any change to money or levels, since nothing here watches them.
void UpgradeManager::SetButtonsActiveAcccordingToCanPay() {
    const ButtonRef* all[] = {&yearUpgradeBtn,        &countUpgradeBtn,      &rateUpgradeBtn,
                              &damageUpgradeBtn,      &incomeUpgradeBtn,     &yearUpgradeBtnParent,
                              &countUpgradeBtnParent, &rateUpgradeBtnParent, &damageUpgradeBtnParent,
                              &incomeUpgradeBtnParent};
    // Everything is enabled first and the locked ones disabled after, so a button locked earlier
    // opens again once the money suffices.
    for (const ButtonRef* b : all) SetInteractable(*b, true);
    for (UpgradeType t :
         {UpgradeType::Year, UpgradeType::Count, UpgradeType::Rate, UpgradeType::Damage, UpgradeType::Income}) {
        const Slot s = SlotOf(t);
        const bool locked = IsLocked(t);
        if (locked) {
            SetInteractable(s.paid, false);
            SetInteractable(s.parent, false);
        }
        // Set in both cases, so the rewarded button also disappears when the lock is lifted.
        SetShown(s.rewarded, locked);
    }
}

void UpgradeManager::UpgradeYear() { Buy(UpgradeType::Year); }
void UpgradeManager::UpgradeCount() { Buy(UpgradeType::Count); }
void UpgradeManager::UpgradeFireRate() { Buy(UpgradeType::Rate); }
void UpgradeManager::UpgradeDamage() { Buy(UpgradeType::Damage); }
void UpgradeManager::UpgradeIncome() { Buy(UpgradeType::Income); }

// The click event fires before the lock check, so a refused press raises it too.
void UpgradeManager::Buy(UpgradeType type) {
    if (SoundManager::onButtonClick->HasListeners()) SoundManager::onButtonClick->Invoke();
    // The lock is not the only way here (a rewarded upgrade leaves the button as it was, a script or
    // a second press can come first): a purchase the player cannot pay is refused, never run into debt.
    if (IsLocked(type)) {
        engine::Debug::Log(fmt::format("Upgrade {} refused: costs {}, money {}", engine::EnumName(type), Cost(type),
                                       score ? score->score : 0.0f));
        SetButtonsActiveAcccordingToCanPay();
        return;
    }
    // The income price may have a fraction: only its whole part is taken.
    const int price = static_cast<int>(Cost(type));
    Score* s = score.get();
    if (s) s->DecreaseScore(price);
    // The money and the new level land in one write, so a kill between them can neither give the
    // upgrade for free nor take the money for nothing.
    Save::Changes batch;
    Apply(type, &batch);
    // The score was already lowered above, so the batch holds the balance after payment.
    if (s) batch.Set(Save::Keys::money, s->score);
    batch.Commit();
    // Apply leaves the locks alone when it gets a batch, so they are refreshed here, after the
    // commit.
    SetButtonsActiveAcccordingToCanPay();
}

// The null batch marks a free upgrade: no lock check, an immediate save and a lock refresh inside
// Apply. Levels may therefore pass the end of a price list, which Entry answers with the last
// price.
void UpgradeManager::UpgradeYearEvents() { Apply(UpgradeType::Year, nullptr); }
void UpgradeManager::UpgradeCountEvents() { Apply(UpgradeType::Count, nullptr); }
void UpgradeManager::UpgradeFireRateEvents() { Apply(UpgradeType::Rate, nullptr); }
void UpgradeManager::UpgradeDamageEvents() { Apply(UpgradeType::Damage, nullptr); }
void UpgradeManager::UpgradeIncomeEvents() { Apply(UpgradeType::Income, nullptr); }

void UpgradeManager::Apply(UpgradeType type, Save::Changes* batch) {
    const Slot s = SlotOf(type);
    if (engine::Transform* tr = s.tr.get()) {
        const float rest = s.rest;
        // The callback holds the reference rather than the raw pointer and resolves it again when
        // the first tween ends, skipping the way back if it is null by then.
        engine::Tween::Scale(*tr, s.bump, 0.1f).OnComplete([trRef = s.tr, rest] {
            if (engine::Transform* t = trRef.get()) engine::Tween::Scale(*t, rest, 0.1f);
        });
    }
    if (type == UpgradeType::Year) FX();
    // Raised before the save, the labels and the analytics event, which all read the new value
    // through the same Slot.
    ++s.level;
    if (type == UpgradeType::Year) {
        YearManager& years = YearManager::I();
        years.year += yearUpgradePerLevel;
        years.SetAge();
        // The starting year moves along with the upgrade: from 1000 with a step of 50, both the
        // year and levelStartYear become 1050.
        levelStartYear = years.year;
    } else if (type == UpgradeType::Count) {
        Spawner::I().AddNewStack(1);
    }
    if (batch)
        batch->Set(s.key, s.level);
    else
        Save::Store(s.key, s.level);
    SetLabels(type);
    engine::EventParams params;
    params.Set("upgrade_type", std::string(engine::EnumName(type)));
    params.Set("upgrade_level", s.level);
    engine::Analytics::Current().CustomEvent("upgrade_happened", LevelManager::levelCount.get(), params);
    // A free upgrade moves the price on: the locks follow, so a still-enabled button never charges a
    // price the player was not shown or cannot pay.
    if (!batch) SetButtonsActiveAcccordingToCanPay();
}

void UpgradeManager::SetLabels(UpgradeType type) {
    const Slot s = SlotOf(type);
    // In 64 bits: a saved level at the top of int shows one more instead of wrapping.
    SetText(s.levelText, std::to_string(static_cast<long long>(s.level) + 1));
    // Income prices keep their fraction on the label, though only the whole part is charged; the
    // other prices are shown as integers.
    if (type == UpgradeType::Income)
        SetText(s.priceText, fmt::format("{}", Cost(type)));
    else
        SetText(s.priceText, std::to_string(static_cast<int>(Cost(type))));
}

// Each pass is a complete free upgrade with its own save, effect and event: three passes at 50
// years add 150. With a count of 0 or less no upgrade happens, but the panel still hides and the
// next level loads.
void UpgradeManager::UpgradeYearWithRewardedButtonByOffer(int times) {
    // Looked up before the upgrades, which show and hide buttons, so they cannot affect which
    // panel gets hidden.
    engine::Ref<engine::GameObject> panel = SelectedPanel();
    for (int i = 0; i < times; ++i) UpgradeYearEvents();
    if (auto* p = panel.get()) p->SetActive(false);
    LevelManager::LoadNextScene();
    FX();
}

void UpgradeManager::RejectUpgradeYearWithRewardedButtonByOffer() {
    if (engine::GameObject* panel = SelectedPanel()) panel->SetActive(false);
    LevelManager::LoadNextScene();
}

void UpgradeManager::FX() {
    // The template is optional; without it the stick-men still pop.
    if (levelUpFX) {
        Spawner& spawner = Spawner::I();
        engine::Instantiate(levelUpFX, spawner.transform().position() + engine::Vector3{0, 0.15f, 0},
                            engine::Quaternion::Euler(-90, 0, 0));
    }
    for (StickMan* man : engine::FindObjectsOfType<StickMan>()) {
        // Held as a reference for the same reason as in Apply: a stick-man may be gone before the
        // first tween completes.
        engine::Ref<engine::Transform> tr = &man->transform();
        engine::Tween::Scale(*tr, 1.25f, 0.1f).OnComplete([tr] {
            if (engine::Transform* t = tr.get()) engine::Tween::Scale(*t, 1.0f, 0.1f);
        });
    }
}
