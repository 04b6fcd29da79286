// Crowd bodies with the shipped members: the weapon a body holds, how often it fires, the shots of each
// shooting style, and its death.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "CombatScene.h"
#include "combat/Collectable.h"
#include "combat/EnemyTriggers.h"
#include "combat/LevelEndController.h"
#include "combat/WeaponSlot.h"
#include "crowd/PoolSystem.h"
#include "evolution/CharacterSO.h"
#include "platform/Animation.h"
#include "platform/Particles.h"
#include "platform/RemoteConfig.h"
#include "platform/Render.h"
#include "presentation/SoundManager.h"

namespace {

using combattest::CombatOptions;
using combattest::CombatScene;
using ShootingType = YearManager::ShootingType;

TEST(ShotInterval, TheWeaponTheRateUpgradeAndTheGateMakeTheWaitWhichNeverFallsBelowTheFloor) {
    struct Case {
        int rateLevel;
        float boost;  // 0: no fire-rate gate
        float expected;
    };
    // The stone's interval is 1 s; the rate step 0.05 a level without a remote record.
    const Case cases[] = {{0, 0, 1.0f},
                          {4, 0, 0.8f},
                          {4, 2, 0.4f},
                          {10, 0, 0.5f},
                          // Rewarded upgrades past the paid lock: zero and below are held at the floor.
                          {20, 0, CharacterBody::kShortestWaitTime},
                          {60, 3, CharacterBody::kShortestWaitTime}};
    for (const Case& c : cases) {
        CombatScene scene;
        CharacterBody& body = scene.Body();
        ASSERT_EQ(body.GetCurrentWeapon()->name, "Stone");
        body.rateUpgradeLevel = static_cast<float>(c.rateLevel);
        CrowdController& crowd = *scene.s->crowd;
        crowd.isFireRateBoosted = c.boost > 0;
        crowd.currentFireRateBoostAmount = c.boost;
        EXPECT_NEAR(body.GetWaitTime(), c.expected, 1e-5f) << "rate level " << c.rateLevel << " boost " << c.boost;
        EXPECT_NEAR(body.NextWait(), c.expected, 1e-5f) << "unrandomised, the wait is the interval";
        // At the level end the level-end wait holds whatever the weapon, upgrades or gates.
        crowd.isLevelEnd = true;
        EXPECT_FLOAT_EQ(body.NextWait(), LevelEndController::I().levelEndFireWaitTime);
    }
}

// Each body takes the saved rate upgrade as it wakes: the members of one gate alike, and those of a
// later gate the level saved by then (a member made on its own reads it too).
TEST(ShotInterval, JoiningMembersTakeTheRateUpgradeSavedWhenTheyJoin) {
    CombatScene scene({.members = 1});
    Spawner& spawner = *scene.s->spawner;
    Save::Store(Save::Keys::rateUpgradeLevel, 3);
    spawner.AddNewStack(3);
    Save::Store(Save::Keys::rateUpgradeLevel, 5);
    spawner.AddNewStack(2);
    Save::Store(Save::Keys::rateUpgradeLevel, 7);
    engine::GameObject& single = PoolSystem::InstantiniatePool(*spawner.stickman);
    single.SetActive(true);
    scene.s->Run(0.05f);
    std::vector<float> levels;
    for (int i = 1; i < 6; ++i) levels.push_back(scene.Body(i).rateUpgradeLevel);
    EXPECT_EQ(levels, (std::vector<float>{3, 3, 3, 5, 5}));
    EXPECT_EQ(single.GetComponent<CharacterBody>()->rateUpgradeLevel, 7);
}

TEST(ShotInterval, RandomisedWaitsLieBetweenTheShortenedAndTheFullInterval) {
    CombatScene scene({.before = [](crowdtest::CrowdScene& s) {
        s.years->isFiringRandomized = true;
        s.years->randomizationPercentage = 15;
    }});
    CharacterBody& body = scene.Body();
    ASSERT_TRUE(body.isRandomized);
    float lo = 10, hi = 0;
    for (int i = 0; i < 2000; ++i) {
        const float w = body.NextWait();
        lo = std::min(lo, w);
        hi = std::max(hi, w);
    }
    EXPECT_GE(lo, 0.85f - 1e-5f);
    EXPECT_LE(hi, 1.0f + 1e-5f);
    EXPECT_LT(lo, 0.87f) << "the shortening reaches its whole range";
    EXPECT_GT(hi, 0.98f);
}

TEST(WeaponChoice, APickUpInTheLevelWinsOverTheDefaultAndARefusedWeaponLeavesTheHeldOne) {
    CombatScene scene({.members = 2});
    CharacterBody& body = scene.Body();
    EXPECT_EQ(body.currentWeapon->name, "Stone") << "the first age's default";
    EXPECT_EQ(body.shootingMode, ShootingType::Throw);

    // A bow picked up on the road: every body takes it and keeps it through a change back to the age.
    WeaponManager& weapons = WeaponManager::I();
    weapons.CommitWeaponPickedUpInLevel(LevelManager::levelCount.get(), Character::CharacterType::LeafSkirt,
                                        WeaponType::Bow);
    body.ChangeBody(YearManager::Age::FirstAge);
    EXPECT_EQ(body.currentWeapon->name, "Bow");
    EXPECT_EQ(body.shootingMode, ShootingType::Arrow);
    // Another age's character has its own weapon; coming back brings the pick-up back.
    body.ChangeBody(YearManager::Age::SecondAge);
    EXPECT_EQ(body.currentWeapon->name, "StoneAxe");
    body.ChangeBody(YearManager::Age::FirstAge);
    EXPECT_EQ(body.currentWeapon->name, "Bow");

    // A later pick-up of the same level and character replaces the earlier one.
    weapons.CommitWeaponPickedUpInLevel(LevelManager::levelCount.get(), Character::CharacterType::LeafSkirt,
                                        WeaponType::Shotgun);
    EXPECT_EQ(weapons.GetWeaponPickedUpInLevel(LevelManager::levelCount.get(), Character::CharacterType::LeafSkirt),
              std::make_pair(true, WeaponType::Shotgun));
    EXPECT_EQ(weapons.GetWeaponPickedUpInLevel(99, Character::CharacterType::LeafSkirt),
              std::make_pair(false, WeaponType::Stone));

    // A weapon without a slot is logged and refused: the held weapon and its mode stay.
    auto stray = std::make_shared<WeaponSO>(*body.currentWeapon);
    stray->type = WeaponType::Star;
    stray->shootingType = ShootingType::Shoot;
    body.models->weaponSlots.erase(WeaponType::Star);
    body.ChangeWeapon(stray);
    EXPECT_EQ(body.currentWeapon->name, "Bow");
    EXPECT_EQ(body.shootingMode, ShootingType::Arrow);
    bool logged = false;
    for (const auto& e : engine::Debug::Captured())
        logged = logged || e.text == "Weapon slot does not exist for type Star";
    EXPECT_TRUE(logged);
}

TEST(Shooting, AShotgunBodyFiresThreePelletsAndThreeSoundsPerIntervalAndTheFirstComesOneIntervalLate) {
    CombatScene scene;
    CharacterBody& body = scene.Body();
    body.ChangeWeapon(WeaponManager::I().GetWeaponSOByType(WeaponType::Shotgun));
    ASSERT_EQ(body.shootingMode, ShootingType::Shotgun);
    body.SetAnim();
    scene.s->Run(0.05f);  // the animator leaves its throw
    int fired = 0;
    SoundManager::onFire.get().Add(&body, [&fired] { ++fired; });
    BodyManager::I().isShooting = true;
    body.StartShooting();
    const float interval = body.GetWaitTime();
    scene.s->Run(interval * 0.9f);
    EXPECT_EQ(fired, 0) << "the first pass fires nothing";
    scene.s->Run(interval * 0.2f);
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(scene.Flying(), 3);
    // The fan: each pellet flies along its own forward axis, turned -4, 0 and +4 degrees.
    std::vector<float> xs;
    scene.s->Run(0.3f);
    for (Projectile* p : scene.engine().FindObjectsOfType<Projectile>()) xs.push_back(p->transform().position().x);
    ASSERT_EQ(xs.size(), 3u);
    std::sort(xs.begin(), xs.end());
    EXPECT_LT(xs[0], xs[1] - 0.3f);
    EXPECT_GT(xs[2], xs[1] + 0.3f);
}

TEST(Shooting, AThrowingBodyFiresAtTheReleaseOfItsThrowWhoseSpeedIsTheThrowSpeed) {
    CombatScene scene;
    CharacterBody& body = scene.Body();
    engine::Animator* anim = body.anim.get();
    ASSERT_NE(anim, nullptr);
    int fired = 0;
    SoundManager::onFire.get().Add(&body, [&fired] { ++fired; });
    BodyManager::I().isShooting = true;
    body.SetAnim();
    EXPECT_FLOAT_EQ(anim->GetFloat("ThrowSpeed"), body.GetAnimationSpeed());
    scene.s->Run(0.2f);
    EXPECT_EQ(anim->currentState(), "Throw");
    // One throw a cycle at the weapon's speed: the stone's 1.0 makes one a second.
    scene.s->Run(3.0f);
    EXPECT_GE(fired, 3);
    EXPECT_LE(fired, 4);
    // No speed, no throw.
    anim->SetFloat("ThrowSpeed", 0);
    const int before = fired;
    scene.s->Run(2.0f);
    EXPECT_EQ(fired, before);
}

TEST(BodyDeath, ABodyFarBehindTheCrowdDiesOnceAndNotAfterTheLevelEnd) {
    CombatScene scene({.members = 3});
    CharacterBody& body = scene.Body(0);
    const int before = scene.s->Count();
    body.transform().SetParent(nullptr);
    body.transform().SetPosition({0, 0, -25});
    scene.s->Run(0.1f);
    EXPECT_TRUE(body.isDead);
    EXPECT_EQ(scene.s->Count(), before - 1) << "it left the crowd once";
    body.PlayerDie();
    EXPECT_EQ(scene.s->Count(), before - 1);

    scene.s->crowd->isLevelEnd = true;
    CharacterBody& other = scene.Body(0);
    other.transform().SetParent(nullptr);
    other.transform().SetPosition({0, 0, -25});
    scene.s->Run(0.1f);
    EXPECT_FALSE(other.isDead) << "members walk off to their level-end places";
}

// A member carries no death burst while it lives; its death makes one on it, as the member's own
// red burst, and plays it.
TEST(BodyDeath, TheDeathBurstIsMadeOnTheBodyAtItsDeathAndPlays) {
    CombatScene scene({.members = 2});
    CharacterBody& body = scene.Body(0);
    auto bursts = [](const CharacterBody& b) {
        std::vector<engine::ParticleSystem*> out;
        for (const engine::Transform* child : b.transform().children())
            if (child->gameObject().name == "DieParticle")
                out.push_back(child->gameObject().GetComponent<engine::ParticleSystem>());
        return out;
    };
    EXPECT_TRUE(bursts(body).empty());
    body.PlayerDie();
    const auto made = bursts(body);
    ASSERT_EQ(made.size(), 1u);
    ASSERT_NE(made[0], nullptr);
    EXPECT_EQ(body.dieParticle.get(), made[0]);
    EXPECT_TRUE(made[0]->isPlaying());
    EXPECT_FLOAT_EQ(made[0]->main().startColor.r, 0.8f);
    EXPECT_FLOAT_EQ(made[0]->main().startSize, 0.4f);
    EXPECT_FLOAT_EQ(made[0]->transform().localPosition.y, 1.0f);
    EXPECT_TRUE(bursts(scene.Body(0)).empty()) << "the living member still has none";
}

// The crowd's members share their colour: a dying one turns grey on its own copy, and the living keep
// theirs.
TEST(BodyDeath, ADyingBodysGreyIsItsOwn) {
    CombatScene scene({.members = 2});
    CharacterBody& dying = scene.Body(0);
    CharacterBody& living = scene.Body(1);
    const engine::Color blue = living.renderer->sharedMaterial()->color;
    ASSERT_EQ(dying.renderer->sharedMaterial(), living.renderer->sharedMaterial());
    dying.PlayerDie();
    scene.s->Run(0.5f);
    EXPECT_FLOAT_EQ(dying.renderer->material().color.r, engine::Color::grey().r);
    EXPECT_FLOAT_EQ(living.renderer->sharedMaterial()->color.r, blue.r);
    EXPECT_FLOAT_EQ(living.renderer->sharedMaterial()->color.b, blue.b);
}

TEST(BodyContacts, AnAllyJoinsTheCrowdAndAnEnemyTradesItselfForABody) {
    CombatScene scene({.members = 2});
    engine::GameObject& ally =
        engine::Instantiate(scene.cat->allyTemplate, engine::Vector3{0, 0, 6}, engine::Quaternion::identity());
    int joined = 0;
    SoundManager::onCollectAlly.get().Add(&ally, [&joined] { ++joined; });
    scene.s->Run(1.2f);
    EXPECT_FALSE(ally.activeSelf());
    EXPECT_EQ(joined, 1);
    EXPECT_EQ(scene.s->Count(), 3);

    EnemyBase& enemy = scene.Enemy("Grunt", scene.s->spawner->transform().position().z + 4);
    enemy.enemyRange->gameObject().SetActive(false);
    enemy.enemyCollider->SetEnabled(true);
    scene.s->Run(1.0f);
    EXPECT_TRUE(enemy.isDead());
    EXPECT_EQ(scene.s->Count(), 2) << "one body for the enemy";
    EXPECT_EQ(scene.score->scoreInLevel, 2.0f) << "and the enemy pays";
}

}  // namespace

namespace {

// Mesh-body-ness is the characters file's: the shipped characters with skins are ordinary bodies,
// and a mistake in it is named by file and member.
TEST(CatalogueBodies, CharactersWithSkinsAreOrdinaryBodiesAndMistakesAreNamed) {
    const auto shipped = combattest::ShippedCatalogue();
    std::set<std::string> skinned;
    for (const auto& s : shipped->skinDefs) skinned.insert(s.character);
    ASSERT_FALSE(skinned.empty());
    int meshBodies = 0;
    for (std::size_t i = 0; i < shipped->characterDefs.size(); ++i) {
        SCOPED_TRACE(shipped->characterDefs[i].name);
        EXPECT_EQ(shipped->characters[i]->isMeshBody, !skinned.count(shipped->characterDefs[i].name));
        meshBodies += shipped->characters[i]->isMeshBody;
    }
    EXPECT_GT(meshBodies, 0);

    const auto read = [](const std::string& relative) {
        return engine::ReadTextFile(std::string(ERACROWD_ASSETS_DIR) + "/" + relative);
    };
    const auto first = [&](const std::string& from, const std::string& to) {
        return [=](const std::string& relative) {
            std::string text = read(relative);
            if (relative != "catalogue/characters.json") return text;
            const auto at = text.find(from);
            return at == std::string::npos ? text : text.replace(at, from.size(), to);
        };
    };
    struct Case {
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"\"isMeshBody\": false", "\"isMeshBody\": \"no\"",
         "catalogue/characters.json: characters[0].isMeshBody: expected true or false"},
        {"\"isMeshBody\": false", "\"isMeshBody\": true",
         "catalogue/skins.json: skins[0].character: \"LeafSkirt\" is a mesh body in catalogue/characters.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        try {
            content::LoadCatalogue(first(c.from, c.to));
            ADD_FAILURE() << "accepted";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
