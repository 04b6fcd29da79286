#pragma once
// Typed access to the remote values of the running application. Stateless: every call asks the service.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/JsonRecord.h"
#include "platform/RemoteConfig.h"

// An envelope for a remote value that is not itself an object: {"value": ...}.
template <class T>
class RemoteConfigJSONWrapper {
  public:
    T value{};

    static constexpr auto fields = std::tuple{engine::Field{"value", &RemoteConfigJSONWrapper::value}};
};

class RemoteConfigUtils {
  public:
    // The service's value for `key`, or `def` when it is absent, null or not a number of that kind.
    static int GetRemoteIntValue(std::string_view key, int def);
    static float GetRemoteFloatValue(std::string_view key, float def);

    // A new record filled from the JSON under `key`; none when the key is absent (or null). Text that
    // is not JSON, or a value that does not fit T, throws engine::JsonError.
    template <engine::JsonRecord T>
    static std::optional<T> GetRemoteJSONValue(std::string_view key) {
        const std::optional<std::string> text = engine::RemoteConfigSystem::Current().GetString(key);
        if (!text) return std::nullopt;
        return engine::FromJson<T>(*text);
    }

    // The record under the key made for an app version: ("EvolutionConfig", "2.15.0") reads
    // "EvolutionConfig-v2-15". No fallback to the plain key. A version without a '.' throws
    // std::out_of_range before the service is asked.
    template <engine::JsonRecord T>
    static std::optional<T> GetRemoteJSONValueForAppVersion(std::string_view key, std::string_view appVersion) {
        return GetRemoteJSONValue<T>(VersionedKey(key, appVersion));
    }

    static std::string VersionedKey(std::string_view key, std::string_view appVersion);

  private:
    // Throws std::invalid_argument unless there are three integer components.
    static std::array<int, 3> ParseSemVer(std::string_view semver);
    friend class RemoteConfigUtilsTestAccess;
};

namespace utility {

class RemoteConfigUtility {
  public:
    template <engine::JsonRecord T>
    static std::optional<T> GetRemoteJSONValue(std::string_view key) {
        return RemoteConfigUtils::GetRemoteJSONValue<T>(key);
    }
};

}  // namespace utility
