#pragma once
// The executable's command line: `eracrowd play --headless ... --script FILE`, `eracrowd save ...`,
// `eracrowd prefs ...`, and no arguments at all.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace app {

struct PlayOptions {
    bool headless = false;
    std::optional<std::string> dataDir;
    std::optional<std::string> remoteConfig;
    std::optional<std::string> level;
    std::optional<std::string> script;
    std::uint64_t seed = 0;
};

// A command line that cannot be used; the message says what is wrong.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Parses the arguments after "play". Throws UsageError. Without --headless the caller opens the window.
PlayOptions ParsePlayOptions(const std::vector<std::string>& args);

// The usage text printed for --help and after a usage error.
const char* UsageText();

}  // namespace app
