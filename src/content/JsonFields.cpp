#include "content/JsonFields.h"

#include <cmath>

#include <fmt/format.h>

namespace content::json_fields {

void Reader::Fail(std::string_view what) const {
    if (path_.empty()) throw ContentError(fmt::format("{}: {}", origin_, what));
    throw ContentError(fmt::format("{}: {}: {}", origin_, path_, what));
}

Reader Reader::Member(std::string_view name) const {
    return Reader(origin_, path_.empty() ? std::string(name) : fmt::format("{}.{}", path_, name));
}

Reader Reader::Element(std::size_t index) const { return Reader(origin_, fmt::format("{}[{}]", path_, index)); }

void Reader::RequireObject(const nlohmann::json& value, std::initializer_list<std::string_view> known) const {
    if (!value.is_object()) Fail("expected a JSON object");
    for (const auto& item : value.items()) {
        bool found = false;
        for (std::string_view k : known) found = found || k == item.key();
        if (!found) {
            std::string list;
            for (std::string_view k : known) list += fmt::format("{}\"{}\"", list.empty() ? "" : ", ", k);
            Fail(fmt::format("unknown member \"{}\" (known members: {})", item.key(), list));
        }
    }
}

const nlohmann::json& Reader::RequireArray(const nlohmann::json& value) const {
    if (!value.is_array()) Fail("expected an array");
    return value;
}

float Reader::Float(const nlohmann::json& value, float min, float max) const {
    if (!value.is_number()) Fail("expected a number");
    const double v = value.get<double>();
    if (!std::isfinite(v) || v < min || v > max) Fail(fmt::format("{} is outside {} to {}", v, min, max));
    return static_cast<float>(v);
}

int Reader::Int(const nlohmann::json& value, int min, int max) const {
    if (!value.is_number_integer()) Fail("expected a whole number");
    const auto v = value.get<long long>();
    if (v < min || v > max) Fail(fmt::format("{} is outside {} to {}", v, min, max));
    return static_cast<int>(v);
}

std::string Reader::String(const nlohmann::json& value, bool allowEmpty) const {
    if (!value.is_string()) Fail("expected a string");
    auto s = value.get<std::string>();
    if (!allowEmpty && s.empty()) Fail("must not be empty");
    return s;
}

engine::Vector3 Reader::Vector(const nlohmann::json& value) const {
    if (!value.is_array() || value.size() != 3) Fail("expected an array of three numbers [x, y, z]");
    constexpr float lim = 1e6f;
    return {Element(0).Float(value[0], -lim, lim), Element(1).Float(value[1], -lim, lim),
            Element(2).Float(value[2], -lim, lim)};
}

nlohmann::json Parse(std::string_view text, const std::string& origin) {
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        throw ContentError(fmt::format("{}: not valid JSON ({})", origin, e.what()));
    }
}

}  // namespace content::json_fields
