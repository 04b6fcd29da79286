/*
 * Checks the type and range of parsed JSON values before they go into record fields. Document
 * parses the text and owns the tree; a Node refers to one value in it and links to the node above,
 * so both must outlive the read. Each Read overload here tests the value before it writes `out`,
 * so a failed read leaves that field as it was. Failures surface as JsonError with the member path
 * in front.
 */
#include "platform/JsonRecord.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace engine::json_detail {
namespace {

const char* KindName(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::object:
            return "an object";
        case nlohmann::json::value_t::array:
            return "an array";
        case nlohmann::json::value_t::string:
            return "a string";
        case nlohmann::json::value_t::boolean:
            return "a boolean";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
            return "an integer";
        case nlohmann::json::value_t::number_float:
            return "a number with a fraction";
        default:
            return "an unsupported value";
    }
}

}  // namespace

bool Node::IsNull() const { return value_.is_null(); }

void Node::ExpectObject() const {
    if (!value_.is_object()) Fail("an object");
}

// Looks the name up without checking the kind of value, so the record reader calls ExpectObject()
// first.
const nlohmann::json* Node::Member(const char* name) const {
    auto it = value_.find(name);
    return it == value_.end() ? nullptr : &*it;
}

std::size_t Node::ArraySize() const {
    if (!value_.is_array()) Fail("an array");
    return value_.size();
}

// The index is not checked against the size; the list reader stays below ArraySize().
const nlohmann::json& Node::Element(std::size_t index) const { return value_[index]; }

// Recurses to the root, whose path is empty, then appends its own step: member "a", index 1,
// member "b" gives "a[1].b".
std::string Node::Path() const {
    if (!parent_) return {};
    std::string path = parent_->Path();
    if (member_) {
        if (!path.empty()) path += '.';
        path += member_;
    } else {
        path += fmt::format("[{}]", index_);
    }
    return path;
}

void Node::Fail(std::string_view expected) const {
    FailText(fmt::format("expected {}, found {}", expected, KindName(value_)));
}

void Node::FailText(std::string_view text) const {
    const std::string path = Path();
    throw JsonError(path.empty() ? std::string(text) : fmt::format("{}: {}", path, text));
}

void Read(const Node& node, bool& out) {
    if (!node.value().is_boolean()) node.Fail("a boolean");
    out = node.value().get<bool>();
}

void Read(const Node& node, int& out) {
    const nlohmann::json& v = node.value();
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    // Tested first because is_number_integer() is also true for unsigned values. Read as signed,
    // 18446744073709551615 would become -1 and pass the range check.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(hi)) node.FailText(fmt::format("{} does not fit a 32-bit integer", u));
        out = static_cast<int>(u);
    } else if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (i < lo || i > hi) node.FailText(fmt::format("{} does not fit a 32-bit integer", i));
        out = static_cast<int>(i);
    } else if (v.is_number_float()) {
        // JSON has one number type: 5.0 and 1e2 are whole numbers too; 2.5 is not.
        const double d = v.get<double>();
        if (d != std::trunc(d)) node.Fail("an integer");
        // The range test must come before the cast, since converting an out-of-range double to int
        // is undefined.
        if (d < lo || d > hi) node.FailText(fmt::format("{} does not fit a 32-bit integer", d));
        out = static_cast<int>(d);
    } else {
        node.Fail("an integer");
    }
}

void Read(const Node& node, float& out) {
    const nlohmann::json& v = node.value();
    if (!v.is_number()) node.Fail("a number");
    const double d = v.get<double>();
    // Compares as a double, before narrowing: 1e39 is finite here but above FLT_MAX.
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) node.FailText(fmt::format("{} does not fit a float", d));
    out = static_cast<float>(d);
}

void Read(const Node& node, std::string& out) {
    const nlohmann::json& v = node.value();
    if (v.is_null()) {
        out.clear();
        return;
    }
    if (!v.is_string()) node.Fail("a string");
    out = v.get<std::string>();
}

Document::Document(std::string_view text) {
    try {
        root_ = std::make_unique<nlohmann::json>(nlohmann::json::parse(text));
    } catch (const nlohmann::json::exception& e) {
        // Rethrown as JsonError so that callers need not know the JSON library's exception types.
        throw JsonError(fmt::format("not valid JSON ({})", e.what()));
    }
}

// Defined here because deleting the tree needs the complete JSON type, which the header only
// forward-declares.
Document::~Document() = default;

}  // namespace engine::json_detail
