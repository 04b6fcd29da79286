// Feeds arbitrary text to the remote configuration service as its start-up file, then reads every
// value it kept through the typed getters and as a record.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config/RemoteConfigRecords.h"
#include "platform/Debug.h"
#include "platform/JsonRecord.h"
#include "platform/RemoteConfig.h"

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

void CheckNumbers(std::string_view text) {
    const auto i = engine::RemoteConfig::ParseInt(text);
    const auto f = engine::RemoteConfig::ParseFloat(text);
    // Every integer text is also float text.
    if (i) Check(f.has_value(), "an integer that is not a number");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckNumbers(text);

    engine::RemoteConfig rc;
    const bool loaded = rc.LoadJson(text, "fuzz");
    if (!loaded) Check(rc.size() == 0, "a bad file left values behind");
    engine::Debug::ClearCaptured();

    for (const std::string& key : rc.Keys()) {
        Check(rc.HasKey(key), "a listed key that is not there");
        (void)rc.GetInt(key, 5);
        (void)rc.GetFloat(key, 30.0f);
        if (const auto value = rc.GetString(key)) {
            CheckNumbers(*value);
            try {
                (void)engine::FromJson<SpinnerOptions>(*value);
            } catch (const engine::JsonError&) {
            }
        }
    }
    return 0;
}
