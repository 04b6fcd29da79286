#pragma once
// Every key the game keeps between runs: its store, its value type and the value read when it is
// absent. Read and write through these so each key is spelled once:
//   int level = Save::Load(Save::Keys::levelCount);          // 1 when absent
//   Save::Store(Save::Keys::levelCount, level + 1);
//   Save::Store(Save::Keys::infiniteLoopLevelCount, 2);     // a preferences key
// The keys "levelCount" (save store) and "LevelCount" (preferences) are two keys in two stores.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "combat/WeaponType.h"
#include "evolution/Character.h"
#include "meta/ShopItemBase.h"
#include "pets/PetType.h"
#include "platform/PrefsStore.h"
#include "platform/SaveStore.h"

namespace Save {

// A key of the save store with its value type; `defaultValue` is what a read gives when the key is
// absent (none: the key is never read without testing it first).
template <typename T>
struct Key {
    std::string_view name;
    std::optional<T> defaultValue;
};

// A key of the player-preferences store.
template <typename T>
struct PrefKey {
    std::string_view name;
    std::optional<T> defaultValue;
};

using WeaponsForCharacters = std::map<Character::CharacterType, WeaponType>;
using SavedPets = std::map<PetType, bool>;
using BoughtItems = std::map<ItemCategory, std::map<std::string, ItemState>>;

namespace Keys {

// The 1-based number of the level being played.
inline constexpr Key<std::int32_t> levelCount{"levelCount", 1};
// Build index of the next level scene: read with 2 by the hand-over scene at start-up and with 1 by
// the level manager after a scene load.
inline constexpr Key<std::int32_t> sceneToLoadAtStartUp{"sceneToLoad", 2};
inline constexpr Key<std::int32_t> sceneToLoadOnSceneLoad{"sceneToLoad", 1};
inline constexpr Key<float> money{"Money", 0.0f};
// Tested for presence first; when absent the remote start setting decides (false without the record)
// and the value is saved at once.
inline constexpr Key<bool> sound{"SOUND", false};
// As "SOUND"; true without the remote record.
inline constexpr Key<bool> haptic{"HAPTIC", true};
inline constexpr Key<bool> rateUsAsked{"rate_us_asked", false};
inline constexpr Key<std::int32_t> yearUpgradeLevel{"yearUpgradeLevel", 0};
inline constexpr Key<std::int32_t> countUpgradeLevel{"countUpgradeLevel", 0};
inline constexpr Key<std::int32_t> rateUpgradeLevel{"rateUpgradeLevel", 0};
inline constexpr Key<std::int32_t> damageUpgradeLevel{"damageUpgradeLevel", 0};
inline constexpr Key<std::int32_t> incomeUpgradeLevel{"incomeUpgradeLevel", 0};
// Unlock flags of the rare characters 0 to 5.
inline constexpr Key<bool> isFirstRareUnlocked{"isFirstRareUnlocked", false};
inline constexpr Key<bool> isSecondRareUnlocked{"isSecondRareUnlocked", false};
inline constexpr Key<bool> isThirdRareUnlocked{"isThirdRareUnlocked", false};
inline constexpr Key<bool> isFourthRareUnlocked{"isFourthRareUnlocked", false};
inline constexpr Key<bool> isFifthRareUnlocked{"isFifthRareUnlocked", false};
inline constexpr Key<bool> isSixthRareUnlocked{"isSixthRareUnlocked", false};
// Progress of the current rare character, a fraction from 0 to 1.
inline constexpr Key<float> rareCharOfferPercentage{"rareCharOfferPercentage", 0.0f};
// Index of the next rare character to offer.
inline constexpr Key<std::int32_t> rewardIndex{"rewardIndex", 0};
inline const Key<WeaponsForCharacters> savedWeaponsForCharacters{"savedWeaponsForCharacters", WeaponsForCharacters{}};
inline const Key<SavedPets> savedPets{"savedPets", SavedPets{}};
inline const Key<BoughtItems> boughtItems{"boughtItems", BoughtItems{}};
inline constexpr Key<std::int32_t> levelCountAfterShopClick{"levelCountAfterShopClick", 0};
// Tested for presence first.
inline constexpr Key<PetType> inUsePet{"inUsePet", PetType::Normal};
// Position in the reward wheel's win order. Tested for presence first; when absent 0 is used and
// saved at once.
inline constexpr Key<std::int32_t> spinIndex{"SPIN_INDEX", 0};

// Preferences. "InfiniteLoopLevelCount" is written on every level change and never read.
inline constexpr PrefKey<std::int32_t> infiniteLoopLevelCount{"InfiniteLoopLevelCount", std::nullopt};
// Build index of the scene the loading screen loads.
inline constexpr PrefKey<std::int32_t> loadingScreenLevelCount{"LevelCount", 2};

}  // namespace Keys

// The value under the key in the running application's store; the key's default when absent (a key
// without a default throws engine::SaveKeyNotFound when absent).
template <typename T>
T Load(const Key<T>& key) {
    return key.defaultValue ? engine::Saves().Load<T>(key.name, *key.defaultValue) : engine::Saves().Load<T>(key.name);
}
template <typename T>
T Load(const PrefKey<T>& key) {
    return key.defaultValue ? engine::Prefs().Load<T>(key.name, *key.defaultValue) : engine::Prefs().Load<T>(key.name);
}

// Saves the value under the key, one committed write.
template <typename T>
void Store(const Key<T>& key, const std::type_identity_t<T>& value) {
    engine::Saves().Save<T>(key.name, value);
}
template <typename T>
void Store(const PrefKey<T>& key, const std::type_identity_t<T>& value) {
    engine::Prefs().Save<T>(key.name, value);
}

// Keys of the save store saved together, in one committed write:
//   Save::Changes().Set(Save::Keys::levelCount, 5).Set(Save::Keys::sceneToLoadAtStartUp, 6).Commit();
class Changes {
  public:
    template <typename T>
    Changes& Set(const Key<T>& key, const std::type_identity_t<T>& value) {
        changes_.Set<T>(key.name, value);
        return *this;
    }
    void Commit() const { engine::Saves().Save(changes_); }

  private:
    engine::SaveStore::Changes changes_;
};

template <typename T>
bool Exists(const Key<T>& key) {
    return engine::Saves().KeyExists(key.name);
}
template <typename T>
bool Exists(const PrefKey<T>& key) {
    return engine::Prefs().KeyExists(key.name);
}

// The key table as data, for the store tool.
enum class KeyStore { Save, Prefs };

// The stores a key may be written to; a key uses the one of its own store, which must be given.
struct KeyTargets {
    engine::SaveStore* save = nullptr;
    engine::PrefsStore* prefs = nullptr;
};

struct KeyInfo {
    std::string_view name;
    KeyStore store;
    std::string type;  // the type name the store keeps beside the value ("int", "map<PetType,bool>")
    // Saves `text` read as this key's type into its store; std::invalid_argument naming what is
    // wrong when the text is not a value of that type.
    std::function<void(const KeyTargets& targets, std::string_view text)> set;
};

// Every key once, in the order of the table above.
const std::vector<KeyInfo>& KeyTable();
// The key of that store and exact name, or none.
const KeyInfo* FindKey(KeyStore store, std::string_view name);

}  // namespace Save
