// Labels show outside input (translations, story texts): rich-text parsing and
// layout stay linear in the text and read overlong tags as plain text.

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/Font.h"
#include "tests/ui/UiTestSupport.h"

namespace {

using Engine::FontStyle;

// The parser hands back UTF-32 text, converted here so it can be compared with plain string
// literals and printed legibly on a failure.
std::string Utf8(const std::u32string& s) {
    return Engine::EncodeUtf8(s);
}

TEST(RichTextLimits, ManyOpeningBracketsAreText) {
    // 160,000 of them once took 43 seconds: each looked for its own '>'.
    std::string text(160000, '<');
    auto runs = Engine::ParseRichText(text, 30, FontStyle::Normal);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text.size(), text.size());

    // One '>' at the end serves only the bracket nearest to it, so 159,999 of the 160,000 stay
    // text and "x" starts a second run.
    auto closed = Engine::ParseRichText(text + "b>x", 30, FontStyle::Normal);
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_EQ(closed[0].text.size(), text.size() - 1);  // the last '<' opens <b>
    EXPECT_EQ(Utf8(closed[1].text), "x");
    EXPECT_EQ(closed[1].style, FontStyle::Bold);
}

TEST(RichTextLimits, TagsStillEndAtTheNextClosingBracket) {
    // The first '<' meets another '<' before any '>', so it is text, as is the '>' left over after
    // <b>. The '<' just before </i> is text for the same reason. Bold is never closed, which makes
    // the italic run BoldItalic.
    auto runs = Engine::ParseRichText("<<b>>a<i>b<</i>", 30, FontStyle::Normal);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(Utf8(runs[0].text), "<");
    EXPECT_EQ(Utf8(runs[1].text), ">a");
    EXPECT_EQ(runs[1].style, FontStyle::Bold);
    EXPECT_EQ(Utf8(runs[2].text), "b<");
    EXPECT_EQ(runs[2].style, FontStyle::BoldItalic);
}

TEST(RichTextLimits, OverlongTagsAreText) {
    std::string target(Engine::kMaxLinkTargetLength, 'a');
    auto longest =
        Engine::ParseRichText("<link=\"" + target + "\">x</link>", 30, FontStyle::Normal);
    ASSERT_EQ(longest.size(), 1u);
    EXPECT_EQ(longest[0].link, target);

    // This target is one character over the limit. Without quotes the whole tag is still a
    // character shorter than the accepted one above, so it is the target's length that counts.
    std::string over = "<link=" + target + "a>x";
    auto overlong = Engine::ParseRichText(over, 30, FontStyle::Normal);
    ASSERT_EQ(overlong.size(), 1u);
    EXPECT_EQ(Utf8(overlong[0].text), over);
    EXPECT_EQ(overlong[0].link, "");

    // The number is 40 with thirty leading zeros, an ordinary size, yet its 32 digits alone keep
    // the tag as text.
    std::string padded = "<size=" + std::string(30, '0') + "40>x";
    auto size = Engine::ParseRichText(padded, 30, FontStyle::Normal);
    ASSERT_EQ(size.size(), 1u);
    EXPECT_EQ(Utf8(size[0].text), padded);
}

class LinkLayout : public UiTest::BundledData {
protected:
    Engine::Fonts fonts;
};

TEST_F(LinkLayout, EachTargetIsListedOnceInOrderOfFirstUse) {
    Engine::TextSettings settings;
    // A glyph's link is an index into layout.links. The third link repeats target "a" inside bold
    // text, so it gets index 0 again instead of a third entry.
    auto layout = Engine::LayoutText(
        fonts, "<link=a>x</link><link=b>y</link><b><link=a>z</link></b>", settings, 0);
    ASSERT_EQ(layout.links, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(layout.glyphs.size(), 3u);
    EXPECT_EQ(layout.glyphs[0].link, 0);
    EXPECT_EQ(layout.glyphs[1].link, 1);
    EXPECT_EQ(layout.glyphs[2].link, 0);
}

TEST_F(LinkLayout, ManyLinksAreLaidOutEach) {
    std::string text;
    for (int i = 0; i < 5000; ++i) {
        text += "<link=" + std::to_string(i) + ">x</link>";
    }
    Engine::TextSettings settings;
    auto layout = Engine::LayoutText(fonts, text, settings, 0);
    ASSERT_EQ(layout.links.size(), 5000u);
    EXPECT_EQ(layout.links[4999], "4999");
    // Each link holds a single "x", so glyph i belongs to link i.
    EXPECT_EQ(layout.glyphs[4999].link, 4999);
}

}  // namespace
