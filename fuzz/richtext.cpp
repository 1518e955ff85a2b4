// A rich-text label's text: split into runs, and laid out with the bundled fonts.

#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/core/Platform.h"
#include "platform/ui/Font.h"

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
    if (shown > decoded) {
        StoriesFuzz::Broken("the runs hold more characters than the text");
    }
    auto plain = Engine::ParseRichText(text, 30, Engine::FontStyle::Normal, false);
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
    return 0;
}
