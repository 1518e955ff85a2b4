// A rich-text label's text: split into runs, and laid out with the bundled fonts,
// whole and typed word by word (which must give the same layout at every word).

#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/core/Platform.h"
#include "platform/ui/Font.h"

// Splits the input into rich-text runs and lays it out, comparing character and glyph counts
// between the stages. Short texts are then laid out again as if typed word by word: a growing
// layout is given ever longer prefixes and compared after each step with a fresh layout of the
// same prefix. The assets folder is set once, before the fonts are first used.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        StoriesFuzz::QuietLog();
        Engine::SetAssetsPath(STORIES_DATA_DIR);
        return true;
    }();
    (void)ready;
    std::string_view text = StoriesFuzz::Text(data, size);
    auto runs = Engine::ParseRichText(text, 30, Engine::FontStyle::Normal);
    std::size_t shown = 0;
    for (const auto& run : runs) {
        if (run.text.empty()) {
            StoriesFuzz::Broken("an empty run");
        }
        shown += run.text.size();
    }
    std::size_t decoded = Engine::DecodeUtf8(text).size();
    // Markup may take characters out of the runs, so fewer is fine and only more is an error. Both
    // sides count decoded characters, not bytes.
    if (shown > decoded) {
        StoriesFuzz::Broken("the runs hold more characters than the text");
    }
    auto plain = Engine::ParseRichText(text, 30, Engine::FontStyle::Normal, false);
    // An empty text may give no run at all, which counts as zero characters.
    if ((plain.empty() ? 0 : plain[0].text.size()) != decoded || plain.size() > 1) {
        StoriesFuzz::Broken("plain text is not one run of every character");
    }
    static Engine::Fonts fonts;  // glyph metrics stay cached from input to input
    Engine::TextSettings settings;
    settings.fontSize = 24;
    auto layout = Engine::LayoutText(fonts, text, settings, 400);
    if (layout.glyphs.size() > shown) {
        StoriesFuzz::Broken("more glyphs than characters");
    }
    if (text.size() > 4096) {
        return 0;  // typing is quadratic in the words: the short texts tell as much
    }
    for (bool wrap : {true, false}) {
        settings.wrap = wrap;
        // Made anew for each wrap setting, so nothing kept from the wrapped pass reaches the
        // unwrapped one.
        Engine::GrowingTextLayout growing;
        std::string shown_text;
        for (std::size_t from = 0; from <= text.size();) {
            std::size_t space = text.find(' ', from);
            // The space belongs to the word before it. For "a b" the first step ends at 2 and lays
            // out "a ", the second finds no space, ends at 3 and lays out "a b".
            std::size_t end = space == std::string_view::npos ? text.size() : space + 1;
            shown_text.append(text.substr(from, end - from));
            const auto& typed = growing.Layout(fonts, shown_text, settings, 400);
            const auto whole = Engine::LayoutText(fonts, shown_text, settings, 400);
            if (typed.lines.size() != whole.lines.size() ||
                typed.glyphs.size() != whole.glyphs.size() || typed.width != whole.width ||
                typed.height != whole.height || typed.links != whole.links) {
                StoriesFuzz::Broken("a typed text is laid out unlike the whole text");
            }
            for (std::size_t g = 0; g < typed.glyphs.size(); ++g) {
                if (typed.glyphs[g].x != whole.glyphs[g].x ||
                    typed.glyphs[g].line != whole.glyphs[g].line ||
                    typed.glyphs[g].advance != whole.glyphs[g].advance) {
                    StoriesFuzz::Broken("a typed glyph is placed unlike the whole text's");
                }
            }
            // Leaves once the whole text is shown. An empty text gets here too, after one layout
            // of nothing.
            if (end == text.size()) {
                break;
            }
            from = end;
        }
    }
    return 0;
}
