// `eracrowd save|prefs list|set`: every key as JSON, typed writes of the key table, refusals.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pets/PetType.h"
#include "platform/SaveStore.h"
#include "save/SaveKeys.h"
#include "save/StoreTool.h"
#include "support/Files.h"
#include "support/Log.h"

namespace {

using testsupport::TempDir;

struct ToolRun {
    int status;
    std::string out, err;
};

class StoreTool : public ::testing::Test {
  protected:
    TempDir dir;

    ToolRun Tool(std::vector<std::string> args) {
        args.push_back("--data-dir");
        args.push_back(dir.path().string());
        std::ostringstream out, err;
        const int status = Save::RunStoreTool(args, out, err);
        return {status, out.str(), err.str()};
    }
    nlohmann::json List(const std::string& store) {
        const ToolRun r = Tool({store, "list"});
        EXPECT_EQ(r.status, 0) << r.err;
        return nlohmann::json::parse(r.out);
    }
};

TEST_F(StoreTool, SetWritesEachKeyAsItsOwnTypeAndListShowsThemAll) {
    EXPECT_EQ(List("save"), nlohmann::json::object());
    struct Case {
        const char* key;
        const char* text;
        const char* listed;
    };
    const Case cases[] = {
        {"levelCount", "5", "5"},
        {"sceneToLoad", "-3", "-3"},
        {"Money", "12.5", "12.5"},
        {"rareCharOfferPercentage", "0.1", "0.1"},
        {"SOUND", "false", "false"},
        {"inUsePet", "Dragon", "\"Dragon\""},
        {"savedPets", R"({"Dragon": true, "Ufo": false})", R"({"Dragon": true, "Ufo": false})"},
        {"savedWeaponsForCharacters", R"({"Viking": "Bow"})", R"({"Viking": "Bow"})"},
        {"boughtItems", R"({"Pet": {"PetObject_Dragon": "Equipped"}, "Age": {}})",
         R"({"Pet": {"PetObject_Dragon": "Equipped"}, "Age": {}})"},
    };
    nlohmann::json expected = nlohmann::json::object();
    for (const Case& c : cases) {
        const ToolRun r = Tool({"save", "set", c.key, c.text});
        EXPECT_EQ(r.status, 0) << c.key << ": " << r.err;
        expected[c.key] = nlohmann::json::parse(c.listed);
    }
    EXPECT_EQ(List("save"), expected);
    // The game reads them back with their own types.
    engine::SaveStore s(dir / "save.db");
    EXPECT_EQ(s.Load<PetType>("inUsePet"), PetType::Dragon);
    EXPECT_EQ(s.Load<float>("Money"), 12.5f);
    EXPECT_EQ(s.Load<Save::BoughtItems>("boughtItems").at(ItemCategory::Pet).at("PetObject_Dragon"),
              ItemState::Equipped);
    // A key the game wrote that the tool has no entry for is listed too.
    s.Save("somethingElse", std::string("x"));
    EXPECT_EQ(List("save")["somethingElse"], "x");
}

TEST_F(StoreTool, UnknownKeysAndValuesOfTheWrongTypeAreRefused) {
    ASSERT_EQ(Tool({"save", "set", "levelCount", "4"}).status, 0);
    struct Case {
        const char* store;
        const char* key;
        const char* text;
        const char* says;  // part of the message
    };
    const Case cases[] = {
        {"save", "nope", "1", "\"nope\""},
        {"save", "levelcount", "1", "\"levelcount\""},
        {"save", "LevelCount", "1", "prefs key"},
        {"prefs", "levelCount", "1", "save key"},
        {"save", "levelCount", "abc", "32-bit integer"},
        {"save", "levelCount", "1.5", "32-bit integer"},
        {"save", "levelCount", "4294967296", "32-bit integer"},
        {"save", "levelCount", "", "32-bit integer"},
        {"save", "Money", "ten", "number"},
        {"save", "Money", "inf", "number"},
        {"save", "SOUND", "yes", "true or false"},
        {"save", "inUsePet", "Cat", "PetType"},
        {"save", "inUsePet", "0", "PetType"},
        {"save", "savedPets", R"({"Cat": true})", "PetType"},
        {"save", "savedPets", R"({"Dragon": 1})", "true or false"},
        {"save", "savedPets", "[1]", "object"},
        {"save", "savedPets", "{", "JSON"},
        {"save", "boughtItems", R"({"Pet": {"PetObject_Dragon": "Sold"}})", "ItemState"},
        {"prefs", "LevelCount", "two", "32-bit integer"},
    };
    for (const Case& c : cases) {
        const ToolRun r = Tool({c.store, "set", c.key, c.text});
        EXPECT_EQ(r.status, 2) << c.key << " " << c.text;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // Nothing was written by the refusals.
    EXPECT_EQ(List("save"), nlohmann::json::parse(R"({"levelCount": 4})"));
    EXPECT_EQ(List("prefs"), nlohmann::json::object());
}

TEST_F(StoreTool, PreferencesAreTheirOwnStore) {
    EXPECT_EQ(Tool({"prefs", "set", "LevelCount", "3"}).status, 0);
    EXPECT_EQ(Tool({"prefs", "set", "InfiniteLoopLevelCount", "7"}).status, 0);
    EXPECT_EQ(List("prefs"), nlohmann::json::parse(R"({"LevelCount": 3, "InfiniteLoopLevelCount": 7})"));
    EXPECT_EQ(List("save"), nlohmann::json::object());
}

TEST_F(StoreTool, BadCommandLinesAreRefusedWithTheUsage) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"save"},
                                                                                      {"save", "list", "extra"},
                                                                                      {"save", "set", "levelCount"},
                                                                                      {"save", "get", "levelCount"},
                                                                                      {"store", "list"}}) {
        const ToolRun r = Tool(args);
        EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
        EXPECT_NE(r.err.find("usage"), std::string::npos);
    }
    std::ostringstream out, err;
    EXPECT_EQ(Save::RunStoreTool({"save", "list", "--data-dir"}, out, err), 2);
    EXPECT_NE(err.str().find("--data-dir"), std::string::npos);
}

TEST_F(StoreTool, ADamagedStoreIsReportedAndSetAside) {
    std::ofstream(dir / "save.db", std::ios::binary) << std::string(5000, '#');
    const ToolRun r = Tool({"save", "list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(nlohmann::json::parse(r.out), nlohmann::json::object());
    EXPECT_NE(r.err.find((dir / "save.db").string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("damaged"), std::string::npos);
}

// A store whose file cannot be opened (a folder in its way) would only hold the value in memory: the
// tool says so and fails instead of reporting a write that did not happen.
TEST_F(StoreTool, AStoreThatCannotBeOpenedFailsInsteadOfPretending) {
    for (const char* store : {"save", "prefs"}) {
        SCOPED_TRACE(store);
        const std::string file = std::string(store) == "save" ? "save.db" : "prefs.db";
        std::filesystem::create_directories(dir / file);
        const char* key = std::string(store) == "save" ? "Money" : "LevelCount";
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{store, "set", key, "5"}, std::vector<std::string>{store, "list"}}) {
            const ToolRun r = Tool(args);
            EXPECT_EQ(r.status, 1) << args[1];
            EXPECT_NE(r.err.find((dir / file).string()), std::string::npos) << r.err;
            EXPECT_TRUE(r.out.empty());
        }
    }
}

}  // namespace
