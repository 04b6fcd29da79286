/*
 * Reads numbers from the current remote config service, and cuts version strings at their dots to
 * build versioned keys and to parse three-part versions. The cutting step drops nothing and never
 * fails, so each caller checks the pieces itself and throws when one it needs is missing.
 */
#include "config/RemoteConfigUtils.h"

#include <stdexcept>
#include <vector>

#include <fmt/format.h>

namespace {

// The pieces are views into text and must not outlive it. Empty pieces are kept: "2." gives "2"
// and "".
std::vector<std::string_view> SplitAtPoints(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) return parts;
        start = dot + 1;
    }
}

}  // namespace

int RemoteConfigUtils::GetRemoteIntValue(std::string_view key, int def) {
    return engine::RemoteConfigSystem::Current().GetInt(key, def);
}

float RemoteConfigUtils::GetRemoteFloatValue(std::string_view key, float def) {
    return engine::RemoteConfigSystem::Current().GetFloat(key, def);
}

std::string RemoteConfigUtils::VersionedKey(std::string_view key, std::string_view appVersion) {
    const std::vector<std::string_view> parts = SplitAtPoints(appVersion);
    if (parts.size() < 2) throw std::out_of_range(fmt::format("app version \"{}\" has no minor component", appVersion));
    // The components are copied as written: "2.05" gives "-v2-05".
    return fmt::format("{}-v{}-{}", key, parts[0], parts[1]);
}

std::array<int, 3> RemoteConfigUtils::ParseSemVer(std::string_view semver) {
    const std::vector<std::string_view> parts = SplitAtPoints(semver);
    std::array<int, 3> out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::optional<int> value =
            i < parts.size() ? engine::RemoteConfig::ParseInt(parts[i]) : std::optional<int>{};
        if (!value) throw std::invalid_argument(fmt::format("\"{}\" is not a major.minor.patch version", semver));
        out[i] = *value;
    }
    return out;
}
