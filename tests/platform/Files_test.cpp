// Reading outside text files whole: a file past the stated size is refused, naming it, before it can
// fill memory; one within it reads as it is.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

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

}  // namespace
