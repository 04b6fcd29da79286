// Shots meeting enemies, enemy health and money, and the enemies' own moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <typeindex>

#include "CombatScene.h"
#include "combat/CombatLayers.h"
#include "combat/EnemyTriggers.h"
#include "platform/Camera.h"
#include "platform/RemoteConfig.h"
#include "presentation/SoundManager.h"

namespace {

using combattest::CombatOptions;
using combattest::CombatScene;

// A shot of the named projectile fired from `z` down the road, as a body fires it.
Projectile& Fire(CombatScene& scene, const std::string& projectile, float z, float x = 0) {
    // A spent shot is switched off and kept, not destroyed, so a test may go on reading the
    // returned reference after the shot is gone. With poolLimit at 1, the next call here gives
    // back that same object.
    Pool* pool = TarnwickPoolManager::I().GetPool("projectiles");
    engine::GameObject* go = pool->Spawn(scene.cat->projectileTemplates.at(projectile));
    go->transform().SetPosition({x, 1, z});
    // The rotation is cleared before OnSpawn, so a reused shot keeps no turn from its last flight,
    // and the heading it has when Fire returns is the one OnSpawn gave it.
    go->transform().SetRotation(engine::Quaternion::identity());
    Projectile& p = *go->GetComponent<Projectile>();
    p.OnSpawn();
    return p;
}

// As its range volume does when the crowd comes near.
EnemyBase& Awake(EnemyBase& e) {
    // An enemy's collider stays off until the crowd comes into range, so a shot fired at a fresh
    // enemy would fly through it. With the range object switched off too, the volume no longer
    // takes part in the test.
    e.enemyRange->gameObject().SetActive(false);
    e.enemyCollider->SetEnabled(true);
    return e;
}

TEST(Projectiles, AStraightShotHurtsTheFirstEnemyAndIsGoneAndALaserKillsTheWholeRow) {
    CombatScene scene;
    EnemyBase& first = Awake(scene.Enemy("Brute", 20));
    EnemyBase& second = Awake(scene.Enemy("Brute", 24));
    // A few frames pass before the health is read, so the enemies have started up and later values
    // are compared with a settled one.
    scene.s->Run(0.05f);
    const float full = first.hitPoints;
    Projectile& stone = Fire(scene, "Stone", 14);
    scene.s->Run(0.5f);
    EXPECT_FLOAT_EQ(first.hitPoints, full - 1) << "one hit of the crowd's damage";
    // The second Brute stands 4 behind the first on the same line, so its full health shows that
    // the stone was spent on the first hit.
    EXPECT_FLOAT_EQ(second.hitPoints, full);
    EXPECT_FALSE(stone.gameObject().activeSelf());

    // Fired from the same spot, the laser meets one Brute that has lost a point and one at full
    // health. Both must die, so meeting the first may not end its flight as it ended the stone's.
    Projectile& laser = Fire(scene, "Laser", 14);
    scene.s->Run(0.4f);
    EXPECT_TRUE(first.isDead());
    EXPECT_TRUE(second.isDead());
    EXPECT_TRUE(laser.gameObject().activeSelf()) << "the laser flies on";
    // Shots and bodies are on layers of their own, which the main camera still draws.
    EXPECT_EQ(laser.gameObject().layer, kShotLayer);
    EXPECT_EQ(scene.Body().gameObject().layer, kMemberLayer);
    ASSERT_NE(engine::Camera::main(), nullptr);
    // Asked while the laser is still active: once back in its pool it would be switched off and
    // could not stand for a shot on screen.
    const auto shown = engine::Camera::main()->VisibleObjects();
    for (const engine::GameObject* go : {&laser.gameObject(), &scene.Body().gameObject()})
        EXPECT_NE(std::find(shown.begin(), shown.end(), go), shown.end()) << go->name;
}

TEST(Projectiles, ARocketsBlastKillsEveryEnemyInItsBoxAndAReusedRocketFliesAgain) {
    CombatScene scene;
    EnemyBase& hit = Awake(scene.Enemy("Brute", 20));
    // This one stands 2.2 to the side of the rocket's line and 1.5 beyond the Brute it hits, so
    // its death has to come from the blast box and not from the rocket touching it.
    EnemyBase& beside = Awake(scene.Enemy("Brute", 21.5f, 2.2f));
    EnemyBase& far = Awake(scene.Enemy("Brute", 40, 0));
    scene.s->Run(0.05f);
    Projectile& rocket = Fire(scene, "Rocket", 14);
    scene.s->Run(0.3f);
    EXPECT_TRUE(hit.isDead());
    EXPECT_TRUE(beside.isDead()) << "inside the blast";
    EXPECT_FALSE(far.isDead());
    scene.s->Run(0.6f);
    EXPECT_FALSE(rocket.gameObject().activeSelf()) << "gone half a second after the blast";

    // Taken again from its pool (a pool of one): it flies, blows up and returns like a new one.
    TarnwickPoolManager::I().GetPool("projectiles")->poolLimit = 1;
    // The second flight starts at 33, 7 short of the Brute left alive at 40. That Brute's death is
    // the proof that the reused rocket explodes again, which is why it had to survive the first
    // blast.
    Projectile& again = Fire(scene, "Rocket", 33);
    EXPECT_EQ(&again, &rocket);
    // The first life left this flag set by its blast. It has to be cleared by the time Fire
    // returns, before any frame has run.
    EXPECT_FALSE(static_cast<RocketProjectile&>(again).exploded);
    scene.s->Run(0.4f);
    EXPECT_TRUE(far.isDead());
}

TEST(Projectiles, AShotThatMeetsNothingReturnsToItsPoolInEveryLife) {
    CombatScene scene;
    // With a limit of one, the second and third lives run on the object of the first. A lifetime
    // that was counted only when the object was first made would leave it active from the second
    // life on.
    TarnwickPoolManager::I().GetPool("projectiles")->poolLimit = 1;
    for (int life = 0; life < 3; ++life) {
        Projectile& p = Fire(scene, "Stone", 10);
        EXPECT_TRUE(p.gameObject().activeSelf());
        // The shot's own time field gives the wait, so the test holds for whatever lifetime the
        // catalogue sets; the extra 0.1 second covers the frame in which it runs out.
        scene.s->Run(p.time + 0.1f);
        EXPECT_FALSE(p.gameObject().activeSelf()) << "life " << life;
    }
}

TEST(Projectiles, AnEnemyBulletPassesThroughEnemiesAndKillsTheBodyItTouches) {
    // The crowd stands still, so the gunner's bullet has to cover the whole way from 30, through
    // the Grunt at 20, to the member.
    CombatScene scene({.members = 1, .before = [](crowdtest::CrowdScene& s) { s.runner->forwardSpeed = 0; }});
    EnemyBase& gunner = Awake(scene.Enemy("Gunner", 30));
    // Awake switches this Grunt's collider on. Without that, the bullet would pass a body that
    // nothing can hit, and the check that it lives would prove nothing.
    EnemyBase& between = Awake(scene.Enemy("Grunt", 20));
    scene.s->Run(0.05f);
    auto& shooter = static_cast<ShootingEnemy&>(gunner);
    shooter.StartShooting();
    // 0.95 seconds stops just short of the first bullet, so a bullet fired at once on
    // StartShooting would show up here as a lost member.
    scene.s->Run(0.95f);
    EXPECT_EQ(scene.s->Count(), 1) << "the first bullet comes a second after the trigger";
    scene.s->Run(3.0f);
    EXPECT_FALSE(between.isDead()) << "enemy bullets pass through enemies";
    EXPECT_EQ(scene.s->Count(), 0);
    ASSERT_EQ(BodyManager::I().bodies.size(), 0u);
}

// Each fixed step a thrown axe or hammer turns end over end, 10 degrees about the world axis across
// its flight, whichever way the road runs; a star or a saw spins flat and a grenade rolls forward.
// Every shipped shot: the projectile its kind names, on its layer, with its collider; its copies share
// the template's materials until one is tinted.
TEST(Projectiles, EachShotKindIsMadeAsItsDefinitionSaysAndItsCopiesShareTheirMaterials) {
    // The map holds type_index because a type_info cannot be copied into a container. Its keys are
    // the kind texts of the catalogue, and a shipped kind that is not listed here stops the test
    // at the ASSERT below.
    CombatScene scene;
    const std::map<std::string, std::type_index> kinds = {
        {"Projectile", typeid(Projectile)},
        {"SpearProjectile", typeid(SpearProjectile)},
        {"AxeProjectile", typeid(AxeProjectile)},
        {"ShurikenProjectile", typeid(ShurikenProjectile)},
        {"SawProjectile", typeid(SawProjectile)},
        {"SwordProjectile", typeid(SwordProjectile)},
        {"GrenadeProjectile", typeid(GrenadeProjectile)},
        {"FireballProjectile", typeid(FireballProjectile)},
        {"WaterballProjectile", typeid(WaterballProjectile)},
        {"LaserProjectile", typeid(LaserProjectile)},
        {"ThorHammerProjectile", typeid(ThorHammerProjectile)},
        {"ShotgunProjectile", typeid(ShotgunProjectile)},
        {"RocketProjectile", typeid(RocketProjectile)},
        {"UpgradedRocketProjectile", typeid(UpgradedRocketProjectile)},
        {"EnemyBullet", typeid(EnemyBullet)},
    };
    std::set<std::string> seen;
    for (const content::ProjectileDef& def : scene.cat->projectiles) {
        SCOPED_TRACE(def.name);
        seen.insert(def.kind);
        const engine::TemplateRef& shot = scene.cat->projectileTemplates.at(def.name);
        engine::GameObject& a = engine::Instantiate(shot);
        engine::GameObject& b = engine::Instantiate(shot);
        const Projectile* p = a.GetComponent<Projectile>();
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(kinds.contains(def.kind)) << def.kind;
        // typeid of the dereferenced pointer gives the dynamic type, so a definition that names
        // SpearProjectile but is built as a plain Projectile fails here, although
        // GetComponent<Projectile> finds both.
        EXPECT_EQ(std::type_index(typeid(*p)), kinds.at(def.kind));
        EXPECT_FLOAT_EQ(p->bulletSpeed, def.speed);
        EXPECT_FLOAT_EQ(p->time, def.lifetime);
        EXPECT_EQ(a.layer, def.kind == "EnemyBullet" ? kEnemyBulletLayer : kShotLayer);
        // The search matches part of the text, so UpgradedRocketProjectile counts as a rocket
        // along with RocketProjectile. These two carry a box collider and no sphere; the other
        // kinds carry a sphere and no box.
        const bool rocket = def.kind.find("RocketProjectile") != std::string::npos;
        EXPECT_EQ(a.GetComponent<engine::BoxCollider>() != nullptr, rocket);
        EXPECT_EQ(a.GetComponent<engine::SphereCollider>() != nullptr, !rocket);
        if (rocket) {
            EXPECT_EQ(static_cast<const RocketProjectile*>(p)->explosionSize, def.explosionSize);
        }
        if (def.kind == "ShotgunProjectile") {
            EXPECT_FLOAT_EQ(static_cast<const ShotgunProjectile*>(p)->shotgunBulletSpeed, def.speed);
        }
        if (def.kind == "WaterballProjectile") {
            EXPECT_EQ(static_cast<const WaterballProjectile*>(p)->materials.size(), 3u);
        }

        auto* ra = a.GetComponent<engine::MeshRenderer>();
        auto* rb = b.GetComponent<engine::MeshRenderer>();
        // Slot 0 holds the look's main colour and slot 1 its accent. The size is asserted first
        // because slot 1 is read by index below.
        ASSERT_EQ(ra->sharedMaterials().size(), 2u);
        EXPECT_EQ(ra->sharedMaterials(), rb->sharedMaterials()) << "one pair for every copy";
        EXPECT_EQ(ra->sharedMaterial()->color, def.look.colour);
        EXPECT_EQ(ra->sharedMaterials()[1]->color, def.look.accent);
        if (def.kind == "WaterballProjectile") continue;  // takes one of its own three as it starts
        // material() gives this renderer a copy of its own before the colour is written, while
        // sharedMaterial() on the other still returns the common one. The tint must come after the
        // sharing checks, since from here on the two renderers differ.
        ra->material().color = engine::Color{0, 0, 0, 1};
        EXPECT_EQ(rb->sharedMaterial()->color, def.look.colour) << "a tinted copy does not tint the others";
    }
    // The map lists fifteen kinds. This floor keeps the loop from passing on a catalogue that came
    // out empty or nearly so.
    EXPECT_GE(seen.size(), 10u) << "the shipped shots cover most kinds";
}

TEST(Projectiles, AShotFacesAndFliesTheWayTheCrowdRuns) {
    using Dir = MovementController::Direction;
    const std::pair<Dir, engine::Vector3> cases[] = {
        {Dir::Forward, {0, 0, 1}}, {Dir::Right, {1, 0, 0}}, {Dir::Left, {-1, 0, 0}}, {Dir::Back, {0, 0, -1}}};
    CombatScene scene;
    for (const auto& [dir, way] : cases) {
        SCOPED_TRACE(static_cast<int>(dir));
        // The direction must be set before Fire, because the shot takes its heading as it spawns:
        // the facing is checked at once, with no frame in between.
        scene.s->runner->currentDir = dir;
        Projectile& shot = Fire(scene, "Stone", 14);
        // A dot product above 0.9999 allows a little under one degree between the two directions.
        EXPECT_GT(engine::Vector3::Dot(shot.transform().forward(), way), 0.9999f);
        // The forward check alone would miss a roll. A shot sent Back by half a turn about the x
        // axis would also face the right way, but would fly upside down.
        EXPECT_NEAR(shot.transform().up().y, 1.0f, 1e-4f) << "turned about the upright only";
        const engine::Vector3 from = shot.transform().position();
        scene.s->Run(0.1f);
        // The movement is normalized, so only its direction counts here; how far a step goes is
        // checked in the next test.
        EXPECT_GT(engine::Vector3::Dot((shot.transform().position() - from).normalized(), way), 0.9999f);
    }
}

// A shot flies its speed a fixed step along the heading in the world, whatever holds it.
TEST(Projectiles, AShotFliesItsSpeedAStepInTheWorldLooseOrHeld) {
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held);
        engine::Engine e;
        engine::GameObject& go = engine::CreateGameObject("Shot");
        Projectile& shot = go.AddComponent<Projectile>();
        // There is no runner in this bare engine, so the direction is written straight into the
        // shot.
        shot.dir = MovementController::Direction::Right;
        shot.bulletSpeed = 0.5f;
        go.transform().SetPosition({1, 1, 3});
        if (held) {
            engine::GameObject& holder = engine::CreateGameObject("Holder");
            holder.transform().localPosition = {-2, 0, 5};
            holder.transform().localRotation = engine::Quaternion::Euler(0, 90, 0);
            // The holder is turned a quarter and doubled in size. A step of 0.5 applied to the
            // local position would come out as 1 along the z axis instead of 0.5 along x.
            holder.transform().localScale = {2, 2, 2};
            go.transform().SetParent(&holder.transform());
        }
        // A step of no time lets the shot start up without flying. The start point is read after
        // it, so neither start-up nor the change of parent counts as movement.
        e.Step(0.0f);
        const engine::Vector3 from = go.transform().position();
        e.Step(0.02f);
        const engine::Vector3 moved = go.transform().position() - from;
        // bulletSpeed is a distance for each fixed step, not for each second: 0.5 moves the shot
        // 0.5 in a single step of 0.02 seconds.
        EXPECT_NEAR(moved.x, 0.5f, 1e-5f);
        EXPECT_NEAR(moved.y, 0.0f, 1e-5f);
        EXPECT_NEAR(moved.z, 0.0f, 1e-5f);
    }
}

TEST(Projectiles, SpinningShotsTurnTenDegreesAStepAboutTheirAxis) {
    using Dir = MovementController::Direction;
    struct Case {
        std::function<Projectile&(engine::GameObject&)> add;
        Dir dir;
        engine::Vector3 axis;  // of the turn, in the world
    };
    // The written return type matters: without it the lambda would return the new component by
    // value, and the Projectile& that Case::add promises could not bind to that copy.
    const auto axe = [](engine::GameObject& go) -> Projectile& { return go.AddComponent<AxeProjectile>(); };
    const auto hammer = [](engine::GameObject& go) -> Projectile& { return go.AddComponent<ThorHammerProjectile>(); };
    // For axes, hammers and grenades the expected axis is up crossed with the flight: y cross z
    // gives x for Forward, y cross x gives minus z for Right. The star and the saw turn about
    // minus y, whatever their direction.
    const Case cases[] = {
        {axe, Dir::Forward, {1, 0, 0}},
        {axe, Dir::Right, {0, 0, -1}},
        {axe, Dir::Left, {0, 0, 1}},
        {axe, Dir::Back, {-1, 0, 0}},
        {hammer, Dir::Right, {0, 0, -1}},
        {[](engine::GameObject& go) -> Projectile& { return go.AddComponent<ShurikenProjectile>(); },
         Dir::Forward,
         {0, -1, 0}},
        {[](engine::GameObject& go) -> Projectile& { return go.AddComponent<SawProjectile>(); }, Dir::Left, {0, -1, 0}},
        {[](engine::GameObject& go) -> Projectile& { return go.AddComponent<GrenadeProjectile>(); },
         Dir::Back,
         {-1, 0, 0}},
    };
    // The eight cases run twice, sixteen rounds in all. Round 3 is the loose axe flying Back, and
    // round 11 is the same case held.
    for (std::size_t i = 0; i < 2 * std::size(cases); ++i) {
        // Each case loose, then held by a turned holder: the turn is about the world axis either way.
        const bool held = i >= std::size(cases);
        const Case& c = cases[i % std::size(cases)];
        SCOPED_TRACE(i);
        engine::Engine e;
        engine::GameObject& go = engine::CreateGameObject("Shot");
        Projectile& shot = c.add(go);
        shot.dir = c.dir;
        shot.bulletSpeed = 0;
        if (held) {
            engine::GameObject& holder = engine::CreateGameObject("Holder");
            holder.transform().localRotation = engine::Quaternion::Euler(0, 70, 15);
            go.transform().SetParent(&holder.transform());
        }
        // The slanted start sets the shot's own axes apart from the world's, so a turn made about
        // a local axis would fail the axis check. It is set in world space after the parenting, so
        // loose and held rounds start alike.
        go.transform().SetRotation(engine::Quaternion::Euler(20, 30, 40));
        e.Step(0.0f);
        const engine::Quaternion before = go.transform().rotation();
        e.Step(0.02f);
        // After equals turn times before, so multiplying by the inverse on the right leaves the
        // turn in world axes. The other order would give it in the shot's own axes.
        const engine::Quaternion turn = go.transform().rotation() * engine::Quaternion::Inverse(before);
        // A quaternion and its negative are the same rotation, so the sign is flipped when w is
        // negative to get the short turn. The vector part has the length of the sine of half the
        // angle: 10 degrees gives sin 5, about 0.087, and twice the arcsine brings back 10.
        const engine::Vector3 axis = engine::Vector3{turn.x, turn.y, turn.z} * (turn.w < 0 ? -1.0f : 1.0f);
        EXPECT_NEAR(2.0f * std::asin(axis.magnitude()) * engine::Mathf::Rad2Deg, 10.0f, 1e-3f);
        EXPECT_GT(engine::Vector3::Dot(axis.normalized(), c.axis), 0.9999f);
    }
}

// A bar over an enemy's head shows its face to the camera as the camera moves, when the game is
// drawn; a headless run never draws it and leaves it as it stands.
TEST(Enemies, AHealthBarFacesTheCameraWhenTheGameIsDrawn) {
    for (const bool headless : {false, true}) {
        SCOPED_TRACE(headless ? "headless" : "drawn");
        engine::EngineConfig config;
        config.headless = headless;
        engine::Engine e(config);
        engine::GameObject& camera = engine::CreateGameObject("Camera");
        camera.tag = "MainCamera";
        camera.AddComponent<engine::Camera>();
        engine::GameObject& enemy = engine::CreateGameObject("Enemy");
        auto& barred = enemy.AddComponent<BigEnemy>();
        enemy.transform().SetPosition({2, 0, 30});
        // The enemy faces back down the road, so the bar hangs from a turned parent. Copying the
        // camera's direction into the local rotation would leave it facing the wrong way.
        enemy.transform().SetRotation(engine::Quaternion::Euler(0, 180, 0));
        engine::GameObject& bar = engine::CreateGameObject("HealthCanvas");
        bar.transform().SetParent(&enemy.transform(), false);
        bar.transform().localPosition = {0, 2.3f, 0};
        barred.healthCanvas = &bar;
        // The second place is tried on the same bar, so turning to the camera once at the start is
        // not enough.
        for (const engine::Vector3 at : {engine::Vector3{0, 10, -10}, engine::Vector3{-6, 4, 12}}) {
            camera.transform().SetPosition(at);
            for (int i = 0; i < 3; ++i) e.Step(1.0f / 60.0f);
            // The readable side of the bar looks along minus forward, so it is the negated vector
            // that has to point at the camera.
            const engine::Vector3 face = -bar.transform().forward();
            const engine::Vector3 toCamera = (at - bar.transform().position()).normalized();
            if (headless)
                EXPECT_EQ(bar.transform().localRotation, engine::Quaternion::identity());
            else
                EXPECT_GT(engine::Vector3::Dot(face, toCamera), 0.9999f);
        }
    }
}

TEST(Enemies, ADeathPaysOnceWhateverHitsTheDyingEnemy) {
    CombatScene scene;
    EnemyBase& grunt = Awake(scene.Enemy("Grunt", 30));
    scene.s->Run(0.05f);
    int deaths = 0;
    SoundManager::onEnemyDeath.get().Add(&grunt, [&deaths] { ++deaths; });
    // Three hits are enough to kill a Grunt. The further hit and the direct Die call then strike
    // an enemy that is already dying, and neither may announce or pay a second death.
    for (int i = 0; i < 3; ++i) grunt.TakeDamage();
    EXPECT_TRUE(grunt.isDead());
    grunt.TakeDamage();
    grunt.Die();
    EXPECT_EQ(deaths, 1);
    EXPECT_FLOAT_EQ(scene.score->scoreInLevel, 2.0f) << "the drop without a money record: 2";
}

TEST(Enemies, HealthAndMoneyFollowTheLevelListsAndHoldToTheirEnds) {
    struct Case {
        std::vector<float> health;
        int level;
        // Levels count from 1, so level 2 takes the second entry, 5 in the first case. Inside the
        // list a negative entry counts as 0, as -2 does in the third case; past the end the last
        // entry is kept even when it is -2.
        float expectedExtra;
    };
    // The template's base plus the extra of the level; past the list its last element as it is;
    // an empty list adds nothing instead of reading past it.
    const Case cases[] = {{{0, 5, 10}, 2, 5}, {{0, 5, 10}, 5, 10}, {{3, -2, 4}, 2, 0},
                          {{3, -2}, 4, -2},   {{}, 1, 0},          {{}, 7, 0}};
    for (const Case& c : cases) {
        CombatScene scene({.before = [&c](crowdtest::CrowdScene& s) {
            LevelManager::levelCount.get() = c.level;
            s.upgrades->enemyExtraHealthPerLevel = c.health;
            RemoteConfigData& remote = *s.remote;
            remote.GetEnemyIncomeLevelLists(c.health);
        }});
        EnemyBase& grunt = scene.Enemy("Grunt", 30);
        scene.s->Run(0.05f);
        // The base is read from the catalogue and not from the spawned Grunt, whose health already
        // has the extra in it.
        EXPECT_FLOAT_EQ(grunt.hitPoints, scene.cat->FindEnemy("Grunt")->hitPoints + c.expectedExtra)
            << "level " << c.level;
    }
}

TEST(Enemies, IncomeAmountsPastTheirListKeepTheLastEntryAndTheDropIsCutToAWholeNumber) {
    // An income level past the list: reachable through rewarded upgrades.
    CombatScene scene({.first = [](crowdtest::CrowdScene&) { Save::Store(Save::Keys::incomeUpgradeLevel, 7); },
                       .before =
                           [](crowdtest::CrowdScene& s) {
                               s.upgrades->incomeUpgradeAmounts = {0, 0.5f, 1.9f};
                               s.upgrades->extraIncomePerLevel = {0.5f};
                           }});
    EnemyBase& grunt = Awake(scene.Enemy("Grunt", 30));
    scene.s->Run(0.05f);
    // Base drop 2, plus 1.9 because level 7 is past the three upgrade amounts, plus the one extra
    // entry of 0.5, makes 4.4. The amount keeps its fraction here; only the payment drops it.
    EXPECT_FLOAT_EQ(grunt.GetMoneyDropAmount(), 2 + 1.9f + 0.5f);
    grunt.Die();
    EXPECT_FLOAT_EQ(scene.score->scoreInLevel, 4.0f) << "4.4 pays 4";
}

TEST(Enemies, WakeVolumesAnswerTheTaggedCrowdCentreOnceAndAHitEndsTheShooting) {
    CombatScene scene;
    EnemyBase& gunner = scene.Enemy("Gunner", 40);
    EnemyBase& runner = scene.Enemy("Runner", 40, 3);
    scene.s->Run(0.05f);
    EXPECT_FALSE(gunner.enemyCollider->enabled()) << "out of range, it cannot be hit";
    engine::GameObject& centre = scene.s->spawner->gameObject();
    ASSERT_EQ(centre.tag, "Player");
    centre.tag = "Untagged";
    const float startZ = runner.transform().position().z;
    scene.s->Run(0.5f);
    EXPECT_FLOAT_EQ(runner.transform().position().z, startZ) << "an untagged centre wakes nobody";
    scene.s->spawner->gameObject().tag = "Player";
    scene.s->Run(2.5f);
    EXPECT_TRUE(gunner.enemyCollider->enabled());
    EXPECT_LT(runner.transform().position().z, startZ) << "the runner runs at the crowd";
    auto& shooter = static_cast<ShootingEnemy&>(gunner);
    // Nothing in the test has called StartShooting yet, so a routine that exists here was begun by
    // the range volume.
    ASSERT_TRUE(shooter.shootRoutine);
    shooter.TakeDamage();
    EXPECT_FALSE(shooter.shootRoutine->IsRunning());
    shooter.StartShooting();
    // The routine is looked up again after the second StartShooting, so a fresh one put in its
    // place would be noticed too.
    EXPECT_FALSE(shooter.shootRoutine->IsRunning()) << "the first hit ends the shooting for good";
}

}  // namespace

namespace {

TEST(Enemies, ANinjaChasesTheCrowdOnceItsVolumeIsEntered) {
    combattest::CombatScene scene({.before = [](crowdtest::CrowdScene& s) { s.runner->forwardSpeed = 4; }});
    EnemyBase& ninja = scene.Enemy("Ninja", 30, 3);
    scene.s->Run(0.05f);
    const engine::Vector3 start = ninja.transform().position();
    // The volume begins at about 30 - 18 = 12. At speed 4, counted from 0, the crowd needs some 3
    // seconds to get there, which leaves the ninja about 0.4 seconds to run.
    scene.s->Run(3.4f);  // the crowd reaches the chase volume 18 ahead of the ninja, then it comes
    const engine::Vector3 crowd = scene.s->spawner->transform().position();
    // Both distances are measured to the crowd's final place, so the crowd's own advance does not
    // count: the ninja itself must have come more than 3 nearer.
    EXPECT_LT(engine::Vector3::Distance(ninja.transform().position(), crowd),
              engine::Vector3::Distance(start, crowd) - 3.0f)
        << "it ran at the crowd";
}

TEST(WeaponPickUp, TheFirstMemberToTouchItArmsTheWholeCrowdAndRecordsItForTheLevel) {
    combattest::CombatScene scene({.members = 3});
    const content::WeaponDef* bow = scene.cat->FindWeapon("Bow");
    ASSERT_NE(bow, nullptr);
    // The Ref turns false when its object is destroyed, so the test can ask whether the pick-up is
    // gone; a plain reference would dangle by then.
    const engine::Ref<engine::GameObject> pickUp(&engine::Instantiate(
        content::WeaponPickUpTemplate(*scene.cat, *bow), engine::Vector3{0, 0, 8}, engine::Quaternion::identity()));
    scene.s->Run(1.5f);
    EXPECT_FALSE(pickUp) << "taken and gone";
    for (const auto& b : BodyManager::I().bodies) EXPECT_EQ(b->currentWeapon->name, "Bow");
    // The record is kept by level and character type, and its first half tells whether anything
    // was picked up at all.
    EXPECT_EQ(WeaponManager::I().GetWeaponPickedUpInLevel(LevelManager::levelCount.get(),
                                                          Character::CharacterType::LeafSkirt),
              std::make_pair(true, WeaponType::Bow));
}

}  // namespace
