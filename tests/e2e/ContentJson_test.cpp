// The content files' JSON reader: it holds exactly what the library's own reader holds (values and
// their kinds: a whole number stays unsigned or signed, -0.0 keeps its sign, a name given twice
// its last value) and refuses exactly what the library refuses, with the library's message.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <bit>
#include <cstdint>
#include <string>

#include "content/ContentError.h"
#include "content/JsonFields.h"

namespace {

using content::json_fields::Value;
using nlohmann::json;

// The value holds what the library's document holds, kind for kind, member for member.
bool Same(const Value& a, const json& b) {
    using K = Value::Kind;
    switch (b.type()) {
        case json::value_t::null:
            return a.kind() == K::Null;
        case json::value_t::boolean:
            return a.kind() == K::Boolean && a.get<bool>() == b.get<bool>();
        case json::value_t::number_unsigned:
            return a.kind() == K::Unsigned && a.get<std::uint64_t>() == b.get<std::uint64_t>();
        case json::value_t::number_integer:
            return a.kind() == K::Integer && a.get<std::int64_t>() == b.get<std::int64_t>();
        case json::value_t::number_float:
            return a.kind() == K::Float &&
                   std::bit_cast<std::uint64_t>(a.get<double>()) == std::bit_cast<std::uint64_t>(b.get<double>());
        case json::value_t::string:
            return a.kind() == K::String && a.get<std::string>() == b.get<std::string>();
        case json::value_t::array: {
            if (a.kind() != K::Array || a.size() != b.size()) return false;
            for (std::size_t i = 0; i < b.size(); ++i)
                if (!Same(a[i], b[i])) return false;
            return true;
        }
        case json::value_t::object: {
            if (a.kind() != K::Object || a.size() != b.size()) return false;
            for (const auto& [name, v] : b.items())
                if (!a.contains(name) || !Same(a[name], v)) return false;
            return true;
        }
        default:
            return false;
    }
}

TEST(ContentJson, HoldsWhatTheLibraryHolds) {
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    std::string wide = "{";
    for (int i = 0; i < 300; ++i) wide += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    wide += "\"k5\": \"again\"}";
    const char* texts[] = {
        R"({"a": 1, "b": -1, "c": 0, "d": -0, "e": 1.5, "f": -0.0, "g": 1e2, "h": 1E-2, "i": 2.5e+3})",
        // Past the signed range a whole number stays unsigned; past the unsigned one it is a double,
        // as is one below the signed range; one too small for a double is 0.
        R"([18446744073709551615, 18446744073709551616, 9223372036854775808, -9223372036854775808,
            -9223372036854775809, 1e-400, 0.1, 123456789.123456789, 5e-324])",
        // Decimals as the nearest double, whether short enough to be worked out directly or not.
        R"([0.3, 2.675, 1e22, 1e23, 12345678901234.5, 123456789012345.6, 9007199254740993.0, 0.000001,
            1.7976931348623157e308, 4.9e-324, -2.5e-3, 3.14159, 100e-2, 1.5E+2, 0.1e-21, 7e-23, -0.0e5])",
        R"(["a\"b\\c\/d\b\f\n\r\t", "", "\u00e9\u4e2d", "\ud83d\ude00", "é中", "\u0000x"])",
        // A name given twice keeps its last value, whatever kind either is.
        R"({"a": 1, "a": {"b": 2}, "c": [1], "c": "x", "d": {"e": 1}, "d": {"f": 2}})",
        " \t\r\n{ \"x\" :\n[ null , true,false ] }\n ",
        "\xEF\xBB\xBF{\"bom\": 1}",
        "5",
        "\"text\"",
        "null",
        R"([[[]], {}, [{}], {"": {"": []}}])",
        deep.c_str(),
        wide.c_str(),
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const content::json_fields::Document doc = content::json_fields::Parse(text, "x.json");
        EXPECT_TRUE(Same(doc.root(), json::parse(text)));
    }
}

TEST(ContentJson, RefusesWhatTheLibraryRefusesWithItsMessage) {
    const char* texts[] = {
        "",
        " ",
        "{",
        R"({"a": 1,})",
        "[1,]",
        "01",
        "1.",
        ".5",
        "-",
        "+1",
        "1e",
        "1e+",
        "-a",
        "tru",
        "nul",
        "NaN",
        "Infinity",
        R"({"a" 1})",
        "{a: 1}",
        "\"\x01\"",
        R"("\q")",
        R"("abc)",
        "[1] x",
        "[1] [",
        "{}}",
        R"("\ud800")",
        "\"\xff\"",
        "\"\xc3\"",
        R"({"a": 1 "b": 2})",
        "[1 2]",
        "[-01]",
        "\"a\tb\"",
        "{\"a\":}",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        std::string expect;
        try {
            const json read = json::parse(text);
            ADD_FAILURE() << "the library reads it: " << read.dump();
        } catch (const json::parse_error& e) {
            expect = std::string("x.json: not valid JSON (") + e.what() + ")";
        }
        try {
            (void)content::json_fields::Parse(text, "x.json");
            ADD_FAILURE() << "read without an error";
        } catch (const content::ContentError& e) {
            EXPECT_EQ(e.what(), expect);
        }
    }
}

// Whatever order the file gives, the first unknown member by name is the one named.
TEST(ContentJson, TheUnknownMemberNamedIsTheFirstByName) {
    const std::string origin = "x.json";
    const content::json_fields::Document doc =
        content::json_fields::Parse(R"({"zeta": 1, "b": 2, "alpha": 3})", origin);
    try {
        content::json_fields::Reader(origin, "").RequireObject(doc.root(), {"b"});
        ADD_FAILURE() << "no error";
    } catch (const content::ContentError& e) {
        EXPECT_STREQ(e.what(), "x.json: unknown member \"alpha\" (known members: \"b\")");
    }
}

}  // namespace
