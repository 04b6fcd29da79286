// Stored values are bounded in depth and size: a damaged or hostile value is refused like any entry
// that cannot be read (logged, the default used, the file kept) and never takes the game down.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sstream>
#include <string>

#include "platform/Debug.h"
#include "platform/SaveStore.h"
#include "save/SaveKeys.h"
#include "save/StoreTool.h"
#include "support/Files.h"
#include "support/Log.h"

namespace {

using testsupport::TempDir;

std::string Nested(int depth) { return std::string(static_cast<std::size_t>(depth), '[') + std::string(depth, ']'); }

// Writes a row the way a damaged store or another program might, past the store's own checks.
void PutRaw(const std::filesystem::path& file, const std::string& key, const std::string& type,
            const std::string& value) {
    { engine::SaveStore create(file); }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO entries(key, type, value) VALUES(?1, ?2, ?3)", -1, &s, nullptr),
              SQLITE_OK);
    sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, type.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

int RunTool(std::vector<std::string> args, const TempDir& dir, std::string& out, std::string& err) {
    args.push_back("--data-dir");
    args.push_back(dir.path().string());
    std::ostringstream o, e;
    const int status = Save::RunStoreTool(args, o, e);
    out = o.str();
    err = e.str();
    return status;
}

struct Hostile {
    const char* name;
    std::string value;
};

class HostileValue : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileValue, IsAnUnreadableEntryNotACrash) {
    TempDir dir;
    const auto file = dir / "save.db";
    PutRaw(file, "boughtItems", "map<ItemCategory,map<string,ItemState>>", GetParam().value);
    {
        engine::SaveStore s(file);
        s.Save("levelCount", 4);
        engine::Debug::ClearCaptured();
        EXPECT_TRUE(s.Load<Save::BoughtItems>("boughtItems", {}).empty());
        EXPECT_TRUE(testsupport::LoggedError("boughtItems"));
        // Every message stays short, whatever the value held.
        for (const auto& e : engine::Debug::Captured()) EXPECT_LT(e.text.size(), 2000u);
        // Listing and printing every value works, and the rest of the store is there.
        EXPECT_EQ(s.Entries().size(), 2u);
        EXPECT_NO_THROW((void)s.ToJson().dump(2));
        EXPECT_EQ(s.Load("levelCount", 1), 4);
    }
    // The file is kept where it is: the other values in it are good.
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"save.db"});
    std::string out, err;
    EXPECT_EQ(RunTool({"save", "list"}, dir, out, err), 0) << err;
    EXPECT_NE(out.find("\"levelCount\": 4"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostileValue,
                         ::testing::Values(Hostile{"NestedDeep", Nested(100000)},
                                           Hostile{"ObjectsNestedDeep",
                                                   [] {
                                                       std::string v;
                                                       for (int i = 0; i < 100000; ++i) v += "{\"a\":";
                                                       return v + "1" + std::string(100000, '}');
                                                   }()},
                                           Hostile{"Huge", "{\"Pet\": {\"" + std::string(5 << 20, 'x') + "\": 1}}"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(ValueBounds, TheStoreToolRefusesValuesPastTheBounds) {
    TempDir dir;
    std::string out, err;
    EXPECT_EQ(RunTool({"save", "set", "boughtItems", "{\"Pet\": " + Nested(50000) + "}"}, dir, out, err), 2);
    EXPECT_NE(err.find("deeper"), std::string::npos) << err;
    EXPECT_LT(err.size(), 2000u);
    EXPECT_EQ(
        RunTool({"save", "set", "boughtItems", "{\"Pet\": {\"" + std::string(2 << 20, 'x') + "\": \"Equipped\"}}"}, dir,
                out, err),
        2);
    EXPECT_NE(err.find("longer"), std::string::npos) << err.substr(0, 300);
    EXPECT_LT(err.size(), 2000u);
    // Values inside the bounds are kept as before.
    EXPECT_EQ(RunTool({"save", "set", "boughtItems", R"({"Pet": {"PetObject_Dragon": "Equipped"}})"}, dir, out, err), 0)
        << err;
    engine::SaveStore s(dir / "save.db");
    EXPECT_EQ(s.Load<Save::BoughtItems>("boughtItems", {}).size(), 1u);
    EXPECT_FALSE(s.KeyExists("nothing"));
}

}  // namespace
