// The lists the window draws from: after every kind of change (a component added, switched off and on,
// destroyed, its object's parent deactivated and reactivated, a second one added to an older object)
// each list holds exactly the switched-on components a search of the scene finds, in the same order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DrawnLists.h"
#include "platform/Engine.h"
#include "platform/Particles.h"
#include "platform/Render.h"
#include "platform/RenderLine.h"
#include "platform/UI.h"

namespace {

using namespace engine;

struct Renderers {
    using Added = MeshRenderer;
    using Other = LineRenderer;  // a different kind listed with them
    using Listed = Renderer;
    static std::vector<Renderer*> Items(DrawnLists& l) { return l.renderers.Items(); }
};
struct Particles {
    using Added = ParticleSystem;
    using Other = ParticleSystem;
    using Listed = ParticleSystem;
    static std::vector<ParticleSystem*> Items(DrawnLists& l) { return l.particles.Items(); }
};
struct Texts {
    using Added = Text;
    using Other = Text;
    using Listed = Text;
    static std::vector<Text*> Items(DrawnLists& l) { return l.texts.Items(); }
};
struct Canvases {
    using Added = Canvas;
    using Other = Canvas;
    using Listed = Canvas;
    static std::vector<Canvas*> Items(DrawnLists& l) { return l.canvases.Items(); }
};

template <typename Kind>
class DrawnList : public ::testing::Test {
  protected:
    using Listed = typename Kind::Listed;
    // What a search of the scene finds that is switched on.
    std::vector<Listed*> Searched() {
        std::vector<Listed*> out;
        for (Listed* c : e.FindObjectsOfType<Listed>())
            if (c->enabled()) out.push_back(c);
        return out;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (Listed* c : Kind::Items(e.GetSystem<DrawnLists>())) out.push_back(c->gameObject().name);
        return out;
    }
    void Expect(const std::vector<std::string>& names, const char* step) {
        EXPECT_EQ(Names(), names) << step;
        EXPECT_EQ(Kind::Items(e.GetSystem<DrawnLists>()), Searched()) << step << ": not what a search finds";
    }
    Engine e;
};

using Kinds = ::testing::Types<Renderers, Particles, Texts, Canvases>;
TYPED_TEST_SUITE(DrawnList, Kinds);

TYPED_TEST(DrawnList, HoldsWhatIsSwitchedOnInTheScenesOrder) {
    using Added = typename TypeParam::Added;
    GameObject& root = CreateGameObject("root");
    GameObject& a = CreateGameObject("a");
    a.transform().SetParent(&root.transform());
    GameObject& b = CreateGameObject("b");
    GameObject& c = CreateGameObject("c");
    Added& onA = a.AddComponent<Added>();
    Added& onC = c.AddComponent<Added>();
    auto& onB = b.AddComponent<typename TypeParam::Other>();  // added after c's, listed before it
    this->Expect({"a", "b", "c"}, "added");

    onC.SetEnabled(false);
    this->Expect({"a", "b"}, "c's switched off");
    onA.SetEnabled(false);
    onA.SetEnabled(true);
    this->Expect({"a", "b"}, "a's switched off and on between two reads");
    onC.SetEnabled(true);
    this->Expect({"a", "b", "c"}, "c's switched on again: back in its place");

    root.SetActive(false);
    this->Expect({"b", "c"}, "a's parent deactivated");
    onA.SetEnabled(false);
    root.SetActive(true);
    this->Expect({"b", "c"}, "the parent reactivated with a's switched off");
    onA.SetEnabled(true);
    this->Expect({"a", "b", "c"}, "a's switched on under an active parent");

    Destroy(onB);
    this->Expect({"a", "b", "c"}, "b's being destroyed (a search still finds it this frame)");
    this->e.Step(1.0f / 60);
    this->Expect({"a", "c"}, "b's destroyed");
    Destroy(c);
    this->Expect({"a"}, "c's object being destroyed");
    this->e.Step(1.0f / 60);
    this->Expect({"a"}, "c's object destroyed");

    // A later object first, then a second component on the oldest one: it comes right after a's.
    CreateGameObject("d").AddComponent<Added>();
    root.AddComponent<Added>();
    a.AddComponent<Added>();
    this->Expect({"root", "a", "a", "d"}, "added later to older objects");
    a.SetActive(false);
    b.AddComponent<Added>();
    this->Expect({"root", "b", "d"}, "a deactivated, b given one again");
}

}  // namespace
