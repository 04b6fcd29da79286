/*
 * Keeps named settings read from a JSON object as optional text and converts them to numbers only
 * when asked. A file goes through LoadFile into LoadJson, which fills the one map that the
 * getters, SetString and Remove share. Loading replaces the whole map, so values set by hand must
 * come after it. Load failures are logged and reported as false, leaving the map empty so that
 * callers get their own defaults.
 */
#include "platform/RemoteConfig.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/Debug.h"
#include "platform/Files.h"
#include "platform/JsonDepth.h"

namespace engine {
namespace {

// Values are stored as JSON text; text nested deeper than any record would need is refused, which
// also keeps writing that text back out from recursing without bound.
constexpr int kMaxDepth = 128;

std::string_view Trim(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// from_chars takes a leading '-' but not '+'; "+-1" must still fail.
std::string_view SkipPlus(std::string_view s) {
    // Only a plus not followed by another sign is dropped: "+5" becomes "5", while "+-1" stays
    // whole and from_chars then rejects its plus.
    if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
    return s;
}

void LogBad(std::string_view origin, std::string_view what) {
    Debug::LogError(fmt::format("Remote config \"{}\": {}; going on without remote values", origin, what));
}

}  // namespace

bool RemoteConfig::LoadJson(std::string_view text, std::string_view origin) {
    // Cleared before any check, so a failed load leaves no values from an earlier one.
    values_.clear();
    // The depth is checked on the text, before the parse: the parser's own per-value callback would
    // make a long array of objects cost time quadratic in its length.
    if (JsonNestsDeeperThan(text, kMaxDepth)) {
        LogBad(origin, fmt::format("JSON nested deeper than {} levels", kMaxDepth));
        return false;
    }
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        LogBad(origin, fmt::format("not valid JSON ({})", e.what()));
        return false;
    }
    if (!doc.is_object()) {
        LogBad(origin, fmt::format("the top level must be a JSON object, found {}", doc.type_name()));
        return false;
    }
    decltype(values_) loaded;
    for (auto& [key, value] : doc.items()) {
        // A null keeps its key with no value. Strings are stored without their quotes, so "5" and
        // 5 both end up as the text 5 and read alike; other values, arrays and objects included,
        // keep their JSON text.
        if (value.is_null())
            loaded[key] = std::nullopt;
        else if (value.is_string())
            loaded[key] = value.get<std::string>();
        else
            loaded[key] = value.dump();
    }
    values_ = std::move(loaded);
    Debug::Log(fmt::format("Remote config \"{}\": {} values", origin, values_.size()));
    return true;
}

bool RemoteConfig::LoadFile(const std::filesystem::path& file) {
    values_.clear();
    const std::string origin = file.string();
    std::error_code ec;
    // With the error code overload a missing path gives false instead of throwing, and the open
    // below then reports it.
    if (std::filesystem::is_directory(file, ec)) {
        LogBad(origin, "is a directory, not a file");
        return false;
    }
    // This stream is opened only to get the system's reason from errno, and closes at once; the
    // reading is done by ReadTextFile.
    if (!std::ifstream(file, std::ios::binary)) {
        LogBad(origin, fmt::format("cannot open the file ({})", std::strerror(errno)));
        return false;
    }
    std::string text;
    try {
        text = ReadTextFile(file);
    } catch (const FileError& e) {
        LogBad(origin, e.what());
        return false;
    }
    return LoadJson(text, origin);
}

void RemoteConfig::SetString(std::string key, std::optional<std::string> value) {
    values_.insert_or_assign(std::move(key), std::move(value));
}

std::vector<std::string> RemoteConfig::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (const auto& entry : values_) keys.push_back(entry.first);
    return keys;
}

void RemoteConfig::Remove(std::string_view key) {
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
}

// A key held as null returns an empty optional, not def, unlike the number getters, which fall
// back to def for it.
std::optional<std::string> RemoteConfig::GetString(std::string_view key, std::optional<std::string> def) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::move(def) : it->second;
}

int RemoteConfig::GetInt(std::string_view key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end() || !it->second) return def;
    return ParseInt(*it->second).value_or(def);
}

float RemoteConfig::GetFloat(std::string_view key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end() || !it->second) return def;
    return ParseFloat(*it->second).value_or(def);
}

// The whole trimmed text must be one int: " +12 " gives 12, while "3.0", "12px", empty text and
// numbers beyond int's range give nothing, so GetInt returns its default.
std::optional<int> RemoteConfig::ParseInt(std::string_view text) {
    const std::string_view s = SkipPlus(Trim(text));
    int value = 0;
    const auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || err != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return value;
}

std::optional<float> RemoteConfig::ParseFloat(std::string_view text) {
    const std::string_view s = SkipPlus(Trim(text));
    float value = 0;
    const auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), value);
    // A tuning value of infinity or NaN is never meant; treat it as not a number.
    if (s.empty() || err != std::errc{} || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

RemoteConfigSystem::RemoteConfigSystem(Engine& engine) {
    // The result can be ignored: a failed load has already been logged and leaves the service
    // empty, so startup goes on with defaults.
    if (const auto& file = engine.config().remoteConfigFile) service_.LoadFile(*file);
}

RemoteConfig& RemoteConfigSystem::Current() {
    if (!Engine::HasCurrent())
        throw std::logic_error("the remote configuration service needs a running application (no Engine)");
    return Engine::Current().GetSystem<RemoteConfigSystem>().service();
}

}  // namespace engine
