#include "content/JsonFields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

namespace content::json_fields {

Reader::Reader(const Reader& other) : origin_(other.origin_), size_(other.size_), long_(other.long_) {
    if (size_ <= kInline) std::copy_n(other.inline_, size_, inline_);
}

void Reader::Append(std::string_view part) {
    const std::size_t size = size_ + part.size();
    if (size <= kInline) {
        part.copy(inline_ + size_, part.size());
    } else {
        if (size_ <= kInline) long_.assign(inline_, size_);
        long_.append(part);
    }
    size_ = size;
}

void Reader::Fail(std::string_view what) const {
    if (size_ == 0) throw ContentError(fmt::format("{}: {}", origin_, what));
    throw ContentError(fmt::format("{}: {}: {}", origin_, Path(), what));
}

Reader Reader::Member(std::string_view name) const {
    Reader out(*this);
    if (size_ != 0) out.Append(".");
    out.Append(name);
    return out;
}

Reader Reader::Element(std::size_t index) const {
    char number[24];
    const auto [end, ec] = std::to_chars(number, number + sizeof number, index);
    Reader out(*this);
    out.Append("[");
    out.Append(std::string_view(number, static_cast<std::size_t>(end - number)));
    out.Append("]");
    return out;
}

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
    // A whole number past the signed 64-bit range is kept unsigned: read as signed it would wrap.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (max < 0 || u > static_cast<std::uint64_t>(max) || (min > 0 && u < static_cast<std::uint64_t>(min)))
            Fail(fmt::format("{} is outside {} to {}", u, min, max));
        return static_cast<int>(u);
    }
    const auto v = value.get<std::int64_t>();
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

namespace {

// Builds the document as the library does, keeping track of the member being read, so that a
// number no double holds (1e400) is reported by the member it stands in.
class PathTracker {
  public:
    using json = nlohmann::json;
    bool null() { return Value() && dom_.null(); }
    bool boolean(bool v) { return Value() && dom_.boolean(v); }
    bool number_integer(json::number_integer_t v) { return Value() && dom_.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return Value() && dom_.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t& s) { return Value() && dom_.number_float(v, s); }
    bool string(json::string_t& v) { return Value() && dom_.string(v); }
    bool binary(json::binary_t& v) { return Value() && dom_.binary(v); }
    bool start_object(std::size_t n) {
        Value();
        frames_.push_back({false, {}, 0});
        return dom_.start_object(n);
    }
    bool key(json::string_t& k) {
        frames_.back().key = k;
        return dom_.key(k);
    }
    bool end_object() {
        frames_.pop_back();
        return dom_.end_object();
    }
    bool start_array(std::size_t n) {
        Value();
        frames_.push_back({true, {}, 0});
        return dom_.start_array(n);
    }
    bool end_array() {
        frames_.pop_back();
        return dom_.end_array();
    }
    bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& e) {
        token_ = token;
        error_ = e.what();
        errorId_ = e.id;
        return false;
    }

    explicit PathTracker(json& out) : dom_(out, false) {}
    const std::string& error() const { return error_; }
    int errorId() const { return errorId_; }
    const std::string& token() const { return token_; }

    // Where the value being read stands: "gates[1].left.value"; empty at the top.
    std::string Path() const {
        std::string out;
        for (std::size_t i = 0; i < frames_.size(); ++i) {
            const Frame& f = frames_[i];
            if (f.array) {
                // The innermost list's element is the one being read; an outer one's was counted.
                const std::size_t index = i + 1 == frames_.size() ? f.count : f.count - 1;
                out += fmt::format("[{}]", index);
            } else {
                out += (out.empty() ? "" : ".") + f.key;
            }
        }
        return out;
    }

  private:
    struct Frame {
        bool array;
        std::string key;
        std::size_t count;
    };
    bool Value() {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().count;
        return true;
    }
    nlohmann::detail::json_sax_dom_parser<json> dom_;
    std::vector<Frame> frames_;
    std::string error_;
    std::string token_;
    int errorId_ = 0;
};

// Reads the plain JSON the content files are written in (ASCII text, simple escapes, numbers a
// double or a 64-bit whole number holds) straight into the document, a few times faster than the
// library's character-by-character reader. Whatever it does not take on (any error, a \u escape,
// bytes past ASCII, a number out of range, very deep nesting) it leaves to the library, so what
// the document holds and what an error says are the library's either way.
class PlainReader {
  public:
    using json = nlohmann::json;
    explicit PlainReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    bool Read(json& out) {
        SkipSpace();
        if (!Value(out, 0)) return false;
        SkipSpace();
        return p_ == end_;
    }

  private:
    // The library's reader keeps no depth limit of its own; past this one it reads the rest.
    static constexpr int kMaxDepth = 256;

    void SkipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    bool Literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
            return false;
        p_ += word.size();
        return true;
    }

    bool Value(json& out, int depth) {
        if (p_ == end_) return false;
        switch (*p_) {
            case '{':
                return Object(out, depth + 1);
            case '[':
                return Array(out, depth + 1);
            case '"': {
                std::string s;
                if (!String(s)) return false;
                out = std::move(s);
                return true;
            }
            case 't':
                out = true;
                return Literal("true");
            case 'f':
                out = false;
                return Literal("false");
            case 'n':
                out = nullptr;
                return Literal("null");
            default:
                return Number(out);
        }
    }

    bool Object(json& out, int depth) {
        if (depth > kMaxDepth) return false;
        ++p_;
        out = json::object();
        auto& members = *out.get_ptr<json::object_t*>();
        SkipSpace();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return true;
        }
        std::string key;
        for (;;) {
            if (p_ == end_ || *p_ != '"' || !String(key)) return false;
            SkipSpace();
            if (p_ == end_ || *p_ != ':') return false;
            ++p_;
            SkipSpace();
            // A name given twice keeps its last value, as the library's reader does.
            if (!Value(members[key], depth)) return false;
            SkipSpace();
            if (p_ == end_) return false;
            if (*p_ == '}') {
                ++p_;
                return true;
            }
            if (*p_ != ',') return false;
            ++p_;
            SkipSpace();
        }
    }

    bool Array(json& out, int depth) {
        if (depth > kMaxDepth) return false;
        ++p_;
        out = json::array();
        auto& items = *out.get_ptr<json::array_t*>();
        SkipSpace();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            return true;
        }
        for (;;) {
            if (!Value(items.emplace_back(), depth)) return false;
            SkipSpace();
            if (p_ == end_) return false;
            if (*p_ == ']') {
                ++p_;
                return true;
            }
            if (*p_ != ',') return false;
            ++p_;
            SkipSpace();
        }
    }

    // At the opening quote.
    bool String(std::string& out) {
        ++p_;
        out.clear();
        const char* run = p_;
        while (p_ != end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                out.append(run, p_);
                ++p_;
                return true;
            }
            if (c < 0x20 || c >= 0x80) return false;
            if (c != '\\') {
                ++p_;
                continue;
            }
            out.append(run, p_);
            if (++p_ == end_) return false;
            switch (*p_) {
                case '"':
                case '\\':
                case '/':
                    out += *p_;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                default:
                    return false;
            }
            run = ++p_;
        }
        return false;
    }

    static bool Digit(char c) { return c >= '0' && c <= '9'; }

    // The library's grammar: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?. A whole number is kept
    // unsigned unless it has a minus sign; one with a fraction or an exponent is a double.
    bool Number(json& out) {
        const char* start = p_;
        const bool negative = p_ != end_ && *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_ || !Digit(*p_)) return false;
        if (*p_ == '0') {
            ++p_;
        } else {
            while (p_ != end_ && Digit(*p_)) ++p_;
        }
        bool whole = true;
        if (p_ != end_ && *p_ == '.') {
            whole = false;
            ++p_;
            if (p_ == end_ || !Digit(*p_)) return false;
            while (p_ != end_ && Digit(*p_)) ++p_;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            whole = false;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !Digit(*p_)) return false;
            while (p_ != end_ && Digit(*p_)) ++p_;
        }
        if (whole && negative) {
            std::int64_t v = 0;
            const auto [at, ec] = std::from_chars(start, p_, v);
            if (ec != std::errc() || at != p_) return false;
            out = static_cast<json::number_integer_t>(v);
        } else if (whole) {
            std::uint64_t v = 0;
            const auto [at, ec] = std::from_chars(start, p_, v);
            if (ec != std::errc() || at != p_) return false;
            out = static_cast<json::number_unsigned_t>(v);
        } else {
            double v = 0;
            const auto [at, ec] = std::from_chars(start, p_, v);
            if (ec != std::errc() || at != p_ || !std::isfinite(v)) return false;
            out = static_cast<json::number_float_t>(v);
        }
        return true;
    }

    const char* p_;
    const char* end_;
};

}  // namespace

nlohmann::json Parse(std::string_view text, const std::string& origin) {
    nlohmann::json doc;
    if (PlainReader(text).Read(doc)) return doc;
    doc = nlohmann::json();
    PathTracker tracker(doc);
    if (nlohmann::json::sax_parse(text.begin(), text.end(), &tracker)) return doc;
    // Out-of-range error 406 is the one for a number too large for a double.
    constexpr int kNumberOverflow = 406;
    if (tracker.errorId() == kNumberOverflow) {
        const std::string path = tracker.Path();
        const std::string what = fmt::format("{} is too large a number", tracker.token().substr(0, 40));
        throw ContentError(path.empty() ? fmt::format("{}: {}", origin, what)
                                        : fmt::format("{}: {}: {}", origin, path, what));
    }
    throw ContentError(fmt::format("{}: not valid JSON ({})", origin, tracker.error()));
}

}  // namespace content::json_fields
