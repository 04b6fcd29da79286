/*
 * Turns the typed keys into a table through which a value given as text can be saved under a key's
 * name. For each key, Entry builds a closure that remembers the value type, so the caller needs
 * only the text and the target stores. The closure parses first and writes last, which means
 * refused text leaves the store as it was. Parse has one specialization per kind of value, and
 * each reports bad text as std::invalid_argument.
 */
#include "save/SaveKeys.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace Save {
namespace {

using engine::save_detail::Codec;

// The text as messages quote it: cut short when long.
std::string Quoted(std::string_view text) {
    // Counted in bytes: a text of 200 is quoted whole, one of 201 loses its last byte and gains
    // the three dots.
    constexpr std::size_t kShown = 200;
    if (text.size() <= kShown) return fmt::format("\"{}\"", text);
    return fmt::format("\"{}...\"", text.substr(0, kShown));
}

// Text of one value of T, as a person types it: numbers in decimal, true/false, enum names, and maps
// as JSON objects keyed by name ({"Dragon": true}).
template <typename T>
struct Parse;

template <>
struct Parse<std::int32_t> {
    static std::int32_t From(std::string_view text) {
        std::int32_t v = 0;
        const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), v);
        // from_chars stops at the first character it can't use and still reports success, so
        // "12abc" would pass as 12 without the test on `end`. A number beyond 32 bits, such as
        // 3000000000, fails through `err`.
        if (text.empty() || err != std::errc{} || end != text.data() + text.size())
            throw std::invalid_argument(fmt::format("{} is not a 32-bit integer", Quoted(text)));
        return v;
    }
};
template <>
struct Parse<float> {
    static float From(std::string_view text) {
        float v = 0;
        const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), v);
        // from_chars also accepts "inf" and "nan"; isfinite turns them away. Exponents are fine:
        // "1e3" gives 1000.
        if (text.empty() || err != std::errc{} || end != text.data() + text.size() || !std::isfinite(v))
            throw std::invalid_argument(fmt::format("{} is not a number", Quoted(text)));
        return v;
    }
};
template <>
struct Parse<bool> {
    static bool From(std::string_view text) {
        // Exact match only: "True", "1" and "true " with a trailing space are refused.
        if (text == "true") return true;
        if (text == "false") return false;
        throw std::invalid_argument(fmt::format("{} is not true or false", Quoted(text)));
    }
};
template <>
struct Parse<std::string> {
    static std::string From(std::string_view text) {
        // The message gives the limit and not the text, which is too long to be worth quoting.
        if (text.size() > engine::save_detail::kMaxValueBytes)
            throw std::invalid_argument(
                fmt::format("the value is longer than {} bytes", engine::save_detail::kMaxValueBytes));
        return std::string(text);
    }
};
template <typename E>
requires std::is_enum_v<E>
struct Parse<E> {
    static E From(std::string_view text) {
        if (auto v = engine::ParseEnum<E>(text)) return *v;
        throw std::invalid_argument(fmt::format("{} is not a {} (one of: {})", Quoted(text), engine::EnumNames<E>::type,
                                                fmt::join(engine::EnumNames<E>::names, ", ")));
    }
};
template <typename K, typename V>
struct Parse<std::map<K, V>> {
    static std::map<K, V> From(std::string_view text) {
        const std::string type = Codec<std::map<K, V>>::Type();
        // The bounds are tested on the raw text, before the parser spends any work on it.
        if (const auto why = engine::save_detail::TextOutOfBounds(text))
            throw std::invalid_argument(fmt::format("the value is {}", *why));
        // The `false` turns parser exceptions off; malformed text comes back as a discarded value,
        // tested next.
        const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
        if (j.is_discarded())
            throw std::invalid_argument(fmt::format("{} is not JSON (a {} is an object)", Quoted(text), type));
        try {
            // Valid JSON can still have the wrong shape or names. Whatever standard exception the
            // codec throws is rethrown as std::invalid_argument, which keeps the promise made for
            // KeyInfo::set.
            return Codec<std::map<K, V>>::FromJson(j);
        } catch (const std::exception& err) {
            throw std::invalid_argument(fmt::format("{} is not a {}: {}", Quoted(text), type, err.what()));
        }
    }
};

template <typename T>
KeyInfo Entry(const Key<T>& key) {
    // The closure keeps this view and not the key. The view stays valid because the key names are
    // string literals.
    const std::string_view name = key.name;
    return KeyInfo{name, KeyStore::Save, Codec<T>::Type(), [name](const KeyTargets& targets, std::string_view text) {
                       // Parsing comes before the store test, so bad text is reported as such even
                       // when no store was given. A missing store is the caller's mistake and
                       // raises logic_error instead.
                       const T value = Parse<T>::From(text);
                       if (!targets.save) throw std::logic_error("no save store to write to");
                       targets.save->Save<T>(name, value);
                   }};
}

// The same for preferences keys. Overload resolution picks the store from the key's type, so the
// rows of the table needn't name it.
template <typename T>
KeyInfo Entry(const PrefKey<T>& key) {
    const std::string_view name = key.name;
    return KeyInfo{name, KeyStore::Prefs, Codec<T>::Type(), [name](const KeyTargets& targets, std::string_view text) {
                       const T value = Parse<T>::From(text);
                       if (!targets.prefs) throw std::logic_error("no preferences store to write to");
                       targets.prefs->Save<T>(name, value);
                   }};
}

std::vector<KeyInfo> BuildTable() {
    using namespace Keys;
    // A key has to be listed here for FindKey to see it. "sceneToLoad" has two constants that
    // differ only in their default, and one row serves both because writing uses no default.
    return {
        Entry(levelCount),
        Entry(sceneToLoadAtStartUp),
        Entry(money),
        Entry(sound),
        Entry(haptic),
        Entry(rateUsAsked),
        Entry(yearUpgradeLevel),
        Entry(countUpgradeLevel),
        Entry(rateUpgradeLevel),
        Entry(damageUpgradeLevel),
        Entry(incomeUpgradeLevel),
        Entry(isFirstRareUnlocked),
        Entry(isSecondRareUnlocked),
        Entry(isThirdRareUnlocked),
        Entry(isFourthRareUnlocked),
        Entry(isFifthRareUnlocked),
        Entry(isSixthRareUnlocked),
        Entry(rareCharOfferPercentage),
        Entry(rewardIndex),
        Entry(savedWeaponsForCharacters),
        Entry(savedPets),
        Entry(boughtItems),
        Entry(levelCountAfterShopClick),
        Entry(inUsePet),
        Entry(spinIndex),
        Entry(infiniteLoopLevelCount),
        Entry(loadingScreenLevelCount),
    };
}

}  // namespace

const std::vector<KeyInfo>& KeyTable() {
    // Built on the first call and unchanged afterwards, so the pointers FindKey returns stay good
    // until the program's statics are destroyed.
    static const std::vector<KeyInfo> table = BuildTable();
    return table;
}

const KeyInfo* FindKey(KeyStore store, std::string_view name) {
    for (const KeyInfo& k : KeyTable())
        if (k.store == store && k.name == name) return &k;
    return nullptr;
}

}  // namespace Save
