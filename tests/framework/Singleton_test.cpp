/*
 * Checks the ground the managers stand on: lookup and creation of singletons, their lifetime
 * across scene loads and engines, state change notices, delayed calls, the state machine and the
 * event bus. A lookup returns the stored instance, else finds one placed in the scene, else
 * creates one and logs a warning. Small types defined here count their calls so the tests can tell
 * these paths apart. The engine must exist before any singleton is asked for, and a later engine
 * must begin without the instances of the one before it.
 */
#include <gtest/gtest.h>

#include "crowd/Spawner.h"
#include "framework/EventManager.h"
#include "framework/GameManager.h"
#include "framework/ManagerBase.h"
#include "framework/Singleton.h"
#include "framework/StateMachine.h"
#include "meta/UpgradeManager.h"
#include "platform/Debug.h"
#include "platform/Engine.h"

namespace testgame {

// Counts its wake-ups, which tells a newly made instance from one that was merely looked up again.
struct Radio : utility::singleton::Singleton<Radio> {
    int awakes = 0;
    void Awake() override { ++awakes; }
};

// Derives from the other singleton template, so the lifetime and instance checks cover both.
struct Vault : Tarnwick::Core::Singleton<Vault> {};

enum class LampState { OFF, ON };

// Counts scene loads and then forwards to the base, so the base's own handling still runs.
struct Lamp : ManagerBase<Lamp, LampState> {
    int loads = 0;
    void OnSceneLoaded(engine::Scene s, engine::LoadSceneMode m) override {
        ++loads;
        ManagerBase::OnSceneLoaded(s, m);
    }
};

}  // namespace testgame

namespace {

using engine::Engine;

// The second lookup must return the stored object without waking it again. The object's name joins
// namespace and type with a dot.
TEST(Singletons, CreatedOnDemandOnceWithTheFullTypeNameAndAWarning) {
    Engine e;
    testgame::Radio& a = testgame::Radio::I();
    testgame::Radio& b = testgame::Radio::I();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a.awakes, 1);
    int named = 0;
    for (auto* go : e.objects())
        if (go->name == "testgame.Radio (Singleton)") ++named;
    EXPECT_EQ(named, 1);
    EXPECT_TRUE(engine::Debug::Contains("Singleton created on demand: testgame.Radio (Singleton)"));
}

// The stored instance dies with scene a, so the lookup after the change must find the one placed
// in scene b. A final count of one object shows that the old one is gone and no extra one was
// made.
TEST(Singletons, SceneManagersAreFoundNotCreatedAndLookedUpAgainAfterASceneChange) {
    Engine e;
    testgame::Radio* placed[2] = {nullptr, nullptr};
    e.SetBuildList(
        {engine::SceneDef{"a", [&] { placed[0] = &engine::CreateGameObject("radio").AddComponent<testgame::Radio>(); }},
         engine::SceneDef{"b",
                          [&] { placed[1] = &engine::CreateGameObject("radio").AddComponent<testgame::Radio>(); }}});
    e.LoadSceneImmediate(0);
    EXPECT_EQ(&testgame::Radio::I(), placed[0]);
    e.LoadSceneImmediate(1);
    EXPECT_EQ(&testgame::Radio::I(), placed[1]);
    EXPECT_EQ(e.objects().size(), 1u);  // nothing was created on demand
}

TEST(Singletons, OnDemandInstancesSurviveSceneLoadsButFoundOnesDoNot) {
    Engine e;
    e.SetBuildList({engine::SceneDef{"a", nullptr}, engine::SceneDef{"b", nullptr}});
    e.LoadSceneImmediate(0);
    // These references turn false once their object is destroyed, so they can be tested safely
    // after the load, unlike plain pointers.
    engine::Ref<testgame::Vault> vault = &testgame::Vault::I();
    engine::Ref<testgame::Radio> radio = &testgame::Radio::I();
    e.LoadSceneImmediate(1);
    EXPECT_TRUE(vault);
    EXPECT_TRUE(radio);
    EXPECT_EQ(&testgame::Vault::I(), vault.get());
}

// The upgrade manager and the spawner belong to their level even when made on demand: they go with it.
TEST(Singletons, TheUpgradeManagerAndTheSpawnerMadeOnDemandGoWithTheirScene) {
    Engine e;
    e.SetBuildList({engine::SceneDef{"a", nullptr}, engine::SceneDef{"b", nullptr}});
    e.LoadSceneImmediate(0);
    engine::Ref<UpgradeManager> upgrades = &UpgradeManager::I();
    engine::Ref<Spawner> spawner = &Spawner::I();
    engine::Ref<testgame::Radio> radio = &testgame::Radio::I();
    e.LoadSceneImmediate(1);
    EXPECT_FALSE(upgrades);
    EXPECT_FALSE(spawner);
    EXPECT_TRUE(radio) << "an ordinary one survives";
}

TEST(Singletons, InitForgetsAndSetInstanceStoresWithoutChecks) {
    Engine e;
    testgame::Vault& first = testgame::Vault::I();
    testgame::Vault& other = engine::CreateGameObject("other").AddComponent<testgame::Vault>();
    // Replaces the stored instance although `first` is still alive, and the next lookup returns it
    // without a search.
    testgame::Vault::SetInstance(&other);
    EXPECT_EQ(&testgame::Vault::I(), &other);
    testgame::Vault::Init();
    EXPECT_EQ(&testgame::Vault::I(), &first);  // the lookup finds the first active one again
}

// A wake count of 1 shows that the second object is new. Comparing addresses would not show it,
// since freed memory can be used again.
TEST(Singletons, InstancesDoNotLeakIntoTheNextApplication) {
    testgame::Radio* first = nullptr;
    {
        Engine e;
        first = &testgame::Radio::I();
    }
    Engine e2;
    EXPECT_EQ(e2.objects().size(), 0u);
    testgame::Radio& second = testgame::Radio::I();
    EXPECT_EQ(second.awakes, 1);
    EXPECT_EQ(e2.objects().size(), 1u);
    (void)first;
}

// Two calls with the same value must give two notices, so listeners have to cope with hearing a
// state they are already in.
TEST(StateManagers, SetStateNotifiesEvenWhenUnchanged) {
    Engine e;
    testgame::Lamp& lamp = engine::CreateGameObject("lamp").AddComponent<testgame::Lamp>();
    EXPECT_EQ(lamp.state(), testgame::LampState::OFF);
    int calls = 0;
    lamp.OnStateChange.Add(&calls, [&] { ++calls; });
    lamp.SetState(testgame::LampState::ON);
    lamp.SetState(testgame::LampState::ON);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(lamp.state(), testgame::LampState::ON);
}

// The lamp hears the first load, misses the one made while it is disabled, and hears the next
// after it is enabled again, which gives 1, 1 and 2.
TEST(StateManagers, HearSceneLoadsOnlyWhileEnabled) {
    Engine e;
    e.SetBuildList({engine::SceneDef{"a", nullptr}, engine::SceneDef{"b", nullptr}});
    e.LoadSceneImmediate(0);
    testgame::Lamp& lamp = testgame::Lamp::I();  // made on demand, so it survives the loads
    e.LoadSceneImmediate(1);
    EXPECT_EQ(lamp.loads, 1);
    lamp.SetEnabled(false);
    e.LoadSceneImmediate(0);
    EXPECT_EQ(lamp.loads, 1);
    lamp.SetEnabled(true);
    e.LoadSceneImmediate(1);
    EXPECT_EQ(lamp.loads, 2);
}

// One second at time scale 0 adds nothing to the 0.5 second delay. At normal scale 0.6 seconds is
// enough, and the call must not repeat afterwards.
TEST(GameManagerDelay, InvokeDelegateWaitsGameTime) {
    Engine e;
    GameManager& gm = engine::CreateGameObject("gm").AddComponent<GameManager>();
    int fired = 0;
    gm.InvokeDelegate([&] { ++fired; }, 0.5f);
    engine::Time::SetTimeScale(0);
    e.RunSeconds(1.0f);
    EXPECT_EQ(fired, 0);
    engine::Time::SetTimeScale(1);
    e.RunSeconds(0.6f);
    EXPECT_EQ(fired, 1);
    e.RunSeconds(1.0f);
    EXPECT_EQ(fired, 1);
}

// Records the calls it receives in a log owned by the test, which must outlive it. `next` is what
// Update returns, and null means that the machine stays in this state.
struct LoggingState : IState {
    std::vector<std::string>* log;
    IState* next = nullptr;
    explicit LoggingState(std::vector<std::string>* l) : log(l) {}
    void Start() override { log->push_back("Start"); }
    void Exit() override { log->push_back("Exit"); }
    IState* Update() override {
        log->push_back("Update");
        return next;
    }
};

struct Machine : StateMachine {
    void Start() override {}
};

// The first update returns null, so just "Update" is logged. Once the state returns itself, the
// machine treats that as a real change: Update, then Exit, then Start on the same object.
TEST(StateMachines, ReturningItselfExitsAndRestartsTheSameState) {
    std::vector<std::string> log;
    LoggingState s(&log);
    Machine m;
    m.Update();  // no state: nothing
    m.SetState(&s);
    EXPECT_TRUE(log.empty());  // SetState calls neither Exit nor Start
    m.Update();
    EXPECT_EQ(log, (std::vector<std::string>{"Update"}));
    s.next = &s;
    m.Update();
    EXPECT_EQ(log, (std::vector<std::string>{"Update", "Update", "Exit", "Start"}));
    EXPECT_EQ(m.current(), &s);
}

// After the last listener leaves, triggering the event must be harmless, as it is for a name that
// was not registered at all. The dictionary keeps the name with nobody listening.
TEST(EventBus, StopListeningTheLastListenerSilencesTheEvent) {
    Engine e;
    int heard = 0;
    int key = 0;
    EventManager::StartListening("boom", &key,
                                 [&](const EventManager::Message& m) { heard += std::any_cast<int>(m.at("power")); });
    EventManager::TriggerEvent("boom", {{"power", 3}});
    EXPECT_EQ(heard, 3);
    EventManager::StopListening("boom", &key);
    EventManager::TriggerEvent("boom", {{"power", 3}});
    EventManager::TriggerEvent("never-registered", {});
    EXPECT_EQ(heard, 3);
    EXPECT_EQ(EventManager::I().eventDictionary()->count("boom"), 1u);  // the entry stays
}

// Stopping with no bus has nothing to stop: no bus is made for it, and a placed one is still found.
TEST(EventBus, StopListeningWithNoBusMakesNone) {
    Engine e;
    engine::Debug::ClearCaptured();
    int key = 0;
    EventManager::StopListening("boom", &key);
    EXPECT_FALSE(EventManager::HasInstance());
    EXPECT_EQ(engine::FindFirstObjectOfType<EventManager>(), nullptr);
    EXPECT_FALSE(engine::Debug::Contains("Singleton created on demand"));

    // Placed after the early stop. The later lookup must return this very object, so the stop
    // cannot have left another instance behind.
    EventManager& placed = engine::CreateGameObject("Events").AddComponent<EventManager>();
    int heard = 0;
    EventManager::StartListening("boom", &key, [&](const EventManager::Message&) { ++heard; });
    EventManager::StopListening("boom", &key);
    EventManager::TriggerEvent("boom", {});
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(&EventManager::I(), &placed);
}

// A component that wakes before the bus placed beside it (same template, earlier in the tree) can
// already listen.
struct EarlyListener : engine::Component {
    int heard = 0;
    void Awake() override {
        EventManager::StartListening("early", this, [this](const EventManager::Message&) { ++heard; });
    }
};

TEST(EventBus, AListenerThatWakesBeforeThePlacedBusIsHeard) {
    Engine e;
    engine::Debug::ClearCaptured();
    // The listener is added first and so wakes while the bus has not been created yet. Its
    // registration must still end up at the placed bus and not at one made on demand.
    auto t = engine::MakeTemplate("Level", [](engine::GameObject& go) {
        go.AddComponent<EarlyListener>();
        engine::CreateGameObject("Events").AddComponent<EventManager>();
    });
    engine::GameObject& level = engine::Instantiate(t);
    EventManager::TriggerEvent("early", {});
    EXPECT_EQ(level.GetComponent<EarlyListener>()->heard, 1);
    EXPECT_FALSE(engine::Debug::Contains("Singleton created on demand")) << "the placed bus was found";
}

}  // namespace
