// The level-end formation: its count texts, where each enemy stands, the remote entry and its bounds,
// and the win once the crowd has arrived.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/EnemyBase.h"
#include "combat/LevelEndEnemyManager.h"
#include "content/ContentError.h"
#include "content/LevelFile.h"
#include "crowd/Spawner.h"
#include "framework/GameControl.h"
#include "framework/LevelManager.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/RemoteConfig.h"
#include "save/SaveKeys.h"
#include "support/TestLevel.h"

namespace {

// Finds part of a message in the captured log. Clear the log before the action under test, or a
// line left by earlier code could answer.
bool Logged(const std::string& part) {
    for (const engine::LogEntry& e : engine::Debug::Captured())
        if (e.text.find(part) != std::string::npos) return true;
    return false;
}

TEST(FormationText, ColumnsAndRowsAsWritten) {
    struct Case {
        const char* text;
        float columns, rows;
    };
    // The text is cut at its first slash, and a half that is not wholly a number reads as 0. So
    // "2/3/4" keeps 2 columns but no rows, and a text without a slash, such as "4", counts as rows
    // only. Spaces around a number and a sign are accepted, and a number too large for a 32-bit
    // int gives 0.
    const Case cases[] = {
        {"1/2", 1, 2},
        {"3/0", 3, 0},
        {"4", 0, 4},
        {"a/2", 0, 2},
        {"2/3/4", 2, 0},
        {"", 0, 0},
        {" 3 / 2 ", 3, 2},
        {"+2/-1", 2, -1},
        {"/", 0, 0},
        {"99999999999/1", 0, 1},
        {"2147483647/1", 2147483647.0f, 1},
        {"-2147483648/1", -2147483648.0f, 1},
    };
    for (const Case& c : cases) {
        const engine::Vector2 m = LevelEndEnemyManager::GetMatrixFromString(c.text);
        EXPECT_EQ(m.x, c.columns) << '"' << c.text << '"';
        EXPECT_EQ(m.y, c.rows) << '"' << c.text << '"';
    }
}

TEST(FormationText, ColumnsSpreadOverTheRoadWithTheEndsFree) {
    // These places divide a width of 8 into n + 1 equal gaps: x = -4 + 8(i + 1)/(n + 1). Four
    // columns have gaps of 1.6, so the first stands at -4 + 1.6 = -2.4.
    const std::vector<std::vector<float>> expected{{0}, {-4.0f / 3, 4.0f / 3}, {-2, 0, 2}, {-2.4f, -0.8f, 0.8f, 2.4f}};
    for (std::size_t n = 0; n < expected.size(); ++n)
        for (std::size_t i = 0; i < expected[n].size(); ++i)
            EXPECT_NEAR(LevelEndEnemyManager::GetXLocalPosition(static_cast<int>(n + 1), static_cast<int>(i)),
                        expected[n][i], 1e-5f);
}

// A straight road of 120 with the finish at 80 (100 places, 10.1 deep): the chase line at 93.1, the
// formation from 103.1.
constexpr const char* kLevel = R"({"road": {"pieces": [{"straight": 120}]}, "finish": {"at": 80},
                                   "formation": {%s}})";

struct Formation : ::testing::Test {
    engine::Engine app;
    content::LevelParts parts;
    // Puts the given members into the formation object, so an empty text leaves the defaults. The
    // level count, and any Remote call, must come before this, because the enemies are spawned in
    // the one frame run here.
    void Load(const std::string& formation, int levelCount = 1) {
        std::string text = kLevel;
        text.replace(text.find("%s"), 2, formation);
        const content::LevelData level = content::ParseLevel(text, "test.json");
        Save::Store(Save::Keys::levelCount, levelCount);
        testsupport::SetLevelBuild(app, 1, level, parts);
        app.LoadSceneImmediate(1);
        app.Step(1.0f / 60);  // the manager spawns on its first frame
    }
    // Takes the entries of the list as JSON objects separated by commas. Their order matters,
    // since a level finds its entry by position.
    void Remote(const std::string& entries) {
        app.GetSystem<engine::RemoteConfigSystem>().service().SetString(
            "LevelEndEnemies", R"({"levelEndEnemyMatrix": [)" + entries + "]}");
    }
    // Valid only after Load, which has the scene built and parts filled.
    LevelEndEnemyManager& manager() { return *parts.formation; }
    // Each enemy's place in the manager's frame, in list order.
    std::vector<engine::Vector3> Places() {
        std::vector<engine::Vector3> out;
        for (const auto& e : manager().enemies) out.push_back(e->transform().localPosition);
        return out;
    }
};

TEST_F(Formation, DefaultsStandTwoBasicOneBehindTheOtherAndABossBehindThem) {
    Load("");
    LevelEndEnemyManager& m = manager();
    EXPECT_NEAR(m.transform().position().z, 103.1f, 1e-3f) << "10 past the chase line";
    ASSERT_EQ(m.enemies.size(), 3u);
    const auto places = Places();
    EXPECT_NEAR(places[0].x, 0, 1e-5f);
    EXPECT_NEAR(places[0].z, 0, 1e-5f);
    EXPECT_NEAR(places[1].z, 2, 1e-5f);
    EXPECT_NEAR(places[2].z, m.bossEnemyPosOffset, 1e-5f);
    // The boss is the last in the list, told from the basic enemies by the template it was made
    // from.
    EXPECT_EQ(m.enemies[2]->gameObject().sourceTemplate(), m.bossEnemyPrefab);
    for (const auto& e : m.enemies) {
        EXPECT_TRUE(e->isRunning);
        // Facing back down the road, toward the crowd.
        EXPECT_NEAR(e->transform().forward().z, -1, 1e-5f);
    }
}

TEST_F(Formation, ABlockIsCreatedColumnByColumn) {
    // Three columns of two rows make six enemies. The boss text has a row but no columns, so it
    // adds none.
    Load(R"("basic": "3/2", "boss": "0/1")");
    const auto places = Places();
    ASSERT_EQ(places.size(), 6u);
    const float xs[] = {-2, -2, 0, 0, 2, 2}, zs[] = {0, 2, 0, 2, 0, 2};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(places[i].x, xs[i], 1e-5f) << i;
        EXPECT_NEAR(places[i].z, zs[i], 1e-5f) << i;
    }
}

TEST_F(Formation, TheRemoteEntryForTheLevelReplacesAllThreeByPosition) {
    Remote(R"({"level": 7, "basic": "2/1", "boss": "1/1"}, {"level": 1, "basic": "4/1", "boss": "0/0"})");
    Load(R"("basic": "1/1", "boss": "1/1", "rare": "1/1")", 2);
    // The second entry, whatever its "level" says; its missing rare text is no rare block.
    EXPECT_EQ(manager().basicEnemyMatrix, (engine::Vector2{4, 1}));
    // Four from the remote basic block and nothing else. If the scene's rare text had been kept,
    // there would be a fifth.
    EXPECT_EQ(manager().enemies.size(), 4u);
}

TEST_F(Formation, APastTheListLevelKeepsTheScenesTexts) {
    Remote(R"({"basic": "2/1"}, {"basic": "2/1"}, {"basic": "2/1"})");
    Load(R"("basic": "1/1", "boss": "0/0")", 4);
    // Level 4 has no entry among three. Unlike the health and money lists, the last entry is not
    // reused: that would stand two enemies here instead of the scene's one.
    EXPECT_EQ(manager().enemies.size(), 1u);
}

TEST_F(Formation, ARemoteFormationIsBoundedByWhatTheFinishAreaHolds) {
    // Cleared so that the warning looked for below can only come from this load.
    engine::Debug::ClearCaptured();
    Remote(R"({"basic": "1000000/1000000", "boss": "1/1"})");
    Load(R"("basic": "1/1", "boss": "1/1")");
    // The road ends 16.9 past the formation's first row: 8 columns, rows 0 to 14 (2 to spare).
    EXPECT_EQ(manager().basicEnemyMatrix, (engine::Vector2{8, 8}));
    // From 16.9, the 2 to spare leave 14.9, room for rows at 0, 2 and so on to 14, which is eight.
    // Eight by eight is 64, and the boss makes 65.
    EXPECT_EQ(manager().enemies.size(), 8u * 8u + 1u);
    EXPECT_TRUE(Logged("the basic block's 1000000/1000000 is more than the finish area holds"));
}

TEST_F(Formation, TheWinComesInThePhysicsStepAfterTheLastDeathAndOnlyOnceTheCrowdHasArrived) {
    Load(R"("basic": "1/1", "boss": "0/0")");
    GameControl& gc = *parts.control;
    EnemyBase& last = *manager().enemies[0];
    last.Die();
    // Half a second holds many physics steps, so a win that needed only the last death would
    // already show.
    app.RunSeconds(0.5f);
    EXPECT_FALSE(gc.isWinPending()) << "no win before the crowd reaches the finish";
    manager().StartCheckForWin();
    EXPECT_TRUE(gc.isWinPending()) << "the check runs at once";
    EXPECT_TRUE(parts.formation->confetti->activeSelf());
}

TEST_F(Formation, AnEnemyThatRunsPastTheWholeCrowdTakesItsNearestMemberWithIt) {
    Save::Store(Save::Keys::countUpgradeLevel, 2);  // three members
    Load(R"("basic": "2/1", "boss": "0/0")");
    const int members = parts.spawner->GetCount();
    ASSERT_EQ(members, 3);
    EnemyBase& passer = *manager().enemies[0];
    EnemyBase& facing = *manager().enemies[1];
    manager().StartCheckForWin();
    app.RunSeconds(0.1f);
    EXPECT_FALSE(passer.isDead()) << "still in front of the crowd";
    // Missed every member and ran on: 3.5 past the rearmost.
    passer.transform().SetPosition(parts.spawner->transform().position() - engine::Vector3{0, 0, 5});
    app.RunSeconds(0.1f);
    EXPECT_TRUE(passer.isDead());
    EXPECT_EQ(parts.spawner->GetCount(), members - 1);
    EXPECT_FALSE(facing.isDead());
    // The other enemy is still alive, so the passer's death, though it cost a member, must not
    // count as the last one.
    EXPECT_FALSE(parts.control->isWinPending());
}

TEST(FormationFile, MistakesNameTheMember) {
    struct Case {
        const char* formation;
        const char* message;
    };
    const Case cases[] = {
        {R"("basic": "a/2")", "formation.basic: \"a/2\" is not a count text \"C/R\""},
        {R"("basic": "9/1")", "formation.basic: \"9/1\": at most 8 columns"},
        {R"("at": 95)", "formation.at: 95 is too near the crowd"},
        {R"("basic": "1/8")",
         "formation.at: 103.1 (the default: 103.1, 10 past the line where the formation starts "
         "its chase): the formation's rows reach 122.1 (2 to spare behind its last row); the road "
         "ends at 120.0: make the road 2.1 longer"},
    };
    for (const Case& c : cases) {
        std::string text = kLevel;
        text.replace(text.find("%s"), 2, c.formation);
        try {
            // A text that is accepted runs on to the failure below. Only ContentError is caught,
            // so an error of another type fails the test as well.
            content::ParseLevel(text, "test.json");
            ADD_FAILURE() << c.formation << " was accepted";
        } catch (const content::ContentError& e) {
            // Only part of the text is compared, so the message may say more around it. In the
            // last case the numbers must agree: 122.1 - 120.0 = 2.1, the length the road lacks.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
