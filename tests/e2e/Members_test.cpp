// Crowd members as the shipped member template makes them, in a level scene assembled from a level
// file: they stand apart on the road and wear the model of the crowd's age, also after it changes.
#include <gtest/gtest.h>

#include "content/GameContent.h"
#include "crowd/Spawner.h"
#include "evolution/Character.h"
#include "evolution/CharacterBody.h"
#include "evolution/CharacterSO.h"
#include "evolution/YearManager.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Physics.h"
#include "platform/Render.h"

namespace {

class Members : public ::testing::Test {
  protected:
    void SetUp() override {
        content::GameContent c = content::LoadGameContent([](const std::string& relative) {
            return engine::ReadTextFile(std::string(ERACROWD_ASSETS_DIR) + "/" + relative);
        });
        const std::string file = std::string(ERACROWD_TESTS_DIR) + "/levels/grow.json";
        c.PlayFirst(content::ParseLevel(engine::ReadTextFile(file), file));
        engine::EngineConfig config;
        config.dataDir = data.path().string();
        app = std::make_unique<engine::Engine>(config);
        app->SetBuildList(content::MakeScenes(c));
        app->LoadSceneImmediate(0);
        app->RunFrames(10);
    }

    // The model each member shows, by age name; "" for a member showing none.
    std::vector<std::string> ShownAges() {
        std::vector<std::string> out;
        for (CharacterBody* body : app->FindObjectsOfType<CharacterBody>()) {
            const engine::GameObject* shown = body->activeType.get();
            const Character* character =
                shown && shown->activeInHierarchy() ? shown->GetComponent<Character>() : nullptr;
            // A mesh body shows its own figure in place of the shared one; an ordinary body wears its parts
            // on the shared one.
            const auto* look = shown ? shown->GetComponent<engine::SkinnedMeshRenderer>() : nullptr;
            const bool shared = body->renderer && body->renderer->enabled();
            const bool visible =
                look ? look->enabled() && !shared : shared && shown && shown->GetComponent<engine::MeshRenderer>();
            out.push_back(character && visible
                              ? std::string(engine::EnumNames<YearManager::Age>::names[static_cast<std::size_t>(
                                    character->characterSO->age)])
                              : "");
        }
        return out;
    }

    engine::ScopedTempDir data{"eracrowd-members"};
    std::unique_ptr<engine::Engine> app;
};

TEST_F(Members, NewMembersStandApartAndWearTheCrowdsAge) {
    Spawner::I().AddNewStack(11);
    app->RunSeconds(1.0f, 60.0f);
    std::vector<engine::Vector3> feet;
    for (CharacterBody* body : app->FindObjectsOfType<CharacterBody>()) feet.push_back(body->transform().position());
    ASSERT_EQ(feet.size(), 12u);
    float closest = 1e9f;
    for (std::size_t i = 0; i < feet.size(); ++i)
        for (std::size_t j = i + 1; j < feet.size(); ++j)
            closest = std::min(closest, engine::Vector3::Distance(feet[i], feet[j]));
    EXPECT_GT(closest, 0.5f) << "members are pushed apart by their capsules (0.6 across)";
    EXPECT_EQ(ShownAges(), std::vector<std::string>(12, "FirstAge"));

    YearManager::I().IncreaseYear(300);
    ASSERT_EQ(YearManager::I().currentAge, YearManager::Age::FourthAge);
    EXPECT_EQ(ShownAges(), std::vector<std::string>(12, "FourthAge"));

    // One that joins now wears the new age from its first frame.
    Spawner::I().AddNewStack(1);
    app->RunFrames(2);
    EXPECT_EQ(ShownAges(), std::vector<std::string>(13, "FourthAge"));
}

}  // namespace
