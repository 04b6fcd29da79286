// The saved inventory: item states, pets, weapons per character, rare progress and flags, across restarts.
#include "save/SaveManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "combat/WeaponManager.h"
#include "combat/WeaponSO.h"
#include "evolution/CharacterSO.h"
#include "meta/ShopManager.h"
#include "pets/PetObject.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/SaveStore.h"
#include "save/SaveKeys.h"
#include "support/Files.h"
#include "support/Log.h"

namespace {

using Save::SaveManager;
using testsupport::TempDir;
using CT = Character::CharacterType;

// Only the name is filled in; callers set the type fields themselves. The name ends up in the
// saved entry's key, as in "WeaponSO_Bow".
template <typename T>
std::shared_ptr<T> Asset(const std::string& name) {
    auto a = std::make_shared<T>();
    a->name = name;
    return a;
}

std::shared_ptr<WeaponSO> Weapon(const std::string& name, CT who) {
    auto w = Asset<WeaponSO>(name);
    w->characterType = who;
    return w;
}

// The asset may be null, which one test uses for an item that cannot be filed.
std::shared_ptr<ShopItemBase> Item(const std::string& name, ItemCategory category, std::shared_ptr<ItemSOBase> so) {
    auto item = std::make_shared<ShopItemBase>();
    item->itemName = name;
    item->itemCategory = category;
    item->itemSO = std::move(so);
    return item;
}

// A level scene's worth of inventory: the shop's tabs, the weapon catalogue and the save manager, on a
// data folder that outlives each application so a test can restart.
class Inventory : public ::testing::Test {
  protected:
    // Declared before the application so that it is destroyed after it: the stores are closed
    // before their folder goes.
    TempDir dir;
    std::unique_ptr<engine::Engine> app;

    // The catalogue lists the axe before the bow; both are the Viking's.
    std::shared_ptr<WeaponSO> axe = Weapon("Axe", CT::Viking);
    std::shared_ptr<WeaponSO> bow = Weapon("Bow", CT::Viking);
    std::shared_ptr<WeaponSO> spear = Weapon("Spear", CT::Hoplite);
    std::shared_ptr<CharacterSO> viking = Asset<CharacterSO>("Viking");
    std::shared_ptr<PetObject> dragon = Asset<PetObject>("Dragon");
    std::shared_ptr<PetObject> ufo = Asset<PetObject>("Ufo");

    // The shop items share their assets with the catalogue, so a weapon found through either is
    // the same object. They are initialised from the assets above and must stay declared after
    // them.
    std::shared_ptr<ShopItemBase> ageItem = Item("Viking skins", ItemCategory::Age, viking);
    std::shared_ptr<ShopItemBase> axeItem = Item("Axe", ItemCategory::Weapon, axe);
    std::shared_ptr<ShopItemBase> bowItem = Item("Bow", ItemCategory::Weapon, bow);
    std::shared_ptr<ShopItemBase> spearItem = Item("Spear", ItemCategory::Weapon, spear);
    std::shared_ptr<ShopItemBase> dragonItem = Item("Dragon", ItemCategory::Pet, dragon);
    std::shared_ptr<ShopItemBase> ufoItem = Item("Ufo", ItemCategory::Pet, ufo);

    // The assets get their types before the first application is built around them.
    void SetUp() override {
        viking->type = CT::Viking;
        dragon->petType = PetType::Dragon;
        ufo->petType = PetType::Ufo;
        Start();
    }

    void Start() {
        // The old application must be gone before the new one is made. Assigning alone would
        // construct the second while the first still had the same data open.
        app.reset();
        app = std::make_unique<engine::Engine>(engine::EngineConfig{dir / "data"});
        // Shop and catalogue are filled before the save manager is added, so its lookups find them
        // complete. Everything here is rebuilt at each start; only the data folder and the assets
        // carry over.
        auto& shop = app->CreateGameObject("Shop").AddComponent<ShopManager>();
        shop.tabs = {TabProperties{ItemCategory::Age, {{ageItem, {}}}},
                     TabProperties{ItemCategory::Weapon, {{axeItem, {}}, {bowItem, {}}, {spearItem, {}}}},
                     TabProperties{ItemCategory::Pet, {{dragonItem, {}}, {ufoItem, {}}}},
                     TabProperties{ItemCategory::Rare, {}}};
        // The empty slot between axe and bow makes each catalogue search step over a null weapon.
        app->CreateGameObject("Weapons").AddComponent<WeaponManager>().weapons = {axe, nullptr, bow, spear};
        app->CreateGameObject("Save").AddComponent<SaveManager>();
    }
    // Quit and start the game again on the same data.
    void Restart() { Start(); }

    // Looked up on every call, because a reference kept across Restart() would point into a
    // destroyed application.
    SaveManager& M() { return SaveManager::I(); }
    // Reads the store itself rather than the manager's copy, so it shows what has really been
    // saved.
    std::map<ItemCategory, std::map<std::string, ItemState>> Stored() { return Save::Load(Save::Keys::boughtItems); }
};

TEST_F(Inventory, AFreshStoreOwnsNothing) {
    for (const auto& item : {ageItem, axeItem, dragonItem}) {
        EXPECT_FALSE(M().IsShopItemBought(*item));
        EXPECT_EQ(M().GetItemState(*item), ItemState::NotBought);
    }
    EXPECT_EQ(M().GetWeaponState(*bow), ItemState::NotBought);
    EXPECT_EQ(M().GetEquippedWeaponForCharacter(viking.get()), nullptr);
    EXPECT_FALSE(M().HasAnyPet());
    EXPECT_FALSE(M().LoadPetClaimed(PetType::Dragon));
    EXPECT_EQ(M().LoadInUsePet(), PetType::Normal);
    EXPECT_FALSE(M().isFirstRareUnlocked || M().isSecondRareUnlocked || M().isThirdRareUnlocked);
    // The last three flags have no field on the manager and can only be read by key.
    for (const auto* key :
         {&Save::Keys::isFourthRareUnlocked, &Save::Keys::isFifthRareUnlocked, &Save::Keys::isSixthRareUnlocked})
        EXPECT_FALSE(Save::Load(*key));
    EXPECT_EQ(M().rareCharOfferPercentage, 0.0f);
    EXPECT_EQ(M().GetLevelCountAfterShopClick(), 0);
    // The reads above returned defaults, and a default must not be saved as if the player had
    // chosen it.
    EXPECT_TRUE(M().savedWeaponsForCharacters.empty());
    // Looking does not write.
    EXPECT_FALSE(engine::Saves().KeyExists("boughtItems"));
}

TEST_F(Inventory, EquippingAPetUnequipsEveryOtherPetInOneSave) {
    M().SaveItemState(*dragonItem, ItemState::Equipped);
    M().SaveItemState(*bowItem, ItemState::Equipped);
    // Saving the Ufo is what turns the Dragon to Unequipped. The bow, equipped between the two,
    // shows that the sweep stays within the pet category.
    M().SaveItemState(*ufoItem, ItemState::Equipped);
    const auto stored = Stored();
    EXPECT_EQ(stored.at(ItemCategory::Pet).at("PetObject_Dragon"), ItemState::Unequipped);
    EXPECT_EQ(stored.at(ItemCategory::Pet).at("PetObject_Ufo"), ItemState::Equipped);
    // Only pets are touched.
    EXPECT_EQ(stored.at(ItemCategory::Weapon).at("WeaponSO_Bow"), ItemState::Equipped);
    // From here on the answers come from the file, not from the memory of the manager that made
    // the changes.
    Restart();
    EXPECT_EQ(M().GetItemState(*dragonItem), ItemState::Unequipped);
    EXPECT_EQ(M().GetItemState(*ufoItem), ItemState::Equipped);
    EXPECT_TRUE(M().IsShopItemBought(*dragonItem));  // an Unequipped entry is still owned
    // The no-pet card: every pet entry Unequipped, nothing else changes.
    M().UnequipPets();
    Restart();
    EXPECT_EQ(M().GetItemState(*ufoItem), ItemState::Unequipped);
    EXPECT_EQ(M().GetItemState(*bowItem), ItemState::Equipped);
}

TEST_F(Inventory, WeaponsOfOneCharacterCanBeEquippedTogetherAndTheCatalogueOrderDecides) {
    M().SaveItemState(*bowItem, ItemState::Equipped);
    EXPECT_EQ(M().GetEquippedWeaponForCharacter(viking.get()), bow);
    // Unlike pets, weapons do not displace each other: the bow stays Equipped next to the axe.
    M().SaveItemState(*axeItem, ItemState::Equipped);
    EXPECT_EQ(M().GetItemState(*bowItem), ItemState::Equipped);
    EXPECT_TRUE(M().IsWeaponEquipped(*bow));
    EXPECT_TRUE(M().IsWeaponEquipped(*axe));
    // The axe comes first in the catalogue, though the bow was equipped first.
    EXPECT_EQ(M().GetEquippedWeaponForCharacter(viking.get()), axe);
    M().SaveItemState(*axeItem, ItemState::Unequipped);
    EXPECT_EQ(M().GetWeaponState(*axe), ItemState::Unequipped);
    // With the axe unequipped, the search goes on past it and reaches the bow.
    EXPECT_EQ(M().GetEquippedWeaponForCharacter(viking.get()), bow);
    EXPECT_EQ(M().GetEquippedWeaponForCharacter(nullptr), nullptr);
    auto hoplite = Asset<CharacterSO>("Hoplite");
    hoplite->type = CT::Hoplite;
    // The spear belongs to the Hoplite but was never saved, so being in the catalogue is not
    // enough to count as equipped.
    EXPECT_EQ(M().GetEquippedWeaponForCharacter(hoplite.get()), nullptr);
}

TEST_F(Inventory, AWeaponStateIsAnsweredByItsShopItem) {
    // An entry under the weapon's name counts only through the shop item of that name...
    M().SaveItemState(*spearItem, ItemState::Equipped);
    EXPECT_EQ(M().GetWeaponState(*spear), ItemState::Equipped);
    // ...and a weapon the shop does not sell still answers from its saved entry, with a warning.
    auto sword = Weapon("Sword", CT::Knight);
    // The temporary item files the state under the sword's key but is in no tab, so the shop
    // cannot find it later.
    M().SaveItemState(*Item("Sword", ItemCategory::Weapon, sword), ItemState::Unequipped);
    engine::Debug::ClearCaptured();
    EXPECT_EQ(M().GetWeaponState(*sword), ItemState::Unequipped);
    EXPECT_TRUE(engine::Debug::Contains("WeaponSO_Sword"));
}

TEST_F(Inventory, UnequipItemChangesMemoryOnly) {
    M().SaveItemState(*ageItem, ItemState::Equipped);
    M().UnequipItem(*ageItem);
    EXPECT_EQ(M().GetItemState(*ageItem), ItemState::Unequipped);
    Restart();
    // The Unequipped state never reached the store, so the restart brings back the saved Equipped.
    EXPECT_EQ(M().GetItemState(*ageItem), ItemState::Equipped);
}

TEST_F(Inventory, UnequippedPetsKeepTheirInUsePetButNoneIsSpawned) {
    M().SavePetClaimed(PetType::Dragon);
    EXPECT_TRUE(M().HasAnyPet());
    EXPECT_TRUE(M().LoadPetClaimed(PetType::Dragon));
    EXPECT_EQ(M().LoadInUsePet(), PetType::Dragon);
    // Claiming a second pet keeps the first claimed; only the pet in use moves on to the latest
    // one.
    M().SavePetClaimed(PetType::Ufo);
    Restart();
    EXPECT_TRUE(M().LoadPetClaimed(PetType::Dragon));
    EXPECT_EQ(M().LoadInUsePet(), PetType::Ufo);
    // This empties the map of claimed pets but leaves the pet in use alone. The two are separate
    // entries, so after a restart the Ufo is still in use although no pet is claimed.
    M().MakePetsNotEquipped();
    EXPECT_FALSE(M().HasAnyPet());
    Restart();
    EXPECT_FALSE(M().HasAnyPet());
    EXPECT_FALSE(M().LoadPetClaimed(PetType::Ufo));
    EXPECT_EQ(M().LoadInUsePet(), PetType::Ufo);
    EXPECT_TRUE(Save::Load(Save::Keys::savedPets).empty());
}

TEST_F(Inventory, RareProgressIsReadOnlyAtCreation) {
    M().SaveRareCharPercentage(0.4f);
    // The save goes to the store only; the field keeps the value it was created with until the
    // next start.
    EXPECT_EQ(M().rareCharOfferPercentage, 0.0f);
    Restart();
    // Exact comparison is right here, since a float must come back from the store unchanged.
    EXPECT_EQ(M().rareCharOfferPercentage, 0.4f);
    M().ResetRareCharPercentage();
    EXPECT_EQ(M().rareCharOfferPercentage, 0.4f);
    // The reset must keep the entry a float. A plain 0 would be stored as an int, and a later load
    // as float would be refused for its type.
    for (const auto& e : engine::Saves().Entries())
        if (e.key == "rareCharOfferPercentage") {
            EXPECT_EQ(e.type, "float");
        }
    Restart();
    EXPECT_EQ(M().rareCharOfferPercentage, 0.0f);
}

// Pointers to members let one loop exercise six setters, their keys and the fields that exist for
// them.
TEST_F(Inventory, EachRareFlagHasItsOwnKeyAndTheFirstThreeAreCopiedAtCreation) {
    struct Flag {
        void (SaveManager::*save)(bool);
        const Save::Key<bool>* key;
        bool SaveManager::*field;  // null: no copy on the manager
    };
    const Flag flags[] = {
        {&SaveManager::SaveFirstRareUnlocked, &Save::Keys::isFirstRareUnlocked, &SaveManager::isFirstRareUnlocked},
        {&SaveManager::SaveSecondRareUnlocked, &Save::Keys::isSecondRareUnlocked, &SaveManager::isSecondRareUnlocked},
        {&SaveManager::SaveThirdRareUnlocked, &Save::Keys::isThirdRareUnlocked, &SaveManager::isThirdRareUnlocked},
        {&SaveManager::SaveFourthRareUnlocked, &Save::Keys::isFourthRareUnlocked, nullptr},
        {&SaveManager::SaveFifthRareUnlocked, &Save::Keys::isFifthRareUnlocked, nullptr},
        {&SaveManager::SaveSixthRareUnlocked, &Save::Keys::isSixthRareUnlocked, nullptr},
    };
    // The flags are switched on one after another and never off, so after step i exactly keys 0 to
    // i are true. At i = 1 the first two are set and the other four are not; a setter that wrote a
    // neighbour's key would show at once.
    for (std::size_t i = 0; i < std::size(flags); ++i) {
        SCOPED_TRACE(flags[i].key->name);
        (M().*flags[i].save)(true);
        for (std::size_t j = 0; j < std::size(flags); ++j) EXPECT_EQ(Save::Load(*flags[j].key), j <= i);
        if (flags[i].field) {
            EXPECT_FALSE(M().*flags[i].field);  // not refreshed by the save
        }
    }
    Restart();
    EXPECT_TRUE(M().isFirstRareUnlocked && M().isSecondRareUnlocked && M().isThirdRareUnlocked);
    // Clearing the middle flag shows that false is saved too, and that its neighbours do not
    // change with it.
    M().SaveSecondRareUnlocked(false);
    Restart();
    EXPECT_TRUE(M().isFirstRareUnlocked && !M().isSecondRareUnlocked && M().isThirdRareUnlocked);
}

TEST_F(Inventory, LevelsSinceTheShopAreReadFromTheStore) {
    M().SetLevelCountAfterShopClick(3);
    EXPECT_EQ(M().levelCountAfterShopClick, 3);
    Restart();
    EXPECT_EQ(M().levelCountAfterShopClick, 3);
    // Written behind the manager's back, so its field still says 3. The getter has to read the
    // store again, and it refreshes the field to 5 on the way.
    engine::Saves().Save("levelCountAfterShopClick", 5);
    EXPECT_EQ(M().GetLevelCountAfterShopClick(), 5);
    EXPECT_EQ(M().levelCountAfterShopClick, 5);
    M().SetLevelCountAfterShopClick(0);
    EXPECT_EQ(M().GetLevelCountAfterShopClick(), 0);
}

TEST_F(Inventory, TheSavedWeaponMapIsLoadedAsStored) {
    // Saved straight into the store, so the test depends only on what the manager reads when it is
    // created.
    engine::Saves().Save("savedWeaponsForCharacters", Save::WeaponsForCharacters{{CT::Viking, WeaponType::Bow}});
    Restart();
    EXPECT_EQ(M().savedWeaponsForCharacters, (Save::WeaponsForCharacters{{CT::Viking, WeaponType::Bow}}));
}

TEST_F(Inventory, AnItemWithoutItsAssetIsNeitherOwnedNorFiled) {
    const auto broken = Item("Broken", ItemCategory::Pet, nullptr);
    // Equipped first so that there is something to lose: equipping another pet normally unequips
    // this one, and the refused item must fail before that happens.
    M().SaveItemState(*dragonItem, ItemState::Equipped);
    engine::Debug::ClearCaptured();
    EXPECT_FALSE(M().IsShopItemBought(*broken));
    M().SaveItemState(*broken, ItemState::Equipped);
    // The error names the item, as there is no asset to name.
    EXPECT_TRUE(testsupport::LoggedError("\"Broken\""));
    EXPECT_EQ(M().GetItemState(*broken), ItemState::NotBought);
    // The other pets were left as they were.
    EXPECT_EQ(Stored(), (Save::BoughtItems{{ItemCategory::Pet, {{"PetObject_Dragon", ItemState::Equipped}}}}));
}

TEST_F(Inventory, TheQuitHookRunsOnQuitAndOnPauseOnly) {
    int calls = 0;
    SaveManager::onQuitSave->Add(this, [&] { ++calls; });
    // False means the application is resuming, which is no moment to save.
    app->SendApplicationPause(false);
    EXPECT_EQ(calls, 0);
    app->SendApplicationPause(true);
    EXPECT_EQ(calls, 1);
    app->Quit();
    EXPECT_EQ(calls, 2);
    // Without listeners nothing is invoked, and the hook does not outlive its application.
    Restart();
    // The hook is static and would otherwise carry the old listener, with its reference to a local
    // counter, into the next application.
    EXPECT_FALSE(SaveManager::onQuitSave->HasListeners());
    app->Quit();
    EXPECT_EQ(calls, 2);
}

}  // namespace
