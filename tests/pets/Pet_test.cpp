// The pet: its attack cycle and target choice, the laser, the follow's offsets and being collected.
#include <gtest/gtest.h>

#include <string>

#include "combat/EnemyBase.h"
#include "content/HazardPrefabs.h"
#include "content/LevelFile.h"
#include "crowd/CrowdController.h"
#include "crowd/MovementController.h"
#include "crowd/Spawner.h"
#include "framework/GameControl.h"
#include "pets/PetController.h"
#include "pets/PetFire.h"
#include "pets/PetFollow.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "save/SaveKeys.h"
#include "save/SaveManager.h"
#include "support/TestLevel.h"

namespace {

// Drives a pet through a straight level: the timed charge, the choice of target and the laser's
// hit, then the follow offsets, the pick-ups and a purchase. Load comes first in each test,
// because it builds the scene and fills the parts that the rest relies on. ActivePet then adds a
// pet whose events feed the two counters. The test enemy only counts its hits, so it outlives the
// laser and a second hit would show. Some tests let time run, others call the pet's methods
// directly to check one rule.
class CountedEnemy : public EnemyBase {
  public:
    int hits = 0;
    void TakeDamage() override { ++hits; }
};

struct Pets : ::testing::Test {
    engine::Engine app;
    content::LevelParts parts;
    int charges = 0, attacks = 0;

    // The extra members are pasted in right after the road, so the text must begin with a comma.
    // Anything the level reads from the save as it starts has to be stored before this call.
    void Load(const std::string& members = "") {
        const std::string text = R"({"road": {"pieces": [{"straight": 200}]})" + members + "}";
        testsupport::SetLevelBuild(app, 1, content::ParseLevel(text, "test.json"), parts);
        app.LoadSceneImmediate(1);
        app.Step(1.0f / 60);
    }
    // A pet flying with the crowd, as the crowd makes the player's own.
    PetController& ActivePet() {
        engine::GameObject& go = engine::Instantiate(content::hazards::Pet(), {0, 0, 0}, {});
        auto& pet = *go.GetComponent<PetController>();
        // The tests with pick-ups tell those from the player's pet by this flag.
        pet.isPlayerOwnThis = true;
        pet.ActivatePet(true);
        pet.OnPetAttackCharge.Add(this, [this] { ++charges; });
        pet.OnPetAttackStart.Add(this, [this] { ++attacks; });
        return pet;
    }
    // The place is local to the parent, so an enemy under the crowd keeps its distance while the
    // crowd runs; without a parent it is a place in the world.
    CountedEnemy& Enemy(engine::Vector3 at, engine::Transform* parent = nullptr) {
        engine::GameObject& go = app.CreateGameObject("Enemy");
        go.tag = "Enemy";
        go.transform().SetParent(parent, false);
        go.transform().localPosition = at;
        auto& box = go.AddComponent<engine::BoxCollider>();
        box.isTrigger = true;
        return go.AddComponent<CountedEnemy>();
    }
};

TEST_F(Pets, ChargesAfterTwoAndAHalfSecondsFiresASecondLaterAtTheNearestEnemyAhead) {
    Load();
    PetController& pet = ActivePet();
    // The pet rests 1.5 right of the running crowd and 1 ahead; the enemies keep pace in its line.
    parts.control->BeforeStartButton();
    engine::Transform& crowd = parts.spawner->transform();
    // The far one is made first, so the order of creation cannot pass for the order by distance.
    CountedEnemy& far = Enemy({1.5f, 0, 7}, &crowd);
    CountedEnemy& near = Enemy({1.5f, 0, 5}, &crowd);
    Enemy({1.5f, 0, -2}, &crowd);
    // The checks close in on each moment from both sides: 2.45 and 2.55 s around the charge at
    // 2.5, then 3.45 and 3.65 s around the shot at 3.5.
    app.RunSeconds(2.45f);
    EXPECT_EQ(charges, 0);
    app.RunSeconds(0.1f);
    EXPECT_EQ(charges, 1);
    ASSERT_EQ(pet.enemiesInRange.size(), 2u) << "the two strictly ahead, nearest first";
    EXPECT_EQ(pet.enemiesInRange[0].get(), &near.transform());
    app.RunSeconds(0.9f);
    EXPECT_EQ(attacks, 0) << "aiming for 1 s";
    app.RunSeconds(0.2f);
    EXPECT_EQ(attacks, 1);
    app.RunSeconds(0.5f);
    EXPECT_EQ(near.hits, 1) << "one hit when the laser arrives";
    EXPECT_EQ(far.hits, 0);
    EXPECT_FALSE(pet.attacking);
    // The next charge 2.5 s after the attack ended.
    app.RunSeconds(2.2f);
    EXPECT_EQ(charges, 1);
    app.RunSeconds(0.4f);
    EXPECT_EQ(charges, 2);
}

TEST_F(Pets, EqualDistancesKeepTheirOrderAndTheDyingArePassedOver) {
    Load();
    PetController& pet = ActivePet();
    CountedEnemy& left = Enemy({-3, 0, 4});
    CountedEnemy& right = Enemy({3, 0, 4});
    CountedEnemy& behindThem = Enemy({0, 0, 7});
    // Given in the wrong order on purpose: from the origin the last two are both 5 away (3 to the
    // side, 4 ahead) and the first is 7 away.
    pet.enemiesInRange = {&behindThem.transform(), &left.transform(), &right.transform()};
    pet.OrderEnemiesByDistance();
    // Ahead means strictly more than attackForwardStart in the pet's own frame.
    engine::GameObject& probe = app.CreateGameObject("Probe");
    // As a child of the pet, the probe's local position is its place in the pet's own frame.
    probe.transform().SetParent(&pet.transform(), false);
    probe.transform().localPosition = {0, 0, 2};
    EXPECT_FALSE(pet.IsEnemyAhead(probe.transform()));
    probe.transform().localPosition = {0, 0, 2.01f};
    EXPECT_TRUE(pet.IsEnemyAhead(probe.transform()));
    EXPECT_EQ(pet.enemiesInRange[0].get(), &left.transform());
    EXPECT_EQ(pet.enemiesInRange[1].get(), &right.transform());
    // A dying enemy stays a few seconds; lasering it would kill and pay for it again.
    left.Die();
    engine::Ref<engine::Transform> target;
    EXPECT_TRUE(pet.FindClosestEnemy(target));
    EXPECT_EQ(target.get(), &right.transform());
    // Three were listed; the search itself took the dying one out.
    EXPECT_EQ(pet.enemiesInRange.size(), 2u) << "the dying one is dropped for good";
}

TEST_F(Pets, TheLaserHitsOnceOnArrivalAndNeverBeyondItsReach) {
    Load();
    PetController& pet = ActivePet();
    PetFire& fire = *pet._petFire;
    fire.fireSource.reset();  // fire from the pet's own place
    // One enemy within reach and one beyond it.
    for (const auto& [distance, hits] : {std::pair{30.0f, 1}, std::pair{240.0f, 0}}) {
        CountedEnemy& enemy = Enemy({0, -1, distance});  // the aim point is 1 above it: on the pet's level
        // Put back each round, since the frames of the round before may have moved the pet.
        pet.transform().SetPosition({0, 0, 0});
        // The head covers 30 units in 0.1 s, which makes 150 in half a second, well short of 240.
        fire.fireDuration = 0.5f;
        fire.fireTarget = &enemy.transform();
        // Started directly, without the charge and the aiming.
        fire.laserRoutine = fire.StartCoroutine(fire.FireLaser());
        // Six steps of 1/60 s (the first as the laser starts) cover the 30 units.
        app.RunFrames(4);
        // The start and four frames make five steps of 5 units: 25, just short of the enemy. The
        // next frame makes it 30.
        EXPECT_EQ(enemy.hits, 0) << distance;
        app.RunFrames(1);
        EXPECT_EQ(enemy.hits, distance < 100 ? 1 : 0) << distance << ": the head needs 0.1 s for 30";
        // Long enough for the laser to draw back, and for a wrong second hit to be counted.
        app.RunSeconds(1.0f);
        EXPECT_EQ(enemy.hits, hits) << distance;
        EXPECT_FALSE(fire.laserLine->enabled()) << "retracted";
        engine::Destroy(enemy.gameObject());
    }
}

TEST_F(Pets, SidewaysOffsetsKeepBetweenTheLimits) {
    Load();
    PetController& pet = ActivePet();
    PetFollow& follow = *pet._petFollow;
    // The size is kept from 0.6 to 3 and the side is preserved; an offset of 0 goes to the
    // positive side.
    const std::pair<float, float> cases[] = {{5, 3}, {-5, -3}, {0.2f, 0.6f}, {-0.2f, -0.6f}, {0, 0.6f}, {1.5f, 1.5f}};
    for (const auto& [given, kept] : cases) {
        follow.targeting = false;
        follow.targetOffset.x = given;
        follow.MovePet();
        EXPECT_FLOAT_EQ(follow.targetOffset.x, kept) << given;
    }
    pet.attacking = true;
    // Outside an attack this would become 3, as in the first case.
    follow.targetOffset.x = 5;
    follow.MovePet();
    EXPECT_FLOAT_EQ(follow.targetOffset.x, 5) << "left alone while attacking";
}

TEST_F(Pets, CollectingAPickUpSendsTheOwnedPetAwayAndHidesTheOthers) {
    // Stored before Load, because the crowd takes its pet from these records as the level starts.
    Save::Store(Save::Keys::savedPets, Save::SavedPets{{PetType::Robot, true}});
    Save::Store(Save::Keys::inUsePet, PetType::Robot);
    Load(R"(, "pets": [{"at": 20, "type": "Dragon"}, {"at": 40, "type": "Ufo"}])");
    ASSERT_TRUE(parts.spawner->currentPet) << "the owned pet flies with the crowd";
    // The reference turns empty once the object is destroyed, which is what the later check reads.
    const engine::Ref<engine::GameObject> owned = parts.spawner->currentPet;
    std::vector<PetController*> pickups;
    for (PetController* p : app.FindObjectsOfType<PetController>())
        if (!p->isPlayerOwnThis) pickups.push_back(p);
    ASSERT_EQ(pickups.size(), 2u);
    parts.control->BeforeStartButton();
    // 3 s at 8 a second is 24: past the Dragon, still short of the Ufo at 40.
    app.RunSeconds(3.0f);  // through the Dragon at 20 (8 a second)
    EXPECT_TRUE(pickups[0]->isPetActive);
    EXPECT_EQ(parts.spawner->currentPet.get(), &pickups[0]->gameObject());
    // Now at about 32, so the Ufo has not been reached and is hidden only because the Dragon was
    // collected.
    app.RunSeconds(1.0f);
    EXPECT_FALSE(owned) << "the owned pet is gone, not flying on unseen";
    EXPECT_FALSE(
        pickups[1]->pets[static_cast<int>(PetType::Ufo)]->petObjectTransform->parent()->gameObject().activeSelf());
}

TEST_F(Pets, ABoughtPetTakesItsPickUpOffTheRoadButNotTheOwnedOne) {
    Load(R"(, "pets": [{"at": 20, "type": "Dragon"}])");
    PetController& own = ActivePet();
    // The same type as the pick-up, so only the ownership flag tells the two apart.
    own.petType = PetType::Dragon;
    PetController* pickup = nullptr;
    for (PetController* p : app.FindObjectsOfType<PetController>())
        if (!p->isPlayerOwnThis) pickup = p;
    ASSERT_NE(pickup, nullptr);
    const engine::Ref<engine::GameObject> ref(&pickup->gameObject());
    // The claim is saved before the event goes out, so a listener that looks at the save finds the
    // pet already owned.
    parts.save->SavePetClaimed(PetType::Dragon);
    PetController::onPetBuy->Invoke(PetType::Dragon);
    // Gives the pick-up's removal a frame to take effect before the reference is read.
    app.Step(1.0f / 60);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(own.gameObject().activeSelf());
}

}  // namespace
