/*
 * Puts the preferences in a file under the configured data directory, or in memory when that is
 * empty, and looks up the running Engine's store.
 */
#include "platform/PrefsStore.h"

#include <stdexcept>

namespace engine {

PrefsStoreSystem::PrefsStoreSystem(Engine& engine)
    : store_(engine.config().dataDir.empty() ? std::filesystem::path{} : engine.config().dataDir / kFileName) {}

PrefsStore& Prefs() {
    if (!Engine::HasCurrent()) throw std::logic_error("the preferences need a running application (no Engine)");
    return Engine::Current().GetSystem<PrefsStoreSystem>().store();
}

}  // namespace engine
