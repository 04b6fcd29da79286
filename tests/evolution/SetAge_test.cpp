// What an age change sets off (bodies, the analytics event, the up/down sound, the year counter) and
// the year counter's roll.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EvolutionFixture.h"
#include "evolution/BodyManager.h"
#include "evolution/Character.h"
#include "evolution/CharacterBody.h"
#include "evolution/CharacterSO.h"
#include "evolution/Skin.h"
#include "evolution/YearManager.h"
#include "evolution/YearText.h"
#include "framework/LevelManager.h"
#include "meta/ShopItems.h"
#include "meta/ShopManager.h"
#include "platform/Animation.h"
#include "platform/Render.h"
#include "platform/UI.h"
#include "presentation/SoundManager.h"
#include "save/SaveKeys.h"
#include "save/SaveManager.h"

namespace {

using Age = YearManager::Age;

// The colour of the counter's text once a roll has ended, whichever way it went; until then an
// upward roll is green and a downward one black.
const engine::Color kRestColour{255, 255, 220, 1};

// Runs the year manager, bodies and counter together and records what an age change sends out.
// Sounds are collected by a listener, events are read back from the analytics log, and both pile
// up over a test, so the expected lists are cumulative.
class SetAgeTest : public evotest::EvolutionTest {
  protected:
    void SetUp() override {
        EvolutionTest::SetUp();
        // The level as the scene finds it saved and as the level manager holds it after the load.
        Save::Store(Save::Keys::levelCount, 7);
        // Matches the saved value above; AgeEvents expects this 7 as the level of each event.
        LevelManager::levelCount.get() = 7;
        // The listener captures this fixture and is registered under it, so that TearDown can
        // remove it before the fixture is destroyed. It is added before a test makes its year
        // manager, which lets it hear a change during creation.
        SoundManager::onchangeAge->Add(this, [this](bool up) { sounds.push_back(up); });
    }
    // The base fixture has no TearDown of its own to call. One test has already removed the
    // listener by this point, so removing it again must do no harm.
    void TearDown() override { SoundManager::onchangeAge->RemoveAll(this); }

    // The Text is added before the counter wakes, and nothing here assigns yearText: the counter
    // takes it from its own object.
    YearText& MakeCounter() {
        return Place<YearText>("YearText", [](YearText& t) { t.gameObject().AddComponent<engine::Text>(); });
    }

    // A body with one model per listed age, in the roster.
    CharacterBody& MakeBody(const std::vector<Age>& ages) {
        // Models are added in the order of the list, so bodyTypes[i] belongs to ages[i]. Each gets
        // its own CharacterSO, and marking one as a mesh body leaves the others alone.
        CharacterBody& body = Place<CharacterBody>("Body", [&](CharacterBody& b) {
            for (Age a : ages) {
                auto so = std::make_shared<CharacterSO>();
                so->age = a;
                // Named after the enumerator, which is why Shown can be compared with texts such
                // as "SecondAge".
                engine::GameObject& model =
                    engine::CreateGameObject(std::string(engine::EnumNames<Age>::names[static_cast<std::size_t>(a)]));
                model.transform().SetParent(&b.transform(), false);
                model.AddComponent<Character>().characterSO = so;
                // Hidden at the start, so a visible model is one the body has chosen.
                model.SetActive(false);
                b.bodyTypes.emplace_back(&model);
            }
        });
        // An age change reaches the body through this roster, so later calls on the year manager
        // dress it without the test touching it.
        BodyManager::I().AddToBodies(body);
        return body;
    }

    // Gives an empty text both when the body has no active model and when that model is hidden, so
    // a name means chosen and visible.
    static std::string Shown(const CharacterBody& body) {
        const engine::GameObject* shown = body.activeType.get();
        return shown && shown->activeSelf() ? shown->name : "";
    }

    // Returns the ages of the events sent so far, oldest first, and checks the level and the
    // single parameter of each on the way. A missing or non-text Age becomes "?", which fails the
    // caller's comparison instead of throwing.
    std::vector<std::string> AgeEvents() {
        std::vector<std::string> out;
        for (const auto& e : EventsNamed("user_evolved_age")) {
            EXPECT_EQ(e.level, 7);
            EXPECT_EQ(e.params.size(), 1u);
            const auto* v = e.params.Find("Age");
            out.push_back(v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : "?");
        }
        return out;
    }

    // Lets enough time pass for a roll to finish, so the final year and the resting colour can be
    // checked.
    void Roll() { app.RunSeconds(1.0f, 20.0f); }

    // One entry per age change, true for up and false for down.
    std::vector<bool> sounds;
};

TEST_F(SetAgeTest, AnAgeChangeRebuildsTheBodiesSendsTheEventOnceAndPlaysOneSound) {
    YearManager& ym = MakeYearManager(50);
    CharacterBody& body = MakeBody({Age::FirstAge, Age::SecondAge, Age::FirstBonusAge, Age::ThirdAge});
    // No frame runs in this test, so the body would not pick its first model by itself and is
    // dressed by hand.
    body.ChangeBody(ym.currentAge);
    ASSERT_EQ(Shown(body), "FirstAge");
    EXPECT_TRUE(AgeEvents().empty()) << "the start year is in the first age: no change at creation";

    // 50 + 60 = 110, which lies in the second age.
    ym.IncreaseYear(60);
    EXPECT_EQ(ym.currentAge, Age::SecondAge);
    EXPECT_EQ(Shown(body), "SecondAge");
    EXPECT_EQ(AgeEvents(), (std::vector<std::string>{"SecondAge"}));
    EXPECT_EQ(sounds, (std::vector<bool>{true}));

    ym.IncreaseYear(10);  // same age: nothing but the counter
    EXPECT_EQ(AgeEvents().size(), 1u);
    EXPECT_EQ(sounds.size(), 1u);

    // Switched on before the year reaches 160, which then counts as the first bonus age.
    EnableBonus({0});
    ym.IncreaseYear(40);  // 160
    EXPECT_EQ(Shown(body), "FirstBonusAge");
    ym.IncreaseYear(100);  // 260: out of the bonus range, a higher year but a lower age number
    EXPECT_EQ(Shown(body), "ThirdAge");
    ym.DecreaseYear(300);  // -40
    EXPECT_EQ(ym.currentAge, Age::FirstAge);
    EXPECT_EQ(AgeEvents(), (std::vector<std::string>{"SecondAge", "FirstBonusAge", "ThirdAge", "FirstAge"}));
    // The third sound is a downward one although the year rose from 160 to 260: the direction
    // compares the numbers of the ages, not the years.
    EXPECT_EQ(sounds, (std::vector<bool>{true, true, false, false}));
}

// A member that joins mid-run shows the crowd's age from its first frame; a complete model of its own
// replaces the shared mesh and brings its own animator.
TEST_F(SetAgeTest, ABodyShowsTheCurrentAgeOnItsFirstFrameAndAMeshBodyHidesTheSharedMesh) {
    YearManager& ym = MakeYearManager(300);
    ASSERT_EQ(ym.currentAge, Age::FourthAge);
    CharacterBody& body = MakeBody({Age::FirstAge, Age::FourthAge});
    auto& shared = body.gameObject().AddComponent<engine::SkinnedMeshRenderer>();
    body.renderer = &shared;
    body.anim = &body.gameObject().AddComponent<engine::Animator>();
    // Both models are mesh bodies, so on the later change the animator must pass from one model's
    // to the other's.
    for (const auto& model : body.bodyTypes) {
        model->GetComponent<Character>()->characterSO->isMeshBody = true;
        model->AddComponent<engine::Animator>();
    }
    EXPECT_EQ(Shown(body), "") << "nothing before the first frame";

    app.RunFrames(1);
    EXPECT_EQ(Shown(body), "FourthAge");
    EXPECT_FALSE(shared.enabled());
    EXPECT_EQ(body.anim.get(), body.bodyTypes[1]->GetComponent<engine::Animator>());

    // Back to year 0. The change takes effect at once through the roster, with no further frame.
    ym.DecreaseYear(300);
    EXPECT_EQ(Shown(body), "FirstAge");
    EXPECT_FALSE(body.bodyTypes[1]->activeSelf()) << "the old age's model is hidden";
    EXPECT_EQ(body.anim.get(), body.bodyTypes[0]->GetComponent<engine::Animator>());
}

// A manager created at 300 goes through the same steps as one that got there by a gain of years:
// one event and one upward sound. Created at 50, in the first age, it sends nothing.
TEST_F(SetAgeTest, AStartYearInAnotherAgeCountsAsAChangeAtCreation) {
    MakeYearManager(300);
    EXPECT_EQ(AgeEvents(), (std::vector<std::string>{"FourthAge"}));
    EXPECT_EQ(sounds, (std::vector<bool>{true}));
}

TEST_F(SetAgeTest, WithoutSoundListenersTheChangeStillHappens) {
    // Raising the sound with nobody listening must not cut the age change short; 0 + 200 still has
    // to send its event.
    SoundManager::onchangeAge->RemoveAll(this);
    YearManager& ym = MakeYearManager(0);
    ym.IncreaseYear(200);
    EXPECT_EQ(AgeEvents(), (std::vector<std::string>{"ThirdAge"}));
}

TEST_F(SetAgeTest, TheCounterRollsEvenWhenTheAgeStays) {
    YearText& counter = MakeCounter();
    // The counter is attached before the manager wakes, so the starting year 10 is shown without
    // any call to change it.
    YearManager& ym = MakeYearManager(10, [&](YearManager& y) { y.YearText = &counter; });
    Roll();
    EXPECT_EQ(counter.yearText->text, "10");
    ym.IncreaseYear(5);
    Roll();
    EXPECT_EQ(ym.currentAge, Age::FirstAge);
    EXPECT_EQ(counter.yearText->text, "15");
    EXPECT_EQ(counter.oldYear, 15);
    // Years 10 and 15 are both in the first age, so the counter moved without an age change.
    EXPECT_TRUE(sounds.empty());
}

TEST_F(SetAgeTest, TheRollGoesUpInGreenAndRestsOnTheNewYear) {
    YearText& counter = MakeCounter();
    engine::Text& text = *counter.yearText;
    counter.UpdateYearText(100);
    EXPECT_EQ(text.color, engine::Color::green());
    // Below zero, so that a roll may begin by showing 0.
    int last = -1;
    // The text is read before the first step, so UpdateYearText must put a number there at once,
    // or stoi would throw. The loop stops at "100", where the resting colour may already be back,
    // and gives up after 20 steps of 0.05 seconds.
    for (int frame = 0; frame < 20 && text.text != "100"; ++frame) {
        const int shown = std::stoi(text.text);
        EXPECT_GE(shown, last);
        EXPECT_LE(shown, 100);
        EXPECT_EQ(text.color, engine::Color::green());
        last = shown;
        app.Step(0.05f);
    }
    EXPECT_GT(last, 0) << "intermediate years were shown";
    Roll();
    EXPECT_EQ(text.text, "100");
    EXPECT_EQ(text.color, kRestColour);
    EXPECT_EQ(counter.oldYear, 100);
}

TEST_F(SetAgeTest, TheRollGoesDownInBlackAndAnEqualYearKeepsTheColour) {
    YearText& counter = MakeCounter();
    engine::Text& text = *counter.yearText;
    // Set by hand so that the roll starts at 500 without an earlier one having to run.
    counter.oldYear = 500;
    counter.UpdateYearText(-500);
    EXPECT_EQ(text.color, engine::Color::black());
    app.Step(0.1f);
    EXPECT_LT(std::stoi(text.text), 500);
    EXPECT_GT(std::stoi(text.text), -500);
    Roll();
    EXPECT_EQ(text.text, "-500");

    // Blue is neither a rolling nor the resting colour, so it shows whether the update touched the
    // text. With no difference in years it stays during the roll, and the end of the roll still
    // sets the resting colour.
    text.color = engine::Color::blue();
    counter.UpdateYearText(-500);
    app.Step(0.1f);
    EXPECT_EQ(text.color, engine::Color::blue());
    Roll();
    EXPECT_EQ(text.color, kRestColour);
}

TEST_F(SetAgeTest, AHiddenCounterSkipsTheUpdateAndLaterRollsFromTheYearLastShown) {
    YearText& counter = MakeCounter();
    engine::Text& text = *counter.yearText;
    counter.UpdateYearText(100);
    Roll();
    counter.gameObject().SetActive(false);
    // The update is dropped, not put off: oldYear stays at 100 and 900 does not appear once the
    // counter is visible again.
    counter.UpdateYearText(900);
    EXPECT_EQ(counter.oldYear, 100);
    EXPECT_EQ(text.text, "100");
    EXPECT_EQ(text.color, kRestColour);

    counter.gameObject().SetActive(true);
    counter.UpdateYearText(300);
    app.Step(0.05f);
    const int shown = std::stoi(text.text);
    EXPECT_GE(shown, 100);
    EXPECT_LT(shown, 300) << "rolls up from 100, not down from 900";
    EXPECT_EQ(text.color, engine::Color::green());
    Roll();
    EXPECT_EQ(text.text, "300");
}

TEST_F(SetAgeTest, OverlappingRollsLeaveTheYearOfTheOneThatFinishesLast) {
    YearText& counter = MakeCounter();
    counter.UpdateYearText(100);
    app.Step(0.2f);
    // Arrives 0.2 seconds after the first update, without waiting for it to end. The later call's
    // 40 must be what remains in both the text and oldYear, with no late write of 100 over it.
    counter.UpdateYearText(40);
    Roll();
    EXPECT_EQ(counter.yearText->text, "40");
    EXPECT_EQ(counter.oldYear, 40);
}

TEST_F(SetAgeTest, ABodyTakesTheFirstModelOfTheAgeAndStopsAtAModelWithoutCharacter) {
    MakeYearManager(0);
    CharacterBody& body = MakeBody({Age::SecondAge, Age::ThirdAge});
    engine::GameObject& plain = engine::CreateGameObject("NoCharacter");
    plain.transform().SetParent(&body.transform(), false);
    plain.SetActive(false);
    // The list is now SecondAge, NoCharacter, ThirdAge. The second age is found before the plain
    // model is reached, while the third lies behind it and is never found.
    body.bodyTypes.insert(body.bodyTypes.begin() + 1, engine::Ref<engine::GameObject>(&plain));

    BodyManager::I().ChangeBodies(Age::SecondAge);
    EXPECT_EQ(Shown(body), "SecondAge");
    BodyManager::I().ChangeBodies(Age::ThirdAge);
    EXPECT_EQ(Shown(body), "") << "the search ends at the model without a Character, with nothing shown";
    EXPECT_FALSE(plain.activeSelf());
}

TEST_F(SetAgeTest, AMeshBodyBringsItsOwnAnimatorAndHidesTheSharedMesh) {
    MakeYearManager(0);
    CharacterBody& body = MakeBody({Age::FirstAge, Age::SecondAge});
    auto& ownAnim = body.gameObject().AddComponent<engine::Animator>();
    auto& mesh = body.gameObject().AddComponent<engine::SkinnedMeshRenderer>();
    body.anim = &ownAnim;
    body.renderer = &mesh;
    engine::GameObject& second = *body.bodyTypes[1];
    auto& meshAnim = second.AddComponent<engine::Animator>();
    // The object was created non-const in MakeBody, so writing through the cast pointer is well
    // defined.
    std::const_pointer_cast<CharacterSO>(second.GetComponent<Character>()->characterSO)->isMeshBody = true;

    body.ChangeBody(Age::SecondAge);
    EXPECT_EQ(body.anim.get(), &meshAnim);
    EXPECT_FALSE(ownAnim.enabled());
    EXPECT_FALSE(mesh.enabled());

    // The first change replaced body.anim with the model's animator, so the body must find its own
    // again here, and switch it and the shared mesh back on.
    body.ChangeBody(Age::FirstAge);
    EXPECT_EQ(body.anim.get(), &ownAnim);
    EXPECT_TRUE(ownAnim.enabled());
    EXPECT_TRUE(mesh.enabled());
    EXPECT_FALSE(second.activeSelf());
}

// An ordinary body (parts on the shared mesh) wears its character's skin while the skin's pack is
// equipped in the shop, and its plain model otherwise; a mesh body of the same age never wears it.
TEST_F(SetAgeTest, AnOrdinaryBodyWearsTheEquippedSkinAndAMeshBodyNever) {
    MakeYearManager(0);
    CharacterBody& body = MakeBody({Age::FirstAge});
    auto& shared = body.gameObject().AddComponent<engine::SkinnedMeshRenderer>();
    body.renderer = &shared;
    // The same object the body's model refers to, so setting isMeshBody in the loop below counts
    // from the next ChangeBody.
    auto character = std::const_pointer_cast<CharacterSO>(body.bodyTypes[0]->GetComponent<Character>()->characterSO);

    auto skin = std::make_shared<SkinSO>();
    // First link of the chain from model to shop: the skin names its character, the pack lists the
    // skin, the shop item carries the pack, and the saved state of that item says whether the pack
    // is in use.
    skin->characterSO = character;
    engine::GameObject& skinModel = engine::CreateGameObject("LeafSkirt1Skin");
    skinModel.transform().SetParent(&body.transform(), false);
    auto& skinAnim = skinModel.AddComponent<engine::Animator>();
    auto& skinPart = skinModel.AddComponent<Skin>();
    skinPart.skinSO = skin;
    skinPart.character = body.bodyTypes[0]->GetComponent<Character>();
    skinModel.SetActive(false);
    body.skins.emplace_back(&skinModel);

    auto pack = std::make_shared<SkinPackObject>();
    pack->name = "SkinPack1";
    pack->skinObjects.push_back(skin);
    SkinManager::I().skinSOs = {skin};
    SkinManager::I().skinPackObjects = {pack};
    auto item = std::make_shared<AgeShopItem>();
    item->itemCategory = ItemCategory::Age;
    item->itemSO = pack;
    ShopManager::I().tabs.push_back(TabProperties{ItemCategory::Age, {ShopItemHolder{item, {}}}, {}, {}, {}});

    // The order matters: a saved state lasts into the following cases, so the one without any
    // saved state must come first.
    struct Case {
        const char* what;
        bool isMeshBody;
        std::optional<ItemState> pack;
        const char* shown;
    } cases[] = {{"no pack bought", false, std::nullopt, "FirstAge"},
                 {"pack owned, not in use", false, ItemState::Unequipped, "FirstAge"},
                 {"pack equipped", false, ItemState::Equipped, "LeafSkirt1Skin"},
                 {"pack equipped, mesh body", true, ItemState::Equipped, "FirstAge"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        character->isMeshBody = c.isMeshBody;
        if (c.pack) Save::SaveManager::I().SaveItemState(*item, *c.pack);
        // The age is the same in each case, so ChangeBody has to choose the model afresh even when
        // the age has not changed.
        body.ChangeBody(Age::FirstAge);
        EXPECT_EQ(Shown(body), c.shown);
        const bool skinned = std::string(c.shown) == "LeafSkirt1Skin";
        EXPECT_EQ(skinModel.activeSelf(), skinned);
        // Over the four cases the shared mesh is on, on, off, off: the skin hides it in the third
        // and the mesh body in the fourth.
        EXPECT_EQ(shared.enabled(), !skinned && !c.isMeshBody) << "the skin, like a mesh body, hides the shared mesh";
        if (skinned) {
            EXPECT_EQ(body.anim.get(), &skinAnim);
            EXPECT_EQ(body.GetCharacterSOFromCurrentBody(), character) << "the skin stands for its character";
        }
    }
}

}  // namespace
