#pragma once
// The player-preferences store: a few loose settings, kept apart from the save store in a file of its
// own ("prefs.db" in the data directory) with the same guarantees (one committed write per Save, a
// damaged file moved aside). It keeps 32-bit ints, floats and strings.
//
// The running application's preferences: engine::Prefs().
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/SaveStore.h"

namespace engine {

template <typename T>
concept PrefsValue = std::is_same_v<T, std::int32_t> || std::is_same_v<T, float> || std::is_same_v<T, std::string>;

class PrefsStore {
  public:
    // An empty path keeps the preferences in memory.
    explicit PrefsStore(std::filesystem::path file = {}) : store_(std::move(file), "Preferences store") {}

    const std::filesystem::path& file() const { return store_.file(); }
    bool inMemory() const { return store_.inMemory(); }
    const std::string& savingProblem() const { return store_.savingProblem(); }

    // As SaveStore::Load: SaveKeyNotFound when absent, SaveValueError for another type.
    template <PrefsValue T>
    T Load(std::string_view key) const {
        return store_.Load<T>(key);
    }
    template <PrefsValue T>
    T Load(std::string_view key, const T& defaultValue) const {
        return store_.Load<T>(key, defaultValue);
    }
    std::string Load(std::string_view key, const char* defaultValue) const { return store_.Load(key, defaultValue); }

    template <PrefsValue T>
    void Save(std::string_view key, const T& value) {
        store_.Save<T>(key, value);
    }
    void Save(std::string_view key, const char* value) { store_.Save(key, value); }

    bool KeyExists(std::string_view key) const { return store_.KeyExists(key); }
    void DeleteKey(std::string_view key) { store_.DeleteKey(key); }
    std::vector<SaveStore::Entry> Entries() const { return store_.Entries(); }
    nlohmann::json ToJson() const { return store_.ToJson(); }

  private:
    SaveStore store_;
};

// The running application's preferences, kept for the Engine's life.
class PrefsStoreSystem final : public EngineSystem {
  public:
    static constexpr SystemOrder kOrder = SystemOrder::Prefs;
    explicit PrefsStoreSystem(Engine& engine);
    PrefsStore& store() { return store_; }

    // File name of the preferences inside the data directory.
    static constexpr std::string_view kFileName = "prefs.db";

  private:
    PrefsStore store_;
};

// The preferences of the running application (Engine::Current()); std::logic_error without one.
PrefsStore& Prefs();

}  // namespace engine
