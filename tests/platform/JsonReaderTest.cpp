// The shared JSON reading layer: places of faults, the byte-order mark, the
// limits, and the cursor's conversions.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/core/JsonReader.h"

namespace {

using Engine::JsonCursor;
using Engine::JsonDocument;
using Engine::JsonError;
using Engine::JsonLimits;
using Engine::JsonValue;

// Runs a callable and hands back the text of the JsonError it throws, so the tests can compare
// whole messages: name, line, column, reason and pointer. Text goes through ParseJson for bare
// values, or through JsonDocument::Parse when a JsonCursor will walk the result. A cursor is built
// from the document's root and its Source, and each step down with Member or Item extends the
// pointer that a failed conversion reports. Other exception types pass through and fail the test.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const JsonError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(JsonReader, SyntaxErrorNamesFileLineAndColumn) {
    EXPECT_EQ(ErrorOf([] { Engine::ParseJson("{\n  \"a\": 1,\n  \"b\" 2\n}", "x.json"); }),
              "x.json:3:7: not valid JSON: expected ':' after the key");
    EXPECT_EQ(ErrorOf([] { Engine::ParseJson("", "empty.json"); }),
              "empty.json:1:1: not valid JSON: unexpected end of the document");
}

TEST(JsonReader, AByteOrderMarkReadsLikeNone) {
    const std::string plain = R"({"a": [1, 2.5, "é"], "b": null})";
    // The literal is split before the plain text because a hex escape swallows all hex digits that
    // follow it.
    EXPECT_EQ(Engine::ParseJson("\xEF\xBB\xBF" + plain, "bom.json"),
              Engine::ParseJson(plain, "plain.json"));
    // Places are counted as if it were not there.
    EXPECT_EQ(ErrorOf([] { Engine::ParseJson("\xEF\xBB\xBF{\"a\" 1}", "bom.json"); }),
              "bom.json:1:6: not valid JSON: expected ':' after the key");
    JsonDocument document = JsonDocument::Parse("\xEF\xBB\xBF{\"a\": true}", "bom.json");
    JsonCursor root(document.root, document.Source());
    // The cursor's places leave out the mark too: in {"a": true} the value starts at column 7, not
    // three bytes later.
    EXPECT_EQ(ErrorOf([&] { root.Member(root.Object().front()).String(); }),
              "bom.json:1:7: expected a text, found a bool (at /a)");
}

TEST(JsonReader, NestingDeeperThanTheLimitIsRefusedWithItsPlace) {
    JsonLimits limits;
    limits.maxDepth = 3;
    // Objects and arrays count alike: two arrays and one object make exactly 3 levels, which is
    // still allowed.
    EXPECT_NO_THROW(Engine::ParseJson("[[{\"a\": 1}]]", "ok.json", limits));
    // The fourth level opens at the bracket in column 9, and the place given is that bracket.
    EXPECT_EQ(ErrorOf([&] { Engine::ParseJson("[[{\"a\": [1]}]]", "deep.json", limits); }),
              "deep.json:1:9: not valid JSON: nested deeper than 3 levels");
    // The default limit, far beyond any honest file and far below what would
    // exhaust the stack of a reader.
    std::string deep(100000, '[');
    // The text is also never closed, but the depth is checked on the way down, so the 257th
    // bracket is reported first.
    EXPECT_EQ(ErrorOf([&] { Engine::ParseJson(deep, "deep.json"); }),
              "deep.json:1:257: not valid JSON: nested deeper than 256 levels");
}

TEST(JsonReader, TextLargerThanTheLimitIsRefused) {
    JsonLimits limits;
    limits.maxBytes = 8;
    // These are 9 bytes, one more than the limit set above; they pass because this call uses the
    // default limits.
    EXPECT_NO_THROW(Engine::ParseJson("[1, 2, 3]", "small.json", {}));
    EXPECT_EQ(ErrorOf([&] { Engine::ParseJson("[1,\n2, 3, 4]", "big.json", limits); }),
              "big.json:2:5: the text is larger than 8 bytes");
}

TEST(JsonReader, KeepsIntegersDoublesAndMemberOrder) {
    // The repeated key is kept as a third member, and Find returns the first match. The last
    // number is 2^64 - 1, which the nearest double rounds up to 2^64, hence the 616 at the end of
    // the written text.
    JsonValue v = Engine::ParseJson(R"({"b": 1, "a": 2.0, "b": 18446744073709551615})", "x");
    ASSERT_EQ(v.Size(), 3u);
    EXPECT_EQ(v.Members()[0].first, "b");
    EXPECT_TRUE(v.Members()[0].second.IsInt());
    EXPECT_TRUE(v.Members()[1].second.IsDouble());
    EXPECT_TRUE(v.Members()[2].second.IsDouble());  // beyond 64 signed bits
    EXPECT_EQ(v.Find("b")->AsInt(), 1);
    EXPECT_EQ(v.ToJson(), R"({"b":1,"a":2.0,"b":18446744073709551616.0})");
}

struct IntegerCase {
    const char* name;
    JsonValue value;
    const char* error;  // empty: reads as `expected`
    // Ignored when an error is expected; those rows just put 0 here.
    std::int32_t expected;
};

class CursorInteger : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(CursorInteger, ReadsWholeNumbersInRangeOnly) {
    // The value sits under the key "n" so that the cursor has a pointer, /n, to report. It is
    // built in memory rather than parsed, and the expected messages carry no line or column.
    JsonValue root(JsonValue::Object{{"n", GetParam().value}});
    JsonCursor cursor(root, {"n.json", ""});
    JsonCursor n = cursor.Member(root.Members().front());
    if (std::string(GetParam().error).empty()) {
        EXPECT_EQ(n.Integer<std::int32_t>(), GetParam().expected);
    } else {
        EXPECT_EQ(ErrorOf([&] { n.Integer<std::int32_t>(); }), GetParam().error);
    }
}

// A whole double such as 12.0 converts, while 1e300 is refused as no whole number rather than as
// out of range. Infinity and NaN show as null in the message, since JSON cannot write them.
INSTANTIATE_TEST_SUITE_P(
    JsonReader, CursorInteger,
    ::testing::Values(
        IntegerCase{"Integer", JsonValue(-7), "", -7},
        IntegerCase{"WholeDouble", JsonValue(12.0), "", 12},
        IntegerCase{"Fraction", JsonValue(2.5),
                    "n.json: expected a whole number, found 2.5 (at /n)", 0},
        IntegerCase{"TooLarge", JsonValue(std::int64_t{3000000000}),
                    "n.json: the number 3000000000 is out of range (-2147483648 to 2147483647) "
                    "(at /n)",
                    0},
        IntegerCase{"HugeDouble", JsonValue(1e300),
                    "n.json: expected a whole number, found 1e+300 (at /n)", 0},
        IntegerCase{"Infinite", JsonValue(std::numeric_limits<double>::infinity()),
                    "n.json: expected a whole number, found null (at /n)", 0},
        IntegerCase{"NotANumber", JsonValue(std::nan("")),
                    "n.json: expected a whole number, found null (at /n)", 0},
        IntegerCase{"Text", JsonValue("4"), "n.json: expected a whole number, found a text (at /n)",
                    0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonCursor, PointersEscapeKeysAndNameItems) {
    JsonDocument document = JsonDocument::Parse("{\"a/b\": [0, {\"~k\": \"x\"}]}", "p.json");
    JsonCursor root(document.root, document.Source());
    JsonCursor list = root.Member(root.Object().front());
    JsonCursor item = list.Item(1);
    JsonCursor k = item.Member(item.Object().front());
    // Pointers follow JSON Pointer escaping: a slash in a key becomes ~1 and a tilde becomes ~0,
    // so a slash left in the pointer always separates steps.
    EXPECT_EQ(k.Pointer(), "/a~1b/1/~0k");
    EXPECT_EQ(ErrorOf([&] { k.Number(); }),
              "p.json:1:20: expected a number, found a text (at /a~1b/1/~0k)");
}

TEST(JsonCursor, RequiredKeysAndEnumerations) {
    JsonDocument document =
        JsonDocument::Parse(R"({"mode": "Fast", "level": 1, "bad": 9})", "e.json");
    JsonCursor root(document.root, document.Source());
    EXPECT_EQ(ErrorOf([&] {
                  // "mode" is present, so only "size" is named. The place is the object itself,
                  // and the root adds no pointer to the message.
                  root.ForEachMember([](const JsonCursor&) {}, {"mode", "size"});
              }),
              "e.json:1:1: the required key \"size\" is missing");
    const std::vector<std::string_view> names = {"Slow", "Fast"};
    std::vector<std::size_t> read;
    root.ForEachMember([&](const JsonCursor& member) {
        if (member.Key() != "bad") {
            read.push_back(member.EnumIndex(names));
        } else {
            EXPECT_EQ(ErrorOf([&] { member.EnumIndex(names); }),
                      "e.json:1:37: 9 is not one of Slow, Fast (or its number from 0 to 1) (at "
                      "/bad)");
        }
    });
    // The text "Fast" and the number 1 both read as index 1 of the names.
    EXPECT_EQ(read, (std::vector<std::size_t>{1, 1}));
}

TEST(JsonReader, PlacesOfPointersInText) {
    const std::string text = "{\n  \"a\": [10, {\"b\": \"é\", \"c\": 3}]\n}";
    // An offset counts bytes and a column counts characters: the two-byte "é" comes before the 3,
    // so counting bytes would give column 30.
    auto at = Engine::PositionOfOffset(text, Engine::FindPointerOffset(text, "/a/1/c"));
    EXPECT_EQ(at.line, 2);
    EXPECT_EQ(at.column, 29);  // the "é" is one column
    // The array has items 0 and 1 only; a missing item or key gives npos instead of an error.
    EXPECT_EQ(Engine::FindPointerOffset(text, "/a/2"), std::string_view::npos);
    EXPECT_EQ(Engine::FindPointerOffset(text, "/z"), std::string_view::npos);
}

}  // namespace
