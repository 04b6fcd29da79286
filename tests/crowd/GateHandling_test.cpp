// What the crowd does with what it runs into: math and time gates, the gate and corner cool-downs,
// upgrade gates, the stop-shooting mark and the finish, and the loss check.
#include <gtest/gtest.h>

#include "CrowdScene.h"
#include "crowd/HeadCountText.h"
#include "platform/Haptics.h"
#include "platform/UI.h"

namespace {

using crowdtest::CrowdScene;
using crowdtest::Options;
using Direction = MovementController::Direction;
using MathOp = Gate::MathOperation;
using Unit = Gate::TimeGateType;

// The head count after a gate is worked out in whole numbers: 10 / 3 leaves 3 and 7 / 2 leaves 3,
// with the remainder dropped. A gate whose value makes no sense still counts as passed and is
// hidden, but the count stays as it was.
TEST(MathGates, ChangeTheHeadCountByTheTable) {
    struct Case {
        int members;
        MathOp op;
        int value;
        int expected;
    };
    const Case cases[] =
        {
            {10, MathOp::Multiply, 3, 30}, {10, MathOp::Divide, 3, 3},   {7, MathOp::Divide, 2, 3},
            {4, MathOp::Add, 5, 9},        {10, MathOp::Subtract, 4, 6}, {5, MathOp::Multiply, 1, 5},
            {5, MathOp::Multiply, 0, 5},  // n x 0 - n is negative: nobody is added
            {6, MathOp::Add, -3, 6},      // a non-positive amount adds nobody
            {5, MathOp::Divide, 0, 5},    // a level-design error: logged, the count stays
        };
    for (const Case& c : cases) {
        // Each row gets a scene of its own, so neither members nor a running gate cool-down carry
        // over from the row before.
        CrowdScene s(Options{.members = c.members});
        ASSERT_EQ(s.Count(), c.members);
        Gate& gate = s.MathGate(5, c.op, c.value);
        s.Run(1.0f);
        SCOPED_TRACE(testing::Message() << c.members << " op " << static_cast<int>(c.op) << " " << c.value);
        EXPECT_EQ(s.Count(), c.expected);
        EXPECT_FALSE(gate.gameObject().activeSelf());  // a passed gate is hidden
        EXPECT_FALSE(s.gc->isLevelEnded);
        // The logged error is looked for in the zero row only; here it is the sole sign that tells
        // a refused division from one that happened to change nothing.
        if (c.op == MathOp::Divide && c.value == 0) {
            EXPECT_TRUE(engine::Debug::Contains("divides the crowd by 0"));
        }
    }
}

// A passed gate answers: its value, where it stood, swells, rises and fades, then goes.
TEST(GatePass, PopsTheGatesValue) {
    // The gate is wired by hand, because the pop takes its text from the label in gateValueText.
    // The label is a child of the gate, raised by 2, so it moves and hides with the gate.
    CrowdScene s;
    Gate& gate = s.MathGate(4, MathOp::Add, 3);
    engine::GameObject& label = s.engine.CreateGameObject("ValueText");
    label.transform().SetParent(&gate.transform(), false);
    label.transform().localPosition = {0, 2, 0};
    auto& value = label.AddComponent<engine::Text>();
    value.text = "+3";
    value.color = engine::Color{0.2f, 0.5f, 1, 1};
    gate.gateValueText = &value;
    engine::GameObject* pop = nullptr;
    // Stepping frame by frame catches the pop on the frame it appears, so the half-time checks
    // below start from a known age. The limit of 90 frames keeps a missing pop from looping
    // forever.
    for (int frame = 0; frame < 90 && !pop; ++frame) {
        s.engine.Step(crowdtest::kFrame);
        pop = s.engine.Find("GatePop");
    }
    ASSERT_NE(pop, nullptr) << "no pop as the gate was passed";
    EXPECT_FALSE(gate.gameObject().activeSelf());
    const engine::Text* shown = pop->GetComponent<engine::Text>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text, "+3");
    EXPECT_NEAR(pop->transform().position().z, 4.0f, 0.01f) << "where the gate stood, not with the crowd";
    // At half its time the pop must be visibly larger and fainter. The second run brings it to one
    // and a half times kPopSeconds, when it has to be gone, so neither pop nor shown is read after
    // that.
    s.Run(Gate::kPopSeconds * 0.5f);
    ASSERT_NE(s.engine.Find("GatePop"), nullptr);
    EXPECT_GT(pop->transform().localScale.x, 1.2f);
    EXPECT_LT(shown->color.a, 0.9f);
    s.Run(Gate::kPopSeconds);
    EXPECT_EQ(s.engine.Find("GatePop"), nullptr);

    // An upgrade gate pops its amount the same way.
    UpgradeGate& upgrade =
        s.Trigger("UpgradeGate", s.spawner->transform().position().z + 3).AddComponent<UpgradeGate>();
    // This gate was set 3 ahead of where the spawner stands now, since the crowd has already run
    // past the first gate.
    upgrade.currentUpgrade = UpgradeGate::Upgrades::Damage;
    upgrade.multiplier = 5;
    engine::GameObject& amountGo = s.engine.CreateGameObject("MultiplierText");
    amountGo.transform().SetParent(&upgrade.transform(), false);
    auto& amount = amountGo.AddComponent<engine::Text>();
    amount.text = "+5";
    upgrade.multiplierText = &amount;
    // The loop ends as soon as pop is set, so the old pointer has to be cleared; otherwise the
    // loop would be skipped and the check would look at the first gate's pop.
    pop = nullptr;
    for (int frame = 0; frame < 90 && !pop; ++frame) {
        s.engine.Step(crowdtest::kFrame);
        pop = s.engine.Find("GatePop");
    }
    ASSERT_NE(pop, nullptr) << "no pop as the upgrade gate was passed";
    EXPECT_EQ(pop->GetComponent<engine::Text>()->text, "+5");
}

// The number over the crowd is its head count, kept with every change, and the crowd's labels go with
// the crowd: an emptied crowd leaves none floating on the road.
TEST(CrowdLabels, ShowTheHeadCountAndGoWithTheCrowd) {
    CrowdScene s(Options{.members = 3});
    engine::GameObject& canvas = s.parts.yearCanvas->gameObject();
    const auto* heads = canvas.GetComponent<HeadCountText>();
    ASSERT_NE(heads, nullptr);
    s.engine.Step(crowdtest::kFrame);
    EXPECT_EQ(heads->countText->text, "3");
    s.MathGate(4, MathOp::Add, 4);
    s.Run(1.0f);
    EXPECT_EQ(heads->countText->text, "7");
    EXPECT_TRUE(heads->labels->activeInHierarchy());
    // This gate stands 10 units after the first, which is one second of running, so the cool-down
    // lets it count. 7 - 10 stops at 0 and does not go negative.
    s.MathGate(14, MathOp::Subtract, 10);
    s.Run(1.5f);
    ASSERT_EQ(s.Count(), 0);
    EXPECT_FALSE(heads->labels->activeInHierarchy()) << "the labels float on after the crowd is gone";
}

// Removal takes members from the front of the list: of five, numbers 0 and 1 go and number 2
// becomes the one GetAStickMan hands out.
TEST(MathGates, RemovedMembersGoOutOfPlayThroughTheCharactersPoolOldestFirst) {
    CrowdScene s(Options{.members = 5});
    // The list is kept from before the removal, because the removed members have to be looked at
    // after the crowd has let go of them.
    const auto before = s.Members();
    s.spawner->RemoveObjects(2);
    EXPECT_EQ(s.Count(), 3);
    EXPECT_FALSE(before[0]->activeSelf());
    EXPECT_FALSE(before[1]->activeSelf());
    EXPECT_TRUE(before[2]->activeSelf());
    EXPECT_EQ(&s.spawner->GetAStickMan(), before[2]);
    EXPECT_EQ(before[0]->transform().parent(), &s.spawner->transform());  // they keep their place
    s.spawner->RemoveObjects(10);                                         // more than there are: stops at zero
    EXPECT_EQ(s.Count(), 0);
    // An empty crowd has nobody to hand out, and GetAStickMan throws instead of returning a null,
    // so a caller has to make sure the count is above zero first.
    EXPECT_THROW(s.spawner->GetAStickMan(), std::logic_error);
}

// The pool is optional for removal: without it the missing pool is logged, and the member is still
// switched off and taken from the count.
TEST(MathGates, WithoutACharactersPoolRemovedMembersAreStillTakenOutOfPlay) {
    CrowdScene s(Options{.members = 3, .charactersPool = false});
    const auto before = s.Members();
    s.spawner->RemoveObjects(1);
    EXPECT_EQ(s.Count(), 2);
    EXPECT_FALSE(before[0]->activeSelf());
    EXPECT_TRUE(engine::Debug::Contains("no pool named \"characters\""));
}

// The loss follows from the gate alone: 3 - 8 empties the crowd, and that ends the level, stops
// the runner and sets the enemies idle without the test asking for a check.
TEST(LossCheck, ASubtractGateLargerThanTheCrowdEmptiesItAndLosesTheLevel) {
    CrowdScene s(Options{.members = 3});
    auto& enemyGo = s.engine.CreateGameObject("Enemy");
    auto& enemy = enemyGo.AddComponent<LevelEndEnemy>();
    auto& anim = enemyGo.AddComponent<engine::Animator>();
    // The animator is what makes the stop visible here: the formation's halt shows as the Idle
    // flag on its enemy.
    enemy.animator = &anim;
    s.formation->enemies.emplace_back(&enemy);
    s.crowd->CheckTotalCount();
    EXPECT_FALSE(s.gc->isLevelEnded);  // members left: nothing happens

    s.MathGate(5, MathOp::Subtract, 8);
    s.Run(1.0f);
    EXPECT_EQ(s.Count(), 0);
    EXPECT_TRUE(s.gc->isLevelEnded);
    EXPECT_FALSE(s.runner->canPlayerMove);
    EXPECT_TRUE(anim.GetBool("Idle"));  // the formation was stopped
}

// Conversion is a whole division that cuts toward zero. The week rows fit a year of 48 weeks: 47
// gives 0 and 96 gives 2. -95 weeks gives -1, where rounding down would give -2.
TEST(TimeGates, ConvertTheirUnitToWholeYears) {
    struct Case {
        Unit unit;
        int value, years;
    };
    const Case cases[] = {{Unit::Day, 364, 0},   {Unit::Day, 365, 1},  {Unit::Day, 730, 2},  {Unit::Week, 96, 2},
                          {Unit::Week, 47, 0},   {Unit::Month, 25, 2}, {Unit::Month, 11, 0}, {Unit::Year, 7, 7},
                          {Unit::Day, -365, -1}, {Unit::Week, -95, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(CrowdController::ToYears(c.unit, c.value), c.years) << static_cast<int>(c.unit) << " " << c.value;
    // A unit outside the enum is refused with an exception, so a wrongly set gate can't pass for
    // one worth 0 years.
    EXPECT_THROW(CrowdController::ToYears(static_cast<Unit>(9), 1), std::out_of_range);
}

TEST(TimeGates, ApplyTheirOperationThroughTheYearManager) {
    using YOp = Gate::YearOperation;
    using DOp = Gate::DayOperation;
    struct Case {
        Unit unit;
        int value;
        YOp yearOp;
        DOp dayOp;
        int expectedYear;  // from 100
    };
    // The unit decides which operation applies. The week row subtracts 2 although its yearOp is
    // Add, so dayOp counts there; the row of 50 years adds although its dayOp is Subtract. 100 / 3
    // gives 33, and 10 percent of 100 adds 10.
    const Case cases[] = {
        {Unit::Day, 364, YOp::Add, DOp::Add, 100},        {Unit::Day, 365, YOp::Add, DOp::Add, 101},
        {Unit::Week, 96, YOp::Add, DOp::Subtract, 98},    {Unit::Month, 25, YOp::Add, DOp::Add, 102},
        {Unit::Year, 50, YOp::Add, DOp::Subtract, 150},   {Unit::Year, 30, YOp::Subtract, DOp::Add, 70},
        {Unit::Year, 3, YOp::Multiply, DOp::Add, 300},    {Unit::Year, 3, YOp::Divide, DOp::Add, 33},
        {Unit::Year, 10, YOp::Percentage, DOp::Add, 110},
    };
    for (const Case& c : cases) {
        // The operations build on the current year, so a new scene is needed to start each row
        // from 100.
        CrowdScene s;
        Gate& g = s.TimeGate(5, c.unit, c.value);
        g.yearOperation = c.yearOp;
        g.dayOperation = c.dayOp;
        s.Run(1.0f);
        EXPECT_EQ(s.years->year, c.expectedYear) << static_cast<int>(c.unit) << " " << c.value;
        // tempValue holds the gate's amount already turned into years, also when that is 0, as for
        // 364 days.
        EXPECT_EQ(s.crowd->tempValue, CrowdController::ToYears(c.unit, c.value));
        EXPECT_EQ(s.Count(), 1);  // a time gate leaves the head count alone
    }
}

// The sums tell which gates counted: 2 + 3 = 5, then 5 + 5 = 10. Had the second gate counted as
// well, its 4 would show up as 9 or 14.
TEST(GateCooldown, OnlyTheFirstOfTwoGatesHalfASecondApartCounts) {
    CrowdScene s(Options{.members = 2});
    Gate& first = s.MathGate(5, MathOp::Add, 3);
    Gate& second = s.MathGate(10, MathOp::Add, 4);  // 0.5 s later at 10 units a second
    Gate& third = s.MathGate(15, MathOp::Add, 5);   // 1 s after the first: accepted again
    int sounds = 0;
    // The address of sounds is the key under which the handler is taken out again below. The
    // handler refers to a local variable, so it must not stay registered once the test is over.
    SoundManager::onGate->Add(&sounds, [&sounds] { ++sounds; });
    s.Run(0.8f);
    EXPECT_EQ(s.Count(), 5);
    EXPECT_FALSE(first.gameObject().activeSelf());
    EXPECT_TRUE(second.gameObject().activeSelf());  // ignored, and so not hidden
    EXPECT_FALSE(s.crowd->canPass);
    s.Run(0.8f);
    EXPECT_EQ(s.Count(), 10);
    EXPECT_FALSE(third.gameObject().activeSelf());
    EXPECT_EQ(sounds, 2);
    SoundManager::onGate->RemoveAll(&sounds);
    // The third gate started a cool-down of its own, so one more second has to pass before canPass
    // is true again.
    s.Run(1.0f);
    EXPECT_TRUE(s.crowd->canPass);
}

// The result shows both that one gate counted and which: 4 x 2 = 8. Both together would leave 5 or
// 2, depending on their order, and the right one alone 1. The order in which the gates are created
// therefore matters here.
TEST(GateCooldown, OfASideBySidePairOnlyOneCounts) {
    CrowdScene s(Options{.members = 4});
    Gate& left = s.MathGate(5, MathOp::Multiply, 2, -1.6f);
    Gate& right = s.MathGate(5, MathOp::Subtract, 3, 1.6f);  // the crowd's box touches both at once
    s.Run(1.0f);
    EXPECT_EQ(s.Count(), 8);  // the older gate's trigger reports first
    EXPECT_FALSE(left.gameObject().activeSelf());
    EXPECT_TRUE(right.gameObject().activeSelf());
}

TEST(GateEvent, TheControllerListensOnlyWhileEnabledAndVibratesOncePerGate) {
    CrowdScene s(Options{.members = 2});
    engine::Haptics& haptics = engine::Haptics::Current();
    // Vibrations are counted from this starting number, so the checks don't depend on what was
    // played earlier.
    const int played = haptics.playedCount();
    s.MathGate(5, MathOp::Add, 1);
    s.Run(1.0f);
    EXPECT_EQ(haptics.playedCount(), played + 1);
    EXPECT_EQ(s.Count(), 3);

    haptics.SetActive(false);  // the player's setting: no vibration, the gate still counts
    s.MathGate(15, MathOp::Add, 1);
    s.Run(1.0f);
    EXPECT_EQ(haptics.playedCount(), played + 1);
    EXPECT_EQ(s.Count(), 4);

    // Disabling takes the controller's listeners off the shared event and enabling puts them back.
    // The count of 2 afterwards shows that switching off and on doesn't register them twice, which
    // would make one gate count double.
    s.crowd->SetEnabled(false);
    EXPECT_FALSE(CrowdController::OnGateTriggered->HasListeners());
    s.crowd->SetEnabled(true);
    EXPECT_EQ(CrowdController::OnGateTriggered->Count(), 2u);
}

TEST(Corners, TurnTheRunnerClearTheWallsAndIgnoreASecondCornerWithinThreeSeconds) {
    CrowdScene s;
    auto corner = [&s](float z, Direction d) {
        s.Trigger("Corner", z, 40).AddComponent<RotationTrigger>().triggerDir = d;
    };
    // Both wall flags are set beforehand so that their clearing shows. They belong to the road
    // before the corner; left set, they would block steering on the new one.
    s.runner->isLeftWall = s.runner->isRightWall = true;
    // With no forward speed the runner stays where the test puts it, so the moment a corner is
    // touched depends on SetPosition alone.
    s.runner->forwardSpeed = 0;
    s.runner->transform().SetPosition({0, 0, 4.6f});
    corner(5, Direction::Right);
    s.engine.Step(crowdtest::kFrame);
    s.engine.Step(crowdtest::kFrame);
    EXPECT_EQ(s.runner->currentDir, Direction::Right);
    EXPECT_FALSE(s.runner->isLeftWall);
    EXPECT_FALSE(s.runner->isRightWall);
    EXPECT_FALSE(s.crowd->canRotate);

    // Had this corner counted, a right turn from the heading Right would give Back, so an
    // unchanged heading proves that it was ignored.
    corner(-3, Direction::Right);  // reached 2 s later: ignored
    s.Run(2.0f);
    s.runner->transform().SetPosition({0, 0, -3});
    s.Run(0.2f);
    EXPECT_EQ(s.runner->currentDir, Direction::Right);

    s.Run(1.0f);  // past 3 s: the next corner counts
    EXPECT_TRUE(s.crowd->canRotate);
    // A left turn undoes the earlier right one, so Forward is expected; it also shows that the
    // ignored corner left no trace in the heading.
    corner(30, Direction::Left);
    s.runner->transform().SetPosition({0, 0, 30});
    s.Run(0.2f);
    EXPECT_EQ(s.runner->currentDir, Direction::Forward);
}

TEST(UpgradeGates, BoostUntilTheNextSceneAndALaterGateOfTheSameKindReplacesTheAmount) {
    CrowdScene s;
    auto upgrade = [&s](float z, UpgradeGate::Upgrades kind, float amount) -> UpgradeGate& {
        UpgradeGate& g = s.Trigger("UpgradeGate", z).AddComponent<UpgradeGate>();
        g.currentUpgrade = kind;
        g.multiplier = amount;
        return g;
    };
    // The three gates stand half a second of running apart, closer than the cool-down of math
    // gates allows, and all of them must count.
    UpgradeGate& fire = upgrade(5, UpgradeGate::Upgrades::FireRate, 2);
    upgrade(10, UpgradeGate::Upgrades::Damage, 5);
    upgrade(15, UpgradeGate::Upgrades::FireRate, 1.5f);
    s.Run(0.8f);
    EXPECT_TRUE(s.crowd->isFireRateBoosted);
    EXPECT_FLOAT_EQ(s.crowd->currentFireRateBoostAmount, 2);
    EXPECT_FALSE(fire.gameObject().activeSelf());
    // Now the second fire rate gate has been passed too. Its 1.5 stands alone: adding to the
    // earlier 2 would give 3.5 and multiplying would give 3.
    s.Run(1.0f);
    EXPECT_TRUE(s.crowd->isDamageBoosted);
    EXPECT_FLOAT_EQ(s.crowd->currentDamageRateBoostAmount, 5);
    EXPECT_FLOAT_EQ(s.crowd->currentFireRateBoostAmount, 1.5f);  // replaced, not added up
    EXPECT_TRUE(s.crowd->canPass);                               // upgrade gates have no cool-down

    // A reset clears the flags and the amounts together, so no old amount is left behind for a
    // boost that is off.
    s.crowd->ResetBoosts();
    EXPECT_FALSE(s.crowd->isFireRateBoosted);
    EXPECT_FALSE(s.crowd->isDamageBoosted);
    EXPECT_FLOAT_EQ(s.crowd->currentFireRateBoostAmount, 0);
    EXPECT_FLOAT_EQ(s.crowd->currentDamageRateBoostAmount, 0);

    // The collision is handed to the crowd directly instead of running up to the gate, so the
    // exception for an unknown upgrade comes out of exactly this call.
    UpgradeGate& bad = upgrade(25, static_cast<UpgradeGate::Upgrades>(7), 1);
    EXPECT_THROW(s.engine.DeliverTriggerEnter(s.crowd->gameObject(), *bad.GetComponent<engine::BoxCollider>()),
                 std::out_of_range);
}

TEST(LevelEnd, TheStopShootingMarkPausesFireOnceAndTheFinishStartsTheLevelEnd) {
    CrowdScene s(Options{.members = 3});
    s.levelEnd->waitTimeBeforeShoot = 1.0f;
    // One spot for each of the three members, at x -2, 0 and 2, because member k is later expected
    // on spot k.
    for (int k = 0; k < 3; ++k) {
        engine::GameObject& spot = s.engine.CreateGameObject("Spot");
        spot.transform().SetPosition({-2.0f + 2.0f * k, 0, 40});
        s.levelEnd->levelEndPosArray.emplace_back(&spot.transform());
    }
    engine::GameObject& enemyGo = s.engine.CreateGameObject("LevelEndEnemy");
    enemyGo.transform().SetPosition({0, 0, 60});
    auto& enemy = enemyGo.AddComponent<LevelEndEnemy>();
    enemy.isRunning = true;
    s.formation->enemies.emplace_back(&enemy);
    int levelEnds = 0;
    s.crowd->OnLevelEnd.Add(&levelEnds, [&levelEnds] { ++levelEnds; });

    // The marks are looked at only on colliders that have a parent.
    engine::GameObject& road = s.engine.CreateGameObject("Road");
    for (auto [name, z] : {std::pair{"StopShoot", 5.0f}, std::pair{"Finish", 20.0f}}) {
        engine::GameObject& mark = s.Trigger(name, z);
        mark.tag = name;
        mark.transform().SetParent(&road.transform());
    }
    // The crowd passes this one within the first 0.3 seconds. If the parent were not asked for,
    // the level end would start here and the count of level ends below would not be 0.
    s.Trigger("Finish", 2).tag = "Finish";  // at the scene root: not a finish line
    ASSERT_TRUE(s.roster->isShooting);
    s.Run(0.3f);
    EXPECT_EQ(levelEnds, 0);
    EXPECT_FALSE(s.crowd->isLevelEnd);
    s.Run(0.4f);
    // isLevelEnd turns true at the stop-shooting mark already, before the finish, so it doesn't
    // mean that the finish line has been crossed.
    EXPECT_TRUE(s.crowd->isLevelEnd);
    EXPECT_FALSE(s.roster->isShooting);
    s.Run(1.0f);
    EXPECT_TRUE(s.roster->isShooting);  // resumed after waitTimeBeforeShoot

    s.Run(0.5f);  // through the finish
    EXPECT_EQ(levelEnds, 1);
    EXPECT_TRUE(s.roster->isShooting);  // the finish does not pause again
    EXPECT_FALSE(s.runner->canPlayerMove);
    EXPECT_FALSE(s.calendar->activeSelf());
    EXPECT_TRUE(s.levelEndCam->gameObject().activeSelf());
    const float enemyZ = enemyGo.transform().position().z;
    s.Run(1.2f);
    EXPECT_NE(enemyGo.transform().position().z, enemyZ);  // the formation runs
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_LT(engine::Vector3::Distance(s.Members()[k]->transform().position(),
                                            s.levelEnd->levelEndPosArray[k]->position()),
                  0.01f);
        EXPECT_TRUE(s.Members()[k]->GetComponent<StickMan>()->isTweenFinished);
    }
    // Winning needs both the finish and an empty formation. Once the list is cleared, the win
    // follows within a few frames without any further call, so the condition is looked at again
    // while the game runs.
    EXPECT_FALSE(s.gc->isWinPending());  // an enemy still stands
    s.formation->enemies.clear();
    s.Run(0.05f);
    EXPECT_TRUE(s.gc->isWinPending());
}

}  // namespace
