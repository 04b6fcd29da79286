// The shipped members hold only what they show: the model of the crowd's age (or its skin) and the
// slot of the weapon in the hand, taken from the crowd's one shared set and handed back on a change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CombatScene.h"
#include "combat/WeaponSlot.h"
#include "evolution/BodyModels.h"
#include "evolution/CharacterSO.h"
#include "meta/ShopItems.h"
#include "meta/ShopManager.h"
#include "platform/Render.h"
#include "save/SaveManager.h"

namespace {

using combattest::CombatOptions;
using combattest::CombatScene;
using Age = YearManager::Age;

// What a member carries below it: its body and skin models (shown or not) and its weapon slots.
struct Carried {
    std::vector<std::string> models, shownModels, slots, shownSlots;
};

void Collect(const engine::Transform& t, Carried& out) {
    for (const engine::Transform* child : t.children()) {
        const engine::GameObject& go = child->gameObject();
        if (go.GetComponent<Character>() || go.GetComponent<Skin>()) {
            out.models.push_back(go.name);
            if (go.activeSelf()) out.shownModels.push_back(go.name);
        }
        if (go.GetComponent<WeaponSlot>()) {
            out.slots.push_back(go.name);
            if (go.activeSelf()) out.shownSlots.push_back(go.name);
        }
        Collect(*child, out);
    }
}

Carried CarriedBy(const CharacterBody& body) {
    Carried c;
    Collect(body.transform(), c);
    return c;
}

// The shipped character of `age`.
std::string CharacterOf(const content::Catalogue& cat, Age age) {
    for (const auto& def : cat.characterDefs)
        if (def.age == age) return def.name;
    return "";
}

void ExpectShows(const CharacterBody& body, const std::string& model) {
    const Carried c = CarriedBy(body);
    EXPECT_EQ(c.models, std::vector<std::string>{model}) << "the member holds the model it shows and no other";
    EXPECT_EQ(c.shownModels, std::vector<std::string>{model});
    ASSERT_TRUE(body.activeType);
    EXPECT_EQ(body.activeType->name, model);
    EXPECT_TRUE(body.activeType->transform().IsChildOf(body.transform()));
    ASSERT_TRUE(body.currentWeapon);
    EXPECT_EQ(c.slots, std::vector<std::string>{body.currentWeapon->name}) << "and the slot of its weapon only";
    EXPECT_EQ(c.shownSlots, std::vector<std::string>{body.currentWeapon->name});
}

TEST(BodyModels, AMemberShowsOnlyItsAgesModelAndAfterAYearGateOnlyTheNewOnes) {
    CombatScene scene({.members = 3});
    YearManager& years = *scene.s->years;
    ASSERT_EQ(years.currentAge, Age::FirstAge);
    const std::string first = CharacterOf(*scene.cat, Age::FirstAge);
    for (int i = 0; i < 3; ++i) ExpectShows(scene.Body(i), first);

    // Up two ages, into a mesh body with its own animator, then back.
    years.IncreaseYear(300);
    ASSERT_EQ(years.currentAge, Age::FourthAge);
    const std::string fourth = CharacterOf(*scene.cat, Age::FourthAge);
    ASSERT_TRUE(scene.cat->characters[3]->isMeshBody) << "the fixture wants a mesh body in the fourth age";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        CharacterBody& body = scene.Body(i);
        ExpectShows(body, fourth);
        EXPECT_EQ(body.anim.get(), body.activeType->GetComponent<engine::Animator>());
        EXPECT_FALSE(body.renderer->enabled()) << "the mesh body hides the shared stick-man";
        // Its throw fires for this body, not for the one that showed the copy before.
        EXPECT_EQ(body.activeType->GetComponent<ThrowFromParent>()->CharacterBody.get(), &body);
        EXPECT_EQ(body.GetCharacterSOFromCurrentBody(), scene.cat->characters[3]);
    }
    // A member joining now takes the crowd's age on its first frame.
    scene.s->spawner->AddNewStack(1);
    scene.s->Run(0.05f);
    ExpectShows(scene.Body(3), fourth);

    years.DecreaseYear(300);
    ASSERT_EQ(years.currentAge, Age::FirstAge);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ExpectShows(scene.Body(i), first);
        EXPECT_TRUE(scene.Body(i).renderer->enabled());
    }
    // The crowd's questions still find every character of the set, shown or not.
    const Character* knight = BodyManager::I().GetCharacterByCharacterType(scene.cat->characters[3]->type);
    ASSERT_NE(knight, nullptr);
    EXPECT_EQ(knight->characterSO, scene.cat->characters[3]);
}

TEST(BodyModels, AnEquippedSkinIsShownInPlaceOfItsCharacterAndUnequippedGivesItBack) {
    CombatScene scene({.members = 2});
    const std::string first = CharacterOf(*scene.cat, Age::FirstAge);
    const auto& skinDef = scene.cat->skinDefs.front();
    ASSERT_EQ(skinDef.character, first);
    // The shop sells the first skin's pack (a level scene has no shop screen of its own).
    auto item = std::make_shared<AgeShopItem>();
    item->itemCategory = ItemCategory::Age;
    item->itemSO = scene.cat->skinPacks.front();
    ASSERT_EQ(scene.cat->skinPacks.front()->skinObjects.front(), scene.cat->skins.front());
    ShopManager::I().tabs.push_back(TabProperties{ItemCategory::Age, {ShopItemHolder{item, {}}}, {}, {}, {}});

    Save::SaveManager::I().SaveItemState(*item, ItemState::Equipped);
    BodyManager::I().ChangeBodies(Age::FirstAge);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        CharacterBody& body = scene.Body(i);
        ExpectShows(body, skinDef.name);
        EXPECT_FALSE(body.renderer->enabled());
        EXPECT_EQ(body.anim.get(), body.activeType->GetComponent<engine::Animator>());
        EXPECT_EQ(body.GetCharacterSOFromCurrentBody(), scene.cat->characters[0])
            << "the skin stands for its character";
        EXPECT_EQ(body.activeType->GetComponent<ThrowFromParent>()->CharacterBody.get(), &body);
    }

    Save::SaveManager::I().SaveItemState(*item, ItemState::Unequipped);
    BodyManager::I().ChangeBodies(Age::FirstAge);
    for (int i = 0; i < 2; ++i) {
        ExpectShows(scene.Body(i), first);
        EXPECT_TRUE(scene.Body(i).renderer->enabled());
    }
}

// Repeated age changes and weapon swaps reuse the copies handed back: the scene's object count and
// the spares stop growing after the first round.
TEST(BodyModels, RepeatedChangesReuseTheHandedBackCopiesAndLeakNone) {
    CombatScene scene({.members = 5});
    YearManager& years = *scene.s->years;
    BodyModels& set = *scene.Body().models;
    const auto round = [&] {
        years.IncreaseYear(100);  // second age
        years.IncreaseYear(200);  // fourth, a mesh body
        BodyManager::I().ChangeWeapon(WeaponManager::I().GetWeaponSOByType(WeaponType::Bow));
        years.DecreaseYear(300);  // first again
        scene.s->Run(0.2f);       // bumps and level-up bursts run out
    };
    round();
    const std::size_t objects = scene.engine().objects().size();
    std::size_t spares = 0;
    for (const auto& m : set.bodyTypes) spares += set.Spares(*m);
    EXPECT_EQ(spares, 10u) << "the second and fourth ages' copies of five members wait";
    for (int i = 0; i < 5; ++i) round();
    EXPECT_EQ(scene.engine().objects().size(), objects);
    std::size_t after = 0;
    for (const auto& m : set.bodyTypes) after += set.Spares(*m);
    EXPECT_EQ(after, spares);
    for (int i = 0; i < 5; ++i) {
        ExpectShows(scene.Body(i), CharacterOf(*scene.cat, Age::FirstAge));
        EXPECT_EQ(scene.Body(i).activeType->transform().localScale, engine::Vector3::one())
            << "a copy comes back at its rest scale";
    }
}

}  // namespace
