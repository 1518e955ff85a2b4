#include "platform/ui/Font.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/core/World.h"
#include "platform/ui/Resources.h"

namespace Engine {

namespace {
const char* kFontFiles[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                             "DejaVuSans-BoldOblique.ttf"};
}

Fonts& Fonts::Of(World& world) {
    return world.Service<Fonts>();
}

// The font library counts its users: each set of fonts holds it open.
Fonts::Fonts() {
    TTF_Init();
}

Fonts::Fonts(World& world) : _world(&world) {
    TTF_Init();
}

Fonts::~Fonts() {
    CloseAll();
    TTF_Quit();
}

void Fonts::CloseAll() {
    for (auto& [key, font] : _fonts) {
        if (font) {
            TTF_CloseFont(font);
        }
    }
    _fonts.clear();
    ClearGlyphCache();
}

TTF_Font* Fonts::Get(FontStyle style, int size) {
    size = std::clamp(size, 1, 1000);
    auto key = std::make_pair(static_cast<int>(style), size);
    auto it = _fonts.find(key);
    if (it != _fonts.end()) {
        return it->second;
    }
    auto root = _world ? ResourceCache::Of(*_world).Root() : AssetsPath();
    auto file = root / "Fonts" / kFontFiles[static_cast<int>(style)];
    TTF_Font* font = TTF_OpenFont(file.string().c_str(), size);
    if (!font && !_warned[static_cast<int>(style)]) {
        _warned[static_cast<int>(style)] = true;
        Log::Error("Font " + file.string() + " cannot be opened: " + TTF_GetError());
    }
    if (font) {
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    }
    _fonts.emplace(key, font);
    return font;
}

const GlyphMetrics& Fonts::Glyph(FontStyle style, int size, char32_t codepoint) {
    Key key{static_cast<int>(style), size, codepoint};
    auto it = _glyphs.find(key);
    if (it != _glyphs.end()) {
        return it->second;
    }
    GlyphMetrics m;
    if (TTF_Font* font = Get(style, size)) {
        int minx, maxx, miny, maxy, advance;
        if (TTF_GlyphIsProvided32(font, codepoint) &&
            TTF_GlyphMetrics32(font, codepoint, &minx, &maxx, &miny, &maxy, &advance) == 0) {
            m.advance = static_cast<float>(advance);
            m.present = true;
        } else if (TTF_GlyphMetrics32(font, U'?', &minx, &maxx, &miny, &maxy, &advance) == 0) {
            m.advance = static_cast<float>(advance);
        }
    } else {
        m.advance = size * 0.5f;
    }
    return _glyphs.emplace(key, m).first->second;
}

float Fonts::Kerning(FontStyle style, int size, char32_t left, char32_t right) {
    if (TTF_Font* font = Get(style, size)) {
        return static_cast<float>(TTF_GetFontKerningSizeGlyphs32(font, left, right));
    }
    return 0;
}

float Fonts::LineSkip(FontStyle style, int size) {
    if (TTF_Font* font = Get(style, size)) {
        return static_cast<float>(TTF_FontLineSkip(font));
    }
    return size * 1.2f;
}

float Fonts::Ascent(FontStyle style, int size) {
    if (TTF_Font* font = Get(style, size)) {
        return static_cast<float>(TTF_FontAscent(font));
    }
    return static_cast<float>(size);
}

void Fonts::ClearGlyphCache() {
    _glyphs.clear();
}

// ---- UTF-8 ------------------------------------------------------------------

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6) {
            len = 2;
        } else if ((c >> 4) == 0xE) {
            len = 3;
        } else if ((c >> 3) == 0x1E) {
            len = 4;
        }
        if (len > 1) {
            if (i + len > s.size()) {
                len = 1;
            } else {
                cp = c & (0xFF >> (len + 1));
                bool ok = true;
                for (std::size_t k = 1; k < len; ++k) {
                    auto cc = static_cast<unsigned char>(s[i + k]);
                    if ((cc >> 6) != 0x2) {
                        ok = false;
                        break;
                    }
                    cp = (cp << 6) | (cc & 0x3F);
                }
                if (!ok) {
                    cp = 0xFFFD;
                    len = 1;
                }
            }
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t cp : text) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::size_t CountCodepoints(std::string_view text) {
    std::size_t n = 0;
    for (char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++n;
        }
    }
    return n;
}

// ---- rich text ----------------------------------------------------------------

namespace {

// Whether the tag text s[from, to) can be one ParseRichText handles: a link, or a
// short one (the longest other, a colour with alpha, has 17 characters).
bool TagMayBeHandled(const std::u32string& s, std::size_t from, std::size_t to) {
    constexpr std::u32string_view link = U"link=";
    std::size_t length = to - from;
    if (length > link.size() && std::u32string_view(s).substr(from, link.size()) == link) {
        return length - link.size() <= kMaxLinkTargetLength + 2;  // with its quotes
    }
    return length <= kMaxShortTagLength;
}

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text, int baseSize, FontStyle baseStyle,
                                   bool rich) {
    std::u32string s = DecodeUtf8(text);
    std::vector<TextRun> runs;
    int bold = 0, italic = 0;
    std::vector<Color> colors;
    std::vector<int> sizes;
    std::vector<std::string> links;
    bool baseBold = (static_cast<int>(baseStyle) & 1) != 0;
    bool baseItalic = (static_cast<int>(baseStyle) & 2) != 0;
    auto current = [&] {
        TextRun r;
        r.style = MakeStyle(baseBold || bold > 0, baseItalic || italic > 0);
        r.size = sizes.empty() ? baseSize : sizes.back();
        if (!colors.empty()) {
            r.color = colors.back();
        }
        if (!links.empty()) {
            r.link = links.back();
        }
        return r;
    };
    TextRun run = current();
    auto flush = [&] {
        if (!run.text.empty()) {
            runs.push_back(std::move(run));
        }
        run = current();
    };
    // A tag runs from a '<' to the next '>'. That '>' is found once for all the '<'
    // before it, and only a link's tag may be long enough to be worth reading whole:
    // the parse stays linear in the length of the text, whatever it holds.
    std::size_t close = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (rich && s[i] == U'<') {
            if (close != std::u32string::npos && close <= i) {
                close = s.find(U'>', i);
            }
            if (close != std::u32string::npos && TagMayBeHandled(s, i + 1, close)) {
                std::string tag = EncodeUtf8(std::u32string_view(s).substr(i + 1, close - i - 1));
                bool handled = true;
                if (tag == "b") {
                    flush();
                    ++bold;
                } else if (tag == "/b") {
                    flush();
                    bold = std::max(0, bold - 1);
                } else if (tag == "i") {
                    flush();
                    ++italic;
                } else if (tag == "/i") {
                    flush();
                    italic = std::max(0, italic - 1);
                } else if (tag.rfind("color=", 0) == 0) {
                    std::string value = tag.substr(6);
                    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                        value = value.substr(1, value.size() - 2);
                    }
                    if (auto c = Color::Parse(value)) {
                        flush();
                        colors.push_back(*c);
                    } else {
                        handled = false;
                    }
                } else if (tag == "/color") {
                    flush();
                    if (!colors.empty()) {
                        colors.pop_back();
                    }
                } else if (tag.rfind("size=", 0) == 0) {
                    char* end = nullptr;
                    long n = std::strtol(tag.c_str() + 5, &end, 10);
                    if (end && *end == '\0' && n > 0 && n < 1000) {
                        flush();
                        sizes.push_back(static_cast<int>(n));
                    } else {
                        handled = false;
                    }
                } else if (tag == "/size") {
                    flush();
                    if (!sizes.empty()) {
                        sizes.pop_back();
                    }
                } else if (tag.rfind("link=", 0) == 0 && tag.size() > 5) {
                    std::string value = tag.substr(5);
                    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                        value = value.substr(1, value.size() - 2);
                    }
                    if (value.size() > kMaxLinkTargetLength) {
                        handled = false;
                    } else {
                        flush();
                        links.push_back(value);
                    }
                } else if (tag == "/link") {
                    flush();
                    if (!links.empty()) {
                        links.pop_back();
                    }
                } else {
                    handled = false;
                }
                if (handled) {
                    run = current();
                    i = close;
                    continue;
                }
            }
        }
        run.text.push_back(s[i]);
    }
    flush();
    return runs;
}

// ---- layout -------------------------------------------------------------------

TextLayout LayoutText(Fonts& fonts, std::string_view text, const TextSettings& settings,
                      float maxWidth) {
    TextLayout out;
    auto runs = ParseRichText(text, settings.fontSize, settings.style, settings.rich);

    // Flatten into characters with their run; then break into lines greedily at
    // spaces, or inside a word that alone is wider than the line.
    struct Char {
        char32_t cp;
        const TextRun* run;
        float advance;
        float skip;    // line height of the run's font
        float ascent;  // and its ascent
    };
    std::vector<Char> chars;
    chars.reserve(text.size());
    for (const auto& run : runs) {
        float skip = fonts.LineSkip(run.style, run.size),
              ascent = fonts.Ascent(run.style, run.size);
        for (char32_t cp : run.text) {
            float adv = cp == U'\n' ? 0 : fonts.Glyph(run.style, run.size, cp).advance;
            chars.push_back({cp, &run, adv, skip, ascent});
        }
    }
    // Kerning between neighbours of the same run.
    for (std::size_t i = 1; i < chars.size(); ++i) {
        if (chars[i].run == chars[i - 1].run && chars[i].cp != U'\n' && chars[i - 1].cp != U'\n') {
            chars[i - 1].advance += fonts.Kerning(chars[i].run->style, chars[i].run->size,
                                                  chars[i - 1].cp, chars[i].cp);
        }
    }
    // Each run's link is looked up once, not once per glyph against every link.
    std::unordered_map<std::string_view, int> linkIndex;
    const TextRun* lastRun = nullptr;
    int lastLink = -1;
    auto LinkIndex = [&](const TextRun& run) {
        if (&run != lastRun) {
            lastRun = &run;
            lastLink = -1;
            if (!run.link.empty()) {
                auto [found, added] =
                    linkIndex.try_emplace(run.link, static_cast<int>(out.links.size()));
                if (added) {
                    out.links.push_back(run.link);
                }
                lastLink = found->second;
            }
        }
        return lastLink;
    };
    bool wrap = settings.wrap && maxWidth > 0;
    float top = 0;
    std::size_t i = 0;
    const float baseSkip = fonts.LineSkip(settings.style, settings.fontSize);
    auto emitLine = [&](std::size_t from, std::size_t to) {  // [from, to), trailing spaces trimmed
        std::size_t end = to;
        TextLine line;
        line.top = top;
        line.firstGlyph = out.glyphs.size();
        float x = 0, skip = 0, ascent = 0;
        for (std::size_t k = from; k < end; ++k) {
            const Char& c = chars[k];
            skip = std::max(skip, c.skip);
            ascent = std::max(ascent, c.ascent);
            if (c.cp == U'\n') {
                continue;
            }
            int link = LinkIndex(*c.run);
            out.glyphs.push_back({c.cp, c.run->style, c.run->size, c.run->color, x,
                                  static_cast<int>(out.lines.size()), c.advance, link});
            x += c.advance;
        }
        // The width leaves out trailing spaces, as alignment expects.
        float width = x;
        for (std::size_t k = end; k > from && (chars[k - 1].cp == U' ' || chars[k - 1].cp == U'\n');
             --k) {
            width -= chars[k - 1].advance;
        }
        line.width = std::max(0.0f, width);
        line.height = (skip > 0 ? skip : baseSkip) * settings.lineSpacing;
        line.baseline =
            top + (ascent > 0 ? ascent : fonts.Ascent(settings.style, settings.fontSize));
        line.glyphCount = out.glyphs.size() - line.firstGlyph;
        top += line.height;
        out.width = std::max(out.width, line.width);
        out.lines.push_back(line);
    };
    while (i < chars.size() || (i == 0 && chars.empty())) {
        if (chars.empty()) {
            break;
        }
        std::size_t start = i;
        float x = 0;
        std::size_t lastBreak = std::string::npos;  // index after the last space
        std::size_t k = i;
        bool newline = false;
        for (; k < chars.size(); ++k) {
            if (chars[k].cp == U'\n') {
                newline = true;
                break;
            }
            if (wrap && chars[k].cp != U' ' && x + chars[k].advance > maxWidth && k > start) {
                break;
            }
            x += chars[k].advance;
            if (chars[k].cp == U' ') {
                lastBreak = k + 1;
            }
        }
        if (newline) {
            emitLine(start, k);
            i = k + 1;
            if (i == chars.size()) {
                emitLine(i, i);  // a final newline opens an empty line
            }
            continue;
        }
        if (k >= chars.size()) {
            emitLine(start, k);
            break;
        }
        std::size_t end = lastBreak != std::string::npos ? lastBreak : k;
        emitLine(start, end);
        i = end;
    }
    if (out.lines.empty()) {
        out.height = 0;
    } else {
        out.height = top;
    }
    return out;
}

}  // namespace Engine
