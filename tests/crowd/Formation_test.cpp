// The crowd's members: arrival on the circle, settling and freeze, the road-edge rules, members that
// die or leave, the pet, the walk to the level-end places and the damage of one hit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "CrowdScene.h"
#include "combat/WeaponSO.h"
#include "crowd/BridgeTrigger.h"
#include "pets/PetController.h"
#include "platform/Animation.h"

namespace {

using crowdtest::CrowdScene;
using crowdtest::Options;
using engine::Vector3;
using Direction = MovementController::Direction;

// Runs the crowd inside a full CrowdScene: each test builds the level, puts members or the centre
// where it needs them, steps the engine by a frame or some seconds, then reads transforms, flags
// and counts. Members start as children of the spawner, whose transform is the crowd's centre. The
// spawner's shouldStopMoving is false while members are loose and pulled inward, and true once
// they are frozen; tests that need a member to stay put set it themselves. The scene has already
// run its first frame when the constructor returns, so the starting members exist by then.
bool Kinematic(engine::GameObject* m) { return m->GetComponent<engine::Rigidbody>()->isKinematic; }

TEST(Arrival, ASavedCountUpgradeOfTwoStartsWithThreeMembersAllOnTheCircle) {
    CrowdScene s(Options{.members = 3, .startRun = false});
    ASSERT_EQ(s.Count(), 3);
    s.spawner->AddNewStack(4);
    ASSERT_EQ(s.Count(), 7);
    // Only the four new members are measured. The first three have already lived through a frame
    // and may have been pulled off the circle.
    for (int i = 3; i < 7; ++i) {
        engine::Transform& t = s.spawner->activeObjects[static_cast<std::size_t>(i)]->transform();
        EXPECT_EQ(t.parent(), &s.spawner->transform());
        EXPECT_NEAR(t.localPosition.magnitude(), Spawner::kSpawnRadius, 1e-4f);  // before any pull
        EXPECT_FLOAT_EQ(t.localPosition.y, 0);
        EXPECT_EQ(t.localRotation, engine::Quaternion::identity());
    }
    // With argument 1 the place is the centre itself, not a point on the circle.
    EXPECT_EQ(s.spawner->GetNewLocationForNewStickMan(1), Vector3::zero());
    EXPECT_EQ(s.roster->bodies.size(), 7u);  // every member's body joined the roster
}

TEST(Settling, AfterEveryAdditionTheCrowdIsLooseForThreeSecondsThenFrozen) {
    CrowdScene s(Options{.members = 12, .startRun = false});
    // Keeps plain pointers to the same twelve members, so later checks do not depend on the order
    // of the spawner's list.
    const auto members = s.Members();
    EXPECT_FALSE(s.spawner->shouldStopMoving);
    // 2.9 s here and 0.2 s more below put one check on each side of the 3 second mark.
    s.Run(2.9f);
    EXPECT_FALSE(s.spawner->shouldStopMoving);
    EXPECT_FALSE(Kinematic(members[0]));
    // Loose members were pulled in from the circle and pushed apart, not collapsed into one point.
    float nearest = 1e9f, farthest = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        farthest = std::max(farthest, members[i]->transform().localPosition.magnitude());
        for (std::size_t j = i + 1; j < members.size(); ++j)
            nearest = std::min(
                nearest, Vector3::Distance(members[i]->transform().position(), members[j]->transform().position()));
    }
    // The two bounds together describe a settled crowd: everyone is inside the spawn circle, yet
    // no pair is closer than half a unit.
    EXPECT_LT(farthest, Spawner::kSpawnRadius);
    EXPECT_GT(nearest, 0.5f);
    s.Run(0.2f);
    EXPECT_TRUE(s.spawner->shouldStopMoving);
    for (auto* m : members) EXPECT_TRUE(Kinematic(m));

    // Frozen: no pull. AddNewStack(0) adds nobody but loosens the crowd and restarts the 3 seconds.
    const Vector3 held = members[3]->transform().localPosition;
    s.Run(0.5f);
    EXPECT_EQ(members[3]->transform().localPosition, held);
    s.spawner->AddNewStack(0);
    EXPECT_EQ(s.Count(), 12);
    EXPECT_FALSE(s.spawner->shouldStopMoving);
    EXPECT_FALSE(Kinematic(members[0]));
    s.Run(3.1f);
    EXPECT_TRUE(s.spawner->shouldStopMoving);
}

TEST(Settling, TheFirstSettlingRoutineToFinishFreezesTheCrowd) {
    CrowdScene s(Options{.startRun = false});
    s.Run(1.0f);
    s.spawner->AddNewStack(2);  // its own 3 seconds would end at 4 s; the start's end at 3 s
    // The clock now stands near 3.2 s, past the start's routine but short of the second one. The
    // newest member is therefore frozen after only about 2.2 s: a later addition does not extend a
    // settling period already running.
    s.Run(2.2f);
    EXPECT_TRUE(s.spawner->shouldStopMoving);
    EXPECT_TRUE(Kinematic(s.Members().back()));
}

TEST(Settling, DeadAndArrivedMembersAreNotPulled) {
    CrowdScene s(Options{.members = 3, .startRun = false});
    auto members = s.Members();
    // The flags are set by hand because a real death would also take the member out of the crowd.
    // Here both stay in it, so only the flag can exempt them from the pull.
    members[1]->GetComponent<StickMan>()->isDead = true;
    members[2]->GetComponent<StickMan>()->isTweenFinished = true;
    const Vector3 dead = members[1]->transform().position();
    const Vector3 arrived = members[2]->transform().position();
    const Vector3 loose = members[0]->transform().position();
    s.Run(0.3f);
    EXPECT_EQ(members[1]->transform().position(), dead);
    EXPECT_EQ(members[2]->transform().position(), arrived);
    // Distance from the world origin serves as distance from the centre, because the run has not
    // started.
    EXPECT_LT(members[0]->transform().position().magnitude(), loose.magnitude());
}

// The pull takes the same share of the member's offset from the centre wherever on the map the crowd
// runs: at the world origin, where roads start, as far down the road.
TEST(Pull, TakesItsShareOfTheOffsetFromTheCentreWhereverTheCrowdStands) {
    const Vector3 offset{3, 0, -1};
    for (const Vector3 centre : {Vector3{0, 0, 0}, Vector3{0.5f, 0, 0.2f}, Vector3{-400, 0, 900}}) {
        // Taking 0.15 of the offset away leaves 0.85 of it: x goes from 3 to 2.55 and z from -1 to
        // -0.85, whichever centre is used. Subtracting the centre again costs some precision at
        // 900 units, hence the 1e-3 tolerance.
        const Vector3 pulled = PullTowardCentre(centre + offset, centre, 0.15f) - centre;
        EXPECT_NEAR(pulled.x, 0.85f * offset.x, 1e-3f) << centre.x;
        EXPECT_NEAR(pulled.z, 0.85f * offset.z, 1e-3f) << centre.x;
    }
    // Height is pulled toward 0, not toward the centre's height: with a share of 0.5, y goes from
    // 1 to 0.5 although the centre is at 5.
    EXPECT_EQ(PullTowardCentre({2, 1, 2}, {2, 5, 2}, 0.5f), Vector3(2, 0.5f, 2)) << "toward the ground below";
}

// Each physics step a loose member lands where its transform puts the pulled world position, to the
// bit, under a turned, unevenly scaled centre far down the road and under another object.
TEST(Pull, AMemberLandsWhereItsTransformPutsThePulledPositionToTheBit) {
    for (const bool underCentre : {true, false}) {
        CrowdScene s(Options{.startRun = false});
        engine::Transform& centre = s.spawner->transform();
        centre.localPosition = {-3.3f, 0.1f, 911.7f};
        centre.localRotation = engine::Quaternion::Euler(3, 117, -5);
        centre.localScale = {1.1f, 0.9f, 1.3f};
        // The follower has to move along with the centre. Left near the start it would be some 900
        // units away, and a member more than 20 from it dies.
        s.follower->transform().SetPosition(centre.localPosition);
        engine::Transform& member = s.Members().front()->transform();
        member.localPosition = {0.37f, 0, -1.41f};
        engine::GameObject& holder = s.engine.CreateGameObject("Holder");
        holder.transform().localRotation = engine::Quaternion::Euler(0, 33, 0);
        holder.transform().localPosition = {-2, 0, 912};
        if (!underCentre) member.SetParent(&holder.transform());
        int pulls = 0;
        for (int frame = 0; frame < 6; ++frame) {
            // The expected place is worked out from the poses before the step. The world position
            // is pulled first and then converted by whichever parent the member has, so the same
            // lines serve both arrangements.
            const Vector3 before = member.localPosition;
            const Vector3 world = PullTowardCentre(member.position(), centre.position(), StickMan::kPull);
            const Vector3 expected = member.parent()->InverseTransformPoint(world);
            s.engine.Step(crowdtest::kFrame);  // at most one physics step a frame
            // A frame may pass without a physics step, and the member's bytes then stay as they
            // were. Such frames prove nothing and are skipped.
            if (std::memcmp(&before, &member.localPosition, sizeof(Vector3)) == 0) continue;
            ++pulls;
            EXPECT_EQ(std::memcmp(&expected, &member.localPosition, sizeof(Vector3)), 0)
                << (underCentre ? "under the centre" : "under another object") << ": " << member.localPosition.x << " "
                << member.localPosition.y << " " << member.localPosition.z << " vs " << expected.x << " " << expected.y
                << " " << expected.z;
        }
        // Guards against a run in which every frame was skipped and nothing was compared.
        EXPECT_GE(pulls, 3) << underCentre;
    }
}

// Road-edge rules with one member at a lateral offset from the road follower.
struct Edge {
    CrowdScene s{Options{.startRun = false}};
    engine::GameObject* member = nullptr;
    // Freezes the crowd before taking its only member, and puts the follower at the origin so that
    // world coordinates are also offsets from the road's centre line.
    Edge() {
        s.spawner->shouldStopMoving = true;  // hold the member where the test puts it
        member = s.Members().front();
        s.follower->transform().SetPosition({0, 0, 0});
    }
    // Puts the member `offset` to the side and runs one frame. The side axis depends on the
    // heading: x when running Forward or Back, z when running Left or Right. Both wall flags are
    // cleared first, so a flag found set afterwards comes from this frame and not from an earlier
    // call.
    void Check(Direction heading, float offset) {
        s.runner->currentDir = heading;
        s.runner->isLeftWall = s.runner->isRightWall = false;
        const bool lateralX = heading == Direction::Forward || heading == Direction::Back;
        member->transform().localPosition = lateralX ? Vector3{offset, 0, 0} : Vector3{0, 0, offset};
        s.engine.Step(crowdtest::kFrame);
    }
};

TEST(RoadEdges, WallFlagsAtFourPointSevenByHeading) {
    struct Case {
        Direction heading;
        float offset;
        bool left, right;
    };
    // Left and right are the runner's own, so the sign flips with the heading. Facing Forward, -x
    // is on the left; facing Back, +x is. Facing Right, +z is on the left; facing Left, -z is. The
    // limit is inclusive: 4.7 sets a flag and 4.69 does not.
    const Case cases[] = {
        {Direction::Forward, -4.7f, true, false},   {Direction::Forward, 4.7f, false, true},
        {Direction::Forward, -4.69f, false, false}, {Direction::Forward, 4.69f, false, false},
        {Direction::Right, -4.7f, false, true},     {Direction::Right, -4.69f, false, false},
        {Direction::Right, 4.7f, true, false},      {Direction::Left, -4.7f, true, false},
        {Direction::Left, 4.7f, false, true},       {Direction::Back, -4.7f, false, true},
        {Direction::Back, 4.7f, true, false},       {Direction::Back, 4.69f, false, false},
    };
    // One scene serves all the cases, which works because Check resets the flags each time.
    Edge e;
    for (const Case& c : cases) {
        e.Check(c.heading, c.offset);
        EXPECT_EQ(e.s.runner->isLeftWall, c.left) << static_cast<int>(c.heading) << " " << c.offset;
        EXPECT_EQ(e.s.runner->isRightWall, c.right) << static_cast<int>(c.heading) << " " << c.offset;
    }
}

TEST(RoadEdges, TheCentreIsKeptWithinFourOfTheCentreLineOnTheLateralAxis) {
    Edge e;
    engine::Transform& centre = e.s.spawner->transform();
    // The follower is at the origin, so 6.5 is cut to 4 on x, the side axis for Forward, while z
    // keeps its 3.
    centre.SetPosition({6.5f, 0, 3});
    e.Check(Direction::Forward, 0);
    EXPECT_FLOAT_EQ(centre.position().x, 4.0f);
    EXPECT_FLOAT_EQ(centre.position().z, 3.0f);
    centre.SetPosition({-9, 0, -7});
    // Heading Right makes z the side axis: -7 becomes -4, and the -9 on x is now distance along
    // the road.
    e.Check(Direction::Right, 0);
    EXPECT_FLOAT_EQ(centre.position().z, -4.0f);
    EXPECT_FLOAT_EQ(centre.position().x, -9.0f);  // along the road: left alone
    centre.SetPosition({3.5f, 0, 0});
    e.Check(Direction::Back, 0);
    // Within the limit the centre is not moved at all.
    EXPECT_FLOAT_EQ(centre.position().x, 3.5f);
}

TEST(Members, ADeadMemberLeavesTheCrowdAndAnEmptyCrowdLoses) {
    CrowdScene s(Options{.members = 2});
    // Taken before any death, because a dead member leaves the spawner's list and could not be
    // reached through it.
    auto members = s.Members();
    CharacterBody* body = members[0]->GetComponent<CharacterBody>();
    // The checks that follow run without stepping the engine, so leaving the crowd, losing the
    // parent, switching the collider off and leaving the roster must all happen inside this call.
    body->PlayerDie();
    EXPECT_EQ(s.Count(), 1);
    EXPECT_EQ(members[0]->transform().parent(), nullptr);
    EXPECT_TRUE(members[0]->GetComponent<StickMan>()->isDead);
    EXPECT_FALSE(members[0]->GetComponent<engine::CapsuleCollider>()->enabled());
    EXPECT_EQ(s.roster->bodies.size(), 1u);
    EXPECT_FALSE(s.gc->isLevelEnded);

    engine::GameObject& stranger = s.engine.CreateGameObject("Stranger");
    s.spawner->DestroyOnTouch(stranger);  // not a member: nothing
    EXPECT_EQ(s.Count(), 1);

    // The last death must end the level in the same call, with no frame in between.
    members[1]->GetComponent<CharacterBody>()->PlayerDie();
    EXPECT_EQ(s.Count(), 0);
    EXPECT_TRUE(s.gc->isLevelEnded);
    s.Run(2.1f);
    EXPECT_FALSE(members[0]->activeSelf());  // hidden 2 s after death
}

TEST(Members, TheCrowdReadsAMemberWhereItsTransformPutsItToTheBit) {
    CrowdScene s(Options{.members = 2, .startRun = false});
    engine::Transform& centre = s.spawner->transform();
    engine::Transform& member = s.Members().front()->transform();
    // Compares the spawner's own ways of reading a member with the transform's position, bit for
    // bit. No frame is stepped in this test, so both sides see the same poses.
    auto same = [&](const char* what) {
        const Vector3 read = s.spawner->MemberPosition(member), placed = member.position();
        EXPECT_EQ(std::memcmp(&read, &placed, sizeof(Vector3)), 0)
            << what << ": " << read.x << " " << read.y << " " << read.z << " vs " << placed.x << " " << placed.y << " "
            << placed.z;
        // The road-edge walk reads one coordinate only, from the centre's pose read once.
        const float x = Spawner::Lateral(*s.spawner, true).Of(member);
        const float z = Spawner::Lateral(*s.spawner, false).Of(member);
        EXPECT_EQ(std::memcmp(&x, &placed.x, sizeof x), 0) << what << ": x " << x << " vs " << placed.x;
        EXPECT_EQ(std::memcmp(&z, &placed.z, sizeof z), 0) << what << ": z " << z << " vs " << placed.z;
    };
    // Turned, scaled unevenly and far down the road, where rounding shows.
    centre.localPosition = {-3.3f, 0.1f, 911.7f};
    centre.localRotation = engine::Quaternion::Euler(3, 117, -5);
    centre.localScale = {1.1f, 0.9f, 1.3f};
    for (const Vector3 local : {Vector3{0.37f, 0, -1.41f}, Vector3{-4.69f, 0.2f, 0.001f}, Vector3{1e-3f, 0, 7.3f}}) {
        member.localPosition = local;
        same("under the centre");
    }
    // The remaining arrangements break simple shortcuts. A member under another object cannot be
    // placed from the centre's pose, and once the centre has a parent, its local pose is no longer
    // its world pose.
    engine::GameObject& holder = s.engine.CreateGameObject("Holder");
    holder.transform().localRotation = engine::Quaternion::Euler(0, 33, 0);
    holder.transform().localPosition = {5, 0, 2};
    member.SetParent(&holder.transform());
    same("under another object");
    member.SetParent(&centre);
    centre.SetParent(&holder.transform());
    same("under a centre that is not a root");
}

TEST(Members, AMemberMoreThanTwentyFromTheRoadFollowerDies) {
    // One distance on each side of the limit of 20, with a fresh scene for each because a death
    // changes the crowd.
    for (const float distance : {19.9f, 20.1f}) {
        CrowdScene s(Options{.members = 2, .startRun = false});
        s.spawner->shouldStopMoving = true;  // hold the members where the test puts them
        s.follower->transform().SetPosition({0, 0, 0});
        engine::Transform& centre = s.spawner->transform();
        centre.SetPosition({0, 0, -10});
        centre.localRotation = engine::Quaternion::Euler(0, 90, 0);  // local x runs down the road (-z)
        engine::GameObject* member = s.Members().front();
        // The centre is at z = -10 and its local x points along -z, so the member ends at z = -10
        // - (distance - 10) = -distance. For 20.1 the local x is 10.1 and the member stands at z =
        // -20.1. The other member stays near the centre, about 10 from the follower, and survives.
        member->transform().localPosition = {distance - 10, 0, 0};
        s.engine.Step(crowdtest::kFrame);
        EXPECT_EQ(member->GetComponent<CharacterBody>()->isDead, distance > 20) << distance;
        EXPECT_EQ(s.Count(), distance > 20 ? 1 : 2) << distance;
    }
}

TEST(Members, ABodyThatRunsIntoABridgeGapDiesAndFalls) {
    CrowdScene s(Options{.members = 2});
    // At the default speed of 10 the gap, 6 units ahead, is reached in well under the one second
    // run below, and its width of 10 leaves the crowd no way around.
    engine::GameObject& gap = s.Trigger("BridgeGap", 6, 10);
    gap.AddComponent<BridgeTrigger>();
    s.Run(1.0f);
    EXPECT_EQ(s.Count(), 0);
    EXPECT_TRUE(s.gc->isLevelEnded);
    s.Run(3.0f);
    for (auto* m : s.Members()) EXPECT_LT(m->transform().position().y, -9.0f);
}

TEST(LevelEndWalk, MembersBeyondTheLastPlaceStayAndTheWinCheckStillStarts) {
    CrowdScene s(Options{.members = 4});
    // Two places for four members: the first two in the list walk to them and the other two get
    // none.
    for (int k = 0; k < 2; ++k) {
        engine::GameObject& spot = s.engine.CreateGameObject("Spot");
        spot.transform().SetPosition({2.0f * k, 0, 30});
        s.levelEnd->levelEndPosArray.emplace_back(&spot.transform());
    }
    const auto members = s.Members();
    s.crowd->isLevelEnd = true;  // as the finish line sets it: members walking off are not left behind
    s.spawner->StartLevelEndMove();
    // Steering stops and the capsules shrink within the call itself, before any frame runs.
    EXPECT_FALSE(s.runner->canPlayerMove);
    EXPECT_FLOAT_EQ(members[0]->GetComponent<engine::CapsuleCollider>()->radius, 0.01f);
    s.Run(1.1f);
    EXPECT_TRUE(members[0]->GetComponent<StickMan>()->isTweenFinished);
    EXPECT_TRUE(members[1]->GetComponent<StickMan>()->isTweenFinished);
    EXPECT_FALSE(members[2]->GetComponent<StickMan>()->isTweenFinished);
    // The places are at z = 30, so a member still short of 5 has not set out for one.
    EXPECT_LT(members[3]->transform().position().z, 5.0f);
    // The bodies took the level-end pose once a member arrived, then went back to their weapon's way of
    // firing (a member without a weapon throws).
    const CharacterBody* body = members[0]->GetComponent<CharacterBody>();
    ASSERT_TRUE(body->anim);
    EXPECT_GE(body->anim->TriggerSetCount("LevelEnd"), 1);
    EXPECT_EQ(body->shootingMode, YearManager::ShootingType::Throw);
    EXPECT_TRUE(s.gc->isWinPending());  // no formation enemy: won on arrival
}

// One sum to check. damageLevel is an index into amounts: past the end it uses the last entry, and
// an empty list adds nothing.
struct Damage {
    bool remoteRecord;
    // The two bases differ in each case, so reading the wrong source changes the result.
    float remoteBase, localBase;
    std::vector<float> amounts;  // remote when the record is there, else local
    int damageLevel;
    bool boosted;
    float boost;
    float weaponExtra;  // < 0: no weapon
    float expected;
};

TEST(PlayerDamage, BasePlusUpgradePlusBoostPlusWeapon) {
    const Damage cases[] = {
        {true, 10, 1, {2, 4}, 0, true, 5, 3, 20},    // 10 + 2 + 5 + 3
        {false, 10, 1, {2, 4}, 1, false, 5, -1, 5},  // local base 1 + level 1's 4; no boost, no weapon
        {true, 10, 1, {}, 0, false, 0, 0.5f, 10.5f},
        {false, 0, 3, {1, 2}, 7, false, 0, -1, 5},  // past the list: its last entry
    };
    for (const Damage& c : cases) {
        CrowdScene s(Options{.startRun = false});
        if (c.remoteRecord) {
            UpgradeConfig config;
            config.playerBaseDamage = c.remoteBase;
            config.damageUpgradeAmounts = c.amounts;
            s.remote->upgradeConfig = config;
        }
        s.upgrades->playerBaseDamage = c.localBase;
        if (!c.remoteRecord) s.upgrades->damageUpgradeAmounts = c.amounts;
        // Stored before the replacement manager below is created, since a level saved later would
        // not be picked up.
        Save::Store(Save::Keys::damageUpgradeLevel, c.damageLevel);
        // The upgrade manager reads its levels when it wakes.
        s.engine.Destroy(s.upgrades->gameObject());
        // Gives the destroyed manager a frame to go away before its successor appears.
        s.engine.Step(crowdtest::kFrame);
        UpgradeManager& fresh = s.engine.CreateGameObject("UpgradeManager").AddComponent<UpgradeManager>();
        // The new manager starts with its own values, so the local settings have to be given
        // again.
        fresh.playerBaseDamage = c.localBase;
        if (!c.remoteRecord) fresh.damageUpgradeAmounts = c.amounts;
        s.crowd->isDamageBoosted = c.boosted;
        s.crowd->currentDamageRateBoostAmount = c.boost;
        if (c.weaponExtra >= 0) {
            auto weapon = std::make_shared<WeaponSO>();
            weapon->extraDamage = c.weaponExtra;
            // The scene has a single member, so the front body is the one whose weapon counts.
            s.roster->bodies.front()->currentWeapon = weapon;
        }
        // Drops what the set-up logged, so the checks below see only the text written by
        // GetPlayerDamage.
        engine::Debug::ClearCaptured();
        EXPECT_FLOAT_EQ(s.spawner->GetPlayerDamage(), c.expected);
        if (c.boosted) {
            // The logged figure leaves out the weapon: 10 + 2 + 5 = 17, while the returned damage
            // is 20. Without a boost no such line is written.
            EXPECT_TRUE(engine::Debug::Contains("damage17"));
        } else {
            EXPECT_FALSE(engine::Debug::Contains("damage"));
        }
    }
}

TEST(Pet, WithoutAnOwnedPetNothingSpawnsAndACollectedPetChangesNothing) {
    CrowdScene s(Options{.startRun = false});
    EXPECT_FALSE(s.spawner->hasPet());
    EXPECT_FALSE(s.spawner->currentPet);
    // A bare object with no pet parts: with no current pet to replace, collecting it must leave
    // currentPet empty.
    engine::GameObject& pickUp = s.engine.CreateGameObject("PetPickUp");
    s.spawner->OnPetCollected(pickUp);
    EXPECT_FALSE(s.spawner->currentPet);
}

TEST(Pet, TheOwnedPetSpawnsAtTheCrowdAndACollectedOneReplacesIt) {
    auto petTemplate = engine::MakeTemplate("Pet", [](engine::GameObject& root) {
        auto& pc = root.AddComponent<PetController>();
        // Two models, with Normal first, so a controller that simply took the first entry would
        // fail the Dragon checks below.
        for (PetType type : {PetType::Normal, PetType::Dragon}) {
            engine::GameObject& modelRoot = engine::CreateGameObject("ModelRoot");
            modelRoot.transform().SetParent(&root.transform(), false);
            engine::GameObject& model = engine::CreateGameObject("Model");
            model.transform().SetParent(&modelRoot.transform(), false);
            auto& holder = model.AddComponent<PetReferenceHolder>();
            holder.petType = type;
            holder.petObjectTransform = &model.transform();
            pc.pets.emplace_back(&holder);
        }
    });
    CrowdScene s(Options{.startRun = false});
    // The claim, the prefab and the centre's position must all be in place before CheckPetBuy,
    // which spawns the pet within the call. The scene's first frame is already over, so the test
    // calls it by hand.
    s.save->SavePetClaimed(PetType::Dragon);
    s.spawner->petPrefab = petTemplate;
    s.spawner->transform().SetPosition({1, 0, 7});
    s.spawner->CheckPetBuy();
    ASSERT_TRUE(s.spawner->hasPet());
    ASSERT_TRUE(s.spawner->currentPet);
    engine::GameObject& pet = *s.spawner->currentPet;
    auto* controller = pet.GetComponent<PetController>();
    EXPECT_TRUE(controller->isPlayerOwnThis);
    EXPECT_EQ(controller->petType, PetType::Dragon);
    EXPECT_TRUE(controller->isPetActive);
    EXPECT_EQ(pet.transform().position(), Vector3(1, 0, 7));
    // The chosen model must be the Dragon's own, not just a controller whose type field says
    // Dragon.
    EXPECT_EQ(controller->petObjectTransform->gameObject().GetComponent<PetReferenceHolder>()->petType,
              PetType::Dragon);

    // A Ref reads as empty once its object is destroyed, so it can be tested afterwards, which a
    // plain reference could not.
    engine::Ref<engine::GameObject> old(&pet);
    engine::GameObject& pickUp = engine::Instantiate(petTemplate);
    engine::Ref<engine::GameObject> pick(&pickUp);
    s.spawner->OnPetCollected(pickUp);
    // The picked-up object itself becomes the current pet at once; the old one needs the following
    // 0.7 s to disappear.
    EXPECT_EQ(s.spawner->currentPet.get(), &pickUp);
    s.Run(0.7f);
    EXPECT_FALSE(old);  // the previous pet shrank and was destroyed

    s.spawner->CheckPetBuy();  // after a purchase: a fresh own pet replaces the current one
    // One frame is enough here: the replaced pet goes without the time allowed for shrinking
    // above.
    s.engine.Step(crowdtest::kFrame);
    EXPECT_FALSE(pick);
    EXPECT_TRUE(s.spawner->currentPet);
}

}  // namespace
