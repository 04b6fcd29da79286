#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/Engine.h"
#include "platform/Routine.h"

using namespace engine;

namespace {

struct Host : Component {};

Routine Tick(int& n, float seconds) {
    for (;;) {
        co_await WaitForSeconds{seconds};
        ++n;
    }
}

Routine TickReal(int& n, float seconds) {
    for (;;) {
        co_await WaitForSecondsRealtime{seconds};
        ++n;
    }
}

TEST(Routines, RunAtOnceUntilTheFirstWait) {
    Engine e;
    Host& h = CreateGameObject().AddComponent<Host>();
    int steps = 0;
    auto body = [](int& s) -> Routine {
        ++s;
        co_await NextFrame{};
        ++s;
    };
    auto handle = h.StartCoroutine(body(steps));
    EXPECT_EQ(steps, 1);
    e.Step(0.02f);
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(handle->IsRunning());
}

TEST(Routines, GameTimeWaitsStopAtTimeScaleZeroWhileRealTimeWaitsGoOn) {
    Engine e;
    Host& h = CreateGameObject().AddComponent<Host>();
    int game = 0, real = 0;
    h.StartCoroutine(Tick(game, 1.0f));
    h.StartCoroutine(TickReal(real, 1.0f));
    e.RunSeconds(2.01f);
    EXPECT_EQ(game, 2);
    EXPECT_EQ(real, 2);
    Time::SetTimeScale(0);
    e.RunSeconds(3.0f);
    EXPECT_EQ(game, 2);
    EXPECT_EQ(real, 5);
}

// A short wait beside a long one, on either clock: each resumes when its own time comes.
TEST(Routines, ClockWaitsOfDifferentLengthsEachResumeOnTime) {
    for (auto* tick : {&Tick, &TickReal}) {
        Engine e;
        Host& h = CreateGameObject().AddComponent<Host>();
        int slow = 0, fast = 0;
        h.StartCoroutine(tick(slow, 1.0f));
        h.StartCoroutine(tick(fast, 0.3f));
        e.RunSeconds(1.05f);
        EXPECT_EQ(slow, 1);
        EXPECT_EQ(fast, 3);
    }
}

TEST(Routines, EndWithTheirObjectAndStopByHandle) {
    Engine e;
    GameObject& go = CreateGameObject();
    Host& h = go.AddComponent<Host>();
    int a = 0, b = 0;
    h.StartCoroutine(Tick(a, 0.1f));
    auto hb = h.StartCoroutine(Tick(b, 0.1f));
    e.RunSeconds(0.35f);
    EXPECT_EQ(a, 3);
    h.StopCoroutine(hb);
    e.RunSeconds(0.2f);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(a, 5);
    go.SetActive(false);
    go.SetActive(true);  // reactivation does not bring routines back
    e.RunSeconds(0.5f);
    EXPECT_EQ(a, 5);
    h.StartCoroutine(Tick(a, 0.1f));
    Destroy(go);
    e.RunSeconds(0.5f);
    EXPECT_EQ(e.routines().RunningCount(), 0u);
}

// What a stopped routine's frame holds is let go of in the frame's next pass, even while every other
// routine still waits.
TEST(Routines, AStoppedRoutineLetsGoOfItsFrameInTheNextPass) {
    Engine e;
    Host& h = CreateGameObject().AddComponent<Host>();
    int n = 0;
    h.StartCoroutine(Tick(n, 5.0f));
    auto held = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = held;
    auto body = [](std::shared_ptr<int> p) -> Routine {
        co_await WaitForSeconds{10.0f};
        ++*p;
    };
    auto handle = h.StartCoroutine(body(std::move(held)));
    e.Step(0.02f);
    EXPECT_FALSE(watch.expired());
    h.StopCoroutine(handle);
    e.Step(0.02f);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(e.routines().RunningCount(), 1u);
}

// A fixed-step routine that moves another routine's object out of the active tree ends that routine
// before its turn in the same pass.
TEST(Routines, AFixedStepRoutineThatTakesAnotherOutOfTheActiveTreeEndsItBeforeItsTurn) {
    Engine e;
    GameObject& off = CreateGameObject("off");
    off.SetActive(false);
    Host& a = CreateGameObject("a").AddComponent<Host>();
    GameObject& bo = CreateGameObject("b");
    Host& b = bo.AddComponent<Host>();
    bool move = false;
    int steps = 0;
    auto mover = [](bool& go, Transform& t, Transform& under) -> Routine {
        for (;;) {
            co_await WaitForFixedUpdate{};
            if (go) t.SetParent(&under);
            go = false;
        }
    };
    auto counter = [](int& n) -> Routine {
        for (;;) {
            co_await WaitForFixedUpdate{};
            ++n;
        }
    };
    a.StartCoroutine(mover(move, bo.transform(), off.transform()));
    b.StartCoroutine(counter(steps));
    e.RunFrames(3, 0.02f);
    const int before = steps;
    EXPECT_GE(before, 2);
    move = true;
    e.Step(0.02f);
    EXPECT_EQ(steps, before);
    EXPECT_EQ(e.routines().RunningCount(), 1u);
}

// Stops a host's routines from its Update, after the frame's fixed steps, when told.
struct Stopper : Component {
    Component* host = nullptr;
    bool now = false;
    void Update() override {
        if (now) host->StopAllCoroutines();
        now = false;
    }
};

// Fixed-step routines go on at every step around one of them that was stopped and let go of
// between two fixed steps.
TEST(Routines, FixedStepRoutinesGoOnPastOneStoppedAndLetGoOf) {
    Engine e;
    Host& h = CreateGameObject("h").AddComponent<Host>();
    Host& k = CreateGameObject("k").AddComponent<Host>();
    Stopper& stopper = CreateGameObject("stopper").AddComponent<Stopper>();
    stopper.host = &h;
    auto counter = [](int& n) -> Routine {
        for (;;) {
            co_await WaitForFixedUpdate{};
            ++n;
        }
    };
    int stopped = 0, kept = 0;
    h.StartCoroutine(counter(stopped));  // its handle is not kept: the scheduler holds it alone
    k.StartCoroutine(counter(kept));
    e.RunFrames(2, 0.02f);
    stopper.now = true;
    e.RunFrames(3, 0.02f);
    EXPECT_EQ(stopped, 3);
    EXPECT_EQ(kept, 5);
    EXPECT_EQ(e.routines().RunningCount(), 1u);
}

TEST(Routines, StopAllEndsEveryOneOfItsOwnAndNoOneElses) {
    // Interleaved with another component's, one started and finished at once, and a second stop in
    // the same frame: stopping counts what the component holds, so none of these may throw it off.
    Engine e;
    Host& a = CreateGameObject().AddComponent<Host>();
    Host& b = CreateGameObject().AddComponent<Host>();
    int na1 = 0, na2 = 0, nb = 0;
    auto instant = []() -> Routine { co_return; };
    a.StartCoroutine(Tick(na1, 0.1f));
    b.StartCoroutine(Tick(nb, 0.1f));
    a.StartCoroutine(instant());
    a.StartCoroutine(Tick(na2, 0.1f));
    b.StartCoroutine(instant());
    a.StopAllCoroutines();
    a.StopAllCoroutines();
    e.RunSeconds(0.35f);
    EXPECT_EQ(na1 + na2, 0);
    EXPECT_EQ(nb, 3);
    a.StartCoroutine(Tick(na1, 0.1f));  // a fresh start after the stop runs
    e.RunSeconds(0.25f);
    EXPECT_EQ(na1, 2);
    EXPECT_EQ(e.routines().RunningCount(), 2u);
}

TEST(Routines, StopAllStillReachesTheRestAfterSomeEndedOnTheirOwn) {
    // A component's routines end in any order (here its second, then its third); stopping all
    // afterwards must still find the first and one started since.
    Engine e;
    Host& a = CreateGameObject().AddComponent<Host>();
    int forever = 0, later = 0, ended = 0;
    auto after = [](float seconds, int& done) -> Routine {
        co_await WaitForSeconds{seconds};
        ++done;
    };
    a.StartCoroutine(Tick(forever, 0.1f));
    a.StartCoroutine(after(0.15f, ended));
    a.StartCoroutine(after(0.35f, ended));
    e.RunSeconds(0.45f);
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(forever, 4);
    a.StartCoroutine(Tick(later, 0.1f));
    a.StopAllCoroutines();
    e.RunSeconds(0.3f);
    EXPECT_EQ(forever, 4);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(e.routines().RunningCount(), 0u);
}

TEST(Routines, NestedRoutinesConditionsAndPhaseWaits) {
    Engine e;
    Host& h = CreateGameObject().AddComponent<Host>();
    bool flag = false;
    std::vector<std::string> order;
    auto inner = [](std::vector<std::string>& o) -> Routine {
        co_await WaitForSeconds{0.1f};
        o.push_back("inner");
    };
    auto outer = [&](std::vector<std::string>& o) -> Routine {
        co_await inner(o);
        o.push_back("after inner");
        co_await WaitUntil{[&] { return flag; }};
        o.push_back("flag");
        co_await WaitForFixedUpdate{};
        o.push_back("fixed");
        co_await WaitForEndOfFrame{};
        o.push_back("end of frame");
    };
    auto handle = h.StartCoroutine(outer(order));
    e.RunSeconds(0.5f);
    EXPECT_EQ(order, (std::vector<std::string>{"inner", "after inner"}));
    flag = true;
    e.RunFrames(3, 0.02f);
    EXPECT_EQ(order, (std::vector<std::string>{"inner", "after inner", "flag", "fixed", "end of frame"}));
    EXPECT_FALSE(handle->IsRunning());
}

TEST(Routines, EndWhenTheirObjectIsMovedUnderAnInactiveParentAndNothingElseHappens) {
    Engine e;
    GameObject& off = CreateGameObject("Off");
    off.SetActive(false);
    GameObject& mover = CreateGameObject("Mover");
    int moved = 0, stayed = 0;
    auto hm = mover.AddComponent<Host>().StartCoroutine(Tick(moved, 0.1f));
    CreateGameObject("Stayer").AddComponent<Host>().StartCoroutine(Tick(stayed, 0.1f));
    e.RunSeconds(0.25f);
    mover.transform().SetParent(&off.transform(), false);
    e.RunSeconds(0.3f);
    EXPECT_FALSE(hm->IsRunning());
    EXPECT_EQ(moved, 2);
    EXPECT_EQ(stayed, 5);
}

TEST(Routines, EndWhenTheirObjectLeavesTheActiveTreeOrAnotherIsFreed) {
    Engine e;
    GameObject& off = CreateGameObject("Off");
    off.SetActive(false);
    GameObject& mover = CreateGameObject("Mover");
    GameObject& stayer = CreateGameObject("Stayer");
    GameObject& doomed = CreateGameObject("Doomed");
    int moved = 0, stayed = 0, freed = 0;
    auto hm = mover.AddComponent<Host>().StartCoroutine(Tick(moved, 0.1f));
    auto hs = stayer.AddComponent<Host>().StartCoroutine(Tick(stayed, 0.1f));
    auto hd = doomed.AddComponent<Host>().StartCoroutine(Tick(freed, 0.1f));
    e.RunSeconds(0.25f);
    // Moved under an inactive parent: no switch of its own flag, the next pass ends it.
    mover.transform().SetParent(&off.transform(), false);
    Destroy(doomed);
    e.RunSeconds(0.3f);
    EXPECT_EQ(moved, 2);
    EXPECT_FALSE(hm->IsRunning());
    EXPECT_FALSE(hd->IsRunning());
    EXPECT_EQ(freed, 2);
    EXPECT_TRUE(hs->IsRunning()) << "another object freed ends no one else's routine";
    EXPECT_EQ(stayed, 5);
    EXPECT_EQ(e.routines().RunningCount(), 1u);
}

// Records, as its object is switched off, whether a routine is still running (and may switch
// another object off first).
struct Watcher : Component {
    std::shared_ptr<RoutineState> watched;
    GameObject* switchOff = nullptr;
    std::vector<bool> seen;
    void OnDisable() override {
        if (switchOff) switchOff->SetActive(false);
        seen.push_back(watched->IsRunning());
    }
};

GameObject& Child(GameObject& parent, const char* name) {
    GameObject& go = CreateGameObject(name);
    go.transform().SetParent(&parent.transform(), false);
    return go;
}

TEST(Routines, HooksLaterInASwitchOffSeeTheRoutinesBelowItEnded) {
    Engine e;
    int n = 0;
    GameObject& settle = CreateGameObject("Settle");
    settle.AddComponent<Host>().StartCoroutine(Tick(n, 1));
    settle.SetActive(false);  // every routine walked: none left to end
    // p -> a (watches b's routine), b (runs it): a's hooks run before b's object is reached.
    GameObject& p = CreateGameObject("P");
    GameObject& a = Child(p, "A");
    GameObject& b = Child(p, "B");
    a.AddComponent<Host>().StartCoroutine(Tick(n, 1));
    Watcher& late = b.AddComponent<Watcher>();
    late.watched = b.AddComponent<Host>().StartCoroutine(Tick(n, 1));
    p.SetActive(false);
    EXPECT_EQ(late.seen, std::vector<bool>{false}) << "ended when a's routines were";

    // q -> c (switches r off, then watches d's routine), d (runs it); c has no routines of its own,
    // so only r's switch-off can have ended d's.
    GameObject& q = CreateGameObject("Q");
    GameObject& c = Child(q, "C");
    GameObject& d = Child(q, "D");
    GameObject& r = CreateGameObject("R");
    r.AddComponent<Host>().StartCoroutine(Tick(n, 1));
    Watcher& inner = c.AddComponent<Watcher>();
    inner.switchOff = &r;
    inner.watched = d.AddComponent<Host>().StartCoroutine(Tick(n, 1));
    q.SetActive(false);
    EXPECT_EQ(inner.seen, std::vector<bool>{false}) << "an inner switch-off ends the outer one's routines too";
}

TEST(Routines, ASwitchOffEndsEveryRoutineWhoseOwnerCameToAnEndMeanwhile) {
    // Each way an owner can come to an end without a switch-off of its own; another object's
    // switch-off then ends its routine at once, as a pass would.
    const struct {
        const char* how;
        void (*act)(GameObject& owner, Host& host, GameObject& off, int& n, std::shared_ptr<RoutineState>& watched);
    } cases[] = {
        {"moved under an inactive parent",
         [](GameObject& owner, Host&, GameObject& off, int&, std::shared_ptr<RoutineState>&) {
             owner.transform().SetParent(&off.transform(), false);
         }},
        {"its component marked for destruction",
         [](GameObject&, Host& host, GameObject&, int&, std::shared_ptr<RoutineState>&) { Destroy(host); }},
        {"its object marked for destruction, then switched off",
         [](GameObject& owner, Host&, GameObject&, int&, std::shared_ptr<RoutineState>&) {
             Destroy(owner);
             GameObject& other = CreateGameObject("Other");
             int m = 0;
             other.AddComponent<Host>().StartCoroutine(Tick(m, 1));
             other.SetActive(false);  // a walk of every routine happens here
             owner.SetActive(false);
         }},
        {"started by a component marked for destruction",
         [](GameObject&, Host& host, GameObject&, int& n, std::shared_ptr<RoutineState>& watched) {
             Destroy(host);
             GameObject& other = CreateGameObject("Other");
             int m = 0;
             other.AddComponent<Host>().StartCoroutine(Tick(m, 1));
             other.SetActive(false);
             watched = host.StartCoroutine(Tick(n, 1));
         }},
    };
    for (const auto& k : cases) {
        Engine e;
        GameObject& off = CreateGameObject("Off");
        off.SetActive(false);
        GameObject& owner = CreateGameObject("Owner");
        Host& host = owner.AddComponent<Host>();
        int n = 0, m = 0;
        auto watched = host.StartCoroutine(Tick(n, 1));
        GameObject& trigger = CreateGameObject("Trigger");
        trigger.AddComponent<Host>().StartCoroutine(Tick(m, 1));
        GameObject& settle = CreateGameObject("Settle");
        settle.AddComponent<Host>().StartCoroutine(Tick(m, 1));
        settle.SetActive(false);  // every routine walked: none left to end
        k.act(owner, host, off, n, watched);
        ASSERT_TRUE(watched->IsRunning()) << k.how;
        trigger.SetActive(false);
        EXPECT_FALSE(watched->IsRunning()) << k.how;
    }
}

TEST(Routines, AnInactiveObjectCannotStartOne) {
    Engine e;
    GameObject& go = CreateGameObject();
    Host& h = go.AddComponent<Host>();
    go.SetActive(false);
    int n = 0;
    auto handle = h.StartCoroutine(Tick(n, 0.1f));
    EXPECT_FALSE(handle->IsRunning());
}

}  // namespace
