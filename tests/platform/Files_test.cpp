// Reading outside text files whole: a file past the stated size is refused, naming it, before it can
// fill memory; one within it reads as it is.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/Analytics.h"
#include "platform/Debug.h"
#include "platform/Files.h"
#include "platform/RemoteConfig.h"

namespace {

std::string Refusal(const std::filesystem::path& path, std::size_t maxBytes = engine::kMaxTextFileBytes) {
    try {
        (void)engine::ReadTextFile(path, maxBytes);
    } catch (const engine::FileError& e) {
        return e.what();
    }
    return "";
}

TEST(TextFiles, AFilePastTheLimitIsRefusedNamingIt) {
    const engine::ScopedTempDir dir("eracrowd-files");
    const auto file = dir.path() / "level.json";
    std::ofstream(file, std::ios::binary) << std::string(1000, 'x');
    EXPECT_EQ(engine::ReadTextFile(file, 1000).size(), 1000u);
    EXPECT_NE(Refusal(file, 999).find(file.string() + " is larger than 999 bytes"), std::string::npos);
    // A device without end is refused as soon as the limit is passed.
    EXPECT_NE(Refusal("/dev/zero").find("/dev/zero is larger than"), std::string::npos);
}

TEST(TextFiles, TheRemoteConfigurationRefusesAnEndlessFileAndGoesOnWithout) {
    engine::Debug::ClearCaptured();
    engine::RemoteConfig rc;
    EXPECT_FALSE(rc.LoadFile("/dev/zero"));
    EXPECT_EQ(rc.size(), 0u);
    EXPECT_TRUE(engine::Debug::Contains("/dev/zero is larger than"));
}

std::string Contents(const std::filesystem::path& path) {
    try {
        return engine::ReadTextFile(path);
    } catch (const engine::FileError&) {
        return "(none)";
    }
}

// log.txt and events.jsonl are appended to run after run: past their cap each is set aside, two old
// files kept, at opening and while it is written.
TEST(Logs, ALogPastItsCapIsSetAsideKeepingTwoOld) {
    const engine::ScopedTempDir dir("eracrowd-logs");
    const auto log = dir.path() / "log.txt";
    std::ofstream(log) << std::string(99, 'a') << "\n";
    ASSERT_TRUE(engine::Debug::SetLogFile(log.string(), 100));
    EXPECT_EQ(Contents(log.string() + ".1"), std::string(99, 'a') + "\n");
    engine::Debug::Log(std::string(59, 'b'));
    engine::Debug::Log(std::string(59, 'c'));  // reaches the cap: the file is set aside, a fresh one opened
    engine::Debug::Log("d");
    engine::Debug::Log(std::string(200, 'e'));
    engine::Debug::Log("f");
    engine::Debug::SetLogFile("");
    EXPECT_EQ(Contents(log), "f\n");
    EXPECT_EQ(Contents(log.string() + ".1"), "d\n" + std::string(200, 'e') + "\n");
    EXPECT_EQ(Contents(log.string() + ".2"), std::string(59, 'b') + "\n" + std::string(59, 'c') + "\n");
    EXPECT_EQ(Contents(log.string() + ".3"), "(none)");

    const auto events = dir.path() / "events.jsonl";
    {
        engine::EventLog first(events, {}, 100);
        for (int i = 0; i < 5; ++i) first.Append("analytics", "level_started", i, {});
    }
    engine::EventLog second(events, {}, 100);
    second.Append("analytics", "level_started", 9, {});
    EXPECT_NE(Contents(events).find("\"level\":9"), std::string::npos) << Contents(events);
    EXPECT_EQ(Contents(events).find("\"level\":0"), std::string::npos);
    EXPECT_NE(Contents(events.string() + ".1"), "(none)");
    EXPECT_EQ(Contents(events.string() + ".3"), "(none)");
}

}  // namespace
