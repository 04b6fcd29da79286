#include <gtest/gtest.h>

#include "CrowdScene.h"
#include "crowd/PoolSystem.h"
#include "crowd/TarnwickPoolManager.h"
#include "platform/Debug.h"
#include "platform/Engine.h"

namespace {

struct Bullet : PoolObject {};

engine::TemplateRef BulletTemplate() {
    return engine::MakeTemplate("Bullet", [](engine::GameObject& root) { root.AddComponent<Bullet>(); });
}

TEST(StaticPool, FirstUseMakesTheParentAndACopyNamedLikeTheTemplate) {
    engine::Engine e;
    engine::GameObject& prefab = engine::Instantiate(BulletTemplate());
    prefab.name = "Bullet";
    engine::GameObject& a = PoolSystem::InstantiniatePool(*prefab.GetComponent<Bullet>());
    EXPECT_EQ(a.name, "Bullet");
    ASSERT_NE(e.Find("Bullets"), nullptr);
    EXPECT_EQ(a.transform().parent(), &e.Find("Bullets")->transform());
    EXPECT_EQ(PoolSystem::GetPoolType(*a.GetComponent<Bullet>()), "Bullet");
}

TEST(StaticPool, ReturnedObjectsComeBackOldestFirst) {
    engine::Engine e;
    engine::GameObject& prefab = engine::Instantiate(BulletTemplate());
    prefab.name = "Bullet";
    Bullet& proto = *prefab.GetComponent<Bullet>();
    engine::GameObject& a = PoolSystem::InstantiniatePool(proto);
    engine::GameObject& b = PoolSystem::InstantiniatePool(proto);
    PoolSystem::DestroyPool(*a.GetComponent<Bullet>());
    PoolSystem::DestroyPool(*b.GetComponent<Bullet>());
    EXPECT_FALSE(a.activeSelf());
    EXPECT_EQ(PoolSystem::GetAllPool(nullptr, "Bullet").size(), 2u);
    EXPECT_EQ(&PoolSystem::InstantiniatePool(proto), &a);
    EXPECT_EQ(&PoolSystem::InstantiniatePool(proto), &b);
    EXPECT_TRUE(a.activeSelf());
}

// A reused object that, waking, spawns from a pool never used before (its shell, say) adds a key while
// its own pool is being worked on.
struct Shell : PoolObject {};
struct Launcher : PoolObject {
    Shell* shellProto = nullptr;
    engine::GameObject* lastShell = nullptr;
    void OnEnable() override {
        if (shellProto) lastShell = &PoolSystem::InstantiniatePool(*shellProto);
    }
};

TEST(StaticPool, AReusedObjectMaySpawnFromANewPoolAsItWakes) {
    engine::Engine e;
    engine::GameObject& shellPrefab = engine::Instantiate(
        engine::MakeTemplate("Shell", [](engine::GameObject& root) { root.AddComponent<Shell>(); }));
    shellPrefab.name = "Shell";
    engine::GameObject& prefab = engine::Instantiate(
        engine::MakeTemplate("Launcher", [](engine::GameObject& root) { root.AddComponent<Launcher>(); }));
    prefab.name = "Launcher";
    Launcher& proto = *prefab.GetComponent<Launcher>();
    engine::GameObject& a = PoolSystem::InstantiniatePool(proto);
    PoolSystem::DestroyPool(*a.GetComponent<Launcher>());
    a.GetComponent<Launcher>()->shellProto = shellPrefab.GetComponent<Shell>();

    EXPECT_EQ(&PoolSystem::InstantiniatePool(proto), &a);
    ASSERT_NE(a.GetComponent<Launcher>()->lastShell, nullptr);
    EXPECT_EQ(a.GetComponent<Launcher>()->lastShell->name, "Shell");
    EXPECT_TRUE(PoolSystem::GetAllPool(nullptr, "Launcher").empty()) << "the reused one left the waiting list";
}

TEST(StaticPool, WaitingObjectsOfAnUnloadedSceneAreNotReused) {
    engine::Engine e;
    e.SetBuildList({engine::SceneDef{"a", nullptr}, engine::SceneDef{"b", nullptr}});
    e.LoadSceneImmediate(0);
    auto t = BulletTemplate();
    engine::GameObject& prefab = engine::Instantiate(t);
    prefab.name = "Bullet";
    engine::GameObject& a = PoolSystem::InstantiniatePool(*prefab.GetComponent<Bullet>());
    PoolSystem::DestroyPool(*a.GetComponent<Bullet>());
    e.LoadSceneImmediate(1);
    EXPECT_EQ(PoolSystem::pools().size(), 1u);  // the key stays for the application
    engine::GameObject& prefab2 = engine::Instantiate(t);
    prefab2.name = "Bullet";
    engine::GameObject& fresh = PoolSystem::InstantiniatePool(*prefab2.GetComponent<Bullet>());
    EXPECT_TRUE(fresh.activeInHierarchy());
    EXPECT_EQ(fresh.name, "Bullet");
}

TEST(StaticPool, AutoReturnAfterItsTimeOnTheFirstFrameOnly) {
    engine::Engine e;
    engine::GameObject& prefab = engine::Instantiate(BulletTemplate());
    prefab.name = "Bullet";
    prefab.SetActive(false);
    Bullet& proto = *prefab.GetComponent<Bullet>();
    proto.autoDestroyWithTime = true;
    proto.time = 0.5f;
    engine::GameObject& a = PoolSystem::InstantiniatePool(proto);
    a.GetComponent<Bullet>()->autoDestroyWithTime = true;
    a.GetComponent<Bullet>()->time = 0.5f;
    a.SetActive(true);
    e.RunSeconds(0.6f);
    EXPECT_FALSE(a.activeSelf());
    engine::GameObject& again = PoolSystem::InstantiniatePool(proto);
    EXPECT_EQ(&again, &a);
    e.RunSeconds(1.0f);
    EXPECT_TRUE(a.activeSelf());  // the return routine ran once, on the first frame
}

struct NamedPools : ::testing::Test {
    engine::Engine e;
    TarnwickPoolManager* mgr = nullptr;
    engine::TemplateRef t = BulletTemplate();
    void SetUp() override {
        mgr = &engine::CreateGameObject("pools").AddComponent<TarnwickPoolManager>();
        Pool p;
        p.name = "projectiles";
        p.poolLimit = 2;
        mgr->pools.push_back(p);
    }
};

TEST_F(NamedPools, LimitRecyclesTheOldestCopyEvenIfActive) {
    Pool* p = TarnwickPoolManager::I().GetPool("projectiles");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(TarnwickPoolManager::I().GetPool("missing"), nullptr);
    engine::GameObject* a = p->Spawn(t);
    engine::GameObject* b = p->Spawn(t);
    engine::GameObject* c = p->Spawn(t);
    EXPECT_EQ(a->name, "Bullet(Clone)-1");
    EXPECT_EQ(b->name, "Bullet(Clone)-2");
    EXPECT_EQ(c, a);
    EXPECT_EQ(p->pooledObjects[t.get()].back().get(), a);
    EXPECT_EQ(p->recycledInUse, 1);
}

// A shot in flight is taken back only when every copy flies: at the limit a put-away copy goes first,
// however young.
TEST_F(NamedPools, AtTheLimitAPutAwayCopyGoesBeforeAnOlderOneInUse) {
    Pool* p = mgr->GetPool("projectiles");
    engine::GameObject* a = p->Spawn(t);
    engine::GameObject* b = p->Spawn(t);
    p->Despawn(*b);
    EXPECT_EQ(p->Spawn(t), b);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(p->recycledInUse, 0);
}

// Copies seen in use at the front are passed over by later searches only while none was put away or
// destroyed meanwhile: one put away (or gone) behind them, or among them, is still found first.
TEST_F(NamedPools, APutAwayOrDestroyedCopyIsFoundAfterASearchSawEveryCopyInUse) {
    Pool* p = mgr->GetPool("projectiles");
    p->poolLimit = 3;
    engine::GameObject* a = p->Spawn(t);
    engine::GameObject* b = p->Spawn(t);
    engine::GameObject* c = p->Spawn(t);
    ASSERT_EQ(p->Spawn(t), a);  // every copy in use: the oldest is taken back
    ASSERT_EQ(p->recycledInUse, 1);
    p->Despawn(*c);
    EXPECT_EQ(p->Spawn(t), c);
    EXPECT_EQ(p->recycledInUse, 1);
    engine::Destroy(*b);  // the oldest now, and in use when last searched
    e.Step(0.02f);
    engine::GameObject* fresh = p->Spawn(t);
    EXPECT_NE(fresh, a);
    EXPECT_NE(fresh, c);
    EXPECT_EQ(p->recycledInUse, 1) << "a destroyed copy is replaced, not a flying one taken back";
}

TEST_F(NamedPools, DespawnKeepsTheObjectInItsListAndRaisesTheCallback) {
    Pool* p = mgr->GetPool("projectiles");
    std::vector<std::string> despawned;
    p->onObjectDespawned.Add(this, [&](engine::GameObject& g) { despawned.push_back(g.name); });
    engine::GameObject* a = p->Spawn(t);
    p->Despawn(*a);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(despawned, (std::vector<std::string>{"Bullet(Clone)-1"}));
    engine::GameObject* b = p->Spawn(t);
    EXPECT_NE(b, a);  // a waits for its turn
    EXPECT_EQ(p->Spawn(t), a);
    EXPECT_TRUE(a->activeSelf());
}

TEST_F(NamedPools, DelayedDespawnRunsInRealTimeAndSkipsDestroyedObjects) {
    Pool* p = mgr->GetPool("projectiles");
    std::vector<std::string> despawned;
    p->onObjectDespawned.Add(this, [&](engine::GameObject& g) { despawned.push_back(g.name); });
    engine::GameObject* a = p->Spawn(t);
    engine::GameObject* b = p->Spawn(t);
    p->DespawnDelayed(*a, 0.5f);
    p->DespawnDelayed(*b, 0.5f);
    engine::Destroy(*b);
    engine::Time::SetTimeScale(0);  // a paused game does not hold the despawn back
    e.RunSeconds(0.6f);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(despawned, std::vector<std::string>{"Bullet(Clone)-1"}) << "the destroyed copy is passed over";
}

// A copy recycled at the limit starts a new life: the delayed despawn its previous life asked for must
// not put it away early; its own does.
TEST_F(NamedPools, ADelayedDespawnBelongsToOneLifeOfTheObject) {
    Pool* p = mgr->GetPool("projectiles");
    p->autoDespawnEnabled = true;
    p->despawnDelaySeconds = 1.0f;
    engine::GameObject* a = p->Spawn(t);
    e.RunSeconds(0.5f);
    p->Spawn(t);
    ASSERT_EQ(p->Spawn(t), a);  // recycled half-way through its first life
    e.RunSeconds(0.7f);
    EXPECT_TRUE(a->activeSelf()) << "hidden by its previous life's despawn";
    e.RunSeconds(0.4f);
    EXPECT_FALSE(a->activeSelf()) << "its own despawn, a second after the recycling";
}

// Hit effects are spawned and left to their pool: the level's "effects" pool puts each away by itself.
TEST(LevelPools, TheEffectsPoolPutsEachEffectAwayByItself) {
    crowdtest::CrowdScene s(crowdtest::Options{.startRun = false});
    Pool* effects = TarnwickPoolManager::I().GetPool("effects");
    ASSERT_NE(effects, nullptr);
    engine::GameObject* spark = effects->Spawn(BulletTemplate());
    ASSERT_NE(spark, nullptr);
    s.Run(effects->despawnDelaySeconds - 0.1f);
    EXPECT_TRUE(spark->activeSelf());
    s.Run(0.2f);
    EXPECT_FALSE(spark->activeSelf());
}

TEST_F(NamedPools, ALimitBelowOneCannotSpawn) {
    Pool bad;
    bad.name = "broken";
    bad.poolLimit = 0;
    EXPECT_EQ(bad.Spawn(t), nullptr);
    EXPECT_TRUE(engine::Debug::Contains("Pool \"broken\" has a limit of 0"));
}

}  // namespace
