// The remote configuration service: loading at start-up, bad files, and the typed getters.
#include <gtest/gtest.h>

#include <filesystem>
#include <iomanip>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/RemoteConfig.h"
#include "support/Log.h"

namespace {

// Checks the remote configuration store at three levels: a RemoteConfig filled directly from files
// or JSON text, its static number parsers, and the instance RemoteConfigSystem hands out while an
// Engine is alive. Good input is checked through the typed getters. Bad input must return false
// and leave the store empty. The file and start-up failure tests also search the captured log,
// which outlives a single test, so they clear it before loading.
const std::filesystem::path kData = std::filesystem::path(ERACROWD_TESTS_DIR) / "data";

using testsupport::LoggedError;

TEST(RemoteConfig, LoadsMembersAsTheirText) {
    engine::RemoteConfig rc;
    ASSERT_TRUE(rc.LoadFile(kData / "sample.json"));
    EXPECT_EQ(rc.size(), 6u);
    EXPECT_EQ(rc.GetString("RateUsPopupLevel"), "7");
    // The fallback 5 differs from the stored 7, so this cannot pass by falling back.
    EXPECT_EQ(rc.GetInt("RateUsPopupLevel", 5), 7);
    EXPECT_EQ(rc.GetFloat("InterstitialTimerCountDown", 30), 12.5f);
    EXPECT_EQ(rc.GetString("PetOptions"), R"({"isEnabled": true})");
    // An object member is kept as JSON text that reads back as the same object.
    EXPECT_EQ(rc.GetString("LevelOffer"), R"({"isActive":true,"levelOffset":4,"startingLevel":3})");
    // A key can be present and still have no value. GetString then returns nullopt and ignores
    // "def", which an absent key does receive, while GetInt falls back to 5 in both situations.
    EXPECT_TRUE(rc.HasKey("Nothing"));
    EXPECT_EQ(rc.GetString("Nothing", "def"), std::nullopt);
    EXPECT_EQ(rc.GetInt("Nothing", 5), 5);
    EXPECT_EQ(rc.GetString("Absent"), std::nullopt);
    EXPECT_EQ(rc.GetString("Absent", "def"), "def");
    EXPECT_EQ(rc.GetString("rateUsPopupLevel"), std::nullopt);  // keys are case-sensitive
    EXPECT_EQ(rc.GetInt("Letters", 5), 5);
}

struct BadFile {
    // The directory case passes kData itself, so a path that exists can still fail to load.
    std::filesystem::path path;
    // Doubles as the text the logged error must contain, so rewording a message in the loader
    // means changing it here too.
    const char* why;
};

// What is wrong with the file, in test names and messages, not the case's bytes.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.why; }

class RemoteConfigBadFile : public testing::TestWithParam<BadFile> {};

TEST_P(RemoteConfigBadFile, LogsTheFileAndLeavesTheServiceEmpty) {
    engine::Debug::ClearCaptured();
    engine::RemoteConfig rc;
    // Seeded before the load so that size 0 afterwards proves a failed load drops earlier values
    // instead of keeping them.
    rc.SetString("Stale", "1");
    EXPECT_FALSE(rc.LoadFile(GetParam().path));
    EXPECT_EQ(rc.size(), 0u);
    EXPECT_EQ(rc.GetInt("RateUsPopupLevel", 5), 5);
    EXPECT_TRUE(LoggedError(GetParam().path.string())) << "no error naming " << GetParam().path;
    EXPECT_TRUE(LoggedError(GetParam().why)) << "no error saying " << GetParam().why;
}

INSTANTIATE_TEST_SUITE_P(Files, RemoteConfigBadFile,
                         testing::Values(BadFile{kData / "missing.json", "cannot open the file"},
                                         BadFile{kData / "not_json.json", "not valid JSON"},
                                         BadFile{kData / "not_object.json", "must be a JSON object, found array"},
                                         BadFile{kData, "is a directory"}));

TEST(RemoteConfig, RefusesAbsurdNesting) {
    engine::RemoteConfig rc;
    // The brackets balance, so depth alone is the reason for refusal.
    const std::string deep = "{\"k\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_FALSE(rc.LoadJson(deep, "deep"));
    EXPECT_EQ(rc.size(), 0u);
    // Nesting a record could use is kept, brackets inside strings are text, and a long list of
    // records loads whole.
    const std::string nested =
        "{\"k\": " + std::string(100, '[') + std::string(100, ']') + ", \"s\": \"" + std::string(500, '[') + "\"}";
    // The string holds 500 unmatched brackets, five times the real nesting beside it, so a depth
    // count that looked inside strings would go wrong here.
    ASSERT_TRUE(rc.LoadJson(nested, "nested"));
    EXPECT_EQ(rc.GetString("s"), std::string(500, '['));
    std::string list = "{\"levels\": [";
    // About 200,000 objects are opened but the depth never passes three, so a limit on the total
    // number of brackets would wrongly reject this text.
    for (int i = 0; i < 200000; ++i) list += fmt::format("{}{{\"index\": {}, \"isEnabled\": true}}", i ? "," : "", i);
    list += "]}";
    ASSERT_TRUE(rc.LoadJson(list, "list"));
    // Only top-level members count: the whole list is the single member "levels".
    EXPECT_EQ(rc.size(), 1u);
}

struct NumberCase {
    const char* text;
    // An empty optional means the parser must refuse the text, not return zero.
    std::optional<int> asInt;
    std::optional<float> asFloat;
};

// Named by the text it parses (the raw bytes would carry a pointer).
void PrintTo(const NumberCase& c, std::ostream* os) { *os << std::quoted(c.text); }

class RemoteConfigNumbers : public testing::TestWithParam<NumberCase> {};

TEST_P(RemoteConfigNumbers, ParseLikeDecimalText) {
    EXPECT_EQ(engine::RemoteConfig::ParseInt(GetParam().text), GetParam().asInt) << GetParam().text;
    EXPECT_EQ(engine::RemoteConfig::ParseFloat(GetParam().text), GetParam().asFloat) << GetParam().text;
}

// The whole text must be a number, apart from surrounding whitespace and one sign. 2147483648 is
// one past the largest int, so only the float parses; 1e39 is beyond float range and gives
// nullopt, not infinity.
INSTANTIATE_TEST_SUITE_P(
    Texts, RemoteConfigNumbers,
    testing::Values(NumberCase{"7", 7, 7.0f}, NumberCase{" -12 \n", -12, -12.0f}, NumberCase{"+3", 3, 3.0f},
                    NumberCase{"2147483647", 2147483647, 2147483647.0f},
                    NumberCase{"2147483648", std::nullopt, 2147483648.0f}, NumberCase{"0.05", std::nullopt, 0.05f},
                    NumberCase{"1e3", std::nullopt, 1000.0f}, NumberCase{"", std::nullopt, std::nullopt},
                    NumberCase{"abc", std::nullopt, std::nullopt}, NumberCase{"7abc", std::nullopt, std::nullopt},
                    NumberCase{"+-1", std::nullopt, std::nullopt}, NumberCase{"+", std::nullopt, std::nullopt},
                    NumberCase{"1 2", std::nullopt, std::nullopt}, NumberCase{"nan", std::nullopt, std::nullopt},
                    NumberCase{"inf", std::nullopt, std::nullopt}, NumberCase{"1e39", std::nullopt, std::nullopt},
                    NumberCase{"true", std::nullopt, std::nullopt}));

TEST(RemoteConfigSystem, IsTheApplicationsServiceLoadedFromTheConfiguredFile) {
    engine::EngineConfig config;
    config.remoteConfigFile = kData / "sample.json";
    engine::Engine engine(config);
    engine::RemoteConfig& rc = engine::RemoteConfigSystem::Current();
    EXPECT_EQ(&rc, &engine.GetSystem<engine::RemoteConfigSystem>().service());
    EXPECT_EQ(rc.GetInt("RateUsPopupLevel", 5), 7);
    {
        // The inner engine becomes the current one until the closing brace destroys it; after
        // that, Current() must return the outer engine's service again, at the same address.
        engine::Engine next;  // a new application starts with nothing
        EXPECT_EQ(engine::RemoteConfigSystem::Current().size(), 0u);
    }
    EXPECT_EQ(&engine::RemoteConfigSystem::Current(), &rc);
}

TEST(RemoteConfigSystem, BadFileGivesAnEmptyServiceAndTheGameGoesOn) {
    engine::Debug::ClearCaptured();
    engine::EngineConfig config;
    config.remoteConfigFile = kData / "not_json.json";
    // Construction must survive the bad file: the failure shows only in the log and in the empty
    // service.
    engine::Engine engine(config);
    EXPECT_EQ(engine::RemoteConfigSystem::Current().size(), 0u);
    EXPECT_TRUE(LoggedError("not_json.json"));
}

TEST(RemoteConfigSystem, WithoutAnApplicationIsAnError) {
    // An engine left alive by another test would make Current() succeed, so this is checked first.
    ASSERT_FALSE(engine::Engine::HasCurrent());
    EXPECT_THROW(engine::RemoteConfigSystem::Current(), std::logic_error);
}

}  // namespace
