/*
 * Fills the remote records once and derives the per-enemy lists from them. I() makes sure Load has
 * run before it hands out the holder. Load finds the fallback lists, reads the rating level and
 * then walks kRecordKeys in order until a record fails to parse. The two list builders come last,
 * since they look at which records arrived. ShouldShowLevelOffer then answers from the stored
 * offer record or its defaults.
 */
#include "config/RemoteConfigData.h"

#include <tuple>

#include <fmt/format.h>

#include "config/RemoteConfigUtils.h"
#include "meta/UpgradeManager.h"
#include "platform/Debug.h"
#include "platform/Engine.h"

namespace {

// The records in the order they are read; the order matters, as a bad value stops the reading.
constexpr auto kRecordKeys = std::tuple{
    engine::Field{"LevelOptions", &RemoteConfigData::levelConfig},
    engine::Field{"EnemyMoneyDrop", &RemoteConfigData::enemyMoneyDropConfig},
    engine::Field{"UpgradeConfig", &RemoteConfigData::upgradeConfig},
    engine::Field{"LevelOffer", &RemoteConfigData::levelOfferConfig},
    engine::Field{"EvolutionConfig-v2-15", &RemoteConfigData::evolutionConfig},
    engine::Field{"LevelEndEnemies", &RemoteConfigData::levelEndEnemiesConfig},
    engine::Field{"EnemyOptions", &RemoteConfigData::enemyOptions},
    engine::Field{"SettingsOptions", &RemoteConfigData::settingsOptions},
    engine::Field{"EnvironmentOptions", &RemoteConfigData::environmentOptions},
    engine::Field{"SpinnerOptions", &RemoteConfigData::spinnerOptions},
    engine::Field{"RareCharacterOptions-v2-15", &RemoteConfigData::rareCharacterOptions},
    engine::Field{"PetOptions", &RemoteConfigData::petOptions},
    engine::Field{"InterstitialOptions", &RemoteConfigData::interstitialOptions},
    engine::Field{"CollectableWeaponOptions", &RemoteConfigData::collectableWeaponOptions},
};

// Pointers to members let one body serve both the money and the health record, whose lists have
// different names. Each list is copied, replacing the one held for that enemy type.
template <class Record>
void SetFourLists(std::map<EnemyType, std::vector<float>>& lists, const Record& r, std::vector<float> Record::*basic,
                  std::vector<float> Record::*basicArmored, std::vector<float> Record::*big,
                  std::vector<float> Record::*rare) {
    lists[EnemyType::Basic] = r.*basic;
    lists[EnemyType::BasicArmored] = r.*basicArmored;
    lists[EnemyType::Big] = r.*big;
    lists[EnemyType::Rare] = r.*rare;
}

// The fallback form: all four enemy types get their own copy of the same list.
void SetFourLists(std::map<EnemyType, std::vector<float>>& lists, const std::vector<float>& same) {
    for (EnemyType t : {EnemyType::Basic, EnemyType::BasicArmored, EnemyType::Big, EnemyType::Rare}) lists[t] = same;
}

}  // namespace

// Hides the base class's I() so that callers get a loaded holder; after the first time the Load
// call returns at once.
RemoteConfigData& RemoteConfigData::I() {
    RemoteConfigData& data = Singleton<RemoteConfigData>::I();
    data.Load();
    return data;
}

void RemoteConfigData::Load() {
    // The fallback lists are the upgrade manager's scene values; looked up without creating one, as
    // the first load may come before a level scene (then they are its empty defaults).
    static const std::vector<float> kEmpty;
    // With no running engine, or no upgrade manager in it, both fallback lists are empty.
    const UpgradeManager* upgrades =
        engine::Engine::HasCurrent() ? engine::Engine::Current().FindFirstObjectOfType<UpgradeManager>() : nullptr;
    Load(upgrades ? upgrades->extraIncomePerLevel : kEmpty, upgrades ? upgrades->enemyExtraHealthPerLevel : kEmpty);
}

void RemoteConfigData::Load(const std::vector<float>& upgradeExtraIncome,
                            const std::vector<float>& upgradeExtraHealth) {
    if (loaded_) return;
    // Set before the reading, so a nested call returns at once and a failed reading is not tried
    // again.
    loaded_ = true;
    // Read apart from the records, so a bad record cannot affect it; the field's own value, 5, is
    // the fallback.
    rateUsPopupLevel = RemoteConfigUtils::GetRemoteIntValue("RateUsPopupLevel", rateUsPopupLevel);

    bool stopped = false;
    std::apply(
        [&](const auto&... key) {
            // The comma fold below calls this once per key, from left to right. After a failure
            // the remaining calls return at once, as a fold cannot be broken out of.
            auto one = [&](const auto& k) {
                if (stopped) return;
                using Record = typename std::remove_reference_t<decltype(this->*(k.member))>::value_type;
                try {
                    // A parse error is thrown before the assignment, so the field stays none. Only
                    // JsonError is caught; other exceptions leave Load.
                    this->*(k.member) = RemoteConfigUtils::GetRemoteJSONValue<Record>(k.name);
                } catch (const engine::JsonError& e) {
                    engine::Debug::LogError(fmt::format(
                        "Remote config value \"{}\" cannot be read: {}; it and the values after it are not used",
                        k.name, e.what()));
                    stopped = true;
                }
            };
            (one(key), ...);
        },
        kRecordKeys);

    // Filled even when the reading stopped early: the enemies and upgrades look their type up in these
    // dictionaries, and records that are none give the upgrade manager's lists.
    GetExtraIncomeLevelLists(upgradeExtraIncome);
    // Fills enemyHealthLevelLists, despite the word income in its name.
    GetEnemyIncomeLevelLists(upgradeExtraHealth);
}

void RemoteConfigData::GetExtraIncomeLevelLists(const std::vector<float>& upgradeExtraIncome) {
    // Only a missing record brings the fallback: a record with an empty list gives that enemy type
    // an empty list.
    if (enemyMoneyDropConfig) {
        using R = EnemyMoneyDropConfig;
        SetFourLists(extraIncomeLevelLists, *enemyMoneyDropConfig, &R::basicExtraIncomePerLevel,
                     &R::basicArmoredExtraIncomePerLevel, &R::bigExtraIncomePerLevel, &R::rareExtraIncomePerLevel);
    } else {
        SetFourLists(extraIncomeLevelLists, upgradeExtraIncome);
    }
}

void RemoteConfigData::GetEnemyIncomeLevelLists(const std::vector<float>& upgradeExtraHealth) {
    // The choice is made for the whole record, so remote and fallback lists are never mixed.
    if (enemyOptions) {
        using R = EnemyOptions;
        SetFourLists(enemyHealthLevelLists, *enemyOptions, &R::basicExtraHealthPerLevel,
                     &R::basicArmoredExtraHealthPerLevel, &R::bigExtraHealthPerLevel, &R::rareExtraHealthPerLevel);
    } else {
        SetFourLists(enemyHealthLevelLists, upgradeExtraHealth);
    }
}

bool RemoteConfigData::ShouldShowLevelOffer(int levelCount) const {
    // These defaults hold only when there is no record; a record replaces both, even with zeros.
    int levelOffset = 5;
    int startingLevel = 5;
    if (levelOfferConfig) {
        if (!levelOfferConfig->isActive) return false;
        levelOffset = levelOfferConfig->levelOffset;
        startingLevel = levelOfferConfig->startingLevel;
    }
    // Without this test, levels before the start could match too: level 0 is exactly one step of 5
    // before level 5.
    if (levelCount < startingLevel) return false;
    // Widened first, as the difference of two ints may not fit an int when the remote start is a
    // large negative number.
    const long long sinceStart = static_cast<long long>(levelCount) - startingLevel;
    // An offset of 0 repeats nothing: the offer comes at the starting level only.
    if (levelOffset == 0) return sinceStart == 0;
    // With start 4 and offset 3, level 10 gives 6 % 3 = 0 and has the offer; level 9 gives 5 % 3 =
    // 2 and has none.
    return sinceStart % levelOffset == 0;
}
