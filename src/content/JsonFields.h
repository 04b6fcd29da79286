#pragma once
// Strict reading of the content files' JSON: each value is checked for its type and range, unknown
// members are refused (a misspelt member would otherwise be silently ignored), and every message
// names the file and the member's path, as "levels/03.json: cameras[1].id: ...".
#include <nlohmann/json.hpp>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "content/ContentError.h"
#include "platform/Math.h"

namespace content::json_fields {

class Reader {
  public:
    Reader(const std::string& origin, std::string_view path) : origin_(origin) { Append(path); }
    Reader(const Reader& other);

    [[noreturn]] void Fail(std::string_view what) const;
    Reader Member(std::string_view name) const;
    Reader Element(std::size_t index) const;

    // Throws when `value` is not an object or has a member outside `known`.
    void RequireObject(const nlohmann::json& value, std::initializer_list<std::string_view> known) const;
    const nlohmann::json& RequireArray(const nlohmann::json& value) const;
    float Float(const nlohmann::json& value, float min, float max) const;
    int Int(const nlohmann::json& value, int min, int max) const;
    std::string String(const nlohmann::json& value, bool allowEmpty) const;
    engine::Vector3 Vector(const nlohmann::json& value) const;  // [x, y, z]

  private:
    // Every member and element read makes a reader, so its path is kept inline while it is short
    // (nearly all are) and only a long one goes to the heap; it is only read for a message.
    static constexpr std::size_t kInline = 80;
    void Append(std::string_view part);
    std::string_view Path() const { return {size_ <= kInline ? inline_ : long_.data(), size_}; }

    const std::string& origin_;
    std::size_t size_ = 0;
    char inline_[kInline];
    std::string long_;
};

// Parses `text` as JSON; a syntax error names `origin` and the parser's position.
nlohmann::json Parse(std::string_view text, const std::string& origin);

}  // namespace content::json_fields
