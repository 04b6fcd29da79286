// Feeds arbitrary text to the record reader: it must either fill the record or throw JsonError.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "config/RemoteConfigRecords.h"
#include "config/RemoteConfigUtils.h"
#include "platform/JsonRecord.h"

namespace {

template <class T>
void Try(std::string_view text) {
    try {
        const T record = engine::FromJson<T>(text);
        (void)record;
    } catch (const engine::JsonError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Try<SpinnerOptions>(text);
    Try<EvolutionConfig>(text);
    Try<LevelConfigRemoteData>(text);
    Try<EnemyMoneyDropConfig>(text);
    Try<LevelEndEnemiesConfig>(text);
    Try<BonusDiamondConfig>(text);
    Try<RemoteConfigJSONWrapper<std::vector<std::vector<SpinnerLevelConfig>>>>(text);
    return 0;
}
