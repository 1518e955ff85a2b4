// Translations are outside input: formatting and the placeholder check must give an
// answer or a FormatError for any text, in time and memory in proportion to it.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "localization/CompositeFormat.h"
#include "localization/LocaleString.h"
#include "localization/LocalesStorage.h"
#include "tests/CaseNames.h"

namespace {

using Vesk::Localization::FormatArgument;
using Vesk::Localization::FormatComposite;
using Vesk::Localization::FormatError;
using Vesk::Localization::LocalesStorage;
using Vesk::Localization::TranslationData;

// Turns the outcome into text so that a test can compare it with one expected string.
// "(formatted)" shows in the failure output that no error came, and an exception of another type
// is not caught here, so it fails the test by itself.
std::string FormatErrorOf(const std::string& format, const std::vector<FormatArgument>& args) {
    try {
        FormatComposite(format, args);
    } catch (const FormatError& e) {
        return e.what();
    }
    return "(formatted)";
}

TEST(FormatLimits, ScientificTakesEveryPrecisionUpToTheLimit) {
    std::vector<FormatArgument> args{1234.5678};
    // 1234.5678 has no exact binary form, so the decimals go on with the digits of the stored
    // double and then with zeros up to 60. The exponent has a sign and at least three digits.
    EXPECT_EQ(FormatComposite("{0:E60}", args),
              "1.234567800000000033833202905952930450439453125000000000000000E+003");
    std::string widest = FormatComposite("{0:e99}", std::vector<FormatArgument>{-1.0e-300});
    EXPECT_EQ(widest.size(), 107u);  // sign, digit, point, 99 decimals, "e-300"
    EXPECT_EQ(widest.substr(widest.size() - 5), "e-300");
}

TEST(FormatLimits, FixedAndPercentOfTheLargestDoubleFitTheirBuffers) {
    const double largest = std::numeric_limits<double>::max();
    std::vector<FormatArgument> args{largest};
    // The largest double has 309 digits before the point; the point and 99 decimals follow, 409
    // characters in all.
    EXPECT_EQ(FormatComposite("{0:F99}", args).size(), 309u + 1 + 99);
    // Percent moves the point rather than multiplying, which would overflow.
    std::string percent = FormatComposite("{0:P0}", args);
    // Two places more than the 309 digits of the number itself, then a space and the percent sign.
    // Multiplied by 100, the value would have become infinity.
    EXPECT_EQ(percent.size(), 311u + 2);
    EXPECT_EQ(percent.substr(0, 5), "17976");
    EXPECT_EQ(percent.substr(percent.size() - 2), " %");
}

// The message is compared whole. Its position counts from 1 and is that of the opening brace: in
// "ab {1:D...}" the brace has index 3 and is reported as character 4.
struct LimitCase {
    const char* format;
    const char* message;
};

class OverLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(OverLimit, FailsWithThePlaceholdersPlace) {
    // Both indexes used by the cases have a value here, so the error can only come from the limit
    // and not from an absent argument.
    std::vector<FormatArgument> args{2.5, std::int64_t{7}};
    EXPECT_EQ(FormatErrorOf(GetParam().format, args), GetParam().message);
}

// The cases include the first values past each limit, 100 and 1001. The zeros before 123 must not
// hide that it is more than 99, and the twenty nines do not fit a 64-bit integer, so the number
// has to be refused without being read into one that wraps round.
INSTANTIATE_TEST_SUITE_P(
    Formats, OverLimit,
    ::testing::Values(
        LimitCase{"{0:E100}", "Precision of the placeholder at character 1 is more than 99."},
        LimitCase{"ab {1:D0000000000000000123}",
                  "Precision of the placeholder at character 4 is more than 99."},
        LimitCase{"{0,1001}", "Alignment of the placeholder at character 1 is more than 1000."},
        LimitCase{"x{1,-99999999999999999999}",
                  "Alignment of the placeholder at character 2 is more than 1000."}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.format); });

// The limit itself is still allowed. A positive width puts the spaces before the text and a
// negative one after it.
TEST(FormatLimits, AlignmentUpToTheLimitPads) {
    std::vector<FormatArgument> args{std::int64_t{42}};
    std::string right = FormatComposite("{0,1000}", args);
    EXPECT_EQ(right.size(), 1000u);
    // 998 spaces come first, so the two digits start at index 998.
    EXPECT_EQ(right.substr(998), "42");
    std::string left = FormatComposite("{0,-1000}", args);
    EXPECT_EQ(left.size(), 1000u);
    EXPECT_EQ(left.substr(0, 3), "42 ");
}

TEST(FormatLimits, AShortFormatCannotBuildAHugeText) {
    // 100 kB of wide placeholders once made a gigabyte of spaces.
    std::string format;
    // Each piece has 9 characters, so the loop ends after 11,112 placeholders. At 99,999
    // characters apiece they would ask for about 1.1 GB.
    while (format.size() < 100000) {
        format += "{0,99999}";
    }
    // The error names character 1: the first placeholder already ends the work, before its padding
    // can add up with that of the others.
    EXPECT_EQ(FormatErrorOf(format, {std::int64_t{1}}),
              "Alignment of the placeholder at character 1 is more than 1000.");
}

struct NonFiniteCase {
    double value;
    const char* format;
    const char* result;
};

class NonFinite : public ::testing::TestWithParam<NonFiniteCase> {};

// The format letter and the precision have no effect on these values, but the alignment still has:
// "-Infinity" is 9 characters long, so a width of 10 puts one space before it.
TEST_P(NonFinite, IsWrittenByNameWhateverTheFormat) {
    std::vector<FormatArgument> args{GetParam().value};
    EXPECT_EQ(FormatComposite(GetParam().format, args), GetParam().result);
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Formats, NonFinite,
                         ::testing::Values(NonFiniteCase{kNaN, "{0}", "NaN"},
                                           NonFiniteCase{kNaN, "{0:N2}", "NaN"},
                                           NonFiniteCase{kInf, "{0:N}", "Infinity"},
                                           NonFiniteCase{-kInf, "{0:E3}", "-Infinity"},
                                           NonFiniteCase{kInf, "{0:F0}", "Infinity"},
                                           NonFiniteCase{-kInf, "[{0,10:P}]", "[ -Infinity]"}),
                         [](const auto& info) {
                             return TestCases::Name(info.index, std::to_string(info.param.value) +
                                                                    " " + info.param.format);
                         });

struct PercentCase {
    double value;
    const char* format;
    const char* result;
};

class Percents : public ::testing::TestWithParam<PercentCase> {};

TEST_P(Percents, MoveThePointTwoPlaces) {
    std::vector<FormatArgument> args{GetParam().value};
    EXPECT_EQ(FormatComposite(GetParam().format, args), GetParam().result);
}

// Rounding comes after the point has moved. -0.00001 becomes -0.001, which is zero at two decimals
// and is then written without its minus sign. A bare P gives two decimals.
INSTANTIATE_TEST_SUITE_P(Formats, Percents,
                         ::testing::Values(PercentCase{0.25, "{0:P0}", "25 %"},
                                           PercentCase{0.25, "{0:P}", "25.00 %"},
                                           PercentCase{0.125, "{0:P1}", "12.5 %"},
                                           PercentCase{-1.5, "{0:P0}", "-150 %"},
                                           PercentCase{0.0001, "{0:P2}", "0.01 %"},
                                           PercentCase{-0.00001, "{0:P2}", "0.00 %"},
                                           PercentCase{12.0, "{0:P0}", "1200 %"}),
                         [](const auto& info) {
                             return TestCases::Name(info.index, std::to_string(info.param.value) +
                                                                    " " + info.param.format);
                         });

TEST(TranslationLookup, ALargeScientificPrecisionIsFormattedNotAnAbort) {
    auto table = std::make_shared<TranslationData>(TranslationData{{"big", "{0:E60}"}});
    LocalesStorage storage(table);
    std::vector<FormatArgument> args{0.5};
    // 0.5 is exact in binary, so zeros alone follow the 5, unlike the long tail of 1234.5678
    // above.
    EXPECT_EQ(storage.TryGet("big", args),
              "5.000000000000000000000000000000000000000000000000000000000000E-001");
}

TEST(TranslationLookup, AFormatOverTheLimitsIsAnInvalidArgumentWithItsCause) {
    auto table = std::make_shared<TranslationData>(TranslationData{{"wide", "{0,5000}"}});
    LocalesStorage storage(table);
    std::vector<FormatArgument> args{std::int64_t{1}};
    try {
        storage.TryGet("wide", args);
        // Reached only when nothing was thrown; without it the test would pass on a lookup that
        // formats the text.
        FAIL() << "formatted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "String \"{0,5000}\" can not be formatted");
        // Rethrows the exception nested in e. With none nested the call does nothing and the check
        // fails, so this proves that the cause was kept.
        EXPECT_THROW(std::rethrow_if_nested(e), FormatError);
    }
}

// ---- the placeholder check --------------------------------------------------

// The rule as a regular expression, for short texts only: its matcher recurses once
// per character and overflows the stack on long ones.
std::size_t DistinctByRegex(const std::string& text) {
    // The lazy quantifier ends a match at the first closing brace, and the dot does not match a
    // line break, so a placeholder cannot run over the end of a line.
    static const std::regex placeholder("\\{(.*?)\\}");
    // A repeated placeholder counts once, but the whole text between the braces is compared: "{0}
    // {1} {0:N2} {1}" has three, since "{0}" and "{0:N2}" differ.
    std::set<std::string> distinct;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder);
         it != std::sregex_iterator(); ++it) {
        distinct.insert(it->str());
    }
    return distinct.size();
}

class PlaceholderRule : public ::testing::TestWithParam<std::string> {};

TEST_P(PlaceholderRule, CountsAsTheRegularExpressionDoes) {
    const std::string& text = GetParam();
    std::size_t expected = DistinctByRegex(text);
    EXPECT_TRUE(LocalesStorage::IsArgsMatches(text, expected));
    // The count is unsigned, so subtracting from zero would wrap round to a huge number of
    // arguments.
    if (expected > 0) {
        EXPECT_FALSE(LocalesStorage::IsArgsMatches(text, expected - 1));
    }
}

// In "{a{b}" the match starts at the first brace and takes in the second, which gives one
// placeholder. In "{a\n{b}" the first brace fails at the line break and only "{b}" counts. The
// text with a zero byte is given its length, 3, because the constructor would otherwise stop at
// that byte.
INSTANTIATE_TEST_SUITE_P(Texts, PlaceholderRule,
                         ::testing::Values("", "{}", "{}{}", "}{", "{{}}", "{a{b}", "{a{b}{a{b}",
                                           "{0\n}", "{0\r}{1}", "{a\n{b}", "{a{b\n}", "{0}\n{0}",
                                           "{0} {1} {0:N2} {1}", std::string("{\0}", 3), "{{{{",
                                           "}}}}", "x{y}z{", "{\n{\n{}"),
                         [](const auto& info) { return TestCases::Name(info.index, info.param); });

TEST(PlaceholderCheck, ALongRunBetweenBracesIsOnePlaceholder) {
    // 50,000 characters between braces once overflowed the matcher's stack.
    std::string text = "{" + std::string(50000, 'x') + "}";
    EXPECT_TRUE(LocalesStorage::IsArgsMatches(text, 1));
    EXPECT_FALSE(LocalesStorage::IsArgsMatches(text, 0));
    std::string unclosed = "{" + std::string(50000, 'x');
    // Without a closing brace there is no placeholder, so no argument is needed.
    EXPECT_TRUE(LocalesStorage::IsArgsMatches(unclosed, 0));
}

// A search that ran from each brace to the line break would take about five billion steps here,
// 100,000 times 100,000 halved. The time must grow with the length of the text and not with its
// square.
TEST(PlaceholderCheck, ManyOpeningBracesBeforeALineBreakAreNoPlaceholder) {
    std::string text = std::string(100000, '{') + "\n}";
    EXPECT_TRUE(LocalesStorage::IsArgsMatches(text, 0));
}

}  // namespace
