#pragma once
// Runs the real executable in a window, reads its screenshots, and tells whether a display is there.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/Files.h"

namespace windowtest {

struct Run {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs ERACROWD_BINARY (or `binary`) with `args`. `env` entries set variables; an entry with no value
// removes one. Software OpenGL and a silent audio device are the defaults, so runs repeat on any machine.
Run RunBinary(const std::vector<std::string>& args, const std::map<std::string, std::optional<std::string>>& env = {},
              const std::string& binary = ERACROWD_BINARY);

// Whether this process can reach an X11 or Wayland display.
bool HaveDisplay();
// Whether the executable can open its window here (asked once, then remembered).
bool WindowOpens();

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    const unsigned char* At(int x, int y) const { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
};
// Reads a PNG; an empty image when it cannot.
Image ReadPng(const std::filesystem::path& path);

// A fresh folder under the system's temporary folder, removed when the object goes.
using TempDir = testsupport::TempDir;

constexpr int kWidth = 540, kHeight = 960;

// Plays scripts in the executable's window, each with the same fresh data folder; skips where no
// window can open.
class WindowPlay : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!WindowOpens()) GTEST_SKIP() << "no display can be opened here (run under xvfb-run)";
    }
    windowtest::Run Play(const std::string& script, std::vector<std::string> extra = {}) {
        const auto file = dir_.Write("script" + std::to_string(++scripts_) + ".txt", script);
        std::vector<std::string> args = {"--script",   file.string(),
                                         "--data-dir", (dir_.path() / "data").string(),
                                         "--window",   std::to_string(kWidth) + "x" + std::to_string(kHeight)};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunBinary(args);
    }
    TempDir dir_;
    int scripts_ = 0;
};

}  // namespace windowtest
