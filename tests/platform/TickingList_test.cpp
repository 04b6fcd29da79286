// The list an engine system ticks its components from: listed once however often a component starts,
// left at the next sweep once stopped or destroyed, and a component started during a pass joins it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/Engine.h"
#include "platform/TickingList.h"

namespace {

struct Ticker : engine::Component {
    engine::TickEntry tick_;
    int ticks = 0;
};
using List = engine::TickingList<Ticker, &Ticker::tick_>;

TEST(TickingList, ListsOnceDropsStoppedAndDestroyedAndTicksLateJoinersInThePass) {
    engine::Engine e;
    Ticker& a = engine::CreateGameObject("a").AddComponent<Ticker>();
    Ticker& b = engine::CreateGameObject("b").AddComponent<Ticker>();
    Ticker& c = engine::CreateGameObject("c").AddComponent<Ticker>();
    List list;
    list.Start(a);
    List::Stop(a);
    list.Start(a);  // started again before the sweep: still one entry
    list.Start(b);
    list.Sweep();
    EXPECT_EQ(list.items().size(), 2u);

    engine::Destroy(b.gameObject());
    e.Step(1.0f / 60);
    list.Sweep();
    ASSERT_EQ(list.items().size(), 1u);

    // A stopped component leaves at the sweep and comes back when it starts again.
    List::Stop(a);
    list.Sweep();
    EXPECT_TRUE(list.items().empty());
    list.Start(a);
    int passes = 0;
    list.ForEach([&](Ticker& t) {
        ++t.ticks;
        if (++passes == 1) list.Start(c);
    });
    EXPECT_EQ(a.ticks, 1);
    EXPECT_EQ(c.ticks, 1) << "a component started during the pass ticks in it";
}

TEST(TickingList, OneFreedSinceTheLastSweepIsPassedOver) {
    engine::Engine e;
    Ticker& a = engine::CreateGameObject("a").AddComponent<Ticker>();
    Ticker& b = engine::CreateGameObject("b").AddComponent<Ticker>();
    Ticker& c = engine::CreateGameObject("c").AddComponent<Ticker>();
    List list;
    list.Start(a);
    list.Start(b);
    list.Sweep();
    engine::Destroy(b.gameObject());
    e.Step(1.0f / 60);  // b is freed at the end of this frame
    list.Start(c);
    std::vector<Ticker*> reached;
    list.ForEach([&](Ticker& t) { reached.push_back(&t); });
    EXPECT_EQ(reached, (std::vector<Ticker*>{&a, &c}));
}

}  // namespace
