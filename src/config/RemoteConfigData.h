#pragma once
// The holder of every remote record. It reads each key once, when it is created, and keeps the records
// for its life; systems read the fields directly. An absent record (none) asks its user for the user's
// built-in fallback.
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "combat/EnemyType.h"
#include "config/RemoteConfigRecords.h"
#include "framework/Singleton.h"

class RemoteConfigData final : public utility::singleton::Singleton<RemoteConfigData> {
  public:
    // The two recognised values of InterstitialOptions::interPlacement.
    static constexpr std::string_view interPlacementOnLevelEnd = "OnLevelEnd";
    static constexpr std::string_view interPlacementAfterMultiplier = "AfterMultiplier";

    std::optional<LevelConfigRemoteData> levelConfig;
    std::optional<EnemyMoneyDropConfig> enemyMoneyDropConfig;
    std::optional<UpgradeConfig> upgradeConfig;
    std::optional<LevelOfferConfig> levelOfferConfig;
    std::optional<EvolutionConfig> evolutionConfig;
    std::optional<LevelEndEnemiesConfig> levelEndEnemiesConfig;
    std::optional<EnemyOptions> enemyOptions;
    int rateUsPopupLevel = 5;
    // Per enemy type: the remote per-level lists, or the upgrade manager's when the record is absent.
    std::map<EnemyType, std::vector<float>> extraIncomeLevelLists;
    std::map<EnemyType, std::vector<float>> enemyHealthLevelLists;
    std::optional<SettingsOptions> settingsOptions;
    std::optional<EnvironmentOptions> environmentOptions;
    std::optional<SpinnerOptions> spinnerOptions;
    std::optional<RareCharacterOptions> rareCharacterOptions;
    std::optional<PetOptions> petOptions;
    std::optional<InterstitialOptions> interstitialOptions;
    std::optional<CollectableWeaponOptions> collectableWeaponOptions;

    // The holder, read in full by the time anyone gets it: a scene's own holder may be looked up by a
    // component that wakes before it does.
    static RemoteConfigData& I();

    // Reads every remote value from the running application's service, once; later calls do nothing
    // (a value fetched later is seen only by a new holder). A record that cannot be read is logged with
    // its key and ends the reading: it and every record after it stay none. The derived dictionaries
    // fall back to the upgrade manager's per-level lists, `upgradeExtraIncome` and `upgradeExtraHealth`.
    void Load();
    void Load(const std::vector<float>& upgradeExtraIncome, const std::vector<float>& upgradeExtraHealth);
    bool IsLoaded() const { return loaded_; }

    // Whether the level numbered `levelCount` offers extra years: by default levels 5, 10, 15, ...
    bool ShouldShowLevelOffer(int levelCount) const;

    void GetExtraIncomeLevelLists(const std::vector<float>& upgradeExtraIncome);
    void GetEnemyIncomeLevelLists(const std::vector<float>& upgradeExtraHealth);

  protected:
    void Awake() override { Load(); }

  private:
    bool loaded_ = false;
};
