// The record reader's rules, on the game's own records and on two small records made for the rules.
#include <gtest/gtest.h>

#include <iomanip>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "config/RemoteConfigRecords.h"
#include "platform/JsonRecord.h"

namespace {

// Pins down how JSON text is read into records that list their members in a `fields` tuple of name
// and member pointer. A record starts from its own initialisers, the text overwrites just the
// members it names, and a value of the wrong kind or size throws an error that carries the path to
// it. The two records made here start from values other than zero, so a member left alone can be
// told from one that was cleared. Good input is checked member by member, while bad input runs
// through a table and a single parameterised test.
struct Inner {
    int count = 7;
    std::string label = "preset";
    static constexpr auto fields =
        std::tuple{engine::Field{"count", &Inner::count}, engine::Field{"label", &Inner::label}};
};

// Holds one member of each kind the reader is tested on: number, flag, nested record, list of
// records, optional list and vector.
struct Outer {
    float speed = 1.5f;
    bool on = true;
    Inner inner;
    // Two elements to begin with, so the length shows what reading did: three elements in the text
    // give 3 if the list is replaced and would give 5 if they were appended.
    std::vector<Inner> list{Inner{}, Inner{}};
    std::optional<std::vector<int>> maybe;
    engine::Vector2 range{3, 4};
    static constexpr auto fields =
        std::tuple{engine::Field{"speed", &Outer::speed}, engine::Field{"on", &Outer::on},
                   engine::Field{"inner", &Outer::inner}, engine::Field{"list", &Outer::list},
                   engine::Field{"maybe", &Outer::maybe}, engine::Field{"range", &Outer::range}};
};

TEST(JsonRecord, EmptyObjectKeepsEveryConstructorDefault) {
    const Outer o = engine::FromJson<Outer>("{}");
    EXPECT_EQ(o.speed, 1.5f);
    EXPECT_TRUE(o.on);
    EXPECT_EQ(o.inner.count, 7);
    EXPECT_EQ(o.inner.label, "preset");
    EXPECT_EQ(o.list.size(), 2u);
    EXPECT_FALSE(o.maybe.has_value());
    EXPECT_EQ(o.range, (engine::Vector2{3, 4}));

    // The same rule on a game record, whose own defaults are false, zero and empty.
    const SpinnerOptions s = engine::FromJson<SpinnerOptions>("{}");
    EXPECT_FALSE(s.isEnabled);
    EXPECT_EQ(s.levelOffset, 0);
    EXPECT_TRUE(s.levelConfig.empty());
}

TEST(JsonRecord, FillsMentionedFieldsAndNestedValues) {
    // Besides the known members, the text holds names that no record lists: `extra` with nested
    // content, `unknown` inside a list element and `z` inside the vector. They are skipped
    // whatever they contain, even a null.
    const Outer o = engine::FromJson<Outer>(R"({
        "speed": 2, "extra": {"deep": [1, 2, {"x": null}]},
        "inner": {"label": "set"},
        "list": [{"count": 1}, {}, {"count": 3, "unknown": true}],
        "maybe": [4, 5],
        "range": {"y": 9.5, "z": 1}
    })");
    EXPECT_EQ(o.speed, 2.0f);  // an integer fills a float
    EXPECT_EQ(o.inner.count, 7);
    EXPECT_EQ(o.inner.label, "set");
    ASSERT_EQ(o.list.size(), 3u);  // the list is replaced, not appended to
    EXPECT_EQ(o.list[0].count, 1);
    EXPECT_EQ(o.list[1].count, 7);  // each element starts from its own defaults
    EXPECT_EQ(o.list[1].label, "preset");
    EXPECT_EQ(o.list[2].count, 3);
    EXPECT_EQ(o.maybe, (std::vector<int>{4, 5}));
    // Vectors are filled by component: `y` becomes 9.5 and the absent `x` keeps its 3.
    EXPECT_EQ(o.range, (engine::Vector2{3, 9.5f}));
}

TEST(JsonRecord, NamesAreCaseSensitive) {
    // Both spellings count as unknown names, so they are skipped without an error and the flag
    // keeps its default.
    const PetOptions p = engine::FromJson<PetOptions>(R"({"IsEnabled": true, "isenabled": true})");
    EXPECT_FALSE(p.isEnabled);
    EXPECT_TRUE(engine::FromJson<PetOptions>(R"({"isEnabled": true})").isEnabled);
}

TEST(JsonRecord, NullClearsTextAndOptionalLists) {
    // The label starts as "preset", so an empty result shows that null overwrites text. Null is
    // not accepted everywhere: for a number or a plain list it is an error, as the table below
    // shows.
    const Outer o = engine::FromJson<Outer>(R"({"inner": {"label": null}, "maybe": null})");
    EXPECT_EQ(o.inner.label, "");
    EXPECT_FALSE(o.maybe.has_value());
}

TEST(JsonRecord, WholeNumbersWrittenWithAFractionFillIntegers) {
    // The value decides, not the way it is written: 5.0 and 1e2 are whole and fit, whereas 2.5 is
    // refused in the table below.
    EXPECT_EQ(engine::FromJson<LevelConfig>(R"({"index": 5.0})").index, 5);
    EXPECT_EQ(engine::FromJson<LevelConfig>(R"({"index": 1e2})").index, 100);
    // The lowest 32-bit integer is still accepted; one less is among the errors below.
    EXPECT_EQ(engine::FromJson<LevelConfig>(R"({"index": -2147483648})").index, -2147483648);
}

// `messagePart` is searched for anywhere in the error message, so a case can give just the piece
// that matters to it.
struct BadCase {
    const char* json;
    const char* messagePart;
};

// A failing case names its input, not the struct's bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << "input " << std::quoted(c.json); }

class JsonRecordErrors : public testing::TestWithParam<BadCase> {};

TEST_P(JsonRecordErrors, ThrowNamingThePath) {
    try {
        (void)engine::FromJson<Outer>(GetParam().json);
        // Reached only if the bad text was read without an exception. An exception of another type
        // is not caught here and fails the test as well.
        FAIL() << "accepted " << GetParam().json;
    } catch (const engine::JsonError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().messagePart), std::string::npos) << e.what();
    }
}

// The first cases break the text or its outermost value, so their messages carry no path; the rest
// name the member at fault. Indexes in a path count from zero: in `[{}, {"count": "x"}]` the first
// element is fine and the error is at `list[1].count`. The integer cases sit one step outside the
// 32-bit range on either side, and the largest unsigned 64-bit number makes sure that a huge value
// does not wrap round into range.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonRecordErrors,
    testing::Values(BadCase{"", "not valid JSON"}, BadCase{"{\"speed\": 1", "not valid JSON"},
                    BadCase{"{} trailing", "not valid JSON"}, BadCase{"[1, 2]", "expected an object, found an array"},
                    BadCase{"\"text\"", "expected an object"}, BadCase{"null", "expected an object, found null"},
                    BadCase{R"({"on": "true"})", "on: expected a boolean, found a string"},
                    BadCase{R"({"on": 1})", "on: expected a boolean"},
                    BadCase{R"({"speed": "1.5"})", "speed: expected a number"},
                    BadCase{R"({"speed": null})", "speed: expected a number, found null"},
                    BadCase{R"({"speed": 1e300})", "speed: 1e+300 does not fit a float"},
                    BadCase{R"({"inner": {"count": 2.5}})", "inner.count: expected an integer"},
                    BadCase{R"({"inner": {"count": 2147483648}})", "inner.count: 2147483648 does not fit"},
                    BadCase{R"({"inner": {"count": -2147483649}})", "does not fit a 32-bit integer"},
                    BadCase{R"({"inner": {"count": 18446744073709551615}})", "does not fit a 32-bit integer"},
                    BadCase{R"({"inner": {"label": 3}})", "inner.label: expected a string, found an integer"},
                    BadCase{R"({"inner": []})", "inner: expected an object, found an array"},
                    BadCase{R"({"list": {}})", "list: expected an array, found an object"},
                    BadCase{R"({"list": null})", "list: expected an array, found null"},
                    BadCase{R"({"list": [{}, {"count": "x"}]})", "list[1].count: expected an integer"},
                    BadCase{R"({"list": [{}, 3]})", "list[1]: expected an object"},
                    BadCase{R"({"maybe": [1, true]})", "maybe[1]: expected an integer, found a boolean"},
                    BadCase{R"({"range": [1, 2]})", "range: expected an object"},
                    BadCase{R"({"range": {"x": "1"}})", "range.x: expected a number"}));

TEST(JsonRecord, GameRecordsReadTheirNestedShapes) {
    const SpinnerOptions s = engine::FromJson<SpinnerOptions>(R"({
        "isEnabled": true, "levelOffset": 3,
        "levelConfig": [{"items": [{"type": "Money", "value": 250}, {"type": "Rate"}], "fixedWinOrder": [1, 0]}]
    })");
    ASSERT_EQ(s.levelConfig.size(), 1u);
    ASSERT_EQ(s.levelConfig[0].items.size(), 2u);
    EXPECT_EQ(s.levelConfig[0].items[0].type, "Money");
    EXPECT_EQ(s.levelConfig[0].items[0].value, 250.0f);
    // The second item gives no value, so it keeps its default of zero.
    EXPECT_EQ(s.levelConfig[0].items[1].value, 0.0f);
    EXPECT_EQ(s.levelConfig[0].fixedWinOrder, (std::vector<int>{1, 0}));

    const EvolutionConfig e = engine::FromJson<EvolutionConfig>(
        R"({"secondAgeYear": 100, "twentiethAgeYear": 5000, "sixthBonusAgeYears": {"x": 150, "y": 250}})");
    EXPECT_EQ(e.secondAgeYear, 100);
    // A year between two that are given stays at its default; nothing is filled in from its
    // neighbours.
    EXPECT_EQ(e.thirdAgeYear, 0);
    EXPECT_EQ(e.twentiethAgeYear, 5000);
    EXPECT_EQ(e.sixthBonusAgeYears, (engine::Vector2{150, 250}));
    EXPECT_EQ(e.firstBonusAgeYears, (engine::Vector2{0, 0}));
}

}  // namespace
