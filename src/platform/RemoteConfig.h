#pragma once
// The remote configuration service: text values under case-sensitive keys, with typed getters that
// fall back to the caller's default. The values are read once at start-up from a JSON object file
// (`--remote-config FILE`); without a file, or with a bad one, the service is empty and every caller
// gets its default.
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Engine.h"

namespace engine {

class RemoteConfig {
  public:
    // Replaces every value by the members of the JSON object in `text`. A string member is stored as
    // its text, null as a key without a value, anything else as its JSON text (so {"Level": 7} and
    // {"Level": "7"} read alike). Bad input logs an error naming `origin`, leaves the service empty
    // and returns false.
    bool LoadJson(std::string_view text, std::string_view origin);
    // As LoadJson with the file's contents; a file that cannot be read counts as bad input.
    bool LoadFile(const std::filesystem::path& file);

    void SetString(std::string key, std::optional<std::string> value);
    void Remove(std::string_view key);
    void Clear() { values_.clear(); }
    bool HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }
    std::size_t size() const { return values_.size(); }
    std::vector<std::string> Keys() const;  // in key order

    // The stored text; `def` when the key is absent. A key stored with null gives none.
    std::optional<std::string> GetString(std::string_view key, std::optional<std::string> def = std::nullopt) const;
    // The stored text as a 32-bit integer; `def` when absent, null or not an integer.
    int GetInt(std::string_view key, int def) const;
    // The stored text as a finite float; `def` when absent, null or not a number.
    float GetFloat(std::string_view key, float def) const;

    // Decimal text with optional surrounding white space and sign.
    static std::optional<int> ParseInt(std::string_view text);
    static std::optional<float> ParseFloat(std::string_view text);

  private:
    std::map<std::string, std::optional<std::string>, std::less<>> values_;
};

// The running application's service: made on first use and loaded from the file its EngineConfig
// names, then kept for the Engine's life.
class RemoteConfigSystem final : public EngineSystem {
  public:
    static constexpr SystemOrder kOrder = SystemOrder::RemoteConfig;
    explicit RemoteConfigSystem(Engine& engine);
    RemoteConfig& service() { return service_; }

    // The service of Engine::Current(); throws std::logic_error when no application is running.
    static RemoteConfig& Current();

  private:
    RemoteConfig service_;
};

}  // namespace engine
