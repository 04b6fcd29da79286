// The shop on a level scene built from the shipped shop catalogue: tabs, the equip rules and the
// lookups that may find nothing.
#include <gtest/gtest.h>

#include "content/Catalogue.h"
#include "content/ContentError.h"
#include "content/ShopCatalogue.h"
#include "crowd/Spawner.h"
#include "framework/LevelManager.h"
#include "meta/ShopManager.h"
#include "meta/UpgradeManager.h"
#include "platform/Engine.h"
#include "platform/Tween.h"
#include "platform/UIEvents.h"
#include "save/SaveKeys.h"
#include "save/SaveManager.h"
#include "support/Files.h"
#include "support/TestLevel.h"

namespace {

// Fixture that makes the shipped catalogue active, builds a level scene from it and opens the
// shop. Item and Select address goods by tab and position, so these tests depend on the order of
// the items in shop.json. The engine is declared before the parts and is therefore destroyed after
// them.
struct ShopScene : ::testing::Test {
    engine::Engine app;
    content::LevelParts parts;

    void SetUp() override {
        // The catalogue has to be active before the level is built from it. It is global state, so
        // TearDown clears it again and the next test starts without one.
        content::SetActiveShopCatalogue(content::ParseShopCatalogue(
            testsupport::ReadIfThere(std::string(ERACROWD_ASSETS_DIR) + "/catalogue/shop.json"), "shop.json"));
        // The count is static and outlives a test, so it is set anew here; some tests lower it
        // later.
        LevelManager::levelCount = 20;  // every item's level reached
        testsupport::SetLevelBuild(app, 1, content::LevelData{}, parts);
        app.LoadSceneImmediate(1);
        app.RunFrames(2);
        parts.shop->OpenShop();
    }
    void TearDown() override { content::SetActiveShopCatalogue(nullptr); }

    ShopManager& Shop() { return *parts.shop; }
    Save::SaveManager& Save() { return *parts.save; }
    const ShopItemBase& Item(int tab, int i) { return *Shop().tabs[tab].items[i].shopItemSO; }
    // Stands for a click on the item's card. The cards are one list shared by the tabs and indexed
    // by position alone, so a test opens the tab with TabClick before it selects an item in it.
    void Select(int tab, int i) {
        ShopManager& s = Shop();
        s.ShopItemClick(s.tabs[tab].items[i], s.tabs[tab], *s.itemContainers[i]);
    }
};

TEST_F(ShopScene, TheTabsStandInTheirOrderAndTheOpenTabsHeaderDoesNothing) {
    ShopManager& s = Shop();
    ASSERT_EQ(s.tabs.size(), 4u);
    // The numeric tab indexes used throughout these tests follow this order: 0 ages, 1 weapons, 2
    // pets, 3 rare characters.
    const ItemCategory order[] = {ItemCategory::Age, ItemCategory::Weapon, ItemCategory::Pet, ItemCategory::Rare};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.tabs[i].itemCategory, order[i]);
    EXPECT_EQ(s.CurrentTab(), &s.tabs[0]);
    // A refresh of the tab would start tweens, so an unchanged count shows that clicking the open
    // tab's header was ignored.
    const int tweens = engine::Tween::ActiveCount();
    s.TabClick("Age");
    EXPECT_EQ(engine::Tween::ActiveCount(), tweens) << "no refresh, no tween";
    // An unknown tab name is ignored as well and leaves the open tab in place.
    s.TabClick("Nothing");
    EXPECT_EQ(s.CurrentTab(), &s.tabs[0]);
    s.TabClick("Pet");
    EXPECT_EQ(s.CurrentTab(), &s.tabs[2]);
    EXPECT_TRUE(s.noPetButton->gameObject().activeSelf());
    // Opening the tab has also selected its first item, without a click on a card.
    EXPECT_EQ(s.SelectedShopItem().get(), &Item(2, 0));
}

// Equipping a pet puts every other pet out of use, in the inventory and among the pets in use.
TEST_F(ShopScene, OnePetInUseAtATimeAndTheNoPetCardLeavesNone) {
    ShopManager& s = Shop();
    s.TabClick("Pet");
    // Unlocking the first pet also equips it. Unlocking the second must then take the first out of
    // use without taking it away from the player, hence Unequipped below.
    Select(2, 0);
    s.UnlockItemWithRewardedButton();
    Select(2, 1);
    s.UnlockItemWithRewardedButton();
    EXPECT_EQ(Save().GetItemState(Item(2, 0)), ItemState::Unequipped);
    EXPECT_EQ(Save().GetItemState(Item(2, 1)), ItemState::Equipped);
    // The claimed flag tells whether the pet goes with the crowd, not whether it is owned: it is
    // cleared here although the item stays unlocked.
    EXPECT_FALSE(Save().LoadPetClaimed(PetType::Dragon)) << "the first pet left the crowd";
    EXPECT_TRUE(Save().LoadPetClaimed(PetType::Ufo));
    s.NoPetButton();
    EXPECT_EQ(Save().GetItemState(Item(2, 1)), ItemState::Unequipped);
    EXPECT_FALSE(Save().HasAnyPet());
    app.RunFrames(1);  // the pet that flew with the crowd is gone at the frame's end
    EXPECT_FALSE(parts.spawner->currentPet);
}

TEST_F(ShopScene, AWeaponsStateIsItsOwnAndTheButtonsFollowTheState) {
    ShopManager& s = Shop();
    s.TabClick("Weapon");
    // Unlike pets, weapons do not push each other out: after the second unlock both items are
    // Equipped.
    Select(1, 1);
    s.UnlockItemWithRewardedButton();
    Select(1, 2);
    s.UnlockItemWithRewardedButton();
    EXPECT_EQ(Save().GetItemState(Item(1, 1)), ItemState::Equipped) << "the other weapon keeps its state";
    EXPECT_EQ(Save().GetItemState(Item(1, 2)), ItemState::Equipped);
    // The buttons speak for the selected item, the second of the two weapons. In use it offers
    // only unequip; out of use it offers only equip, and the unlock button stays away because the
    // item is owned.
    EXPECT_TRUE(s.unequipButton->gameObject().activeSelf());
    EXPECT_FALSE(s.equipButton->gameObject().activeSelf());
    s.UnequipItemButton();
    EXPECT_EQ(Save().GetItemState(Item(1, 2)), ItemState::Unequipped);
    EXPECT_TRUE(s.equipButton->gameObject().activeSelf());
    EXPECT_FALSE(s.unequipButton->gameObject().activeSelf());
    EXPECT_FALSE(s.unlockWithRewardedButton->gameObject().activeSelf());
}

TEST_F(ShopScene, ALevelTooLowShowsTheRequirementAndNoUnlockAtExactlyTheLevelItShows) {
    ShopManager& s = Shop();
    s.TabClick("Weapon");
    // The count is set before the click because the click works out what the panel shows.
    LevelManager::levelCount = 4;  // the fifth weapon needs level 5
    Select(1, 4);
    EXPECT_TRUE(s.levelNeedText->gameObject().activeSelf());
    // The text reads "reach level 5", the same number at which the unlock appears.
    EXPECT_EQ(s.levelNeedText->text, "达到等级 5");
    EXPECT_FALSE(s.unlockWithRewardedButton->gameObject().activeSelf());
    EXPECT_TRUE(s.itemContainers[4]->lockIcon->gameObject().activeSelf());
    // The boundary counts as reached: 4 is too low, 5 is enough. The item is clicked again so that
    // the panel is worked out with the new count.
    LevelManager::levelCount = 5;
    Select(1, 4);
    EXPECT_FALSE(s.levelNeedText->gameObject().activeSelf());
    EXPECT_TRUE(s.unlockWithRewardedButton->gameObject().activeSelf());
}

// A rare character claimed elsewhere shows as owned and equipped when the shop opens, even after
// the player unequipped it there; a rare item opens and closes its bonus age.
TEST_F(ShopScene, RareCharactersFollowTheirFlags) {
    ShopManager& s = Shop();
    s.TabClick("Rare");
    // The rare tab's third item stands for rare character 2, so it opens and closes element 2 of
    // the bonus ages and the third saved flag.
    Select(3, 2);
    s.UnlockItemWithRewardedButton();
    EXPECT_TRUE(parts.upgrades->bonusAgeYearEnabled[2]);
    // Unequipping closes the bonus age in the upgrades and clears the saved flag too, so the two
    // stay in step.
    s.UnequipItemButton();
    EXPECT_FALSE(parts.upgrades->bonusAgeYearEnabled[2]);
    EXPECT_FALSE(Save::Load(Save::Keys::isThirdRareUnlocked));
    // Only the flag changes here; the item's saved state is still Unequipped. Reopening the shop
    // has to bring the state back in line with the flag.
    parts.upgrades->bonusAgeYearEnabled[2] = true;  // claimed on the rare offer
    s.CloseShop();
    s.OpenShop();
    EXPECT_EQ(Save().GetItemState(Item(3, 2)), ItemState::Equipped);
}

TEST_F(ShopScene, LookupsThatFindNothingSayNone) {
    ShopManager& s = Shop();
    // The save name is made of the item's kind and its asset name, as in the match on the next
    // line. A name without a match gives null, so callers have to check the result.
    EXPECT_EQ(s.GetShopItemFromSaveName("WeaponSO_NoSuchThing"), nullptr);
    EXPECT_EQ(s.GetShopItemFromSaveName("WeaponSO_Spear").get(), &Item(1, 1));
    // The shop sells no item for this pet type, so the lookup gives null.
    EXPECT_EQ(s.GetPetShopItem(PetType::Normal), nullptr);
    EXPECT_EQ(s.GetPetShopItem(PetType::Drone).get(), &Item(2, 2));
    // The pet lookup is not a pure query: it also selects the item it finds, though no card was
    // clicked. The null lookup before it leaves nothing to select.
    EXPECT_EQ(s.SelectedShopItem().get(), &Item(2, 2));
    EXPECT_EQ(s.GetItemIndexFromSO(nullptr), -1);
    s.NoPetButton();  // no pet with the crowd: nothing to destroy
}

}  // namespace

namespace {

TEST(ShopCatalogue, TheShippedFileFillsEveryTabAndMistakesNameTheirMember) {
    const std::string shipped = testsupport::ReadIfThere(std::string(ERACROWD_ASSETS_DIR) + "/catalogue/shop.json");
    const auto cat = content::ParseShopCatalogue(shipped, "catalogue/shop.json");
    for (const auto& tab : cat->tabs) EXPECT_FALSE(tab.empty());
    // One item for each of the six rare characters; the parser further ties an item's position to
    // its character index.
    EXPECT_EQ(cat->tabs[3].size(), 6u);

    // A valid price block shared by the cases, so that the mistake in the tabs is the one
    // reported. The income list takes a fractional price.
    const std::string prices =
        R"("upgradePrices": {"year": [1], "count": [1], "rate": [1], "damage": [1], "income": [1.5]})";
    // A text with one mistake and a piece of the message it must raise. The pieces name the member
    // by its path and position, as in tabs.Weapon[1].asset for the second bow; the last one asks
    // only that the unknown member's name appears.
    struct Case {
        std::string text, message;
    } cases[] = {
        {"{" + prices + R"(, "tabs": {"Pet": [{"name": "Cat", "asset": "Cat"}]}})",
         R"(catalogue/shop.json: tabs.Pet[0].asset: "Cat" is no pet type)"},
        {"{" + prices + R"(, "tabs": {"Weapon": [{"name": "A", "asset": "Bow"}, {"name": "B", "asset": "Bow"}]}})",
         R"(tabs.Weapon[1].asset: "Bow" is in the tab twice)"},
        {"{" + prices + R"(, "tabs": {"Rare": [{"name": "A", "asset": "X", "rareCharacterIndex": 2}]}})",
         "tabs.Rare[0].rareCharacterIndex: rare item 0 must stand for rare character 0"},
        {R"({"upgradePrices": {"year": [], "count": [1], "rate": [1], "damage": [1], "income": [1]}, "tabs": {}})",
         "upgradePrices.year: a price list needs at least one price"},
        {"{" + prices + R"(, "tabs": {"Age": [{"name": "A", "asset": "P", "colour": [2, 0, 0]}]}})",
         "tabs.Age[0].colour: a colour's parts run from 0 to 1"},
        {"{" + prices + R"(, "tabs": {"Age": [{"name": "A", "asset": "P", "price": 3}]}})", "price"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            content::ParseShopCatalogue(c.text, "catalogue/shop.json");
            // Reached only if the parser threw nothing. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const content::ContentError& e) {
            // The search is for a part of the message, so a case may leave out the file name in
            // front.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// The shop's assets are the catalogue's: a weapon, pack or rare character it does not hold is named.
TEST(ShopCatalogue, EveryItemStandsForAnAssetOfTheCatalogue) {
    // The reader turns a path relative to the assets folder into that file's text. The loader gets
    // it as a function, so the same one serves the catalogue and shop.json.
    const auto read = [](const std::string& path) {
        return testsupport::ReadIfThere(std::string(ERACROWD_ASSETS_DIR) + "/" + path);
    };
    const auto catalogue = content::LoadCatalogue(read);
    const auto shipped = content::ParseShopCatalogue(read("catalogue/shop.json"), "catalogue/shop.json");
    // The check reports a mistake by throwing, so the shipped pair passes by simply returning.
    content::CheckShopAssets(*shipped, *catalogue, "catalogue/shop.json");

    const std::string prices =
        R"({"upgradePrices": {"year": [1], "count": [1], "rate": [1], "damage": [1], "income": [1]}, "tabs": )";
    // These texts follow the parser's rules, and a tab left out is accepted; they fail only
    // against the catalogue's assets. In the last case the index is right for the position, but
    // the asset belongs to another character.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"Weapon": [{"name": "A", "asset": "Banana"}]}})",
         R"(tabs.Weapon[0].asset: no weapon is named "Banana" in catalogue/weapons.json)"},
        {R"({"Age": [{"name": "A", "asset": "SkinPack9"}]}})",
         R"(tabs.Age[0].asset: no skin pack is named "SkinPack9")"},
        {R"({"Rare": [{"name": "A", "asset": "BonusPharaoh", "rareCharacterIndex": 0}]}})",
         R"(tabs.Rare[0].asset: rare character 0 is the FirstBonusAge character)"},
    };
    for (const auto& [tabs, message] : cases) {
        SCOPED_TRACE(tabs);
        // Parsing stays outside the try block, so an error from the parser cannot pass for the one
        // expected from the check.
        const auto shop = content::ParseShopCatalogue(prices + tabs, "catalogue/shop.json");
        try {
            content::CheckShopAssets(*shop, *catalogue, "catalogue/shop.json");
            ADD_FAILURE() << "accepted";
        } catch (const content::ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
