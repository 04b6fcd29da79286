#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/AppStatic.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/Routine.h"

using namespace engine;

namespace {

std::vector<std::string>* g_log = nullptr;

struct Recorder : Component {
    explicit Recorder(std::string tag_) : label(std::move(tag_)) {}
    std::string label;
    void Note(const std::string& what) {
        if (g_log) g_log->push_back(label + "." + what);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

struct Fixture : ::testing::Test {
    std::vector<std::string> log;
    void SetUp() override { g_log = &log; }
    void TearDown() override { g_log = nullptr; }
};

using EngineLifecycle = Fixture;

TEST_F(EngineLifecycle, SceneLoadRunsAwakeEnableInFileOrderThenLoadedThenStart) {
    Engine e;
    e.SetBuildList({SceneDef{"level", [] {
                                 CreateGameObject("a").AddComponent<Recorder>("A");
                                 CreateGameObject("b").AddComponent<Recorder>("B");
                             }}});
    SceneManager::sceneLoaded().Add(this, [&](Scene s, LoadSceneMode) { log.push_back("loaded " + s.name); });
    e.LoadSceneImmediate(0);
    EXPECT_EQ(log, (std::vector<std::string>{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "loaded level"}));
    log.clear();
    e.Step(1.0f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"A.Start", "B.Start", "A.Update", "B.Update"}));
}

struct FindsPeer : Component {
    Recorder* seen = nullptr;
    void Awake() override { seen = FindFirstObjectOfType<Recorder>(); }
};

TEST_F(EngineLifecycle, AwakeFindsSceneObjectsWhoseAwakeHasNotRunYet) {
    Engine e;
    FindsPeer* finder = nullptr;
    e.SetBuildList({SceneDef{"s", [&] {
                                 finder = &CreateGameObject("first").AddComponent<FindsPeer>();
                                 CreateGameObject("second").AddComponent<Recorder>("R");
                             }}});
    e.LoadSceneImmediate(0);
    ASSERT_NE(finder->seen, nullptr);
    EXPECT_EQ(finder->seen->label, "R");
}

TEST_F(EngineLifecycle, InactiveObjectsGetNoHooksUntilActivated) {
    Engine e;
    GameObject& go = CreateGameObject("x");
    go.SetActive(false);
    go.AddComponent<Recorder>("X");
    e.Step(0.02f);
    EXPECT_TRUE(log.empty());
    go.SetActive(true);
    e.Step(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"X.Awake", "X.OnEnable", "X.Start", "X.Update"}));
}

// The frame's hooks run in the order components were attached, whenever each started; one destroyed
// leaves the others' order as it was, and a component with only a fixed update still gets it.
struct FixedOnly : Component {
    std::string label;
    void FixedUpdate() override {
        if (g_log) g_log->push_back(label + ".FixedUpdate");
    }
};

TEST_F(EngineLifecycle, FrameHooksRunInAttachOrderWhateverOrderTheyStarted) {
    Engine e;
    GameObject& late = CreateGameObject("late");
    late.SetActive(false);
    late.AddComponent<Recorder>("A");  // attached first, starts last
    GameObject& b = CreateGameObject("b");
    b.AddComponent<Recorder>("B");
    b.AddComponent<FixedOnly>().label = "F";
    GameObject& c = CreateGameObject("c");
    c.AddComponent<Recorder>("C");
    e.Step(0.02f);
    late.SetActive(true);
    e.Step(0.02f);
    log.clear();
    e.Step(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"F.FixedUpdate", "A.Update", "B.Update", "C.Update"}));
    Destroy(b);
    e.Step(0.02f);
    log.clear();
    e.Step(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"A.Update", "C.Update"}));
}

// A kind of component without an update, and one made from it that has one.
struct Quiet : Component {
    std::string label;
    void FixedUpdate() override {
        if (g_log) g_log->push_back(label + ".FixedUpdate");
    }
};
struct Loud final : Quiet {
    void Update() override {
        if (g_log) g_log->push_back(label + ".Update");
    }
};

TEST_F(EngineLifecycle, AKindFoundWithoutAHookLeavesOutOnlyItsOwnComponentsLaterStarted) {
    Engine e;
    CreateGameObject("q").AddComponent<Quiet>().label = "Q1";
    e.Step(0.02f);
    e.Step(0.02f);  // by now the engine has seen that a Quiet has no update
    GameObject& later = CreateGameObject("later");
    later.AddComponent<Quiet>().label = "Q2";
    later.AddComponent<Loud>().label = "L";
    e.Step(0.02f);
    log.clear();
    e.Step(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"Q1.FixedUpdate", "Q2.FixedUpdate", "L.FixedUpdate", "L.Update"}));
}

// A frame calls exactly the components switched on at the moment it reaches them, through
// switches of component and object, destructions and the lists closing up behind them.
struct Destroys : Component {
    Component* target = nullptr;
    void Update() override {
        if (target) Destroy(*target);
        target = nullptr;
    }
};

TEST_F(EngineLifecycle, AFrameCallsTheComponentsSwitchedOnAsTheyChange) {
    Engine e;
    std::vector<GameObject*> objects;
    std::vector<Recorder*> r;
    for (const char* label : {"A", "B", "C", "D"}) {
        objects.push_back(&CreateGameObject(label));
        r.push_back(&objects.back()->AddComponent<Recorder>(label));
    }
    Destroys& killer = objects[0]->AddComponent<Destroys>();
    Recorder& e2 = CreateGameObject("E").AddComponent<Recorder>("E");
    e.Step(0.02f);
    const auto updates = [&] {
        log.clear();
        e.Step(0.02f);
        std::vector<std::string> called;
        for (const std::string& l : log)
            if (l.size() > 7 && l.substr(l.size() - 7) == ".Update") called.push_back(l.substr(0, l.size() - 7));
        return called;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(updates(), (Names{"A", "B", "C", "D", "E"}));

    r[1]->SetEnabled(false);
    objects[3]->SetActive(false);
    EXPECT_EQ(updates(), (Names{"A", "C", "E"}));

    // Destroyed by one that runs before it in the same frame: not called again.
    killer.target = &e2;
    EXPECT_EQ(updates(), (Names{"A", "C"}));

    // A goes at the frame's end, leaving a hole at the front; the others' switches still hold after
    // the lists close up.
    Destroy(*objects[0]);
    EXPECT_EQ(updates(), (Names{"A", "C"}));
    EXPECT_EQ(updates(), (Names{"C"}));
    r[1]->SetEnabled(true);
    objects[3]->SetActive(true);
    EXPECT_EQ(updates(), (Names{"B", "C", "D"}));
    r[2]->SetEnabled(false);
    EXPECT_EQ(updates(), (Names{"B", "D"}));

    // In a long list one hole is not closed at once: it is passed over, frame after frame.
    Names expected = {"B", "D"};
    std::vector<GameObject*> many;
    for (int i = 0; i < 40; ++i) {
        many.push_back(&CreateGameObject("m"));
        many.back()->AddComponent<Recorder>("m" + std::to_string(i));
        if (i != 0) expected.push_back("m" + std::to_string(i));
    }
    Destroy(*many[0]);
    e.Step(0.02f);
    EXPECT_EQ(updates(), expected);
    EXPECT_EQ(updates(), expected);
}

// The passes step over runs of switched-off components several at a time: whatever the lengths of
// the runs and wherever the list ends, every component switched on is called, in order, once.
TEST_F(EngineLifecycle, RunsOfSwitchedOffComponentsHideNoneSwitchedOn) {
    const std::vector<std::vector<int>> onAt = {
        {0, 8, 9, 17, 26, 35, 63}, {63}, {7}, {8}, {9}, {1, 10, 19, 28}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 62}, {55, 56}, {}};
    for (const std::vector<int>& on : onAt) {
        Engine e;
        std::vector<Recorder*> r;
        for (int i = 0; i < 64; ++i) r.push_back(&CreateGameObject("m").AddComponent<Recorder>(std::to_string(i)));
        e.Step(0.02f);
        std::vector<std::string> expected;
        for (int i = 0; i < 64; ++i) {
            const bool keep = std::find(on.begin(), on.end(), i) != on.end();
            r[static_cast<std::size_t>(i)]->SetEnabled(keep);
            if (keep) expected.push_back(std::to_string(i) + ".Update");
        }
        log.clear();
        e.Step(0.02f);
        std::vector<std::string> called;
        for (const std::string& l : log)
            if (l.size() > 7 && l.substr(l.size() - 7) == ".Update") called.push_back(l);
        EXPECT_EQ(called, expected) << "switched on: " << on.size();
    }
}

TEST_F(EngineLifecycle, DeactivatingParentDisablesChildrenAndFindSkipsThem) {
    Engine e;
    GameObject& parent = CreateGameObject("p");
    GameObject& child = CreateGameObject("c");
    child.transform().SetParent(&parent.transform());
    child.AddComponent<Recorder>("C");
    log.clear();
    parent.SetActive(false);
    EXPECT_EQ(log, (std::vector<std::string>{"C.OnDisable"}));
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    EXPECT_EQ(FindFirstObjectOfType<Recorder>(), nullptr);
}

// Whether an object is active in the hierarchy follows its ancestors' flags as they change and as it
// moves between parents, for the whole subtree, and the hooks of a toggle already see the new state.
struct SeesBelow : Component {
    GameObject* below = nullptr;
    int seenOnDisable = -1;
    void OnDisable() override { seenOnDisable = below->activeInHierarchy(); }
};

TEST_F(EngineLifecycle, ActiveInHierarchyFollowsFlagsAndParents) {
    Engine e;
    GameObject& a = CreateGameObject("a");
    GameObject& b = CreateGameObject("b");
    GameObject& child = CreateGameObject("child");
    GameObject& grandchild = CreateGameObject("grandchild");
    child.transform().SetParent(&a.transform());
    grandchild.transform().SetParent(&child.transform());
    auto& hook = a.AddComponent<SeesBelow>();
    hook.below = &grandchild;
    b.SetActive(false);
    EXPECT_TRUE(grandchild.activeInHierarchy());
    child.transform().SetParent(&b.transform());  // under an inactive parent
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_FALSE(grandchild.activeInHierarchy());
    b.SetActive(true);
    EXPECT_TRUE(grandchild.activeInHierarchy());
    grandchild.SetActive(false);
    child.transform().SetParent(&a.transform());
    EXPECT_TRUE(child.activeInHierarchy());
    EXPECT_FALSE(grandchild.activeInHierarchy());  // its own flag is off
    grandchild.SetActive(true);
    a.SetActive(false);
    EXPECT_EQ(hook.seenOnDisable, 0);
    EXPECT_FALSE(grandchild.activeInHierarchy());
    EXPECT_TRUE(grandchild.activeSelf());
    child.transform().SetParent(nullptr);  // a root again
    EXPECT_TRUE(grandchild.activeInHierarchy());
}

TEST_F(EngineLifecycle, DestroyIsDeferredAndHandlesReadNullAfterward) {
    Engine e;
    GameObject& parent = CreateGameObject("p");
    GameObject& child = CreateGameObject("c");
    child.transform().SetParent(&parent.transform());
    Ref<Recorder> rec = &child.AddComponent<Recorder>("C");
    Ref<GameObject> parentRef = &parent;
    e.Step(0.02f);
    log.clear();
    Destroy(parent);
    EXPECT_TRUE(parentRef);  // still there until the frame ends
    e.Step(0.02f);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(rec);
    EXPECT_EQ(log, (std::vector<std::string>{"C.Update", "C.OnDisable", "C.OnDestroy"}));
    EXPECT_TRUE(e.objects().empty());
}

// Destroys another object as it goes.
struct TakesAlong : Component {
    GameObject* other = nullptr;
    void OnDestroy() override {
        if (other) Destroy(*other);
    }
};

TEST_F(EngineLifecycle, AnObjectQueuedForDestructionAndFreedWithItsParentMeanwhileIsPassedOver) {
    Engine e;
    GameObject& a = CreateGameObject("a");
    GameObject& parent = CreateGameObject("parent");
    GameObject& child = CreateGameObject("child");
    child.transform().SetParent(&parent.transform());
    a.AddComponent<TakesAlong>().other = &child;
    Ref<GameObject> childRef = &child, parentRef = &parent;
    Destroy(a);       // its OnDestroy queues the child...
    Destroy(parent);  // ...which goes with its parent in the same pass
    e.Step(1.0f / 60);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(parentRef);
    EXPECT_EQ(e.objects().size(), 0u);
}

// Loads the first scene at once from its hook, which frees everything in the scene it is in.
struct LoadsAtOnce : Recorder {
    using Recorder::Recorder;
    bool inAwake = false;
    void Awake() override {
        Recorder::Awake();
        if (inAwake) Engine::Current().LoadSceneImmediate(0);
    }
    void Start() override {
        Recorder::Start();
        if (!inAwake) Engine::Current().LoadSceneImmediate(0);
    }
};

TEST_F(EngineLifecycle, ComponentsFreedBySceneLoadedFromAnAwakeOrStartArePassedOverInTheirBatch) {
    for (const bool inAwake : {false, true}) {
        SCOPED_TRACE(inAwake ? "awake" : "start");
        log.clear();
        Engine e;
        e.SetBuildList({SceneDef{"fresh", [] { CreateGameObject("new").AddComponent<Recorder>("N"); }}});
        auto t = MakeTemplate("Pair", [inAwake](GameObject& root) {
            root.AddComponent<LoadsAtOnce>("L").inAwake = inAwake;
            root.AddComponent<Recorder>("R");  // waits behind it in the same batch
        });
        Instantiate(t);  // (made and gone at once when the load is in its awake)
        e.Step(1.0f / 60);
        ASSERT_EQ(e.objects().size(), 1u);
        EXPECT_EQ(e.objects()[0]->name, "new");
        const std::vector<std::string> expected =
            inAwake ? std::vector<std::string>{"L.Awake", "L.OnDestroy", "N.Awake", "N.OnEnable", "N.Start", "N.Update"}
                    : std::vector<std::string>{"L.Awake",     "L.OnEnable",  "R.Awake",     "R.OnEnable",  "L.Start",
                                               "L.OnDisable", "R.OnDisable", "L.OnDestroy", "R.OnDestroy", "N.Awake",
                                               "N.OnEnable",  "N.Start",     "N.Update"};
        EXPECT_EQ(log, expected);
    }
}

TEST_F(EngineLifecycle, HandlesOfObjectsGoneReadNullWhileLaterObjectsReuseTheirLifeTokens) {
    // More than one block of life tokens, made, half destroyed and made again.
    Engine e;
    std::vector<Ref<GameObject>> kept, gone;
    for (int i = 0; i < 3000; ++i) {
        GameObject& go = CreateGameObject("o");
        go.AddComponent<FixedOnly>();
        (i % 2 ? gone : kept).emplace_back(&go);
        if (i % 2) Destroy(go);
    }
    e.Step(0.02f);
    std::vector<Ref<GameObject>> made;
    for (int i = 0; i < 3000; ++i) made.emplace_back(&CreateGameObject("p"));
    for (const auto& r : gone) ASSERT_FALSE(r);
    for (const auto& r : kept) ASSERT_TRUE(r && r->GetComponent<FixedOnly>());
    for (auto& r : made) Destroy(*r);
    e.Step(0.02f);
    for (const auto& r : made) ASSERT_FALSE(r);
    for (const auto& r : kept) ASSERT_TRUE(r);
}

// A small family of components for the lookups: two kinds of Shape (one final), and an unrelated one.
struct Shape : Component {};
struct Square final : Shape {};
struct Circle : Shape {};
struct Label final : Component {};
// Looks up its object's components as it goes, when they are all being destroyed.
struct LooksAtTheEnd : Component {
    static inline int shapesSeen = -1, selvesSeen = -1;
    void OnDestroy() override {
        shapesSeen = GetComponent<Shape>() != nullptr;
        selvesSeen = GetComponent<LooksAtTheEnd>() != nullptr;
    }
};

// Many component types, every other one a kind whose component part sits behind another base (a
// cast to it moves the pointer): the answers of casts are remembered per exact type and must not be
// handed to another type.
struct Pokeable {
    virtual ~Pokeable() = default;
    int pokes = 0;
};
struct Mixed : Pokeable, Component {};
template <int N>
struct Kind : Component {};
template <int N>
struct MixedKind final : Mixed {};

template <int N>
void AskForTheMixedKinds() {
    GameObject& go = CreateGameObject("go");
    if constexpr (N % 2 == 1) {
        auto& c = go.AddComponent<MixedKind<N>>();
        Mixed* found = go.GetComponent<Mixed>();
        ASSERT_EQ(found, &c) << N;
        ++found->pokes;
        EXPECT_EQ(c.pokes, 1) << N;
        EXPECT_EQ(go.GetComponents<Mixed>(), (std::vector<Mixed*>{&c})) << N;
    } else {
        go.AddComponent<Kind<N>>();
        EXPECT_EQ(go.GetComponent<Mixed>(), nullptr) << N;
    }
    EXPECT_EQ(go.GetComponent<Shape>(), nullptr) << N;
}
template <int... N>
void AskEachKind(std::integer_sequence<int, N...>) {
    (AskForTheMixedKinds<N>(), ...);
}

TEST(EngineComponents, CastsAnswerByEachComponentsOwnTypeAndFindTheComponentWhereverItSits) {
    Engine e;
    // Twice over: the second round is answered from what the first remembered, with forty types
    // sharing the places it is kept in.
    AskEachKind(std::make_integer_sequence<int, 40>{});
    AskEachKind(std::make_integer_sequence<int, 40>{});
}

TEST(EngineComponents, LookupsFollowAddsAndDestructionsAndFindBaseClassesInAttachOrder) {
    Engine e;
    GameObject& go = CreateGameObject("go");
    EXPECT_EQ(go.GetComponent<Shape>(), nullptr);  // a miss, asked before the components come
    EXPECT_EQ(go.GetComponent<Label>(), nullptr);
    Circle& circle = go.AddComponent<Circle>();
    Square& square = go.AddComponent<Square>();
    EXPECT_EQ(go.GetComponent<Shape>(), &circle);  // the first that is a Shape, not the first exact one
    EXPECT_EQ(go.GetComponent<Square>(), &square);
    EXPECT_EQ(go.GetComponent<Component>(), &circle);
    EXPECT_EQ(go.GetComponent<Label>(), nullptr);
    Label& label = go.AddComponent<Label>();
    EXPECT_EQ(go.GetComponent<Label>(), &label);  // the earlier miss is not kept
    EXPECT_EQ(go.GetComponents<Shape>(), (std::vector<Shape*>{&circle, &square}));

    Destroy(circle);  // at once out of the lookups, though it stays until the frame ends
    EXPECT_EQ(go.GetComponent<Shape>(), &square);
    EXPECT_EQ(go.GetComponent<Circle>(), nullptr);
    e.Step(1.0f / 60);
    EXPECT_EQ(go.GetComponent<Shape>(), &square);
    EXPECT_EQ(go.components().size(), 2u);
    Circle& second = go.AddComponent<Circle>();
    EXPECT_EQ(go.GetComponent<Shape>(), &square);
    EXPECT_EQ(go.GetComponent<Circle>(), &second);
    Destroy(square);
    EXPECT_EQ(go.GetComponent<Shape>(), &second);
    EXPECT_EQ(go.GetComponent<Square>(), nullptr);

    // While the whole object goes, its components find none of its components.
    GameObject& doomed = CreateGameObject("doomed");
    doomed.AddComponent<Square>();
    doomed.AddComponent<LooksAtTheEnd>();
    EXPECT_NE(doomed.GetComponent<Shape>(), nullptr);  // asked, so remembered, before it goes
    EXPECT_NE(doomed.GetComponent<LooksAtTheEnd>(), nullptr);
    Destroy(doomed);
    e.Step(1.0f / 60);
    EXPECT_EQ(LooksAtTheEnd::shapesSeen, 0);
    EXPECT_EQ(LooksAtTheEnd::selvesSeen, 0);
}

TEST_F(EngineLifecycle, SceneLoadKeepsOnlySurvivors) {
    Engine e;
    e.SetBuildList({SceneDef{"zero", [] { CreateGameObject("scene-object"); }}, SceneDef{"one", nullptr}});
    e.LoadSceneImmediate(0);
    GameObject& keeper = CreateGameObject("keeper");
    DontDestroyOnLoad(keeper);
    Ref<GameObject> sceneObj = e.Find("scene-object");
    ASSERT_TRUE(sceneObj);
    SceneManager::LoadScene(1);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 0);  // at the frame boundary, not before
    e.Step(0.02f);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 1);
    EXPECT_FALSE(sceneObj);
    EXPECT_NE(e.Find("keeper"), nullptr);
}

TEST(EngineScenes, AsyncLoadHoldsAtNinetyPercentUntilActivationAllowed) {
    Engine e;
    int built = 0;
    e.SetBuildList({SceneDef{"a", nullptr}, SceneDef{"b", [&] { ++built; }}});
    auto op = SceneManager::LoadSceneAsync(1);
    op->allowSceneActivation = false;
    e.RunFrames(10);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(built, 0);
    op->allowSceneActivation = true;
    e.Step(0.02f);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 1);
}

TEST(EngineScenes, LoadingAnIndexOutsideTheBuildListKeepsTheSceneAndLogs) {
    Engine e;
    e.SetBuildList({SceneDef{"only", nullptr}});
    e.LoadSceneImmediate(0);
    SceneManager::LoadScene(5);
    e.Step(0.02f);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 0);
    EXPECT_TRUE(Debug::Contains("build index 5"));
}

struct Counter : Component {
    int fixed = 0;
    void FixedUpdate() override { ++fixed; }
};

TEST(EngineTime, FixedStepCountFollowsScaledTime) {
    struct Case {
        float dt;
        int frames;
        float scale;
        int steps;
    };
    const Case cases[] = {
        {1.0f / 60, 60, 1.0f, 50}, {0.02f, 10, 1.0f, 10}, {0.05f, 4, 1.0f, 10},
        {0.02f, 10, 0.5f, 5},      {0.02f, 10, 0.0f, 0},  {1.0f, 1, 1.0f, 16},  // long frames are capped at 1/3 s
    };
    for (const Case& c : cases) {
        Engine e;
        Counter& counter = CreateGameObject().AddComponent<Counter>();
        Time::SetTimeScale(c.scale);
        e.RunFrames(c.frames, c.dt);
        EXPECT_EQ(counter.fixed, c.steps) << "dt " << c.dt << " frames " << c.frames << " scale " << c.scale;
    }
}

TEST(EngineStatics, AppStaticStartsFreshWithEachApplication) {
    static AppStatic<int> counter(7);
    {
        Engine e;
        EXPECT_EQ(counter.get(), 7);
        counter = 12;
        EXPECT_EQ(counter.get(), 12);
    }
    Engine e2;
    EXPECT_EQ(counter.get(), 7);
}

struct Built : Component {
    int childrenAtAwake = -1;
    void Awake() override { childrenAtAwake = transform().childCount(); }
};

TEST(EngineTemplates, InstanceIsNamedCloneAndAwakesAfterItsTreeIsBuilt) {
    Engine e;
    auto t = MakeTemplate("Bullet", [](GameObject& root) {
        root.AddComponent<Built>();
        GameObject& child = CreateGameObject("tip");
        child.transform().SetParent(&root.transform(), false);
    });
    GameObject& a = Instantiate(t, Vector3{1, 2, 3}, Quaternion::identity());
    EXPECT_EQ(a.name, "Bullet(Clone)");
    EXPECT_EQ(a.GetComponent<Built>()->childrenAtAwake, 1);
    EXPECT_EQ(a.transform().position(), (Vector3{1, 2, 3}));
    GameObject& copy = Instantiate(a);
    EXPECT_EQ(copy.name, "Bullet(Clone)(Clone)");
    EXPECT_NE(copy.GetComponent<Built>(), nullptr);
}

TEST(EngineTransforms, ParentingKeepsWorldPoseAndYawTurnsRight) {
    Engine e;
    GameObject& parent = CreateGameObject("p");
    parent.transform().localPosition = {10, 0, 0};
    parent.transform().localRotation = Quaternion::Euler(0, 90, 0);
    GameObject& child = CreateGameObject("c");
    child.transform().localPosition = {10, 0, 5};
    child.transform().SetParent(&parent.transform());
    Vector3 p = child.transform().position();
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.z, 5, 1e-4);
    Vector3 f = parent.transform().forward();
    EXPECT_NEAR(f.x, 1, 1e-5);  // a positive yaw turns from +Z toward +X
    EXPECT_NEAR(f.z, 0, 1e-5);
    parent.transform().SetPosition({0, 0, 0});
    // The child sits at local (-5, 0, 0), which the parent's yaw puts at world +Z.
    EXPECT_NEAR(child.transform().position().x, 0, 1e-4);
    EXPECT_NEAR(child.transform().position().z, 5, 1e-4);
}

// A world rotation once asked for follows every later change of the chain above it (the grandparent
// turned, the child's own turn, a move to another parent), to the bit of working it out afresh.
TEST(EngineTransforms, WorldRotationFollowsEveryChangeAboveIt) {
    Engine e;
    GameObject& top = CreateGameObject("top");
    GameObject& mid = CreateGameObject("mid");
    GameObject& leaf = CreateGameObject("leaf");
    GameObject& other = CreateGameObject("other");
    mid.transform().SetParent(&top.transform());
    leaf.transform().SetParent(&mid.transform());
    mid.transform().localRotation = Quaternion::Euler(0, 30, 0);
    leaf.transform().localRotation = Quaternion::Euler(10, 0, 0);
    other.transform().localRotation = Quaternion::Euler(0, 0, 45);
    auto fresh = [](const Transform& t) {
        std::vector<const Transform*> chain;
        for (const Transform* at = &t; at; at = at->parent()) chain.push_back(at);
        Quaternion r = chain.back()->localRotation;
        for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) r = (r * (*it)->localRotation).normalized();
        return r;
    };
    EXPECT_EQ(leaf.transform().rotation(), fresh(leaf.transform()));
    top.transform().localRotation = Quaternion::Euler(0, 90, 0);
    EXPECT_EQ(leaf.transform().rotation(), fresh(leaf.transform()));
    leaf.transform().localRotation = Quaternion::Euler(0, 0, 20);
    EXPECT_EQ(leaf.transform().rotation(), fresh(leaf.transform()));
    leaf.transform().SetParent(&other.transform(), false);
    EXPECT_EQ(leaf.transform().rotation(), fresh(leaf.transform()));
    EXPECT_NEAR(leaf.transform().up().x, -std::sin(65.0f * Mathf::Deg2Rad), 1e-5f);  // 45 + 20 degrees about Z
}

// A leaf's pose stamp stays while nothing in its chain changes and is new after any change above or
// in it, including a move to another parent that stands as still as the old one.
TEST(EngineTransforms, PoseStampChangesExactlyWhenTheChainDoes) {
    Engine e;
    GameObject& top = CreateGameObject("top");
    GameObject& mid = CreateGameObject("mid");
    GameObject& leaf = CreateGameObject("leaf");
    GameObject& below = CreateGameObject("below");
    GameObject& sibling = CreateGameObject("sibling");
    GameObject& other = CreateGameObject("other");
    mid.transform().SetParent(&top.transform());
    leaf.transform().SetParent(&mid.transform());
    below.transform().SetParent(&leaf.transform());
    sibling.transform().SetParent(&mid.transform());
    Transform& t = leaf.transform();
    struct Step {
        const char* what;
        std::function<void()> change;
        bool changes;
        bool belowChanges;  // what hangs below follows it
    };
    const Step steps[] = {
        {"asked again", [] {}, false, false},
        {"the top moved", [&] { top.transform().localPosition.x += 1; }, true, true},
        {"the middle turned", [&] { mid.transform().localRotation = Quaternion::Euler(0, 30, 0); }, true, true},
        {"the top scaled",
         [&] {
             top.transform().localScale = {2, 2, 2};
         },
         true, true},
        {"its own scale", [&] { t.localScale.y = 3; }, true, true},
        {"its own position",
         [&] {
             t.SetPosition({1, 2, 3});
         },
         true, true},
        {"the same value written", [&] { t.localPosition = t.localPosition; }, false, false},
        {"moved and moved back",
         [&] {
             const Vector3 was = t.localPosition;
             t.localPosition.z += 5;
             (void)t.poseStamp();
             t.localPosition = was;
         },
         true, true},
        {"moved, put back unasked",
         [&] {
             const Vector3 was = t.localPosition;
             t.localPosition.z += 5;
             t.localPosition = was;
         },
         false, false},
        {"a sibling moved",
         [&] {
             sibling.transform().localPosition = {9, 9, 9};
         },
         false, false},
        {"a child moved",
         [&] {
             below.transform().localPosition = {7, 7, 7};
         },
         false, true},
        {"under a still parent", [&] { t.SetParent(&other.transform(), false); }, true, true},
        {"back under the old one", [&] { t.SetParent(&mid.transform(), false); }, true, true},
        {"made a root", [&] { t.SetParent(nullptr, false); }, true, true},
    };
    std::uint64_t stamp = t.poseStamp(), belowStamp = below.transform().poseStamp();
    for (const Step& s : steps) {
        s.change();
        const std::uint64_t now = t.poseStamp(), belowNow = below.transform().poseStamp();
        EXPECT_EQ(t.PoseChangedSince(stamp), s.changes) << s.what;
        EXPECT_EQ(below.transform().PoseChangedSince(belowStamp), s.belowChanges) << s.what;
        if (s.changes) {
            EXPECT_GT(now, stamp) << s.what;
        }
        stamp = now;
        belowStamp = belowNow;
    }
}

// Within a hold each stamp is worked out once; a change made between holds is seen by the next hold
// and by any ask after the last one ended.
TEST(EngineTransforms, HeldPoseStampsSeeChangesMadeBetweenHolds) {
    Engine e;
    GameObject& top = CreateGameObject("top");
    GameObject& leaf = CreateGameObject("leaf");
    leaf.transform().SetParent(&top.transform());
    Transform& t = leaf.transform();
    std::uint64_t stamp = 0;
    {
        const Transform::PoseStampsHeld held;
        stamp = t.poseStamp();
        EXPECT_EQ(t.poseStamp(), stamp);
    }
    top.transform().localPosition.x += 1;
    {
        const Transform::PoseStampsHeld held;
        EXPECT_TRUE(t.PoseChangedSince(stamp)) << "a change between holds";
        stamp = t.poseStamp();
        {
            const Transform::PoseStampsHeld inner;
            EXPECT_EQ(t.poseStamp(), stamp);
        }
        EXPECT_EQ(t.poseStamp(), stamp);
    }
    top.transform().localPosition.x += 1;
    EXPECT_TRUE(t.PoseChangedSince(stamp)) << "a change after the holds ended";
}

TEST(EngineMath, EulerAnglesRoundTrip) {
    const Vector3 cases[] = {{0, 0, 0}, {0, 90, 0}, {0, 270, 0}, {30, 45, 10}, {0, 180, 0}, {350, 10, 5}};
    for (Vector3 c : cases) {
        Vector3 back = Quaternion::Euler(c).eulerAngles();
        Quaternion q1 = Quaternion::Euler(c), q2 = Quaternion::Euler(back);
        EXPECT_LT(Quaternion::Angle(q1, q2), 0.01f) << c.x << "," << c.y << "," << c.z;
        EXPECT_GE(back.y, 0.0f);
        EXPECT_LT(back.y, 360.0f);
    }
    EXPECT_NEAR(Quaternion::Euler(0, -90, 0).eulerAngles().y, 270, 1e-3);
}

TEST(EngineCallbacks, RemovalDuringInvokeIsSafeAndByIdentity) {
    Delegate<void(int)> d;
    std::vector<std::string> calls;
    int a = 0, b = 0;
    d.Add(&a, [&](int v) {
        calls.push_back("a" + std::to_string(v));
        d.Remove(&b);
    });
    d.Add(&b, [&](int v) { calls.push_back("b" + std::to_string(v)); });
    d.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1"}));
    EXPECT_TRUE(d.HasListeners());
    d.Remove(&a);
    EXPECT_FALSE(d.HasListeners());
    d.Invoke(2);
    EXPECT_EQ(calls.size(), 1u);
}

}  // namespace

namespace {

std::vector<std::string> g_systemLog;

// Two systems that log their frame hooks; their places come from the declared order.
struct EarlySystem : engine::EngineSystem {
    static constexpr engine::SystemOrder kOrder = engine::SystemOrder::Physics;
    explicit EarlySystem(engine::Engine&) {}
    void OnAfterUpdate() override { g_systemLog.push_back("early"); }
};
struct LateSystem : engine::EngineSystem {
    static constexpr engine::SystemOrder kOrder = engine::SystemOrder::Animators;
    explicit LateSystem(engine::Engine& e) : engine_(e) {}
    // The first pass makes the early system: it runs from the next frame, in its declared place.
    void OnAfterUpdate() override {
        g_systemLog.push_back("late");
        engine_.GetSystem<EarlySystem>();
    }
    engine::Engine& engine_;
};

TEST(EngineSystems, RunInTheirDeclaredOrderWhateverOrderTheyWereMadeIn) {
    g_systemLog.clear();
    engine::Engine e;
    e.GetSystem<LateSystem>();
    e.Step(1.0f / 60);
    e.Step(1.0f / 60);
    EXPECT_EQ(g_systemLog, (std::vector<std::string>{"late", "early", "late"}));
}

}  // namespace
