// A phrase typed word by word is laid out again from its last line only: every
// step must give exactly what a layout of the whole text gives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Font.h"
#include "tests/CaseNames.h"
#include "tests/ui/UiTestSupport.h"

namespace {

// Lays out phrases as they grow and compares the result with a layout made from scratch, field by
// field and without tolerance. Typed turns a phrase into its successive prefixes, a
// GrowingTextLayout takes them one after another, and ExpectSame checks it against LayoutText
// called with the same fonts, settings and width. The GrowingTextLayout keeps state between calls,
// so the order of the prefixes matters. Further tests read its counters of whole and continued
// layouts, and the number of layouts kept by the shared Fonts, to show that the shorter path was
// really taken.
struct Phrase {
    const char* text;
    int fontSize;
    // The unwrapped phrases pass 0 here. The last phrase passes 0 with wrap set, to check that the
    // two ways agree in that case too.
    float width;
    bool wrap;
};

// Tests below pick phrases 0, 2 and 7 by index, and phrase 7 has to be an unwrapped one, so new
// phrases belong at the end.
const Phrase kPhrases[] = {
    {"The last train leaves at midnight and nobody on the platform knows where it goes", 40, 500,
     true},
    {"Последний поезд уходит в полночь, и никто на перроне не знает, куда он идёт", 40, 420, true},
    {"A <b>bold</b> word, an <i>italic one</i>, <color=#FF8800>a coloured phrase that runs on"
     "</color> and <size=60>a bigger</size> line",
     36, 380, true},
    {"Tap <link=\"help\">the help page</link> or <link=\"about\">about us</link> or "
     "<link=\"help\">help again</link> to read on",
     36, 300, true},
    {"Превосходительство Превосходительство wraps inside words wider than the line", 48, 200, true},
    {"Two lines\nthen a third one after a newline\nand more words", 36, 600, true},
    {"A tag <b>left open across words and lines of a long phrase", 36, 300, true},
    {"No wrap at all: the whole phrase on one line, however long it grows", 36, 0, false},
    {"AV To Wa Ty kerning pairs at every join AV To Wa", 50, 350, true},
    {"Unwrapped: a <size=60>bigger</size> word, then <b>bold</b> and <size=20>small</size> ones",
     36, 0, false},
    {"Unwrapped <link=\"a\">a link of words</link> then <link=\"b\">another </link> one", 36, 0,
     false},
    {"Unwrapped lines\nafter a newline\nand  two  spaces", 36, 0, false},
    {"Wrapped at no width: one line like no wrap at all", 36, 0, true},
};

// Types `phrase` as a bubble does: each word and one space.
std::vector<std::string> Typed(const std::string& text) {
    std::vector<std::string> out;
    std::string shown;
    std::size_t from = 0;
    // "a b" gives "a " and "a b ". Two spaces in a row give an empty word, a step that adds just
    // one space. The <= lets an empty text, or one ending in a space, give a last step with an
    // empty word. A newline does not split: "line\nthen" is typed in one step.
    while (from <= text.size()) {
        std::size_t space = text.find(' ', from);
        std::string word =
            text.substr(from, space == std::string::npos ? std::string::npos : space - from);
        shown += word;
        shown += ' ';
        // Stores a copy of all the text so far, since shown goes on growing.
        out.push_back(shown);
        if (space == std::string::npos) {
            break;
        }
        from = space + 1;
    }
    return out;
}

void ExpectSame(const Engine::TextLayout& a, const Engine::TextLayout& b, const std::string& at) {
    // The loops below index both layouts by the sizes of the first, so a difference in size has to
    // end the comparison here. ASSERT leaves this helper only; the calling test carries on with
    // its next step.
    ASSERT_EQ(a.lines.size(), b.lines.size()) << at;
    ASSERT_EQ(a.glyphs.size(), b.glyphs.size()) << at;
    EXPECT_EQ(a.width, b.width) << at;
    EXPECT_EQ(a.height, b.height) << at;
    EXPECT_EQ(a.links, b.links) << at;
    for (std::size_t i = 0; i < a.lines.size(); ++i) {
        const auto &x = a.lines[i], &y = b.lines[i];
        EXPECT_EQ(x.width, y.width) << at << ": line " << i;
        EXPECT_EQ(x.top, y.top) << at << ": line " << i;
        EXPECT_EQ(x.height, y.height) << at << ": line " << i;
        EXPECT_EQ(x.baseline, y.baseline) << at << ": line " << i;
        // The index of the first glyph and the count tie a line to its part of the glyph array, so
        // a continued layout with wrong offsets fails even if its lines measure the same.
        EXPECT_EQ(x.firstGlyph, y.firstGlyph) << at << ": line " << i;
        EXPECT_EQ(x.glyphCount, y.glyphCount) << at << ": line " << i;
    }
    for (std::size_t i = 0; i < a.glyphs.size(); ++i) {
        const auto &x = a.glyphs[i], &y = b.glyphs[i];
        // One check covers the whole glyph, so a failure names the step and the glyph but not the
        // field that differs.
        EXPECT_TRUE(x.codepoint == y.codepoint && x.style == y.style && x.size == y.size &&
                    x.color == y.color && x.x == y.x && x.line == y.line &&
                    x.advance == y.advance && x.link == y.link)
            << at << ": glyph " << i;
    }
}

class Typing : public UiTest::BundledData {
protected:
    // GoogleTest builds a new fixture for each test, so the layouts kept by these fonts start from
    // none. Within a test, all the layouts share them.
    Engine::Fonts fonts;
};

// Adds the parameter to the Typing fixture, so the phrase tests and the plain tests below share
// one set-up.
class GrowingText : public Typing, public ::testing::WithParamInterface<Phrase> {};

TEST_P(GrowingText, EveryTypedWordGivesTheLayoutOfTheWholeText) {
    const Phrase& p = GetParam();
    Engine::TextSettings settings;
    settings.fontSize = p.fontSize;
    settings.wrap = p.wrap;
    // Lives across the loop on purpose: each step continues from what the previous one left, while
    // LayoutText starts from nothing.
    Engine::GrowingTextLayout growing;
    for (const std::string& shown : Typed(p.text)) {
        ExpectSame(growing.Layout(fonts, shown, settings, p.width),
                   Engine::LayoutText(fonts, shown, settings, p.width), shown);
    }
    // Typed from the first word again after the phrase is replaced.
    ExpectSame(growing.Layout(fonts, "Another phrase", settings, p.width),
               Engine::LayoutText(fonts, "Another phrase", settings, p.width), "replaced");
}

// The index is passed along with the text, as GoogleTest needs a distinct name for each case.
INSTANTIATE_TEST_SUITE_P(Phrases, GrowingText, ::testing::ValuesIn(kPhrases), [](const auto& info) {
    return TestCases::Name(info.index, info.param.text);
});

TEST_F(Typing, ContinuesFromTheLastLineInsteadOfTheFirstWord) {
    Engine::TextSettings settings;
    Engine::GrowingTextLayout growing;
    auto steps = Typed(kPhrases[0].text);
    for (const std::string& shown : steps) {
        growing.Layout(fonts, shown, settings, 500);
    }
    // The phrase has 15 words: the first is laid out whole and the other 14 are continued.
    EXPECT_EQ(growing.WholeLayouts(), 1u);
    EXPECT_EQ(growing.ContinuedLayouts(), steps.size() - 1);
    // Anything else than more after a space starts again from the first word: a
    // word that goes on, another width, another size.
    growing.Layout(fonts, steps.back() + "mid", settings, 500);
    // The step before ended in a space, so "mid" still counts as more text after it and is the one
    // continued layout added here.
    EXPECT_EQ(growing.ContinuedLayouts(), steps.size());
    // The text now grows from "mid", which has no space at its end, so it is laid out whole. The
    // new width and the new font size follow in calls of their own, which brings the whole layouts
    // from 1 to 4.
    growing.Layout(fonts, steps.back() + "midword", settings, 500);
    growing.Layout(fonts, steps.back() + "midword", settings, 480);
    settings.fontSize = 30;
    growing.Layout(fonts, steps.back() + "midword", settings, 480);
    EXPECT_EQ(growing.WholeLayouts(), 4u);
    EXPECT_EQ(growing.ContinuedLayouts(), steps.size());
}

TEST_F(Typing, AnUnwrappedLineIsContinuedAfterItsLastSpace) {
    Engine::TextSettings settings;
    settings.wrap = false;
    Engine::GrowingTextLayout growing;
    // This phrase stays on one line however long it gets, so going back to the start of the last
    // line would mean starting over. The 13 continued steps show that the work resumes inside the
    // line.
    auto steps = Typed(kPhrases[7].text);
    for (const std::string& shown : steps) {
        growing.Layout(fonts, shown, settings, 0);
    }
    EXPECT_EQ(growing.WholeLayouts(), 1u);
    EXPECT_EQ(growing.ContinuedLayouts(), steps.size() - 1);
}

TEST_F(Typing, ATagOpenAtTheEndIsNotContinued) {
    // '<link="a ' could still become a tag: what follows decides how it reads.
    Engine::TextSettings settings;
    Engine::GrowingTextLayout growing;
    // The second text is the first with more after its final space, which would normally be
    // continued. The tag still open at that point is what rules it out.
    for (std::string shown : {"Tap <link=\"a ", "Tap <link=\"a b\">here</link> "}) {
        ExpectSame(growing.Layout(fonts, shown, settings, 500),
                   Engine::LayoutText(fonts, shown, settings, 500), shown);
    }
    EXPECT_EQ(growing.ContinuedLayouts(), 0u);
}

TEST_F(Typing, ALabelWithTheTextSettingsAndWidthOfAnotherGetsItsKeptLayout) {
    Engine::TextSettings settings;
    const std::string text = kPhrases[2].text;
    // Three separate objects sharing one Fonts, so whatever second gets without adding a kept
    // layout comes from the fonts and not from its own earlier calls.
    Engine::GrowingTextLayout first, second, third;
    first.Layout(fonts, text, settings, 300);
    const std::size_t kept = fonts.KeptLayoutCount();
    ExpectSame(second.Layout(fonts, text, settings, 300),
               Engine::LayoutText(fonts, text, settings, 300), "the same text");
    // Neither the second object nor the plain LayoutText used for comparison added a kept layout.
    EXPECT_EQ(fonts.KeptLayoutCount(), kept);
    // Another width, size or style is another layout.
    ExpectSame(third.Layout(fonts, text, settings, 301),
               Engine::LayoutText(fonts, text, settings, 301), "another width");
    settings.style = Engine::FontStyle::Bold;
    ExpectSame(third.Layout(fonts, text, settings, 301),
               Engine::LayoutText(fonts, text, settings, 301), "another style");
    // One for the width of 301 and one for the bold style at that width.
    EXPECT_EQ(fonts.KeptLayoutCount(), kept + 2);
    // A kept layout typed on goes on as if it had been made here.
    for (const std::string& shown : Typed(text + " and more words after it")) {
        // second already holds the full text, so the shorter steps are passed over. The first one
        // used is the text with a single space added.
        if (shown.size() > text.size()) {
            // settings has been made bold by now, so default settings are built again to match the
            // ones second started with.
            ExpectSame(second.Layout(fonts, shown, Engine::TextSettings{}, 300),
                       Engine::LayoutText(fonts, shown, Engine::TextSettings{}, 300), shown);
        }
    }
    // However many texts pass by, the fonts keep a bounded number.
    for (int i = 0; i < 2000; ++i) {
        // Every pass has a different number and so a different text, far more of them than the
        // limit checked below.
        first.Layout(fonts, "text " + std::to_string(i), settings, 300);
    }
    EXPECT_LE(fonts.KeptLayoutCount(), 512u);
    // Clearing the glyph cache has to drop the kept layouts with it, not just the glyphs.
    fonts.ClearGlyphCache();
    EXPECT_EQ(fonts.KeptLayoutCount(), 0u);
}

}  // namespace
