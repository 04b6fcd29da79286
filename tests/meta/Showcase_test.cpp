// The showcase of a collected weapon or pet after a win, its claims and its decline.
#include <gtest/gtest.h>

#include <memory>

#include "AfterWinFixture.h"
#include "combat/WeaponSO.h"
#include "evolution/Character.h"
#include "evolution/CharacterSO.h"
#include "evolution/Skin.h"
#include "framework/GameControl.h"
#include "meta/ObjectShowUIPlayer.h"
#include "meta/ShopManager.h"
#include "pets/PetObject.h"
#include "platform/Animation.h"
#include "platform/UI.h"
#include "save/SaveManager.h"

namespace afterwin {
namespace {

// Builds a weapon whose asset name comes from the number of its type, while the name the player
// reads is passed separately and may be empty.
std::shared_ptr<WeaponSO> Weapon(WeaponType type, std::string displayName = "Bow") {
    auto w = std::make_shared<WeaponSO>();
    w->type = type;
    w->name = "Weapon" + std::to_string(static_cast<int>(type));
    w->displayName = std::move(displayName);
    w->description = "Shoots far";
    return w;
}

// Fixture for the showcase that opens over a win. A test loads a scene, hands over what was
// collected and then calls Win, since the showcase picks what to show from the data set before it.
class CollectedShowcase : public AfterWinTest {
  protected:
    void Win() {
        parts.control->Win();
        // The wait ends 0.1 s after the win UI is due, so the showcase has been open that long
        // when Win returns. The timings in the tests build on this.
        Run(parts.control->winUIDelay + 0.1f);
    }
    // Both the flag and the canvas must agree, so a showcase that is only half closed does not
    // count as open.
    bool Open() { return Showcase().isShowing() && Showcase().showObjectCanvas->activeSelf(); }
};

TEST_F(CollectedShowcase, AWeaponIsShownOverTheWinScreenAndTheDeclineComesAfterTwoSeconds) {
    Load();
    // The last argument asks for redirection to the shop on a decline; with false the player
    // returns to the win screen.
    Showcase().SetCollectedWeaponData(Weapon(WeaponType::Bow), true, false);
    Win();
    ASSERT_TRUE(Open());
    EXPECT_FALSE(parts.ui->gameObject().activeSelf()) << "the normal UI makes way";
    EXPECT_TRUE(Showcase().showObjectCamera->activeSelf());
    EXPECT_EQ(Showcase().gunNameText->text, "Bow");
    EXPECT_EQ(Showcase().gunExplanationText->text, "Shoots far");
    EXPECT_TRUE(Shown("WeaponClaimButton"));
    EXPECT_FALSE(Shown("PetClaimButton"));
    EXPECT_FALSE(Shown("ShowcaseNoThanksButton"));
    Run(1.8f);  // 1.9 s into the showcase
    EXPECT_FALSE(Shown("ShowcaseNoThanksButton"));
    // This brings the showcase to 2.1 s, just past the two seconds after which the decline
    // appears.
    Run(0.2f);
    ASSERT_TRUE(Click("ShowcaseNoThanksButton"));
    EXPECT_FALSE(Open());
    EXPECT_TRUE(parts.ui->gameObject().activeSelf());
    EXPECT_EQ(parts.ui->state(), UIState::WON) << "without redirection the player is back on the win screen";
}

TEST_F(CollectedShowcase, AnUnclaimedPetWinsOverAWeaponAndAClaimedOneShowsNothing) {
    Load();
    // The weapon is set first and the pet second, and both are present at the win: the pet is the
    // one shown.
    Showcase().SetCollectedWeaponData(Weapon(WeaponType::Rifle), true, false);
    Showcase().SetCollectedPetData(PetType::Dragon, false);
    Win();
    ASSERT_TRUE(Open());
    EXPECT_EQ(Showcase().gunNameText->text, "NEW PET!");
    EXPECT_TRUE(Shown("PetClaimButton"));
    EXPECT_FALSE(Shown("WeaponClaimButton"));

    // With the pet claimed, the same two calls show nothing at all. The claimed pet does not give
    // way to the weapon.
    Save::SaveManager::I().SavePetClaimed(PetType::Dragon);
    Load(2);
    Showcase().SetCollectedWeaponData(Weapon(WeaponType::Rifle), true, false);
    Showcase().SetCollectedPetData(PetType::Dragon, false);
    Win();
    EXPECT_FALSE(Open());
}

TEST_F(CollectedShowcase, AWeaponWithoutADisplayNameKeepsThePanelsTexts) {
    Load();
    // The text is seeded so that leaving it alone can be told from clearing it.
    Showcase().gunNameText->text = "earlier";
    Showcase().SetCollectedWeaponData(Weapon(WeaponType::Spear, ""), true, false);
    Win();
    ASSERT_TRUE(Open());
    EXPECT_EQ(Showcase().gunNameText->text, "earlier");
}

TEST_F(CollectedShowcase, AFinishedPetVideoClaimsAndEquipsThePetOnce) {
    Load();
    // The shop's pet tab (its third) sells the dragon.
    auto pet = std::make_shared<PetObject>();
    pet->name = "Dragon";
    pet->petType = PetType::Dragon;
    auto item = std::make_shared<ShopItemBase>();
    item->itemName = "Dragon";
    item->itemCategory = ItemCategory::Pet;
    item->itemSO = pet;
    // The tabs are laid out as in the real shop, with pets at index 2, so that the claim finds an
    // item to equip.
    parts.shop->tabs.resize(4);
    parts.shop->tabs[2].itemCategory = ItemCategory::Pet;
    parts.shop->tabs[2].items.push_back({item, {}});
    Showcase().SetCollectedPetData(PetType::Dragon, false);
    Win();
    // The finished video closes the showcase, marks the pet as claimed and equips its shop item.
    // The event below carries the pet under the parameter rare_name, the same one that rare
    // characters use.
    ASSERT_TRUE(Watch("PetClaimButton"));
    EXPECT_FALSE(Open());
    EXPECT_TRUE(Save::SaveManager::I().LoadPetClaimed(PetType::Dragon));
    EXPECT_EQ(Save::SaveManager::I().GetItemState(*item), ItemState::Equipped);
    const engine::TrackedEvent* claimed = LastEvent("pet_claimed_on_level_end");
    ASSERT_NE(claimed, nullptr);
    EXPECT_EQ(std::get<std::string>(*claimed->params.Find("rare_name")), "Dragon");
    EXPECT_EQ(CountEvents("ClaimPetRewardedButton_completed"), 1);
}

TEST_F(CollectedShowcase, ASkippedWeaponVideoKeepsTheShowcaseOpenAndAFinishedOneEquipsTheWeapon) {
    Load();
    auto bow = Weapon(WeaponType::Bow);
    auto item = std::make_shared<ShopItemBase>();
    item->itemName = "Bow";
    item->itemCategory = ItemCategory::Weapon;
    // The shop item and the showcase hold the same weapon object, so the claim has an item whose
    // state can be checked.
    item->itemSO = bow;
    TabProperties tab;
    tab.itemCategory = ItemCategory::Weapon;
    tab.items.push_back({item, {}});
    parts.shop->tabs.push_back(tab);
    Showcase().SetCollectedWeaponData(bow, true, false);
    Win();
    // A skipped video pays nothing and leaves the claim button usable, so the second video on the
    // same button can still succeed.
    ASSERT_TRUE(Watch("WeaponClaimButton", engine::RewardedResult::Skipped));
    EXPECT_TRUE(Open());
    EXPECT_NE(Save::SaveManager::I().GetItemState(*item), ItemState::Equipped);
    ASSERT_TRUE(Watch("WeaponClaimButton"));
    EXPECT_FALSE(Open());
    EXPECT_EQ(Save::SaveManager::I().GetItemState(*item), ItemState::Equipped);
}

TEST_F(CollectedShowcase, DecliningWithRedirectionOpensTheShop) {
    Load();
    Showcase().SetCollectedWeaponData(Weapon(WeaponType::Bow), true, true);
    Win();
    // Past the two-second delay of the decline, which holds with redirection too.
    Run(2.1f);
    ASSERT_TRUE(Click("ShowcaseNoThanksButton"));
    EXPECT_EQ(parts.ui->state(), UIState::SHOP);
    EXPECT_FALSE(Open());
}

// The stand's player dresses the model whose character definition has the collected one's save name.
TEST(ShowcasePlayer, TheMatchingModelIsShownElseTheFallback) {
    engine::Engine e;
    engine::GameObject& stand = engine::CreateGameObject("Stand");
    auto& player = stand.AddComponent<ObjectShowUIPlayer>();
    // Adds a model under the stand and enters it in the player's list. The character definition
    // gets the same name as the object, and that name is what ChangeBody matches.
    auto model = [&](const char* soName) -> Character& {
        engine::GameObject& go = engine::CreateGameObject(soName);
        go.transform().SetParent(&stand.transform(), false);
        auto& c = go.AddComponent<Character>();
        c.characterSO = std::make_shared<CharacterSO>();
        c.characterSO->name = soName;
        player.bodyTypes.emplace_back(&c);
        return c;
    };
    // The caveman is entered first and is the model shown when no character is given.
    Character& fallback = model("Caveman");
    Character& viking = model("Viking");
    engine::GameObject& skinModel = engine::CreateGameObject("VikingSkin");
    skinModel.transform().SetParent(&stand.transform(), false);
    auto& skin = skinModel.AddComponent<Skin>();
    // A skin is tied to its body through this pointer, so asking for the viking's skin finds this
    // model.
    skin.character = &viking;
    player.skins.emplace_back(&skin);
    engine::GameObject& mesh = engine::CreateGameObject("Mesh");
    player.mainMeshForCharacters = &mesh;

    // With true the plain body is shown together with the shared mesh; with false, below, the
    // body's skin is shown instead.
    player.ChangeBody(&viking, true);
    EXPECT_TRUE(viking.gameObject().activeSelf());
    EXPECT_FALSE(fallback.gameObject().activeSelf());
    EXPECT_TRUE(mesh.activeSelf());

    player.ChangeBody(&viking, false);
    EXPECT_TRUE(skinModel.activeSelf());
    EXPECT_FALSE(mesh.activeSelf()) << "a skin replaces the shared mesh";

    // The skin is switched off by hand, so the last call starts from a stand without one; the
    // checks after it look only at the bodies.
    skinModel.SetActive(false);
    player.ChangeBody(nullptr, true);
    EXPECT_TRUE(fallback.gameObject().activeSelf());
    EXPECT_FALSE(viking.gameObject().activeSelf());
}

}  // namespace
}  // namespace afterwin
