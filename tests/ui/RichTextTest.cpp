// Rich-text parsing, UTF-8 and line layout.

#include <gtest/gtest.h>

#include "platform/ui/Font.h"
#include "platform/ui/Text.h"
#include "tests/ui/UiTestSupport.h"

namespace {

using Engine::FontStyle;
using Engine::TextRun;

// Runs hold UTF-32 while the cases below are written as UTF-8 literals.
std::string Utf8(const std::u32string& s) {
    return Engine::EncodeUtf8(s);
}

// One input and the runs it must split into. Parsing starts from size 30 and the normal style, so
// text outside any tag is expected to carry those values.
struct RunCase {
    const char* name;
    const char* text;
    // Each expected run: text, style, size, colour ("" for none).
    std::vector<std::tuple<std::string, FontStyle, int, std::string>> runs;
};

class RichTextParse : public ::testing::TestWithParam<RunCase> {};

TEST_P(RichTextParse, SplitsIntoStyledRuns) {
    const auto& c = GetParam();
    auto runs = Engine::ParseRichText(c.text, 30, FontStyle::Normal);
    // The loop indexes both lists with the same i, so a differing count has to stop the test here.
    ASSERT_EQ(runs.size(), c.runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const auto& [text, style, size, colour] = c.runs[i];
        EXPECT_EQ(Utf8(runs[i].text), text) << i;
        EXPECT_EQ(runs[i].style, style) << i;
        EXPECT_EQ(runs[i].size, size) << i;
        // A run without a colour of its own compares as "", which keeps it apart from one coloured
        // explicitly. ToHex writes the alpha too, so #FF0000 in a tag is expected back as
        // #FF0000FF.
        EXPECT_EQ(runs[i].color ? runs[i].color->ToHex() : "", colour) << i;
    }
}

// A closing tag brings back what held before its opening one: the nested colours go from #00FF0080
// to blue and back again. A tag that cannot be read stays in the text as typed and splits nothing,
// while a stray </b> or </i> vanishes without changing the style.
INSTANTIATE_TEST_SUITE_P(
    Tags, RichTextParse,
    ::testing::Values(
        RunCase{"plain", "Hello", {{"Hello", FontStyle::Normal, 30, ""}}},
        RunCase{"italic",
                "a<i>b</i>c",
                {{"a", FontStyle::Normal, 30, ""},
                 {"b", FontStyle::Italic, 30, ""},
                 {"c", FontStyle::Normal, 30, ""}}},
        RunCase{"bold inside italic",
                "<i>x<b>y</b></i>",
                {{"x", FontStyle::Italic, 30, ""}, {"y", FontStyle::BoldItalic, 30, ""}}},
        RunCase{"colour",
                "<color=#FF0000>red</color> no",
                {{"red", FontStyle::Normal, 30, "#FF0000FF"}, {" no", FontStyle::Normal, 30, ""}}},
        RunCase{"colour with alpha, nested",
                "<color=#00FF0080>g<color=#0000FF>b</color>g</color>",
                {{"g", FontStyle::Normal, 30, "#00FF0080"},
                 {"b", FontStyle::Normal, 30, "#0000FFFF"},
                 {"g", FontStyle::Normal, 30, "#00FF0080"}}},
        RunCase{"size",
                "<size=50>big</size>small",
                {{"big", FontStyle::Normal, 50, ""}, {"small", FontStyle::Normal, 30, ""}}},
        RunCase{"Cyrillic with tags",
                "Привет, <i>мир</i>",
                {{"Привет, ", FontStyle::Normal, 30, ""}, {"мир", FontStyle::Italic, 30, ""}}},
        RunCase{"unknown tag stays text", "<u>x</u>", {{"<u>x</u>", FontStyle::Normal, 30, ""}}},
        RunCase{"malformed colour stays text",
                "<color=red>x",
                {{"<color=red>x", FontStyle::Normal, 30, ""}}},
        RunCase{"unclosed bracket stays text", "a < b", {{"a < b", FontStyle::Normal, 30, ""}}},
        RunCase{
            "stray closing tags are harmless", "</b></i>x", {{"x", FontStyle::Normal, 30, ""}}}),
    [](const auto& info) {
        // GoogleTest takes only letters, digits and underscores in these names, so "bold inside
        // italic" becomes "bold_inside_italic". Case names must still differ after this
        // replacement.
        std::string n = info.param.name;
        for (char& ch : n) {
            // The cast matters because isalnum is undefined for negative values, which a plain
            // char may hold.
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return n;
    });

TEST(RichTextParse, WithoutRichTextTagsAreText) {
    // The last argument switches tags off, so the brackets come through in a single run.
    auto runs = Engine::ParseRichText("<b>x</b>", 30, FontStyle::Normal, false);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(Utf8(runs[0].text), "<b>x</b>");
}

TEST(Utf8, DecodesCyrillicAndReplacesBrokenBytes) {
    EXPECT_EQ(Engine::DecodeUtf8("Ёж"), (std::u32string{U'Ё', U'ж'}));
    // The byte FF never occurs in UTF-8: it becomes one U+FFFD and decoding goes on with the next
    // byte. The literal is in two pieces because "b" is a hex digit and would otherwise be read as
    // part of the escape.
    EXPECT_EQ(Engine::DecodeUtf8("a\xFF"
                                 "b"),
              (std::u32string{U'a', 0xFFFD, U'b'}));
    EXPECT_EQ(Engine::DecodeUtf8("\xD0"), (std::u32string{0xFFFD}));  // cut in the middle
    // These characters take two, three and four bytes in UTF-8, so each multi-byte length is
    // encoded once or more.
    EXPECT_EQ(Engine::EncodeUtf8(U"Ёж€😀"), "Ёж€😀");
    // Four letters of two bytes each: the count is 4, not 8.
    EXPECT_EQ(Engine::CountCodepoints("Ёжик"), 4u);
}

class TextLayout : public UiTest::BundledData {
protected:
    Engine::Fonts fonts;
    Engine::TextSettings settings;
};

TEST_F(TextLayout, WrapsAtSpacesWithinTheWidth) {
    settings.fontSize = 30;
    auto one =
        Engine::LayoutText(fonts, "alpha beta gamma delta epsilon zeta eta theta", settings, 0);
    ASSERT_EQ(one.lines.size(), 1u);  // width 0: no wrapping
    // Two lines of a third of the width each could not hold the text even with the space at the
    // break left out, so at least three are needed.
    float width = one.width / 3;
    auto wrapped =
        Engine::LayoutText(fonts, "alpha beta gamma delta epsilon zeta eta theta", settings, width);
    EXPECT_GE(wrapped.lines.size(), 3u);
    for (const auto& line : wrapped.lines) {
        EXPECT_LE(line.width, width);
        EXPECT_GT(line.width, 0);
    }
    EXPECT_FLOAT_EQ(wrapped.height, wrapped.lines.size() * wrapped.lines.front().height);
    // Every character but the spaces at the breaks is placed, in order.
    std::size_t glyphs = 0;
    for (const auto& line : wrapped.lines) {
        glyphs += line.glyphCount;
    }
    // The sum equals the whole string's length, so spaces where lines break are included in
    // glyphCount.
    EXPECT_EQ(glyphs, std::string("alpha beta gamma delta epsilon zeta eta theta").size());
}

TEST_F(TextLayout, BreaksAWordLongerThanTheLine) {
    settings.fontSize = 30;
    // There is no space to break at, so the word has to be cut between letters.
    auto layout = Engine::LayoutText(fonts, "Превосходительство", settings, 100);
    EXPECT_GT(layout.lines.size(), 2u);
    for (const auto& line : layout.lines) {
        EXPECT_LE(line.width, 100);
        EXPECT_GE(line.glyphCount, 1u);
    }
}

TEST_F(TextLayout, NewlinesStartLines) {
    // The width is ample, so only the newlines break lines. The last one opens a third line that
    // holds nothing.
    auto layout = Engine::LayoutText(fonts, "a\nb\n", settings, 1000);
    ASSERT_EQ(layout.lines.size(), 3u);
    EXPECT_EQ(layout.lines[2].glyphCount, 0u);
    EXPECT_FLOAT_EQ(layout.lines[1].top, layout.lines[0].height);
}

TEST_F(TextLayout, StylesAndSizesChangeTheMeasure) {
    settings.fontSize = 30;
    float normal = Engine::LayoutText(fonts, "Wide words", settings, 0).width;
    float bold = Engine::LayoutText(fonts, "<b>Wide words</b>", settings, 0).width;
    float big = Engine::LayoutText(fonts, "<size=60>Wide words</size>", settings, 0).width;
    EXPECT_GT(bold, normal);
    // Size 60 is twice the base of 30. The tolerance of a tenth allows for advances that do not
    // scale exactly.
    EXPECT_NEAR(big, 2 * normal, normal * 0.1f);
    auto mixed = Engine::LayoutText(fonts, "a<size=60>B</size>", settings, 0);
    // One larger letter is enough to raise the height of the whole line.
    EXPECT_GT(mixed.lines[0].height, Engine::LayoutText(fonts, "a", settings, 0).lines[0].height);
    // Tags take no room.
    EXPECT_FLOAT_EQ(Engine::LayoutText(fonts, "<i></i>ab", settings, 0).width,
                    Engine::LayoutText(fonts, "ab", settings, 0).width);
}

TEST_F(TextLayout, CyrillicGlyphsComeFromTheBundledFont) {
    // Ё and ё lie outside the unbroken code range from А to я, so they are listed separately.
    for (char32_t c : std::u32string(U"АБВЖЩЯабвжщяЁё")) {
        EXPECT_TRUE(fonts.Glyph(FontStyle::Normal, 30, c).present) << static_cast<int>(c);
        EXPECT_TRUE(fonts.Glyph(FontStyle::BoldItalic, 30, c).present) << static_cast<int>(c);
    }
}

}  // namespace

namespace {

class Links : public UiTest::Screen {};

TEST_F(Links, APointOverALinkFindsItsTarget) {
    // The first target is quoted and the second is not; both forms must give the bare address.
    auto& o = Show(R"({"name": "Credits", "components": [
        {"type": "RectTransform", "size": [900, 200]},
        {"type": "Text", "fontSize": 40, "alignment": "MiddleCenter",
         "text": "Music by <link=\"https://example.org/a\">Anna</link>, art by <link=https://example.org/b>Boris</link>"}]})");
    world.Frame();
    auto* text = o.GetComponent<Engine::Text>();
    const auto& layout = text->GetLayout();
    ASSERT_EQ(layout.links,
              (std::vector<std::string>{"https://example.org/a", "https://example.org/b"}));
    // Find the screen point of the middle of "Anna" from the glyphs themselves.
    float annaLeft = -1, annaRight = 0;
    for (const auto& g : layout.glyphs) {
        if (g.link == 0) {
            // Only the first glyph of the link sets the left edge, -1 meaning none seen yet. The
            // right edge moves on with each glyph and ends after the last.
            annaLeft = annaLeft < 0 ? g.x : annaLeft;
            annaRight = g.x + g.advance;
        }
    }
    Engine::Rect r = o.GetComponent<Engine::RectTransform>()->RootRect();
    float lineLeft = r.x + (r.width - layout.lines[0].width) / 2;
    Engine::Vector2 overAnna{lineLeft + (annaLeft + annaRight) / 2, r.y + r.height / 2};
    // The point was worked out in canvas units, while LinkAtScreen expects screen ones.
    EXPECT_EQ(text->LinkAtScreen(root.canvas->CanvasToScreen().Apply(overAnna)),
              "https://example.org/a");
    // Ten units in is still within "Music", ahead of the first link.
    Engine::Vector2 overMusic{lineLeft + 10, r.y + r.height / 2};
    EXPECT_EQ(text->LinkAtScreen(root.canvas->CanvasToScreen().Apply(overMusic)), std::nullopt);
    // This point shares its x with the middle of "Anna" and lies inside the rectangle, but above
    // the line of text, so only its height rules the link out.
    Engine::Vector2 above{overAnna.x, r.YMax() - 5};
    EXPECT_EQ(text->LinkAtScreen(root.canvas->CanvasToScreen().Apply(above)), std::nullopt);
}

}  // namespace
