#pragma once
// Strict reading of the content files' JSON: each value is checked for its type and range, unknown
// members are refused (a misspelt member would otherwise be silently ignored), and every message
// names the file and the member's path, as "levels/03.json: cameras[1].id: ...".
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/ContentError.h"
#include "platform/Math.h"

namespace content::json_fields {

struct Field;

// One value of a read content file, held by its Document. Asked as the readers ask (the names are
// the JSON library's): a whole number is unsigned unless written with a minus sign, one with a
// fraction or an exponent is a double.
class Value {
  public:
    enum class Kind : std::uint8_t { Null, Boolean, Unsigned, Integer, Float, String, Array, Object };

    Kind kind() const { return kind_; }
    bool is_null() const { return kind_ == Kind::Null; }
    bool is_boolean() const { return kind_ == Kind::Boolean; }
    bool is_number() const { return kind_ == Kind::Unsigned || kind_ == Kind::Integer || kind_ == Kind::Float; }
    bool is_number_integer() const { return kind_ == Kind::Unsigned || kind_ == Kind::Integer; }
    bool is_number_unsigned() const { return kind_ == Kind::Unsigned; }
    bool is_number_float() const { return kind_ == Kind::Float; }
    bool is_string() const { return kind_ == Kind::String; }
    bool is_array() const { return kind_ == Kind::Array; }
    bool is_object() const { return kind_ == Kind::Object; }

    // Elements of an array, members of an object; 0 for null and 1 for any other value.
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    bool contains(std::string_view name) const { return Find(name) != nullptr; }
    // The member of that name; null when there is none (or this is no object).
    const Value& operator[](std::string_view name) const;
    // The element at `index`; null past the end (or when this is no array).
    const Value& operator[](std::size_t index) const;
    // An array's elements; an object's members in the file's order, a name given twice once, with
    // its last value (as the library keeps it).
    std::span<const Value> elements() const;
    std::span<const Field> members() const;

    // The value as that type: double, std::int64_t, std::uint64_t (numbers of any kind), bool or
    // std::string; a value of another kind gives the type's zero.
    template <typename T>
    T get() const;
    std::string_view text() const { return kind_ == Kind::String ? std::string_view(v_.text, size_) : ""; }
    bool operator==(std::string_view s) const { return kind_ == Kind::String && text() == s; }

  private:
    friend class Builder;
    const Value* Find(std::string_view name) const;

    Kind kind_ = Kind::Null;
    std::uint32_t size_ = 0;
    union {
        bool boolean;
        std::uint64_t whole;
        std::int64_t integer;
        double real;
        const char* text;
        const Value* elements;
        const Field* members;
    } v_{.whole = 0};
};

struct Field {
    std::string_view name;
    Value value;
};

template <>
double Value::get<double>() const;
template <>
std::int64_t Value::get<std::int64_t>() const;
template <>
std::uint64_t Value::get<std::uint64_t>() const;
template <>
bool Value::get<bool>() const;
template <>
std::string Value::get<std::string>() const;

// A read file: its root value and the storage every value in it lives in.
class Document {
  public:
    Document() = default;
    Document(Document&&) noexcept = default;
    Document& operator=(Document&&) noexcept = default;
    const Value& root() const { return root_; }

  private:
    friend class Builder;
    Value root_;
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::byte* free_ = nullptr;
    std::size_t left_ = 0;
};

class Reader {
  public:
    Reader(const std::string& origin, std::string_view path) : origin_(origin), own_(path) {}

    [[noreturn]] void Fail(std::string_view what) const;
    // A member's or an element's reader. Every value read makes one and its path is only read for a
    // message, so the reader of a named reader refers to it for the path before its own part (it
    // must not outlive it); the reader of a temporary one keeps the whole path itself.
    Reader Member(std::string_view name) const&;
    Reader Member(std::string_view name) &&;
    Reader Element(std::size_t index) const&;
    Reader Element(std::size_t index) &&;

    // Throws when `value` is not an object or has a member outside `known`.
    void RequireObject(const Value& value, std::initializer_list<std::string_view> known) const;
    const Value& RequireArray(const Value& value) const;
    float Float(const Value& value, float min, float max) const;
    int Int(const Value& value, int min, int max) const;
    std::string String(const Value& value, bool allowEmpty) const;
    engine::Vector3 Vector(const Value& value) const;  // [x, y, z]

  private:
    static constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);
    Reader(const Reader* parent, std::string_view name, std::size_t index)
        : origin_(parent->origin_), parent_(parent), name_(name), index_(index) {}
    void AppendPath(std::string& out) const;
    std::string Path() const;

    const std::string& origin_;
    const Reader* parent_ = nullptr;  // the path before this reader's part; none: own_ is all of it
    std::string_view name_;           // the member's name, or
    std::size_t index_ = kNoIndex;    // the element's index
    std::string own_;
};

// Parses `text` as JSON; a syntax error names `origin` and the parser's position.
Document Parse(std::string_view text, const std::string& origin);

}  // namespace content::json_fields
