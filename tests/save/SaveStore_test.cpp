// The typed save store, the preferences store, the data directory and the engine binding.
#include "platform/SaveStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "combat/WeaponType.h"
#include "evolution/Character.h"
#include "meta/ShopItemBase.h"
#include "pets/PetType.h"
#include "platform/DataDir.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/PrefsStore.h"
#include "platform/SaveStoreAhead.h"
#include "support/Files.h"
#include "support/Log.h"

namespace {

using testsupport::TempDir;
using Inventory = std::map<ItemCategory, std::map<std::string, ItemState>>;

TEST(SaveStore, EveryTypeSurvivesAReopen) {
    TempDir dir;
    const auto file = dir / "save.db";
    // The Age category holds an empty map, which must come back as an empty map and not disappear.
    const Inventory inventory{
        {ItemCategory::Pet, {{"PetObject_Dragon", ItemState::Equipped}}},
        {ItemCategory::Weapon, {{"WeaponSO_Bow", ItemState::Unequipped}, {"WeaponSO_Axe", ItemState::NotBought}}},
        {ItemCategory::Age, {}}};
    const std::map<Character::CharacterType, WeaponType> weapons{
        {Character::CharacterType::Viking, WeaponType::StoneAxe},
        {Character::CharacterType::Empty, WeaponType::BonusSilencerPistol}};
    {
        // The scope closes the store, so everything below is read from the file by a second one.
        engine::SaveStore s(file);
        EXPECT_FALSE(s.inMemory());
        // The lowest int shows that neither sign nor width is lost.
        s.Save("int", std::numeric_limits<std::int32_t>::min());
        // 0.1f has no exact binary form, so comparing for equality below shows that no rounding
        // happens on the way to the file and back.
        s.Save("float", 0.1f);
        s.Save("bool", true);
        s.Save("string", std::string("naïve 'quoted' \"text\""));
        // A string literal converts to bool more readily than to std::string in overload
        // resolution, so it needs care to be kept as text.
        s.Save("literal", "plain");
        s.Save("enum", PetType::Robot);
        s.Save("pets", std::map<PetType, bool>{{PetType::Dragon, true}, {PetType::Ufo, false}});
        s.Save("inventory", inventory);
        s.Save("weapons", weapons);
        // With no entry to show its key and value types, an empty map still has to load as the
        // type it was saved as.
        s.Save("emptyMap", std::map<std::string, float>{});
    }
    engine::SaveStore s(file);
    EXPECT_EQ(s.Load<std::int32_t>("int"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(s.Load<float>("float"), 0.1f);
    EXPECT_TRUE(s.Load<bool>("bool"));
    EXPECT_EQ(s.Load<std::string>("string"), "naïve 'quoted' \"text\"");
    EXPECT_EQ(s.Load("literal", "x"), "plain");
    EXPECT_EQ(s.Load<PetType>("enum"), PetType::Robot);
    EXPECT_EQ((s.Load<std::map<PetType, bool>>("pets")),
              (std::map<PetType, bool>{{PetType::Dragon, true}, {PetType::Ufo, false}}));
    EXPECT_EQ(s.Load<Inventory>("inventory"), inventory);
    EXPECT_EQ((s.Load<std::map<Character::CharacterType, WeaponType>>("weapons")), weapons);
    EXPECT_TRUE((s.Load<std::map<std::string, float>>("emptyMap").empty()));
}

// The name tables of the saved enums: one distinct name per value, and no value shifted.
template <typename E>
void ExpectNameTable(E last, std::string_view lastName) {
    const auto& names = engine::EnumNames<E>::names;
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_FALSE(names[i].empty()) << engine::EnumNames<E>::type << " " << i;
        EXPECT_TRUE(seen.insert(names[i]).second) << names[i];
        // Parsing has to lead back to the same index, which requires the enum's values to run from
        // 0 without gaps.
        EXPECT_EQ(engine::ParseEnum<E>(names[i]), static_cast<E>(i));
    }
    // The caller names the last enumerator, so a value added without a name, or a name without a
    // value, changes one side only. A last value of 4 needs exactly 5 names.
    EXPECT_EQ(static_cast<std::size_t>(last) + 1, names.size());
    EXPECT_EQ(engine::EnumName(last), lastName);
    EXPECT_EQ(engine::ParseEnum<E>("nothing"), std::nullopt);
}

TEST(SaveStore, EnumNameTables) {
    ExpectNameTable(Character::CharacterType::Empty, "Empty");
    // The loop above would accept two swapped names, since each still leads back to its own index.
    // Fixing one in the middle of the table catches that kind of shift.
    EXPECT_EQ(engine::EnumName(Character::CharacterType::BonusMafia), "BonusMafia");
    ExpectNameTable(WeaponType::BonusSilencerPistol, "BonusSilencerPistol");
    // The name follows the enumerator's own spelling.
    EXPECT_EQ(engine::EnumName(WeaponType::PharoahScepter), "PharoahScepter");
    ExpectNameTable(WeaponSoundType::Laser, "Laser");
    ExpectNameTable(PetType::Robot, "Robot");
    ExpectNameTable(ItemCategory::Rare, "Rare");
    ExpectNameTable(ItemState::NotBought, "NotBought");
}

TEST(SaveStore, AbsentKeysGiveTheDefaultOrThrow) {
    // Without a path the store lives in memory only.
    engine::SaveStore s;
    EXPECT_TRUE(s.inMemory());
    EXPECT_FALSE(s.KeyExists("levelCount"));
    EXPECT_EQ(s.Load("levelCount", 1), 1);
    EXPECT_EQ(s.Load("Money", 0.5f), 0.5f);
    EXPECT_EQ(s.Load("inUsePet", PetType::Normal), PetType::Normal);
    // Without a default there is nothing to fall back on, so an absent key throws.
    EXPECT_THROW(s.Load<std::int32_t>("SPIN_INDEX"), engine::SaveKeyNotFound);
    s.Save("SPIN_INDEX", 3);
    EXPECT_TRUE(s.KeyExists("SPIN_INDEX"));
    EXPECT_EQ(s.Load<std::int32_t>("SPIN_INDEX"), 3);
    s.DeleteKey("SPIN_INDEX");
    EXPECT_FALSE(s.KeyExists("SPIN_INDEX"));
    // Keys are exact: no case folding, no pattern matching.
    s.Save("LevelCount", 7);
    EXPECT_FALSE(s.KeyExists("levelCount"));
    // In SQL's LIKE, a percent sign would match "LevelCount"; as a key it is an ordinary
    // character.
    EXPECT_FALSE(s.KeyExists("Level%"));
}

TEST(SaveStore, AValueOfAnotherTypeIsReportedNotMisread) {
    engine::SaveStore s;
    s.Save("Money", 12.5f);
    s.Save("pet", std::string("Dragon"));
    engine::Debug::ClearCaptured();
    // The trap of an int default for a float key: the caller gets the default and an error names it.
    EXPECT_EQ(s.Load("Money", 0), 0);
    EXPECT_TRUE(testsupport::LoggedError("\"Money\""));
    // The key exists, so the error is about its value and not the one for a missing key.
    EXPECT_THROW(s.Load<std::int32_t>("Money"), engine::SaveValueError);
    // A string is not an enum, even when it spells a name.
    EXPECT_THROW(s.Load<PetType>("pet"), engine::SaveValueError);
    // With a default, the same mismatch is not thrown to the caller.
    EXPECT_EQ(s.Load("pet", PetType::Ufo), PetType::Ufo);
    // Saving replaces the value and its type.
    s.Save("Money", 3);
    // The key was a float until now; replacing it leaves no trace of the old type to trip the
    // load.
    EXPECT_EQ(s.Load<std::int32_t>("Money"), 3);
}

TEST(SaveStore, EnumValuesOutsideTheirEnumAreRefused) {
    engine::SaveStore s;
    // The value is checked before anything is written, which is why neither key exists afterwards.
    // In a map the check reaches the keys as well.
    EXPECT_THROW(s.Save("inUsePet", static_cast<PetType>(5)), std::out_of_range);
    EXPECT_THROW(s.Save("pets", std::map<PetType, bool>{{static_cast<PetType>(-1), true}}), std::out_of_range);
    EXPECT_FALSE(s.KeyExists("inUsePet"));
    EXPECT_FALSE(s.KeyExists("pets"));
}

TEST(SaveStore, KeysAreDataNotSql) {
    TempDir dir;
    engine::SaveStore s(dir / "save.db");
    // Pasted into a statement, this key would end the string and drop the table, and the next save
    // would fail.
    const std::string evil = "x'); DROP TABLE entries; --";
    s.Save(evil, 1);
    s.Save("after", 2);
    EXPECT_EQ(s.Load<std::int32_t>(evil), 1);
    EXPECT_EQ(s.Load<std::int32_t>("after"), 2);
    // The length is given explicitly because the literal would otherwise end at its zero byte. A
    // store that cut keys there would find this value under "a".
    const std::string withNul("a\0b", 3);
    s.Save(withNul, 3);
    EXPECT_EQ(s.Load<std::int32_t>(withNul), 3);
    EXPECT_FALSE(s.KeyExists("a"));
}

TEST(SaveStore, ListingPrintsEnumsByNameAndFloatsShort) {
    engine::SaveStore s;
    s.Save("levelCount", 4);
    // Widened to a double, 0.1f is about 0.10000000149. The listing has to print the shortest text
    // that means the same float, or the comparison with 0.1 fails.
    s.Save("Money", 0.1f);
    s.Save("SOUND", false);
    s.Save("inUsePet", PetType::Dragon);
    s.Save("boughtItems", Inventory{{ItemCategory::Pet, {{"PetObject_Dragon", ItemState::Equipped}}}});
    s.Save("rates", std::map<std::string, float>{{"a", 0.3f}});
    const nlohmann::json expected = nlohmann::json::parse(R"({
        "levelCount": 4, "Money": 0.1, "SOUND": false, "inUsePet": "Dragon",
        "boughtItems": {"Pet": {"PetObject_Dragon": "Equipped"}}, "rates": {"a": 0.3}})");
    EXPECT_EQ(s.ToJson(), expected);
    EXPECT_EQ(s.ToJson().dump().find("0.100000"), std::string::npos);
    const auto entries = s.Entries();
    ASSERT_EQ(entries.size(), 6u);
    // Capitals sort before small letters in byte order: Money, SOUND, boughtItems, inUsePet,
    // levelCount, rates. That puts boughtItems at index 2.
    EXPECT_EQ(entries[0].key, "Money");  // key order, byte by byte
    EXPECT_EQ(entries[2].key, "boughtItems");
    EXPECT_EQ(entries[2].type, "map<ItemCategory,map<string,ItemState>>");
}

TEST(SaveStore, ChangesSavedTogetherAreAllKeptOrNone) {
    TempDir dir;
    const auto file = dir / "save.db";
    engine::SaveStore s(file);
    s.Save("levelCount", 6);
    s.Save(engine::SaveStore::Changes().Set("levelCount", 7).Set("sceneToLoad", 8).Set("Money", 2.5f));
    {
        // A second store on the same file sees only what is committed, so this does not depend on
        // the first one's memory.
        engine::SaveStore other(file);
        EXPECT_EQ(other.Load("levelCount", 0), 7);
        EXPECT_EQ(other.Load("sceneToLoad", 0), 8);
        EXPECT_EQ(other.Load("Money", 0.0f), 2.5f);
    }
    // One value that cannot be kept keeps the others from being saved.
    engine::Debug::ClearCaptured();
    // The note is one byte over the limit. levelCount is set before it and would be fine alone,
    // yet it must stay at 7.
    s.Save(engine::SaveStore::Changes()
               .Set("levelCount", 9)
               .Set("note", std::string(engine::save_detail::kMaxValueBytes + 1, 'x')));
    EXPECT_TRUE(testsupport::LoggedError("note"));
    EXPECT_EQ(s.Load("levelCount", 0), 7);
    EXPECT_FALSE(s.KeyExists("note"));
    // The store goes on saving afterwards.
    s.Save(engine::SaveStore::Changes().Set("levelCount", 10));
    EXPECT_EQ(engine::SaveStore(file).Load("levelCount", 0), 10);
}

// Held saves reach the file as one commit: a kill before it keeps none of them, and after it all.
// Loads see them at once; another reader of the file sees them only once committed.
TEST(SaveStore, HeldSavesAreCommittedTogetherOrNotAtAll) {
    // Both runs go through the same saves and differ only in whether the held ones are committed
    // before the kill.
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed, then killed" : "killed while held");
        TempDir dir;
        const auto file = dir / "save.db";
        // The store is opened inside the child, since an SQLite connection must not be carried
        // across a fork. The parent only looks at the file once the child is dead.
        const pid_t pid = ::fork();
        if (pid == 0) {
            engine::SaveStore s(file);
            // These two saves come before the hold and are committed at once, so they survive in
            // both runs.
            s.Save("levelCount", 2);
            s.Save("Money", 1.5f);
            s.HoldCommits();
            s.Save("levelCount", 3);
            s.Save(engine::SaveStore::Changes().Set("sceneToLoad", 4).Set("SOUND", true));
            s.DeleteKey("Money");
            // Test assertions in the child would not reach the parent, so failures are collected
            // as bits and sent as the exit code: 1 for the store's own loads, 2 for what another
            // reader saw, 3 for both.
            int wrong = 0;
            if (s.Load("levelCount", 0) != 3 || s.Load("sceneToLoad", 0) != 4 || s.KeyExists("Money")) wrong |= 1;
            {
                engine::SaveStore other(file);
                if (other.Load("levelCount", 0) != 2 || other.KeyExists("sceneToLoad")) wrong |= 2;
            }
            if (commit) s.CommitHeld();
            // A failed check ends the child normally, which the parent tells from a kill.
            // Otherwise it kills itself, so no destructor runs that could commit or close
            // anything.
            if (wrong) _exit(wrong);
            ::kill(::getpid(), SIGKILL);
        }
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child check failed: " << WEXITSTATUS(status);
        engine::SaveStore after(file);
        EXPECT_EQ(after.Load("levelCount", 0), commit ? 3 : 2);
        EXPECT_EQ(after.Load("sceneToLoad", 0), commit ? 4 : 0);
        EXPECT_EQ(after.KeyExists("SOUND"), commit);
        // The deletion was held as well: a kill before the commit leaves Money in place.
        EXPECT_EQ(after.KeyExists("Money"), !commit);
    }
}

// A save of exactly what the key holds commits nothing (the log does not grow); anything else is
// written, down to the sign of a zero and the type a number is kept as.
TEST(SaveStore, OnlyASaveThatChangesTheKeyIsCommitted) {
    using Store = engine::SaveStore;
    // Both saves go to the same key; commits says whether the second has to reach the log, and
    // holdsSecond checks the value afterwards, whether or not it was written.
    struct Case {
        const char* what;
        std::function<void(Store&)> first, second;
        bool commits;
        std::function<bool(const Store&)> holdsSecond;
    };
    // NaN is not equal to itself, so a store comparing floats with == would write it again each
    // time. The same comparison would take minus zero for zero and skip a save that is needed.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases{
        {"same int", [](Store& s) { s.Save("k", 7); }, [](Store& s) { s.Save("k", 7); }, false,
         [](const Store& s) { return s.Load("k", 0) == 7; }},
        {"other int", [](Store& s) { s.Save("k", 7); }, [](Store& s) { s.Save("k", 8); }, true,
         [](const Store& s) { return s.Load("k", 0) == 8; }},
        {"same float", [](Store& s) { s.Save("k", 22.0f); }, [](Store& s) { s.Save("k", 22.0f); }, false,
         [](const Store& s) { return s.Load("k", 0.0f) == 22.0f; }},
        {"zero, then minus zero", [](Store& s) { s.Save("k", 0.0f); }, [](Store& s) { s.Save("k", -0.0f); }, true,
         [](const Store& s) { return std::signbit(s.Load("k", 1.0f)); }},
        {"NaN twice", [=](Store& s) { s.Save("k", nan); }, [=](Store& s) { s.Save("k", nan); }, false,
         [](const Store& s) { return std::isnan(s.Load("k", 0.0f)); }},
        {"int, then the same number as a float", [](Store& s) { s.Save("k", 3); }, [](Store& s) { s.Save("k", 3.0f); },
         true, [](const Store& s) { return s.Load("k", 0.0f) == 3.0f; }},
        {"true, then 1", [](Store& s) { s.Save("k", true); }, [](Store& s) { s.Save("k", 1); }, true,
         [](const Store& s) { return s.Load("k", 0) == 1; }},
        {"same bool", [](Store& s) { s.Save("k", false); }, [](Store& s) { s.Save("k", false); }, false,
         [](const Store& s) { return !s.Load("k", true); }},
        {"same text", [](Store& s) { s.Save("k", "a"); }, [](Store& s) { s.Save("k", "a"); }, false,
         [](const Store& s) { return s.Load("k", "") == "a"; }},
        {"a longer text", [](Store& s) { s.Save("k", "a"); }, [](Store& s) { s.Save("k", "a "); }, true,
         [](const Store& s) { return s.Load("k", "") == "a "; }},
        {"enum, then its name as text", [](Store& s) { s.Save("k", PetType::Ufo); },
         [](Store& s) { s.Save("k", "Ufo"); }, true, [](const Store& s) { return s.Load("k", "") == "Ufo"; }},
        {"same map",
         [](Store& s) {
             s.Save("k", std::map<PetType, bool>{{PetType::Ufo, true}});
         },
         [](Store& s) {
             s.Save("k", std::map<PetType, bool>{{PetType::Ufo, true}});
         },
         false, [](const Store& s) { return s.Load("k", std::map<PetType, bool>{}).at(PetType::Ufo); }},
        {"a map changed inside",
         [](Store& s) {
             s.Save("k", std::map<PetType, bool>{{PetType::Ufo, true}});
         },
         [](Store& s) {
             s.Save("k", std::map<PetType, bool>{{PetType::Ufo, false}});
         },
         true, [](const Store& s) { return !s.Load("k", std::map<PetType, bool>{}).at(PetType::Ufo); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Store s(dir / "save.db");
        // In SQLite's write-ahead mode a commit is appended to this file, so its size shows
        // whether one took place. The first save makes sure that it exists before it is measured.
        const auto log = dir / "save.db-wal";
        c.first(s);
        const auto before = std::filesystem::file_size(log);
        c.second(s);
        EXPECT_EQ(std::filesystem::file_size(log) > before, c.commits);
        EXPECT_TRUE(c.holdsSecond(s));
        // Checked once more through a second store, since the first could answer correctly without
        // having written anything.
        EXPECT_TRUE(c.holdsSecond(Store(dir / "save.db")));
    }
}

TEST(PrefsStore, KeepsItsOwnFileApartFromTheSaveStore) {
    TempDir dir;
    {
        engine::SaveStore save(dir / "save.db");
        engine::PrefsStore prefs(dir / "prefs.db");
        save.Save("levelCount", 9);
        prefs.Save("LevelCount", 3);
        prefs.Save("volume", 0.25f);
        prefs.Save("name", "Ann");
        // The two stores use keys that differ only in the case of one letter, so a shared file or
        // a loose comparison would mix them up.
        EXPECT_FALSE(save.KeyExists("LevelCount"));
        EXPECT_FALSE(prefs.KeyExists("levelCount"));
    }
    // SQLite removes its log and shared-memory files when the last connection closes cleanly, so
    // only the two stores remain.
    EXPECT_EQ((std::vector<std::string>{"prefs.db", "save.db"}), dir.Files());
    engine::PrefsStore prefs(dir / "prefs.db");
    EXPECT_EQ(prefs.Load("LevelCount", 2), 3);
    EXPECT_EQ(prefs.Load<float>("volume"), 0.25f);
    EXPECT_EQ(prefs.Load("name", "x"), "Ann");
    EXPECT_EQ(prefs.Load("InfiniteLoopLevelCount", 1), 1);
}

// The environment for one test; restored afterwards.
class ScopedEnv {
  public:
    // No value means the variable is unset for the test, which is not the same as setting it to an
    // empty text.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // Copied right away, because the pointer from getenv may no longer be valid once the
        // variable is changed.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass literals.
    const char* name_;
    // Empty when the variable was not set before, in which case the destructor removes it again.
    std::optional<std::string> old_;
};

TEST(DataDir, OptionThenXdgThenHome) {
    TempDir dir;
    const auto home = dir / "home";
    const auto xdg = dir / "xdg";
    // Stays in force for the whole test, so falling back to the home folder never reaches the real
    // one.
    ScopedEnv h("HOME", home.string());
    struct Case {
        std::optional<std::string> cli;
        std::optional<std::string> xdg;
        std::filesystem::path want;
    };
    // The given option wins even when XDG_DATA_HOME is set. An unset, empty or relative variable
    // counts as none and leads to the folder under the home.
    const Case cases[] = {
        {(dir / "given").string(), xdg.string(), dir / "given"},
        {std::nullopt, xdg.string(), xdg / "eracrowd"},
        {std::nullopt, std::nullopt, home / ".local/share/eracrowd"},
        {std::nullopt, "", home / ".local/share/eracrowd"},
        {std::nullopt, "relative/xdg", home / ".local/share/eracrowd"},  // only absolute values count
    };
    for (const Case& c : cases) {
        // Restored at the end of each pass, so no case inherits the variable of the one before.
        ScopedEnv x("XDG_DATA_HOME", c.xdg);
        const auto got = engine::ResolveDataDir(c.cli);
        EXPECT_EQ(got, c.want) << c.want;
        // Resolving also creates the folder, parents included, since none of these exist
        // beforehand.
        EXPECT_TRUE(std::filesystem::is_directory(got));
    }
    // An empty option is a mistake and throws; only an absent one falls through to the
    // environment.
    EXPECT_THROW(engine::ResolveDataDir(std::string()), std::invalid_argument);
    // A file where the folder should be.
    { std::ofstream(dir / "file") << "x"; }
    EXPECT_THROW(engine::ResolveDataDir((dir / "file").string()), std::runtime_error);
}

TEST(DataDir, TakesTheOptionOutOfTheArguments) {
    // Both spellings are given at once. The later one wins, and both are removed together with the
    // separate value "A", so the remaining arguments can be read without knowing about the option.
    std::vector<std::string> args{"save", "--data-dir", "A", "list", "--data-dir=B"};
    EXPECT_EQ(engine::TakeDataDirOption(args), "B");
    EXPECT_EQ(args, (std::vector<std::string>{"save", "list"}));
    std::vector<std::string> none{"prefs", "list"};
    EXPECT_EQ(engine::TakeDataDirOption(none), std::nullopt);
    // The option comes last with no value after it, which is an error rather than an absent
    // option.
    std::vector<std::string> dangling{"save", "list", "--data-dir"};
    EXPECT_THROW(engine::TakeDataDirOption(dangling), std::invalid_argument);
}

TEST(StoreSystems, TheRunningApplicationsStoresLiveInItsDataDir) {
    TempDir dir;
    {
        engine::Engine e(engine::EngineConfig{dir / "data"});
        engine::Saves().Save("levelCount", 5);
        engine::Prefs().Save("LevelCount", 4);
        // Compares addresses: the global accessor has to hand out the running application's own
        // store, not a second one on the same file.
        EXPECT_EQ(&engine::Saves(), &e.GetSystem<engine::SaveStoreSystem>().store());
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "data/save.db"));
    EXPECT_TRUE(std::filesystem::exists(dir / "data/prefs.db"));
    engine::Engine e(engine::EngineConfig{dir / "data"});
    EXPECT_EQ(engine::Saves().Load("levelCount", 1), 5);
    EXPECT_EQ(engine::Prefs().Load("LevelCount", 2), 4);
}

// Saves the same keys every frame it is enabled, and what another reader of the file sees meanwhile.
struct SavesInUpdate : engine::Component {
    std::filesystem::path file;
    int frame = 0;
    // Stays empty if Update never ran, so a frame that did not happen cannot pass as a value of 0.
    std::optional<int> seenMidFrame;
    void Update() override {
        ++frame;
        engine::Saves().Save("levelCount", 10 + frame);
        engine::Saves().Save(engine::SaveStore::Changes().Set("Money", 2.0f * frame).Set("sceneToLoad", frame));
        // A store of its own reads the file, so it sees only what is committed. Asking the
        // application's store would show the held value at once.
        seenMidFrame = engine::SaveStore(file).Load("levelCount", 0);
    }
};

// The application's saves of a frame are committed as the frame ends; saves between frames at once.
TEST(StoreSystems, TheSavesOfAFrameAreCommittedAsItEnds) {
    TempDir dir;
    const auto file = dir / "data" / "save.db";
    engine::Engine e(engine::EngineConfig{dir / "data"});
    engine::Saves().Save("levelCount", 1);  // the store is open before the first frame, as in the game
    auto& saver = engine::CreateGameObject("saver").AddComponent<SavesInUpdate>();
    saver.file = file;
    for (int frame = 1; frame <= 2; ++frame) {
        e.Step(0.02f);
        // In frame 1 the other reader still sees the 1 saved before any frame. In frame 2 it sees
        // 10 + 2 - 1 = 11, which frame 1 committed as it ended, and not the 12 saved just before.
        EXPECT_EQ(saver.seenMidFrame, frame == 1 ? 1 : 10 + frame - 1);
        engine::SaveStore after(file);
        // The step is over, so both the single save and the group saved together are in the file.
        EXPECT_EQ(after.Load("levelCount", 0), 10 + frame);
        EXPECT_EQ(after.Load("Money", 0.0f), 2.0f * frame);
        EXPECT_EQ(after.Load("sceneToLoad", 0), frame);
    }
    // No frame is running, so nothing holds this save back.
    engine::Saves().Save("levelCount", 99);
    EXPECT_EQ(engine::SaveStore(file).Load("levelCount", 0), 99);
}

TEST(StoreSystems, WithoutADataDirEachApplicationStartsEmptyInMemory) {
    {
        engine::Engine e;
        engine::Saves().Save("levelCount", 5);
        EXPECT_TRUE(engine::Saves().inMemory());
    }
    // The first application ended with the scope above and its memory store went with it, so the
    // second finds nothing.
    engine::Engine e;
    EXPECT_FALSE(engine::Saves().KeyExists("levelCount"));
    EXPECT_TRUE(engine::Prefs().inMemory());
}

TEST(StoreSystems, NoApplicationNoStore) {
    // Another application alive in the same process would make both accessors succeed, and the
    // test would mean nothing.
    if (engine::Engine::HasCurrent()) GTEST_SKIP();
    EXPECT_THROW(engine::Saves(), std::logic_error);
    EXPECT_THROW(engine::Prefs(), std::logic_error);
}

TEST(SaveStore, AFileThatCannotBeOpenedLeavesItAloneAndRunsInMemory) {
    TempDir dir;
    // SQLite cannot open a folder as a database. Nor is it a damaged store, so it must not be
    // moved aside either.
    std::filesystem::create_directories(dir / "save.db");  // a folder in the way
    engine::Debug::ClearCaptured();
    engine::SaveStore s(dir / "save.db");
    EXPECT_TRUE(s.inMemory());
    EXPECT_TRUE(testsupport::LoggedError((dir / "save.db").string()));
    s.Save("levelCount", 2);
    // Saves and loads go on working for this run although nothing reaches the disk.
    EXPECT_EQ(s.Load("levelCount", 1), 2);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "save.db"));
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"save.db"});
}

// A store made where there was none leaves nothing else behind: the making of a run that was killed
// goes, one still being made by a live process stays, and a file already there is used as it is.
TEST(SaveStore, AFreshStoreLeavesNoMakingsBehindAndNeverReplacesAFile) {
    TempDir dir;
    // The child exits at once and is waited for, which gives a process number that belonged to a
    // real process and is now free.
    const pid_t dead = ::fork();
    if (dead == 0) _exit(0);
    ASSERT_GT(dead, 0);
    ::waitpid(dead, nullptr, 0);
    // A store being made carries its maker's process number in its name; that is how leftovers are
    // told from work in progress.
    const std::string abandoned = "save.db.new-" + std::to_string(dead);
    testsupport::WriteFile(dir / abandoned, "half a store");
    // A journal belongs to the unfinished store and has to go along with it.
    testsupport::WriteFile(dir / (abandoned + "-journal"), "its journal");
    // The parent process is alive while the test runs and is not the process opening the store, so
    // this file stands for another run still at work.
    const std::string live = "save.db.new-" + std::to_string(::getppid());
    testsupport::WriteFile(dir / live, "another run's store");
    engine::Debug::ClearCaptured();
    {
        engine::SaveStore s(dir / "save.db");
        EXPECT_FALSE(s.inMemory());
        s.Save("levelCount", 4);
    }
    EXPECT_EQ(testsupport::ErrorCount(), 0);
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"save.db", live}));
    EXPECT_EQ(engine::SaveStore(dir / "save.db").Load("levelCount", 1), 4);
    // An empty file is a store to use, not a place to make one.
    testsupport::WriteFile(dir / "other.db", "");
    // The inode number identifies the file itself, not its name. A store made elsewhere and
    // renamed over this path would have another number, even with the right content.
    const auto inode = [&] {
        struct stat st {};
        return ::stat((dir / "other.db").c_str(), &st) == 0 ? st.st_ino : 0;
    };
    const auto before = inode();
    // The temporary store closes at the end of this statement, before the file is looked at again.
    engine::SaveStore(dir / "other.db").Save("levelCount", 5);
    EXPECT_EQ(inode(), before);
    EXPECT_EQ(engine::SaveStore(dir / "other.db").Load("levelCount", 1), 5);
}

// A store made ahead is an empty store the opening takes as it is, with nothing else left behind; a
// file already there is left alone, and a place where none can be made is left to the opening to tell.
TEST(SaveStore, AStoreMadeAheadIsTheOneOpenedAndNeverReplacesAFile) {
    TempDir dir;
    const auto inode = [](const std::filesystem::path& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    // Waited for, so that the file is complete before the folder is listed.
    engine::MakeStoreAhead(dir / "save.db").wait();
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"save.db"});
    const auto made = inode(dir / "save.db");
    engine::Debug::ClearCaptured();
    {
        engine::SaveStore s(dir / "save.db");
        EXPECT_FALSE(s.inMemory());
        EXPECT_TRUE(s.Entries().empty());
        s.Save("levelCount", 4);
    }
    EXPECT_EQ(testsupport::ErrorCount(), 0);
    // The same inode shows that opening used the prepared file and did not make another in its
    // place.
    EXPECT_EQ(inode(dir / "save.db"), made);
    // A second call finds the store with its saved value, and has to leave both the file and the 4
    // in it alone.
    engine::MakeStoreAhead(dir / "save.db").wait();
    EXPECT_EQ(inode(dir / "save.db"), made);
    EXPECT_EQ(engine::SaveStore(dir / "save.db").Load("levelCount", 1), 4);

    std::filesystem::create_directories(dir / "taken" / "save.db");  // a folder in the way
    engine::MakeStoreAhead(dir / "taken" / "save.db").wait();
    EXPECT_TRUE(std::filesystem::is_directory(dir / "taken" / "save.db"));
    // Making ahead could not succeed here, so the opening falls back to memory, just as it would
    // have without it.
    EXPECT_EQ(engine::SaveStore(dir / "taken" / "save.db").inMemory(), true);
    EXPECT_TRUE(testsupport::LoggedError((dir / "taken" / "save.db").string()));
}

}  // namespace
