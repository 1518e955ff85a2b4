// The localization core: input ranges of languages, the shared translation table,
// localized strings and images, the placeholder check and composite formatting.

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "localization/CompositeFormat.h"
#include "localization/Language.h"
#include "localization/LocaleImage.h"
#include "localization/LocaleString.h"
#include "localization/Localization.h"
#include "localization/LocalizationUpdater.h"
#include "tests/CaseNames.h"

namespace {

using namespace Vesk::Localization;
using Range = LanguageInfo::UnicodeRange;

// ---- languages ---------------------------------------------------------------

struct RangesCase {
    // Comma-separated pieces of hexadecimal bounds, as the LanguageInfo constructor takes them.
    const char* text;
    std::vector<Range> ranges;
};

class Ranges : public ::testing::TestWithParam<RangesCase> {};

// The constructor parses the text, and the ranges are compared in order, so they must come out in
// the order the pieces were written.
TEST_P(Ranges, AreReadPieceByPiece) {
    LanguageInfo info(Language::Ru, "Russian", "Русский", GetParam().text);
    EXPECT_EQ(info.Ranges(), GetParam().ranges);
}

// A reversed piece is put in order, so 007E-0020 gives 0x20 to 0x7E. A lone value is both ends of
// its range, and 30-20-7F gives 0x20 to 0x7F, the smallest and largest of its three. Letter case
// and leading zeros make no difference.
INSTANTIATE_TEST_SUITE_P(
    Languages, Ranges,
    ::testing::Values(RangesCase{"0020-007E,0400-04FF", {{0x20, 0x7E}, {0x400, 0x4FF}}},
                      RangesCase{"007E-0020,0400-04ff", {{0x20, 0x7E}, {0x400, 0x4FF}}},
                      RangesCase{"41", {{0x41, 0x41}}}, RangesCase{"30-20-7F", {{0x20, 0x7F}}},
                      RangesCase{"FFFF", {{0xFFFF, 0xFFFF}}}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.text); });

struct BadRangesCase {
    const char* text;
    bool overflow;  // out_of_range rather than invalid_argument
};

class BadRanges : public ::testing::TestWithParam<BadRangesCase> {};

// Bad text must fail in both places it can enter. The constructor throws the expected kind of
// exception, while `SetRanges` on a valid language throws and leaves the earlier 20-7E untouched,
// so parsing has to finish before anything is stored.
TEST_P(BadRanges, FailTheLanguageAndKeepTheOldRanges) {
    const auto& c = GetParam();
    if (c.overflow) {
        EXPECT_THROW(LanguageInfo(Language::En, "English", "English", c.text), std::out_of_range);
    } else {
        EXPECT_THROW(LanguageInfo(Language::En, "English", "English", c.text),
                     std::invalid_argument);
    }
    LanguageInfo info(Language::En, "English", "English", "20-7E");
    // Any exception will do here, as its kind was already checked through the constructor.
    EXPECT_ANY_THROW(info.SetRanges(c.text));
    EXPECT_EQ(info.Ranges(), (std::vector<Range>{{0x20, 0x7E}}));
}

// A prefix, a leading space and a sign are refused, though the standard library's hexadecimal
// conversions accept them, so swapping in a bare `std::stoi` would break these cases. 10000 is one
// above FFFF, the highest value accepted, hence out of range and not malformed.
INSTANTIATE_TEST_SUITE_P(Languages, BadRanges,
                         ::testing::Values(BadRangesCase{"", false}, BadRangesCase{"0020,", false},
                                           BadRangesCase{"0020-", false},
                                           BadRangesCase{"0x20", false},
                                           BadRangesCase{" 20", false}, BadRangesCase{"-20", false},
                                           BadRangesCase{"10000", true}),
                         [](const auto& info) {
                             return TestCases::Name(info.index, info.param.text);
                         });

// The current language is static, so the first checks hold only if nothing earlier in the process
// has changed it.
TEST(LanguageTest, TheCurrentLanguageStartsAsTheDefault) {
    EXPECT_EQ(Localization::DefaultLanguage(), Language::En);
    EXPECT_EQ(Localization::CurrentLanguage(), Language::En);
    // Set through a temporary object and read back through the class: the choice is shared, not
    // kept in the instance.
    Localization().SetCurrentLocaleShortcut(Language::Ru);
    EXPECT_EQ(Localization::CurrentLanguage(), Language::Ru);
    // Puts English back for the tests that run later in the same process.
    Localization::SetCurrentLanguage(Language::En);
    // Pins the enumerator's number, so reordering the languages fails here.
    EXPECT_EQ(static_cast<int>(Language::Ru), 1);
}

// ---- translations ------------------------------------------------------------

class TranslationTest : public ::testing::Test {
protected:
    // The table is static, so it is cleared before each test, whatever ran earlier, and again
    // afterwards, so nothing is left for other suites.
    void SetUp() override { LocaleStringBase::ClearTranslations(); }
    void TearDown() override { LocaleStringBase::ClearTranslations(); }

    // Wraps the map in the shared pointer `UpdateTranslations` takes; a test that keeps the
    // pointer can go on changing the installed table.
    static std::shared_ptr<TranslationData> Table(TranslationData data) {
        return std::make_shared<TranslationData>(std::move(data));
    }
};

TEST_F(TranslationTest, BeforeATableIsInstalledAStringShowsItsKey) {
    auto text = LocalesDictionary::Create("menu.play");
    EXPECT_EQ(text->Translation(), "menu.play");
    EXPECT_EQ(LocaleStringBase::Storage(), nullptr);
}

// The string is created before any table exists and still shows "Play" afterwards, so it has to
// look its key up on each read and must not cache the result.
TEST_F(TranslationTest, StringsFollowTheTableWhenRead) {
    auto text = LocalesDictionary::Create("menu.play");
    auto table = Table({{"menu.play", "Play"}, {"empty", ""}});
    LocalizationUpdater().UpdateTranslations(table, true);
    EXPECT_EQ(text->Translation(), "Play");
    EXPECT_EQ(LocalesDictionary::Create("missing")->Translation(), "missing");
    // An empty translation counts as absent, so the key is shown in its place.
    EXPECT_EQ(LocalesDictionary::Create("empty")->Translation(), "empty");
    EXPECT_EQ(LocalesDictionary::Create("")->Translation(), "");
    // The table is the very map given: later changes show at once.
    (*table)["menu.play"] = "Start";
    EXPECT_EQ(text->Translation(), "Start");
    // Compares addresses, not contents: installing must not copy the map.
    EXPECT_EQ(&LocaleStringBase::Storage()->Data(), table.get());
}

// With `false`, key "a" keeps "first" and only "b" is added. With `true` the old table goes
// entirely, so "b", which the third table lacks, shows its key again.
TEST_F(TranslationTest, ASecondTableAddsOnlyNewKeysUnlessRecreated) {
    LocaleStringBase::UpdateTranslations(Table({{"a", "first"}}), true);
    LocaleStringBase::UpdateTranslations(Table({{"a", "second"}, {"b", "new"}}), false);
    EXPECT_EQ(LocalesDictionary::Create("a")->Translation(), "first");
    EXPECT_EQ(LocalesDictionary::Create("b")->Translation(), "new");
    LocaleStringBase::UpdateTranslations(Table({{"a", "third"}}), true);
    EXPECT_EQ(LocalesDictionary::Create("a")->Translation(), "third");
    EXPECT_EQ(LocalesDictionary::Create("b")->Translation(), "b");
}

struct PlaceholderCase {
    const char* text;
    std::size_t args;
    bool matches;
};

class Placeholders : public ::testing::TestWithParam<PlaceholderCase> {};

// Placeholders are compared by their whole text, and the number of different ones must equal the
// argument count, neither more nor less.
TEST_P(Placeholders, CountDistinctMatchesExactly) {
    EXPECT_EQ(LocalesStorage::IsArgsMatches(GetParam().text, GetParam().args), GetParam().matches);
}

// {0} and {0:N2} differ as text, so they count as two although both use argument 0. {a}{b}{a}
// counts as two, so names need not be numbers, and the doubled braces of {{x}} still count as one
// placeholder.
INSTANTIATE_TEST_SUITE_P(Texts, Placeholders,
                         ::testing::Values(PlaceholderCase{"no placeholders", 0, true},
                                           PlaceholderCase{"{0} and {0} again", 1, true},
                                           PlaceholderCase{"{0} and {1}", 1, false},
                                           PlaceholderCase{"{0} and {1}", 2, true},
                                           PlaceholderCase{"{0} costs {0:N2}", 1, false},
                                           PlaceholderCase{"{0} costs {0:N2}", 2, true},
                                           PlaceholderCase{"{a}{b}{a}", 2, true},
                                           PlaceholderCase{"{{x}}", 1, true}),
                         [](const auto& info) {
                             return TestCases::Name(info.index,
                                                    std::string(info.param.text) + " with " +
                                                        std::to_string(info.param.args));
                         });

TEST_F(TranslationTest, ArgumentsFormatATranslationWhosePlaceholdersTheyCover) {
    LocaleStringBase::UpdateTranslations(
        Table({{"twice", "{0} and {0}"}, {"two", "{0} and {1}"}, {"price", "{0:N2} {1}"}}), true);
    const LocalesStorage& storage = *LocaleStringBase::Storage();
    std::vector<FormatArgument> one{std::string("tea")};
    // Two occurrences but one distinct placeholder, so a single argument passes the check and
    // fills both.
    EXPECT_EQ(storage.TryGet("twice", one), "tea and tea");
    EXPECT_EQ(storage.TryGet("two", one), "{0} and {1}");  // more placeholders: unformatted
    std::vector<FormatArgument> price{1234.5, std::string("crystals")};
    // Two distinct placeholders meet two arguments; N2 adds the thousands separator and pads
    // 1234.5 to two decimals.
    EXPECT_EQ(storage.TryGet("price", price), "1,234.50 crystals");
    // With no entry to format, the key comes back and the argument is ignored.
    EXPECT_EQ(storage.TryGet("missing", one), "missing");
    EXPECT_EQ(LocaleString("twice").TryGet(one), "tea and tea");
}

// "only {1}" has one distinct placeholder and gets one argument, so the count check lets it
// through. Formatting then fails, because index 1 lies past the only argument, number 0.
TEST_F(TranslationTest, AFormattingFailureRaisesTheInvalidArgumentWithItsCause) {
    LocaleStringBase::UpdateTranslations(Table({{"gap", "only {1}"}}), true);
    std::vector<FormatArgument> one{std::int64_t{5}};
    try {
        LocaleStringBase::Storage()->TryGet("gap", one);
        FAIL() << "formatted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "String \"only {1}\" can not be formatted");
        // `rethrow_if_nested` does nothing when no cause is attached, so this also fails if the
        // FormatError was dropped on the way.
        EXPECT_THROW(std::rethrow_if_nested(e), FormatError);
    }
}

// ---- composite formatting ----------------------------------------------------

// A format string's punctuation in words, for the names of its cases.
std::string Spelled(std::string_view format) {
    // Built once and reused. With it "{0,5}" becomes " open 0 comma 5 close ", which keeps formats
    // that differ only in punctuation apart; characters not listed pass through unchanged.
    static const std::map<char, std::string> words{
        {'{', " open "}, {'}', " close "}, {':', " colon "}, {',', " comma "}, {'-', " minus "}};
    std::string out;
    for (char c : format) {
        auto word = words.find(c);
        out += word == words.end() ? std::string(1, c) : word->second;
    }
    return out;
}

struct FormatCase {
    const char* format;
    std::vector<FormatArgument> args;
    const char* result;
};

class Formats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Formats, FollowTheInvariantCulture) {
    EXPECT_EQ(FormatComposite(GetParam().format, GetParam().args), GetParam().result);
}

// P0 multiplies by 100 and puts a space before the sign, E2 writes a three-digit exponent, and N1
// rounds -1234.56 to -1,234.6. A positive width pads on the left, a negative one on the right. In
// {{{0}}} the outer pairs are literal braces around the value, giving {1}.
INSTANTIATE_TEST_SUITE_P(
    Composite, Formats,
    ::testing::Values(FormatCase{"{0}, {1}!", {std::string("Hi"), std::string("Mia")}, "Hi, Mia!"},
                      FormatCase{"{0:D3}", {std::int64_t{7}}, "007"},
                      FormatCase{"{0:N0}", {std::int64_t{1234567}}, "1,234,567"},
                      FormatCase{"{0:N1}", {-1234.56}, "-1,234.6"},
                      FormatCase{"{0:F2}", {std::int64_t{3}}, "3.00"},
                      FormatCase{"{0:X4}", {std::int64_t{255}}, "00FF"},
                      FormatCase{"{0:x}", {std::int64_t{255}}, "ff"},
                      FormatCase{"{0:E2}", {1500.0}, "1.50E+003"},
                      FormatCase{"{0:P0}", {0.25}, "25 %"}, FormatCase{"{0}", {0.1}, "0.1"},
                      FormatCase{"[{0,5}]", {std::int64_t{42}}, "[   42]"},
                      FormatCase{"[{0,-5}]", {std::string("ab")}, "[ab   ]"},
                      FormatCase{"{{{0}}}", {std::int64_t{1}}, "{1}"},
                      FormatCase{
                          "{0:N2}", {std::string("text ignores formats")}, "text ignores formats"}),
    [](const auto& info) {
        return TestCases::Name(info.index,
                               Spelled(info.param.format) + " gives " + info.param.result);
    });

class BadFormats : public ::testing::TestWithParam<const char*> {};

TEST_P(BadFormats, RaiseFormatError) {
    // Index 0 is an integer and index 1 a fraction, so {2} is out of range and {1:D} asks for an
    // integer format on 2.5.
    std::vector<FormatArgument> args{std::int64_t{1}, 2.5};
    EXPECT_THROW(FormatComposite(GetParam(), args), FormatError);
}

// Besides bad indexes and unbalanced braces, the list holds a custom pattern (0.00), an unknown
// specifier (Q) and an alignment without a number. Each must raise FormatError instead of being
// copied through as text.
INSTANTIATE_TEST_SUITE_P(Composite, BadFormats,
                         ::testing::Values("{2}", "{", "}", "{0", "{x}", "{0:0.00}", "{1:D}",
                                           "{0:Q}", "{0,}", "a } b"),
                         [](const auto& info) {
                             return TestCases::Name(info.index, Spelled(info.param));
                         });

// ---- images ------------------------------------------------------------------

class OneImage final : public IImageGettable {
public:
    explicit OneImage(std::string key) : _key(std::move(key)) {}
    // Answers for one key and gives null for any other. The handle owns a throwaway int while
    // pointing at this object, so it is non-null but must never be dereferenced as a sprite, and
    // it does not keep the source alive.
    SpriteHandle GetLocalizedSprite(const std::string& key) const override {
        if (key != _key) {
            return nullptr;
        }
        // Any handle will do; these tests only look at whether there is one.
        return std::shared_ptr<const Engine::Sprite>(
            std::shared_ptr<const int>(std::make_shared<int>(1)),
            reinterpret_cast<const Engine::Sprite*>(this));
    }

private:
    std::string _key;
};

class ImageTest : public ::testing::Test {
protected:
    // The image source is static like the translation table, so it is cleared on both sides of
    // each test.
    void SetUp() override { LocaleImageBase::ClearImageSource(); }
    void TearDown() override { LocaleImageBase::ClearImageSource(); }
};

TEST_F(ImageTest, NoSourceGivesNoImage) {
    EXPECT_EQ(LocalesImagesDictionary::Create("banner")->LocalizedSprite(), nullptr);
}

// The image is created before any source and gives a different answer after each change, so it
// asks the current source on every read.
TEST_F(ImageTest, TheFirstSourceStaysUnlessRecreated) {
    auto image = LocalesImagesDictionary::Create("banner");
    auto first = std::make_shared<OneImage>("banner");
    // With no source installed yet, the first one is accepted even with `false`.
    LocalizationUpdater().UpdateLocalizedImages(first, false);
    EXPECT_NE(image->LocalizedSprite(), nullptr);
    // Ignored, because a source is already there; the address check below confirms that the first
    // one stayed.
    LocaleImageBase::UpdateImageObject(std::make_shared<OneImage>("other"), false);
    EXPECT_EQ(LocaleImageBase::ImageSource(), first.get());
    EXPECT_NE(image->LocalizedSprite(), nullptr);
    LocaleImageBase::UpdateImageObject(std::make_shared<OneImage>("other"), true);
    // The replacement only knows "other", so "banner" no longer has a sprite.
    EXPECT_EQ(image->LocalizedSprite(), nullptr);
}

}  // namespace
