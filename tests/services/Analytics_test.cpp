/*
 * Sends events through the analytics, attribution and crash services of a running engine and
 * checks what reaches the log they share. The fixture gives each test an engine on a fresh folder
 * and re-reads events.jsonl from disk while that engine is still running. Current() needs a live
 * engine, so the services are fetched after SetUp(). Dependency checks answer through callbacks
 * during a later frame step. The tests without the fixture cover a log with no file, one that
 * cannot be written, and text that is not valid UTF-8.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Analytics.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "support/Files.h"

namespace fs = std::filesystem;
using engine::Analytics;
using engine::Attribution;
using engine::AttributionEvent;
using engine::CrashAnalytics;
using engine::DependencyStatus;
using engine::EventParams;
using json = nlohmann::ordered_json;  // keeps the members in file order

namespace {

// A fresh application with its own data directory.
struct AnalyticsTest : ::testing::Test {
    // Declared first and so destroyed last, after the engine that writes into the folder. `app` is
    // optional because its configuration needs the path, and because a test may end one engine and
    // start another.
    testsupport::TempDir tmp{"eracrowd-services"};
    fs::path dir = tmp.path();
    std::optional<engine::Engine> app;

    void SetUp() override {
        engine::EngineConfig config;
        config.dataDir = dir / "data";  // not there yet: the log makes it
        app.emplace(std::move(config));
        engine::Debug::ClearCaptured();
    }
    void TearDown() override { app.reset(); }

    std::vector<std::string> Lines() const {
        // A file that was never created reads as empty text, so a test can expect zero lines
        // without checking for the file first.
        return testsupport::Lines(testsupport::ReadIfThere(dir / "data" / "events.jsonl"));
    }
    std::vector<json> Parsed() const {
        std::vector<json> out;
        // A line that is not complete JSON makes parse() throw, which fails the calling test.
        for (const auto& line : Lines()) out.push_back(json::parse(line));
        return out;
    }
};

// The keys come in the order of the text, so comparing them with a list checks for missing
// members, extra members and order at once.
std::vector<std::string> Members(const json& j) {
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    return keys;
}

TEST_F(AnalyticsTest, EveryCallIsOneLineWithExactlyItsMembers) {
    // 1.25 is exact in binary, so the time can be compared as text in the lines below.
    app->Step(1.25f);
    Analytics::Current().LevelStarted(3);
    Analytics::Current().LevelCompleted(3);
    Analytics::Current().LevelFailed(4);
    Analytics::Current().CustomEvent("shop_ui_viewed", 4);
    Analytics::Current().CustomEvent("lose_position", 7, EventParams().Set("position", "(10.0, 0.0, 260.0)"));
    Attribution::Current().TrackEvent(AttributionEvent("k3x9a2"));
    CrashAnalytics::Current().LogEvent("ad_impression", EventParams().Set("value", 0.012).Set("currency", "USD"));

    const std::vector<std::string> lines = Lines();
    // Stops the test on a wrong count: the loop further down uses one index for the lines, the
    // parsed objects and the seven expected rows.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], R"({"service":"analytics","event":"level_started","level":3,"params":{},"time":1.25})");
    // The `x` delimiter is needed because the position ends in a bracket followed by a quote,
    // which would close a plain raw string too early.
    EXPECT_EQ(lines[4], R"x({"service":"analytics","event":"lose_position","level":7,)x"
                        R"x("params":{"position":"(10.0, 0.0, 260.0)"},"time":1.25})x");
    EXPECT_EQ(lines[5], R"({"service":"attribution","event":"k3x9a2","params":{},"time":1.25})");

    struct Expected {
        const char* service;
        const char* event;
        // Empty for the attribution and crash services, whose lines leave the level member out
        // altogether instead of writing null.
        std::optional<int> level;
    };
    const Expected expected[] = {{"analytics", "level_started", 3},       {"analytics", "level_completed", 3},
                                 {"analytics", "level_failed", 4},        {"analytics", "shop_ui_viewed", 4},
                                 {"analytics", "lose_position", 7},       {"attribution", "k3x9a2", std::nullopt},
                                 {"crash", "ad_impression", std::nullopt}};
    const std::vector<json> parsed = Parsed();
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const json& j = parsed[i];
        const Expected& e = expected[i];
        const std::vector<std::string> members =
            e.level ? std::vector<std::string>{"service", "event", "level", "params", "time"}
                    : std::vector<std::string>{"service", "event", "params", "time"};
        EXPECT_EQ(Members(j), members);
        EXPECT_EQ(j["service"], e.service);
        EXPECT_EQ(j["event"], e.event);
        if (e.level) {
            EXPECT_EQ(j["level"], *e.level);
        }
        EXPECT_TRUE(j["params"].is_object());
    }
}

TEST_F(AnalyticsTest, ParametersKeepTheirTypesAndOrder) {
    Analytics::Current().CustomEvent("typed", 1,
                                     EventParams()
                                         .Set("name", std::string("青铜时代"))
                                         .Set("count", 12)
                                         .Set("ratio", 2.0)
                                         .Set("half", 0.5f)
                                         .Set("on", true)
                                         .Set("count", 13));  // a second set replaces the first
    const json params = Parsed().at(0)["params"];
    // `count` was set twice but keeps the second place it got the first time; just its value
    // changes, from 12 to 13.
    EXPECT_EQ(Members(params), (std::vector<std::string>{"name", "count", "ratio", "half", "on"}));
    EXPECT_EQ(params["name"], "青铜时代");
    EXPECT_TRUE(params["count"].is_number_integer());
    EXPECT_EQ(params["count"], 13);
    EXPECT_TRUE(params["ratio"].is_number_float());  // written as 2.0, not 2
    // 0.5 is the same number as a float and as a double, so an exact comparison holds after the
    // round trip.
    EXPECT_EQ(params["half"], 0.5);
    EXPECT_TRUE(params["on"].is_boolean());
    EXPECT_EQ(params["on"], true);
}

TEST_F(AnalyticsTest, EachLineIsOnDiskAsSoonAsItIsSentAndTimeIsUnscaled) {
    engine::Time::SetTimeScale(0);  // an advert has paused the game
    // Round i must leave i lines and a last time of 0.5 * i, so 1.5 after the third. A scaled
    // clock would not advance here, and a log that buffered its lines would show too few.
    for (int i = 1; i <= 3; ++i) {
        app->Step(0.5f);
        Analytics::Current().CustomEvent("tick", i);
        ASSERT_EQ(Lines().size(), static_cast<std::size_t>(i));  // read while the log is still open
        EXPECT_DOUBLE_EQ(Parsed().back()["time"].get<double>(), 0.5 * i);
    }
}

TEST_F(AnalyticsTest, ALaterApplicationAppendsToTheFile) {
    Analytics::Current().LevelStarted(1);
    engine::EngineConfig config;
    config.dataDir = dir / "data";
    // The first engine is gone before the second opens the same file, so its line survives only if
    // opening appends and does not truncate.
    app.reset();
    app.emplace(std::move(config));
    Analytics::Current().LevelStarted(2);
    const auto parsed = Parsed();
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[0]["level"], 1);
    EXPECT_EQ(parsed[1]["level"], 2);
}

// A refusal is not an exception: the call returns, nothing is written and an error is logged,
// which for a custom event also names the level.
TEST_F(AnalyticsTest, EventsWithoutANameAreRefusedWithAnError) {
    Analytics::Current().CustomEvent("", 5);
    Attribution::Current().TrackEvent(AttributionEvent(""));
    CrashAnalytics::Current().LogEvent("");
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(engine::Debug::Contains("analytics: custom event without a name refused (level 5)"));
    EXPECT_TRUE(engine::Debug::Contains("attribution: event without a token refused"));
    EXPECT_TRUE(engine::Debug::Contains("crash: event without a name refused"));
}

TEST_F(AnalyticsTest, CrashEventsAreDroppedWhileCollectionIsOff) {
    CrashAnalytics& crash = CrashAnalytics::Current();
    crash.SetAnalyticsCollectionEnabled(false);
    crash.LogEvent("ad_impression");
    // Switching collection back on does not bring back what was sent meanwhile; the file holds the
    // later event alone.
    crash.SetAnalyticsCollectionEnabled(true);
    crash.LogEvent("custom_ad_impression");
    const auto parsed = Parsed();
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0]["event"], "custom_ad_impression");
}

TEST_F(AnalyticsTest, TheDependencyCheckAnswersOnTheNextFrame) {
    CrashAnalytics& crash = CrashAnalytics::Current();
    std::vector<DependencyStatus> answers;
    crash.CheckAndFixDependencies([&](DependencyStatus s) { answers.push_back(s); });
    crash.SetDependencyStatus(DependencyStatus::Missing);  // affects later checks only
    crash.CheckAndFixDependencies([&](DependencyStatus s) { answers.push_back(s); });
    EXPECT_TRUE(answers.empty());
    app->Step(1.0f / 60);
    // Answers keep the order of the requests, and each carries the status from the moment of its
    // request. The first is therefore Available although Missing was set before the frame ran.
    EXPECT_EQ(answers, (std::vector<DependencyStatus>{DependencyStatus::Available, DependencyStatus::Missing}));
    app->Step(1.0f / 60);
    EXPECT_EQ(answers.size(), 2u);  // each check answers once
    EXPECT_STREQ(engine::DependencyStatusName(DependencyStatus::Missing), "Missing");
}

TEST(AnalyticsLog, WithoutADataDirectoryEventsStayInMemory) {
    EXPECT_THROW(Analytics::Current(), std::logic_error);
    // The default configuration names no data directory, which leaves the log without a file path.
    engine::Engine app;
    Analytics::Current().CustomEvent("upgrade_happened", 2, EventParams().Set("upgrade_level", 3));
    const auto& log = app.GetSystem<engine::AnalyticsSystem>().log();
    EXPECT_TRUE(log.file().empty());
    ASSERT_EQ(log.recent().size(), 1u);
    EXPECT_EQ(log.recent()[0].event, "upgrade_happened");
    EXPECT_EQ(log.recent()[0].level, 2);
    // std::get throws if the value was stored as another type, so this checks that the number
    // stayed an int as well as its value.
    EXPECT_EQ(std::get<int>(*log.recent()[0].params.Find("upgrade_level")), 3);
}

TEST(AnalyticsLog, AnUnwritableFileIsReportedOnceAndEventsAreKept) {
    const testsupport::TempDir tmp("eracrowd-services");
    // A regular file stands where the log's folder would have to be, so opening the path fails
    // whatever rights the user has. Removing write permission would not stop an administrator.
    const fs::path blocker = tmp.Write("blocker", "a file where the folder should be");
    engine::Debug::ClearCaptured();
    engine::EventLog log(blocker / "events.jsonl", [] { return 0.0; });
    log.Append("analytics", "a", 1, {});
    log.Append("analytics", "b", 1, {});
    int errors = 0;
    // Counts the matching errors instead of looking for one, since the second append fails too and
    // must not be reported again.
    for (const auto& e : engine::Debug::Captured())
        if (e.type == engine::LogType::Error && e.text.find("cannot write events") != std::string::npos) ++errors;
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(log.recent().size(), 2u);
}

TEST(AnalyticsLog, BadUtf8InATextDoesNotLoseTheEvent) {
    engine::TrackedEvent e{"analytics", "x", 1,
                           EventParams().Set("name", std::string("a\xff"
                                                                 "b")),
                           0.0};
    const json j = json::parse(engine::ToJsonLine(e));
    EXPECT_EQ(j["event"], "x");
    // Checks that the text is still a string, without fixing what takes the place of the bad byte.
    EXPECT_TRUE(j["params"]["name"].is_string());
}

}  // namespace
