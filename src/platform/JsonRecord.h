#pragma once
// Plain data records read from JSON. A record lists its public fields once, as
//
//     static constexpr auto fields = std::tuple{engine::Field{"index", &LevelConfig::index}, ...};
//
// and FromJson<T> fills any such record: it starts from T's constructor defaults and sets each field
// whose name is a member of the JSON object (names are case-sensitive). Members the record does not
// list are ignored, fields the JSON does not mention keep their defaults, arrays fill lists, objects
// fill nested records, {"x", "y"} objects fill 2-vectors. A value of the wrong type throws JsonError.
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/Math.h"

namespace engine {

// One field of a record: the JSON member name and the member it fills.
template <class Record, class Member>
struct Field {
    const char* name;
    Member Record::*member;
};
template <class Record, class Member>
Field(const char*, Member Record::*) -> Field<Record, Member>;

// Where the reader finds a type's field list. Types that carry `fields` use it; types we do not own
// (the engine's vectors) are given theirs here.
template <class T>
struct RecordFields {};
template <class T>
requires requires { T::fields; }
struct RecordFields<T> {
    static constexpr const auto& fields = T::fields;
};
template <>
struct RecordFields<Vector2> {
    static constexpr auto fields = std::tuple{Field{"x", &Vector2::x}, Field{"y", &Vector2::y}};
};

template <class T>
concept JsonRecord = requires {
    RecordFields<T>::fields;
};

// Bad JSON text, or a value that does not fit the record. The message names the member path
// (for example "levelConfigs[1].isEnabled: expected a boolean, found a string").
class JsonError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

namespace json_detail {

// A value inside a parsed document, with the way to it for error messages.
class Node {
  public:
    explicit Node(const nlohmann::json& value) : value_(value) {}
    Node(const nlohmann::json& value, const Node& parent, const char* member)
        : value_(value), parent_(&parent), member_(member) {}
    Node(const nlohmann::json& value, const Node& parent, std::size_t index)
        : value_(value), parent_(&parent), index_(index) {}

    bool IsNull() const;
    void ExpectObject() const;
    // The member's value, or null when the object has no member of that exact name.
    const nlohmann::json* Member(const char* name) const;
    std::size_t ArraySize() const;  // throws unless the value is an array
    const nlohmann::json& Element(std::size_t index) const;

    [[noreturn]] void Fail(std::string_view expected) const;
    [[noreturn]] void FailText(std::string_view text) const;
    std::string Path() const;
    const nlohmann::json& value() const { return value_; }

  private:
    const nlohmann::json& value_;
    const Node* parent_ = nullptr;
    const char* member_ = nullptr;
    std::size_t index_ = 0;
};

void Read(const Node& node, bool& out);
void Read(const Node& node, int& out);
void Read(const Node& node, float& out);
void Read(const Node& node, std::string& out);  // null reads as no text

template <class T>
void Read(const Node& node, std::vector<T>& out);
template <class T>
void Read(const Node& node, std::optional<T>& out);
template <JsonRecord T>
void Read(const Node& node, T& out);

template <class T>
void Read(const Node& node, std::vector<T>& out) {
    const std::size_t n = node.ArraySize();
    std::vector<T> list(n);
    for (std::size_t i = 0; i < n; ++i) Read(Node(node.Element(i), node, i), list[i]);
    out = std::move(list);
}

// Only fields that may be none are optional; null makes them none again.
template <class T>
void Read(const Node& node, std::optional<T>& out) {
    if (node.IsNull()) {
        out.reset();
        return;
    }
    T value{};
    Read(node, value);
    out = std::move(value);
}

template <JsonRecord T>
void Read(const Node& node, T& out) {
    node.ExpectObject();
    std::apply(
        [&](const auto&... field) {
            auto one = [&](const auto& f) {
                if (const nlohmann::json* member = node.Member(f.name))
                    Read(Node(*member, node, f.name), out.*(f.member));
            };
            (one(field), ...);
        },
        RecordFields<T>::fields);
}

// The parsed text; owns the document so that only JsonRecord.cpp needs the JSON library's full header.
class Document {
  public:
    explicit Document(std::string_view text);  // throws JsonError when the text is not JSON
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    const nlohmann::json& root() const { return *root_; }

  private:
    std::unique_ptr<nlohmann::json> root_;
};

}  // namespace json_detail

// A new T with its constructor defaults, filled from the JSON object in `text`.
template <JsonRecord T>
T FromJson(std::string_view text) {
    const json_detail::Document doc(text);
    T record{};
    json_detail::Read(json_detail::Node(doc.root()), record);
    return record;
}

}  // namespace engine
