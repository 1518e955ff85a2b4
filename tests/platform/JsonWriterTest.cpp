// The compact JSON writer: escaping, numbers, nesting. Output is read back with
// simdjson, the reader the rest of the system uses.

#include <gtest/gtest.h>
#include <simdjson.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/core/JsonWriter.h"

namespace {

using Engine::JsonWriter;

// Checks the writer in two ways: by its exact text where the form matters, and by parsing it again
// where only the value does. AppendQuoted adds one quoted string to a caller's buffer, while a
// JsonWriter object gathers a whole document through chained calls. Inside an object each value
// follows its Key, and each Begin is paired with its End; the writer puts in the commas. Text
// shows the result so far, and Take hands it over.
std::string Quoted(std::string_view text) {
    std::string out;
    JsonWriter::AppendQuoted(out, text);
    return out;
}

TEST(JsonWriterTest, EscapesQuotesBackslashesAndControlCharacters) {
    struct Case {
        std::string input;
        const char* expected;
    };
    const Case cases[] = {
        {"", R"("")"},
        {"plain", R"("plain")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"C:\\path\\", R"("C:\\path\\")"},
        {"a/b", R"("a/b")"},
        {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
        {std::string("\0", 1), R"("\u0000")"},
        {"\x01\x1f", R"("\u0001\u001f")"},
        {"\x7f", "\"\x7f\""},
        {"Привет, «мир»", "\"Привет, «мир»\""},
        {"emoji \xF0\x9F\x98\x80", "\"emoji \xF0\x9F\x98\x80\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Quoted(c.input), c.expected) << c.input;
    }
}

TEST(JsonWriterTest, EveryStringReadsBackEqual) {
    std::string all;
    // Starts at 1 and covers the rest of ASCII; the nul is tested inside the next text, whose
    // length of 12 is given so that it is not cut at the nul.
    for (int c = 1; c < 128; ++c) {
        all += static_cast<char>(c);
    }
    const std::string texts[] = {all, std::string("nul \0 inside", 12), "Ёжик в тумане",
                                 "\"\\\"\\\\", "end with backslash \\"};
    // One parser serves all the texts. Its elements point into its own memory, which the next
    // parse reuses, so each result is compared before the loop goes on.
    simdjson::dom::parser parser;
    for (const auto& text : texts) {
        JsonWriter json;
        // The same text serves as key and value, since both have to be escaped.
        json.BeginObject().Key(text).String(text).EndObject();
        auto object = parser.parse(json.Text()).get_object().value();
        auto [key, value] = *object.begin();
        EXPECT_EQ(std::string(key), text);
        EXPECT_EQ(std::string(value.get_string().value()), text);
    }
}

TEST(JsonWriterTest, DoublesReadBackEqualAndStayDoubles) {
    // The comparison below is exact, so the writer must give enough digits for each value, down to
    // the smallest subnormal. The last literal, 2^53 + 1, has no double of its own and is already
    // 9007199254740992 here.
    const double values[] = {0.0,
                             -0.0,
                             0.1,
                             -2.5,
                             3.0,
                             100.0,
                             1e16,
                             1e300,
                             1e-300,
                             123456789.123456789,
                             1.0 / 3.0,
                             DBL_MAX,
                             DBL_MIN,
                             std::numeric_limits<double>::denorm_min(),
                             static_cast<double>(0.1f),
                             9007199254740993.0};
    simdjson::dom::parser parser;
    for (double value : values) {
        JsonWriter json;
        json.Double(value);
        auto element = parser.parse(json.Text()).value();
        // A whole value such as 100.0 written as 100 would read back as an integer, equal in value
        // but of another type.
        EXPECT_EQ(element.type(), simdjson::dom::element_type::DOUBLE) << json.Text();
        double back = element.get_double().value();
        EXPECT_EQ(back, value) << json.Text();
        // -0.0 == 0.0 holds, so only the sign bit shows whether the minus survived.
        EXPECT_EQ(std::signbit(back), std::signbit(value)) << json.Text();
    }
}

TEST(JsonWriterTest, WholeDoublesGetAFractionNonFiniteOnesBecomeNull) {
    struct Case {
        double value;
        const char* expected;
    };
    // 3 needs ".0" to stay a double, but 1e+300 does not: its exponent already marks it as one.
    // JSON has no form for infinity or NaN, so null stands in for them.
    const Case cases[] = {
        {3.0, "3.0"},
        {-7.0, "-7.0"},
        {0.0, "0.0"},
        {0.5, "0.5"},
        {1e300, "1e+300"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
    };
    for (const auto& c : cases) {
        JsonWriter json;
        json.Double(c.value);
        EXPECT_EQ(json.Text(), c.expected) << c.value;
    }
}

TEST(JsonWriterTest, IntegersAndLiterals) {
    JsonWriter json;
    // Both ends of the 64-bit range are here; INT64_MIN is the one value whose negation does not
    // fit in the type.
    json.BeginArray()
        .Int(0)
        .Int(-1)
        .Int(INT64_MAX)
        .Int(INT64_MIN)
        .Bool(true)
        .Bool(false)
        .Null()
        .EndArray();
    EXPECT_EQ(json.Text(), "[0,-1,9223372036854775807,-9223372036854775808,true,false,null]");
}

TEST(JsonWriterTest, NestingPutsCommasBetweenSiblingsOnly) {
    JsonWriter json;
    // A finished container counts as a sibling, so the empty array after {"x":null} gets a comma,
    // while a value right after its key gets none. Raw text goes in as it stands and counts as one
    // value, so "last" is still set off by a comma.
    json.BeginObject()
        .Key("a")
        .Int(1)
        .Key("list")
        .BeginArray()
        .Int(1)
        .BeginObject()
        .Key("x")
        .Null()
        .EndObject()
        .BeginArray()
        .EndArray()
        .String("s")
        .EndArray()
        .Key("empty")
        .BeginObject()
        .EndObject()
        .Key("raw")
        .Raw(R"({"pre":[1,2]})")
        .Key("last")
        .Bool(true)
        .EndObject();
    EXPECT_EQ(json.Text(),
              R"({"a":1,"list":[1,{"x":null},[],"s"],"empty":{},"raw":{"pre":[1,2]},"last":true})");
    simdjson::dom::parser parser;
    EXPECT_EQ(parser.parse(json.Text()).error(), simdjson::SUCCESS);

    std::string taken = json.Take();
    EXPECT_EQ(taken.front(), '{');
}

TEST(JsonWriterTest, TopLevelArrayOfObjects) {
    JsonWriter json;
    json.BeginArray();
    for (int i = 0; i < 3; ++i) {
        // Each EndObject has to bring back the array's own comma state: the second object needs a
        // comma before it, but its key "i" does not.
        json.BeginObject().Key("i").Int(i).EndObject();
    }
    json.EndArray();
    EXPECT_EQ(json.Text(), R"([{"i":0},{"i":1},{"i":2}])");
}

}  // namespace
