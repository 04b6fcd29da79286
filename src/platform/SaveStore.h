#pragma once
// The save store: typed values under string keys, kept in one SQLite file. Every Save is one committed
// write (write-ahead log, full sync), so a process killed at any moment loses at most the save it was
// making and never leaves a broken file behind. A Save of what the key already holds commits nothing.
// The running application's store commits the saves of a frame together as the frame ends (see
// HoldCommits). A file that is damaged or is not a database is moved aside under a timestamped name
// (never overwritten), logged as an error, and a fresh store starts.
//
// Value types: 32-bit int, float, bool, std::string, enums (stored by name; see EnumNames) and
// std::map keyed by std::string or an enum, with any of these as values (maps of maps too).
//
// The running application's store: engine::Saves() (made on first use in EngineConfig::dataDir as
// "save.db", in memory when dataDir is empty) -- see SaveStoreSystem at the end of this file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Engine.h"

namespace engine {

// Names of an enum's values, for every enum that is saved. Specialise it next to the enum:
//   template <> struct engine::EnumNames<PetType> {
//       static constexpr std::string_view type = "PetType";
//       static constexpr std::array<std::string_view, 5> names{"Normal", "Dragon", "Ufo", "Drone", "Robot"};
//   };
// names[i] is the name of the value numbered i; values are numbered from 0 without gaps.
template <typename E>
struct EnumNames;

// The name of an enum value; std::out_of_range for a value outside the enum.
template <typename E>
std::string_view EnumName(E value) {
    using U = std::underlying_type_t<E>;
    const auto& names = EnumNames<E>::names;
    const auto n = static_cast<long long>(static_cast<U>(value));
    if (n < 0 || n >= static_cast<long long>(names.size()))
        throw std::out_of_range(std::string(EnumNames<E>::type) + " has no value " + std::to_string(n));
    return names[static_cast<std::size_t>(n)];
}

// The enum value with that name (exact, case-sensitive), or none.
template <typename E>
std::optional<E> ParseEnum(std::string_view name) {
    using U = std::underlying_type_t<E>;
    const auto& names = EnumNames<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<E>(static_cast<U>(i));
    return std::nullopt;
}

// Load without a default of a key that is not there.
class SaveKeyNotFound : public std::out_of_range {
  public:
    using std::out_of_range::out_of_range;
};

// A stored value that cannot be read as the type asked for (another type, or a name no enum has).
class SaveValueError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

namespace save_detail {

// Bounds on one stored value, read or written: the game's deepest value is a map of maps, and its
// largest a few kilobytes. A damaged or hostile value past them is refused like any unreadable entry.
inline constexpr int kMaxValueDepth = 32;
inline constexpr std::size_t kMaxValueBytes = std::size_t{1} << 20;

// Why a value's JSON text is past the bounds ("nested deeper than 32 levels", "longer than ..."),
// or none. Scans the text without parsing it.
std::optional<std::string> TextOutOfBounds(std::string_view text);
// As above for a value already parsed; looks no deeper than the bound.
std::optional<std::string> ValueOutOfBounds(const nlohmann::json& value);
// A value as error messages show it: its JSON text, cut short when long.
std::string Shown(const nlohmann::json& value);

// How one value type is stored: its type name (kept beside the value and checked on load) and its
// JSON form. Enums are stored by name, maps as JSON objects keyed by the key's text.
template <typename T, typename = void>
struct Codec;

template <>
struct Codec<std::int32_t> {
    static std::string Type() { return "int"; }
    static nlohmann::json ToJson(std::int32_t v) { return v; }
    static std::int32_t FromJson(const nlohmann::json& j);
};
template <>
struct Codec<float> {
    static std::string Type() { return "float"; }
    static nlohmann::json ToJson(float v);
    static float FromJson(const nlohmann::json& j);
};
template <>
struct Codec<bool> {
    static std::string Type() { return "bool"; }
    static nlohmann::json ToJson(bool v) { return v; }
    static bool FromJson(const nlohmann::json& j);
};
template <>
struct Codec<std::string> {
    static std::string Type() { return "string"; }
    static nlohmann::json ToJson(const std::string& v) { return v; }
    static std::string FromJson(const nlohmann::json& j);
};

template <typename E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string Type() { return std::string(EnumNames<E>::type); }
    static nlohmann::json ToJson(E v) { return std::string(EnumName(v)); }
    static E FromJson(const nlohmann::json& j) {
        if (!j.is_string()) throw SaveValueError("expected a " + Type() + " name, found " + Shown(j));
        if (auto v = ParseEnum<E>(j.get_ref<const std::string&>())) return *v;
        throw SaveValueError(Type() + " has no value named " + Shown(j));
    }
    static std::string KeyText(E v) { return std::string(EnumName(v)); }
    static E FromKeyText(const std::string& s) { return FromJson(nlohmann::json(s)); }
};

template <typename K>
struct MapKey {
    static std::string KeyText(const K& k) { return Codec<K>::KeyText(k); }
    static K FromKeyText(const std::string& s) { return Codec<K>::FromKeyText(s); }
};
template <>
struct MapKey<std::string> {
    static std::string KeyText(const std::string& k) { return k; }
    static std::string FromKeyText(const std::string& s) { return s; }
};

template <typename K, typename V>
struct Codec<std::map<K, V>> {
    static_assert(std::is_same_v<K, std::string> || std::is_enum_v<K>, "map keys are strings or enums");
    static std::string Type() { return "map<" + Codec<K>::Type() + "," + Codec<V>::Type() + ">"; }
    static nlohmann::json ToJson(const std::map<K, V>& m) {
        nlohmann::json out = nlohmann::json::object();
        for (const auto& [k, v] : m) out[MapKey<K>::KeyText(k)] = Codec<V>::ToJson(v);
        return out;
    }
    static std::map<K, V> FromJson(const nlohmann::json& j) {
        if (!j.is_object()) throw SaveValueError("expected an object, found " + Shown(j));
        std::map<K, V> out;
        for (const auto& [k, v] : j.items()) out.emplace(MapKey<K>::FromKeyText(k), Codec<V>::FromJson(v));
        return out;
    }
};

// A type the store can keep: int, float, bool, string, a named enum or a map of these.
template <typename T>
concept Storable = requires(const T& v, const nlohmann::json& j) {
    { Codec<T>::Type() } -> std::convertible_to<std::string>;
    { Codec<T>::ToJson(v) } -> std::convertible_to<nlohmann::json>;
    { Codec<T>::FromJson(j) } -> std::convertible_to<T>;
};

}  // namespace save_detail

class SaveStore {
  public:
    // One stored key: its type name ("int", "float", "bool", "string", an enum's name, "map<K,V>")
    // and its value as JSON (enums by name, maps as objects).
    struct Entry {
        std::string key;
        std::string type;
        nlohmann::json value;
    };

    // Opens (or creates) the store in `file`, creating missing folders. An empty path keeps the store
    // in memory. A file that cannot be opened at all (no permission, a folder in the way) is logged
    // and the store runs in memory for this run, leaving the file untouched.
    // `label` names the store in log lines.
    explicit SaveStore(std::filesystem::path file = {}, std::string label = "Save store");
    ~SaveStore();
    SaveStore(const SaveStore&) = delete;
    SaveStore& operator=(const SaveStore&) = delete;

    // The file in use; empty while the store is in memory.
    const std::filesystem::path& file() const;
    bool inMemory() const;

    // Why progress made now cannot be saved, or empty while every save reaches the file. A file that
    // can be read but not written (read-only, a full disk) is read as it is, and the store plays on
    // what it holds; from the first save that cannot reach the file, it goes on in memory for this
    // run with everything it held, so no progress shown is less than the file's.
    const std::string& savingProblem() const;
    // Hears the saving problem once, when it first appears (at once when there is one already).
    void OnSavingProblem(std::function<void(const std::string&)> listener);

    // The stored value; SaveKeyNotFound when the key is absent, SaveValueError when it holds another
    // type (test with KeyExists first).
    template <save_detail::Storable T>
    T Load(std::string_view key) const {
        const std::optional<Entry> e = Read(key);
        if (!e) throw SaveKeyNotFound("Save key \"" + std::string(key) + "\" does not exist");
        return Decode<T>(*e);
    }

    // The stored value, or `defaultValue` when the key is absent. A value of another type is logged as
    // an error and also gives the default.
    template <save_detail::Storable T>
    T Load(std::string_view key, const T& defaultValue) const {
        const std::optional<Entry> e = Read(key);
        if (!e) return defaultValue;
        try {
            return Decode<T>(*e);
        } catch (const SaveValueError& err) {
            LogUnreadable(key, err.what());
            return defaultValue;
        }
    }
    // String literals as defaults: Load(key, "text") reads a string.
    std::string Load(std::string_view key, const char* defaultValue) const {
        return Load<std::string>(key, std::string(defaultValue));
    }

    // Stores the value under the key in one committed write (or in the held one), replacing what was
    // there (of any type). An enum value outside its enum throws std::out_of_range; a failed write is
    // logged.
    template <save_detail::Storable T>
    void Save(std::string_view key, const T& value) {
        Write(key, save_detail::Codec<T>::Type(), save_detail::Codec<T>::ToJson(value));
    }
    void Save(std::string_view key, const char* value) { Save<std::string>(key, std::string(value)); }

    // Several values to save together.
    class Changes {
      public:
        template <save_detail::Storable T>
        Changes& Set(std::string_view key, const T& value) {
            entries_.push_back(
                Entry{std::string(key), save_detail::Codec<T>::Type(), save_detail::Codec<T>::ToJson(value)});
            return *this;
        }
        const std::vector<Entry>& entries() const { return entries_; }

      private:
        std::vector<Entry> entries_;
    };
    // Saves every change in one committed write (or in the held one): a kill at any moment keeps all
    // of them or none. When one cannot be written, none is (logged).
    void Save(const Changes& changes);

    // From now until CommitHeld, the saves (and deletions) go into one open transaction, committed
    // by CommitHeld as one write: a kill before then keeps none of them. Loads see them at once. A
    // save the file refuses on the way is kept as an unheld save would be (in memory, or on a fresh
    // store after damage). The destructor commits what is still held. No effect in memory.
    void HoldCommits();
    void CommitHeld();

    bool KeyExists(std::string_view key) const;
    void DeleteKey(std::string_view key);
    // Every stored key in key order.
    std::vector<Entry> Entries() const;
    // Every stored key and value as one JSON object.
    nlohmann::json ToJson() const;

  private:
    template <typename T>
    static T Decode(const Entry& e) {
        const std::string want = save_detail::Codec<T>::Type();
        if (e.type != want) throw SaveValueError("holds a " + e.type + ", not a " + want);
        try {
            return save_detail::Codec<T>::FromJson(e.value);
        } catch (const nlohmann::json::exception& err) {
            throw SaveValueError(err.what());
        }
    }
    std::optional<Entry> Read(std::string_view key) const;
    void Write(std::string_view key, const std::string& type, const nlohmann::json& value);
    void LogUnreadable(std::string_view key, std::string_view why) const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The running application's save store, kept for the Engine's life. The saves of a frame are
// committed together as it ends (one sync for the first starts' defaults of a scene, not one each);
// saves between frames commit at once.
class SaveStoreSystem final : public EngineSystem {
  public:
    static constexpr SystemOrder kOrder = SystemOrder::SaveStore;
    explicit SaveStoreSystem(Engine& engine);
    SaveStore& store() { return store_; }

    void OnFrameStart() override { store_.HoldCommits(); }
    void OnEndOfFrame() override { store_.CommitHeld(); }

    // File name of the save store inside the data directory.
    static constexpr std::string_view kFileName = "save.db";

  private:
    SaveStore store_;
};

// The save store of the running application (Engine::Current()); std::logic_error without one.
SaveStore& Saves();

}  // namespace engine
