#include "content/JsonFields.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace content::json_fields {

void Reader::AppendPath(std::string& out) const {
    if (!parent_) {
        out += own_;
        return;
    }
    parent_->AppendPath(out);
    if (index_ != kNoIndex) {
        out += '[';
        out += std::to_string(index_);
        out += ']';
    } else {
        if (!out.empty()) out += '.';
        out += name_;
    }
}

std::string Reader::Path() const {
    std::string out;
    AppendPath(out);
    return out;
}

void Reader::Fail(std::string_view what) const {
    const std::string path = Path();
    if (path.empty()) throw ContentError(fmt::format("{}: {}", origin_, what));
    throw ContentError(fmt::format("{}: {}: {}", origin_, path, what));
}

Reader Reader::Member(std::string_view name) const& { return Reader(this, name, kNoIndex); }

Reader Reader::Member(std::string_view name) && {
    const Reader child(this, name, kNoIndex);
    return Reader(origin_, child.Path());
}

Reader Reader::Element(std::size_t index) const& { return Reader(this, {}, index); }

Reader Reader::Element(std::size_t index) && {
    const Reader child(this, {}, index);
    return Reader(origin_, child.Path());
}

void Reader::RequireObject(const Value& value, std::initializer_list<std::string_view> known) const {
    if (!value.is_object()) Fail("expected a JSON object");
    // The first unknown member in the order of names is the one named, whatever order the file has.
    const Field* unknown = nullptr;
    for (const Field& f : value.members()) {
        bool found = false;
        for (std::string_view k : known) found = found || k == f.name;
        if (!found && (!unknown || f.name < unknown->name)) unknown = &f;
    }
    if (unknown) {
        std::string list;
        for (std::string_view k : known) list += fmt::format("{}\"{}\"", list.empty() ? "" : ", ", k);
        Fail(fmt::format("unknown member \"{}\" (known members: {})", unknown->name, list));
    }
}

const Value& Reader::RequireArray(const Value& value) const {
    if (!value.is_array()) Fail("expected an array");
    return value;
}

float Reader::Float(const Value& value, float min, float max) const {
    if (!value.is_number()) Fail("expected a number");
    const double v = value.get<double>();
    if (!std::isfinite(v) || v < min || v > max) Fail(fmt::format("{} is outside {} to {}", v, min, max));
    return static_cast<float>(v);
}

int Reader::Int(const Value& value, int min, int max) const {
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

std::string Reader::String(const Value& value, bool allowEmpty) const {
    if (!value.is_string()) Fail("expected a string");
    if (!allowEmpty && value.text().empty()) Fail("must not be empty");
    return std::string(value.text());
}

engine::Vector3 Reader::Vector(const Value& value) const {
    if (!value.is_array() || value.size() != 3) Fail("expected an array of three numbers [x, y, z]");
    constexpr float lim = 1e6f;
    return {Element(0).Float(value[0], -lim, lim), Element(1).Float(value[1], -lim, lim),
            Element(2).Float(value[2], -lim, lim)};
}

std::size_t Value::size() const {
    switch (kind_) {
        case Kind::Null:
            return 0;
        case Kind::Array:
        case Kind::Object:
            return size_;
        default:
            return 1;
    }
}

std::span<const Value> Value::elements() const {
    if (kind_ != Kind::Array) return {};
    return {v_.elements, size_};
}

std::span<const Field> Value::members() const {
    if (kind_ != Kind::Object) return {};
    return {v_.members, size_};
}

namespace {
// Most names of an object have different lengths or first letters: those are told apart without a
// call to compare the rest.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (a.empty() || (a[0] == b[0] && a == b));
}
}  // namespace

const Value* Value::Find(std::string_view name) const {
    for (const Field& f : members())
        if (SameName(f.name, name)) return &f.value;
    return nullptr;
}

namespace {
const Value kNull;
}  // namespace

const Value& Value::operator[](std::string_view name) const {
    const Value* v = Find(name);
    return v ? *v : kNull;
}

const Value& Value::operator[](std::size_t index) const {
    const auto all = elements();
    return index < all.size() ? all[index] : kNull;
}

template <>
double Value::get<double>() const {
    switch (kind_) {
        case Kind::Unsigned:
            return static_cast<double>(v_.whole);
        case Kind::Integer:
            return static_cast<double>(v_.integer);
        case Kind::Float:
            return v_.real;
        default:
            return 0;
    }
}

template <>
std::int64_t Value::get<std::int64_t>() const {
    switch (kind_) {
        case Kind::Unsigned:
            return static_cast<std::int64_t>(v_.whole);
        case Kind::Integer:
            return v_.integer;
        case Kind::Float:
            return static_cast<std::int64_t>(v_.real);
        default:
            return 0;
    }
}

template <>
std::uint64_t Value::get<std::uint64_t>() const {
    switch (kind_) {
        case Kind::Unsigned:
            return v_.whole;
        case Kind::Integer:
            return static_cast<std::uint64_t>(v_.integer);
        case Kind::Float:
            return static_cast<std::uint64_t>(v_.real);
        default:
            return 0;
    }
}

template <>
bool Value::get<bool>() const {
    return kind_ == Kind::Boolean && v_.boolean;
}

template <>
std::string Value::get<std::string>() const {
    return std::string(text());
}

// Makes the values of one document in its storage: from the text, or from the library's document.
class Builder {
  public:
    // `textSize`: the length of the text the document is read from, which sizes its first block.
    Builder(Document& doc, std::size_t textSize) : doc_(doc), nextBlock_(std::max<std::size_t>(1024, 4 * textSize)) {}

    Value& Root() { return doc_.root_; }

    static Value Null() { return {}; }
    static Value Boolean(bool b) {
        Value v;
        v.kind_ = Value::Kind::Boolean;
        v.v_.boolean = b;
        return v;
    }
    static Value Unsigned(std::uint64_t u) {
        Value v;
        v.kind_ = Value::Kind::Unsigned;
        v.v_.whole = u;
        return v;
    }
    static Value Integer(std::int64_t i) {
        Value v;
        v.kind_ = Value::Kind::Integer;
        v.v_.integer = i;
        return v;
    }
    static Value Real(double d) {
        Value v;
        v.kind_ = Value::Kind::Float;
        v.v_.real = d;
        return v;
    }
    Value String(std::string_view s) {
        Value v;
        v.kind_ = Value::Kind::String;
        v.size_ = static_cast<std::uint32_t>(s.size());
        v.v_.text = Keep(s).data();
        return v;
    }
    Value Array(std::span<const Value> items) {
        Value v;
        v.kind_ = Value::Kind::Array;
        v.size_ = static_cast<std::uint32_t>(items.size());
        auto* out = static_cast<Value*>(Allocate(items.size() * sizeof(Value), alignof(Value)));
        std::uninitialized_copy(items.begin(), items.end(), out);
        v.v_.elements = out;
        return v;
    }
    Value Object(std::span<const Field> fields) {
        Value v;
        v.kind_ = Value::Kind::Object;
        v.size_ = static_cast<std::uint32_t>(fields.size());
        auto* out = static_cast<Field*>(Allocate(fields.size() * sizeof(Field), alignof(Field)));
        std::uninitialized_copy(fields.begin(), fields.end(), out);
        v.v_.members = out;
        return v;
    }
    std::string_view Keep(std::string_view s) {
        if (s.empty()) return {};
        auto* out = static_cast<char*>(Allocate(s.size(), 1));
        s.copy(out, s.size());
        return {out, s.size()};
    }

    // The library's document, taken over whole. Past a depth no reader looks at, a list or an object
    // is kept without its contents.
    Value From(const nlohmann::json& j, int depth = 0) {
        using T = nlohmann::json::value_t;
        constexpr int kDeepest = 1000;
        switch (j.type()) {
            case T::boolean:
                return Boolean(j.get<bool>());
            case T::number_unsigned:
                return Unsigned(j.get<std::uint64_t>());
            case T::number_integer:
                return Integer(j.get<std::int64_t>());
            case T::number_float:
                return Real(j.get<double>());
            case T::string:
                return String(j.get_ref<const std::string&>());
            case T::array: {
                std::vector<Value> items;
                if (depth < kDeepest) {
                    items.reserve(j.size());
                    for (const auto& e : j) items.push_back(From(e, depth + 1));
                }
                return Array(items);
            }
            case T::object: {
                std::vector<Field> fields;
                if (depth < kDeepest) {
                    fields.reserve(j.size());
                    for (const auto& [name, e] : j.items()) fields.push_back({Keep(name), From(e, depth + 1)});
                }
                return Object(fields);
            }
            default:
                return Null();
        }
    }

  private:
    void* Allocate(std::size_t bytes, std::size_t align) {
        if (bytes == 0) return nullptr;
        const std::size_t pad = (align - reinterpret_cast<std::uintptr_t>(doc_.free_) % align) % align;
        if (doc_.left_ < bytes + pad) {
            // The values of a file take a few times its text; a block that runs short is followed by
            // one twice its size.
            const std::size_t size = std::max(nextBlock_, bytes + alignof(std::max_align_t));
            nextBlock_ = 2 * size;
            doc_.blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
            doc_.free_ = doc_.blocks_.back().get();
            doc_.left_ = size;
            return Allocate(bytes, align);
        }
        std::byte* out = doc_.free_ + pad;
        doc_.free_ = out + bytes;
        doc_.left_ -= bytes + pad;
        return out;
    }

    Document& doc_;
    std::size_t nextBlock_;
};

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
// double or a 64-bit whole number holds, objects of a few hundred members at most) straight into
// the document, several times faster than the library's character-by-character reader and its
// map-based document. Whatever it does not take on (any error, a \\u escape, bytes past ASCII, a
// number out of range, very deep nesting) it leaves to the library, so what the document holds and
// what an error says are the library's either way.
class PlainReader {
  public:
    PlainReader(std::string_view text, Builder& out) : p_(text.data()), end_(text.data() + text.size()), out_(out) {}

    bool Read(Value& root) {
        SkipSpace();
        if (!Read(root, 0)) return false;
        SkipSpace();
        return p_ == end_;
    }

  private:
    // The library's reader keeps no depth limit of its own; past this one it reads the rest.
    static constexpr int kMaxDepth = 256;
    // A name given twice keeps its last value; finding it is a walk over the object's members.
    static constexpr std::size_t kMaxMembers = 256;

    void SkipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    bool Literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
            return false;
        p_ += word.size();
        return true;
    }

    bool Read(Value& out, int depth) {
        if (p_ == end_) return false;
        switch (*p_) {
            case '{':
                return Object(out, depth + 1);
            case '[':
                return Array(out, depth + 1);
            case '"': {
                std::string_view s;
                if (!String(s)) return false;
                out = out_.String(s);
                return true;
            }
            case 't':
                out = Builder::Boolean(true);
                return Literal("true");
            case 'f':
                out = Builder::Boolean(false);
                return Literal("false");
            case 'n':
                out = Builder::Null();
                return Literal("null");
            default:
                return Number(out);
        }
    }

    bool Object(Value& out, int depth) {
        if (depth > kMaxDepth) return false;
        ++p_;
        const std::size_t first = fields_.size();
        SkipSpace();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            out = out_.Object({});
            return true;
        }
        for (;;) {
            std::string_view name;
            if (p_ == end_ || *p_ != '"' || !String(name)) return false;
            name = out_.Keep(name);
            SkipSpace();
            if (p_ == end_ || *p_ != ':') return false;
            ++p_;
            SkipSpace();
            Value v;
            if (!Read(v, depth)) return false;
            Field* same = nullptr;
            for (std::size_t i = first; i < fields_.size() && !same; ++i)
                if (SameName(fields_[i].name, name)) same = &fields_[i];
            if (same) {
                same->value = v;
            } else {
                if (fields_.size() - first == kMaxMembers) return false;
                fields_.push_back({name, v});
            }
            SkipSpace();
            if (p_ == end_) return false;
            if (*p_ == '}') {
                ++p_;
                out = out_.Object(std::span(fields_).subspan(first));
                fields_.resize(first);
                return true;
            }
            if (*p_ != ',') return false;
            ++p_;
            SkipSpace();
        }
    }

    bool Array(Value& out, int depth) {
        if (depth > kMaxDepth) return false;
        ++p_;
        const std::size_t first = items_.size();
        SkipSpace();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            out = out_.Array({});
            return true;
        }
        for (;;) {
            Value v;
            if (!Read(v, depth)) return false;
            items_.push_back(v);
            SkipSpace();
            if (p_ == end_) return false;
            if (*p_ == ']') {
                ++p_;
                out = out_.Array(std::span(items_).subspan(first));
                items_.resize(first);
                return true;
            }
            if (*p_ != ',') return false;
            ++p_;
            SkipSpace();
        }
    }

    // At the opening quote. `out` is the text itself when it holds no escape, else the unescaped
    // copy in `scratch_` (valid until the next string).
    bool String(std::string_view& out) {
        ++p_;
        const char* run = p_;
        bool escaped = false;
        while (p_ != end_) {
            while (p_ != end_ && kPlain[static_cast<unsigned char>(*p_)]) ++p_;
            if (p_ == end_) break;
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                if (escaped) {
                    scratch_.append(run, p_);
                    out = scratch_;
                } else {
                    out = std::string_view(run, static_cast<std::size_t>(p_ - run));
                }
                ++p_;
                return true;
            }
            if (c != '\\') return false;  // a control character or a byte past ASCII
            if (!escaped) scratch_.clear();
            escaped = true;
            scratch_.append(run, p_);
            if (++p_ == end_) return false;
            switch (*p_) {
                case '"':
                case '\\':
                case '/':
                    scratch_ += *p_;
                    break;
                case 'b':
                    scratch_ += '\b';
                    break;
                case 'f':
                    scratch_ += '\f';
                    break;
                case 'n':
                    scratch_ += '\n';
                    break;
                case 'r':
                    scratch_ += '\r';
                    break;
                case 't':
                    scratch_ += '\t';
                    break;
                default:
                    return false;
            }
            run = ++p_;
        }
        return false;
    }

    // The characters a string holds as they stand: printable ASCII but the quote and the backslash.
    static constexpr auto kPlain = [] {
        std::array<bool, 256> plain{};
        for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
        return plain;
    }();

    static bool Digit(char c) { return c >= '0' && c <= '9'; }

    // Takes a digit into the digits read so far (the first 19 are kept).
    static void TakeDigit(char c, std::uint64_t& digits, int& count) {
        if (count < 19) digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
        ++count;
    }

    // The library's grammar: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?. A whole number is kept
    // unsigned unless it has a minus sign; one with a fraction or an exponent is a double.
    bool Number(Value& out) {
        const char* start = p_;
        const bool negative = p_ != end_ && *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_ || !Digit(*p_)) return false;
        // The number is `digits` x 10^`scale` while it has at most 19 digits.
        std::uint64_t digits = 0;
        int count = 0;
        int scale = 0;
        if (*p_ == '0') {
            TakeDigit(*p_++, digits, count);
        } else {
            while (p_ != end_ && Digit(*p_)) TakeDigit(*p_++, digits, count);
        }
        bool whole = true;
        if (p_ != end_ && *p_ == '.') {
            whole = false;
            ++p_;
            if (p_ == end_ || !Digit(*p_)) return false;
            while (p_ != end_ && Digit(*p_)) {
                TakeDigit(*p_++, digits, count);
                --scale;
            }
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            whole = false;
            ++p_;
            const bool down = p_ != end_ && *p_ == '-';
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !Digit(*p_)) return false;
            int exponent = 0;
            while (p_ != end_ && Digit(*p_)) exponent = std::min(exponent * 10 + (*p_++ - '0'), 100000);
            scale += down ? -exponent : exponent;
        }
        if (whole && negative) {
            std::int64_t v = 0;
            const auto [at, ec] = std::from_chars(start, p_, v);
            if (ec != std::errc() || at != p_) return false;
            out = Builder::Integer(v);
            return true;
        }
        if (whole) {
            std::uint64_t v = 0;
            const auto [at, ec] = std::from_chars(start, p_, v);
            if (ec != std::errc() || at != p_) return false;
            out = Builder::Unsigned(v);
            return true;
        }
        // At most 15 digits are a double exactly, as is 10^22 and every power below it, and one
        // multiplication or division of two exact doubles is rounded once: the nearest double to
        // the number, as a full conversion gives.
        static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                           1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        if (count <= 15 && scale >= -22 && scale <= 22) {
            double v = static_cast<double>(digits);
            v = scale < 0 ? v / kTens[-scale] : v * kTens[scale];
            out = Builder::Real(negative ? -v : v);
            return true;
        }
        double v = 0;
        const auto [at, ec] = std::from_chars(start, p_, v);
        if (ec != std::errc() || at != p_ || !std::isfinite(v)) return false;
        out = Builder::Real(v);
        return true;
    }

    const char* p_;
    const char* end_;
    Builder& out_;
    std::vector<Value> items_;
    std::vector<Field> fields_;
    std::string scratch_;
};

}  // namespace

Document Parse(std::string_view text, const std::string& origin) {
    {
        Document doc;
        Builder out(doc, text.size());
        if (PlainReader(text, out).Read(out.Root())) return doc;
    }
    nlohmann::json library;
    PathTracker tracker(library);
    if (nlohmann::json::sax_parse(text.begin(), text.end(), &tracker)) {
        Document doc;
        Builder out(doc, text.size());
        out.Root() = out.From(library);
        return doc;
    }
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
