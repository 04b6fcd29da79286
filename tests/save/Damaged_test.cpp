// A damaged store file is moved aside (never overwritten), named in an error, and a fresh store starts.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/Debug.h"
#include "platform/Files.h"
#include "platform/PrefsStore.h"
#include "platform/SaveStore.h"
#include "support/Files.h"
#include "support/Log.h"

namespace {

using testsupport::TempDir;

std::string ReadAll(const std::filesystem::path& p) { return engine::ReadTextFile(p); }
void WriteAll(const std::filesystem::path& p, const std::string& bytes) { testsupport::WriteFile(p, bytes); }

// A real store with enough values to span several pages, closed cleanly.
void MakeStore(const std::filesystem::path& file) {
    // The store closes as this function returns, so whatever a caller then cuts or overwrites is a
    // file that no store has open.
    engine::SaveStore s(file);
    // Thirty values of 500 characters make 15000 bytes of text, well past three blocks of 4096.
    // The letters wrap after 26: key1 holds 500 times 'b', and key26 is back at 'a'.
    for (int i = 0; i < 30; ++i) s.Save("key" + std::to_string(i), std::string(500, static_cast<char>('a' + i % 26)));
}

// Files in the folder whose name starts with `prefix` and contains ".damaged-".
std::vector<std::string> Aside(const TempDir& dir, const std::string& prefix) {
    std::vector<std::string> out;
    // With position 0, rfind only tries the start of the name, so the prefix must be followed
    // directly by ".damaged-". A log set aside as "save.db.damaged-…-wal" is listed too.
    for (const auto& f : dir.Files())
        if (f.rfind(prefix + ".damaged-", 0) == 0) out.push_back(f);
    return out;
}

struct Damage {
    // Becomes the suffix of the test's name, so it must be unique within the suite and made of
    // letters and digits.
    const char* name;
    // Gets a path where nothing exists yet, and must leave a closed file there.
    std::function<void(const std::filesystem::path&)> make;
};

class DamagedStore : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedStore, IsMovedAsideAndAFreshStoreStarts) {
    TempDir dir;
    const auto file = dir / "save.db";
    GetParam().make(file);
    // Read before the store is opened, because opening moves the file away from this path.
    const std::string original = ReadAll(file);
    // Cleared after the damage is made: several kinds open a real store first, and only messages
    // about the damaged file should count below.
    engine::Debug::ClearCaptured();
    {
        engine::SaveStore s(file);
        // A store that had fallen back to memory would also be empty and accept saves, so this
        // check is what tells mending from giving up.
        EXPECT_FALSE(s.inMemory());
        EXPECT_TRUE(s.Entries().empty());
        s.Save("levelCount", 3);
    }
    // The error names the damaged file and where it went.
    const auto aside = Aside(dir, "save.db");
    // Fatal on failure, since aside[0] is read below.
    ASSERT_EQ(aside.size(), 1u) << ::testing::PrintToString(dir.Files());
    EXPECT_TRUE(testsupport::LoggedError(file.string()));
    EXPECT_TRUE(testsupport::LoggedError(aside[0]));
    EXPECT_TRUE(ReadAll(dir / aside[0]) == original) << "the file set aside is not the damaged file as it was";
    // The fresh store keeps what it was given, and a healthy file is left in place next time.
    engine::Debug::ClearCaptured();
    engine::SaveStore again(file);
    // The default of 1 differs from the saved 3, so a lost value cannot pass for a kept one.
    EXPECT_EQ(again.Load("levelCount", 1), 3);
    EXPECT_EQ(testsupport::ErrorCount(), 0);
    EXPECT_EQ(Aside(dir, "save.db").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedStore,
    ::testing::Values(Damage{"Garbage",
                             [](const std::filesystem::path& f) {
                                 WriteAll(f, std::string(5000, 'x') + "not a database");
                             }},
                      Damage{"HeaderOnly",
                             [](const std::filesystem::path& f) {
                                 MakeStore(f);
                                 // An SQLite header is exactly the first 100 bytes, so what
                                 // remains still introduces itself as a database but has no
                                 // content.
                                 std::filesystem::resize_file(f, 100);
                             }},
                      Damage{"CutInHalf",
                             [](const std::filesystem::path& f) {
                                 MakeStore(f);
                                 std::filesystem::resize_file(f, std::filesystem::file_size(f) / 2);
                             }},
                      Damage{"LastPageCut",
                             [](const std::filesystem::path& f) {
                                 MakeStore(f);
                                 // The front of the file stays valid; only its last 4096 bytes are
                                 // missing.
                                 std::filesystem::resize_file(f, std::filesystem::file_size(f) - 4096);
                             }},
                      Damage{"PagesOverwritten",
                             [](const std::filesystem::path& f) {
                                 MakeStore(f);
                                 std::string bytes = ReadAll(f);
                                 // The first 4096 bytes, header included, stay intact, and the
                                 // length does not change. From there every seventh byte is
                                 // replaced by the low byte of i * 31: 0 at offset 4096, 217 at
                                 // 4103.
                                 for (std::size_t i = 4096; i < bytes.size(); i += 7)
                                     bytes[i] = static_cast<char>(i * 31);
                                 WriteAll(f, bytes);
                             }},
                      Damage{"SomeoneElsesDatabase",
                             [](const std::filesystem::path& f) {
                                 // This file is sound SQLite with a table called entries, but its
                                 // only column is an integer id. The damage lies in the table's
                                 // shape, so a check of the pages alone would not notice it.
                                 sqlite3* db = nullptr;
                                 sqlite3_open(f.string().c_str(), &db);
                                 sqlite3_exec(db, "CREATE TABLE entries(id INTEGER); INSERT INTO entries VALUES(1);",
                                              nullptr, nullptr, nullptr);
                                 sqlite3_close(db);
                             }}),
    [](const ::testing::TestParamInfo<Damage>& p) { return std::string(p.param.name); });

TEST(DamagedStoreFiles, AStaleLogGoesAsideWithItsFileAndNothingIsOverwritten) {
    TempDir dir;
    const auto file = dir / "save.db";
    // Two damaged files one after the other, most likely within the same second: two names.
    for (const char* content : {"first garbage file, long enough to be read as a header",
                                "second garbage file, long enough to be read as a header"}) {
        WriteAll(file, std::string(content) + std::string(4096, '.'));
        // SQLite looks for a log under the database's name plus "-wal". Left behind, this one
        // would lie beside the fresh store as if it were its own.
        WriteAll(dir / "save.db-wal", std::string("log of ") + content);
        // The store closes at the end of each pass, so the second pass writes its garbage over the
        // healthy store the first one left.
        engine::SaveStore s(file);
        s.Save("k", 1);
    }
    const auto aside = Aside(dir, "save.db");
    std::vector<std::string> mains, logs;
    // The length is tested first because size() - 4 is unsigned and would wrap for a shorter name.
    for (const auto& a : aside) (a.size() > 4 && a.substr(a.size() - 4) == "-wal" ? logs : mains).push_back(a);
    ASSERT_EQ(mains.size(), 2u) << ::testing::PrintToString(dir.Files());
    ASSERT_EQ(logs.size(), 2u);
    std::vector<std::string> contents{ReadAll(dir / mains[0]).substr(0, 5), ReadAll(dir / mains[1]).substr(0, 5)};
    // Sorted because the names set aside need not list in the order the files were damaged.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first", "secon"}));
    // Each log must carry the full new name of its own file, or the pair could no longer be
    // matched.
    for (const auto& m : mains) EXPECT_EQ(ReadAll(dir / (m + "-wal")).substr(0, 7), "log of ");
    engine::SaveStore s(file);
    EXPECT_EQ(s.Load("k", 0), 1);
}

TEST(DamagedStoreFiles, ThePreferencesAreMendedTheSameWay) {
    TempDir dir;
    WriteAll(dir / "prefs.db", std::string(3000, '?'));
    engine::Debug::ClearCaptured();
    engine::PrefsStore prefs(dir / "prefs.db");
    prefs.Save("LevelCount", 4);
    EXPECT_TRUE(testsupport::LoggedError("Preferences store " + (dir / "prefs.db").string()));
    EXPECT_EQ(Aside(dir, "prefs.db").size(), 1u);
    EXPECT_EQ(prefs.Load("LevelCount", 2), 4);
}

TEST(DamagedStoreFiles, AnEmptyFileIsAnEmptyStoreNotDamage) {
    TempDir dir;
    // SQLite takes a file of zero bytes for a new, empty database, so there is nothing to set
    // aside.
    WriteAll(dir / "save.db", "");
    engine::Debug::ClearCaptured();
    engine::SaveStore s(dir / "save.db");
    s.Save("levelCount", 2);
    EXPECT_EQ(testsupport::ErrorCount(), 0);
    EXPECT_TRUE(Aside(dir, "save.db").empty());
}

}  // namespace

namespace {

TEST(DamagedStoreFiles, DamageFoundWhileRunningSetsTheFileAsideAndGoesOnFresh) {
    TempDir dir;
    const auto file = dir / "save.db";
    MakeStore(file);
    engine::SaveStore s(file);
    // Shows that the value was readable before the damage, so the "gone" below can only come from
    // it.
    ASSERT_EQ(s.Load("key1", std::string()), std::string(500, 'b'));
    // Something else scribbles over the data pages in place, and a second writer makes the store
    // read them again.
    {
        // Opening for both reading and writing keeps the existing content; an output stream alone
        // would truncate the file.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(4096);
        f << std::string(static_cast<std::size_t>(std::filesystem::file_size(file)) - 4096, '\x5a');
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &other), SQLITE_OK);
    // This has to succeed: without a change by another connection, the store could keep answering
    // from pages it has cached.
    EXPECT_EQ(sqlite3_exec(other, "CREATE TABLE poke(x)", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(other);
    sqlite3_close(other);

    engine::Debug::ClearCaptured();
    // Damage met during a load does not throw; the caller gets its default, as for an absent key.
    EXPECT_EQ(s.Load("key1", std::string("gone")), "gone");
    EXPECT_TRUE(testsupport::LoggedError(file.string()));
    ASSERT_EQ(Aside(dir, "save.db").size(), 1u) << ::testing::PrintToString(dir.Files());
    s.Save("levelCount", 2);
    EXPECT_EQ(s.Load("levelCount", 1), 2);
    EXPECT_FALSE(s.KeyExists("key1"));
    // Opened by path while s is still open, which proves that s now writes to the fresh file and
    // not to the one moved away.
    engine::SaveStore again(file);
    EXPECT_EQ(again.Load("levelCount", 1), 2);
}

}  // namespace
