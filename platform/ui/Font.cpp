#include "platform/ui/Font.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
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
    // Every neighbouring pair of every label asks: the font is asked once a pair.
    std::pair<Key, char32_t> key{{static_cast<int>(style), size, left}, right};
    if (auto it = _kerning.find(key); it != _kerning.end()) {
        return it->second;
    }
    float kerning = 0;
    if (TTF_Font* font = Get(style, size)) {
        kerning = static_cast<float>(TTF_GetFontKerningSizeGlyphs32(font, left, right));
    }
    _kerning.emplace(key, kerning);
    return kerning;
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
    _kerning.clear();
    _layouts.clear();
}

const Fonts::KeptLayout* Fonts::FindLayout(const std::string& key) const {
    auto it = _layouts.find(key);
    return it == _layouts.end() ? nullptr : it->second.get();
}

void Fonts::KeepLayout(std::string key, const KeptLayout& layout) {
    // Bounded: most of a story's texts pass by once, and a full set starts again.
    constexpr std::size_t kMaxKept = 512;
    if (_layouts.size() >= kMaxKept) {
        _layouts.clear();
    }
    _layouts.emplace(std::move(key), std::make_unique<KeptLayout>(layout));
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

namespace {

// A line of `out` already begun, that the characters from `from` on continue: its
// glyphs before them are placed (a line without wrap, growing at its end).
struct BegunLine {
    std::size_t firstGlyph = 0;
    float top = 0;
    float x = 0;                 // where the next glyph goes
    float skip = 0, ascent = 0;  // the largest of its characters so far
    TextLineStart start;
};

// Lays out the characters of `runs` from the `from`-th on, starting a line there at
// `top` (or continuing `begun`), appending to `out`. Lines are broken greedily at
// spaces, or inside a word that alone is wider than the line. Returns where the
// last line begins.
TextLineStart LayOutFrom(Fonts& fonts, const std::vector<TextRun>& runs, std::size_t from,
                         float top, const TextSettings& settings, float maxWidth, TextLayout& out,
                         const BegunLine* begun = nullptr,
                         TextLineStart::Before* beforeLast = nullptr) {
    struct Char {
        char32_t cp;
        const TextRun* run;
        float advance;
        float skip;    // line height of the run's font
        float ascent;  // and its ascent
    };
    std::vector<Char> chars;
    std::size_t total = 0;
    for (const auto& run : runs) {
        total += run.text.size();
    }
    chars.reserve(total > from ? total - from : 0);
    if (out.glyphs.empty()) {  // a layout continued grows as vectors do
        out.glyphs.reserve(chars.capacity());
    }
    std::size_t index = 0;
    for (const auto& run : runs) {
        if (index + run.text.size() <= from) {
            index += run.text.size();
            continue;
        }
        float skip = fonts.LineSkip(run.style, run.size),
              ascent = fonts.Ascent(run.style, run.size);
        for (std::size_t k = from > index ? from - index : 0; k < run.text.size(); ++k) {
            char32_t cp = run.text[k];
            float adv = cp == U'\n' ? 0 : fonts.Glyph(run.style, run.size, cp).advance;
            chars.push_back({cp, &run, adv, skip, ascent});
        }
        index += run.text.size();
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
    for (std::size_t l = 0; l < out.links.size(); ++l) {
        linkIndex.emplace(out.links[l], static_cast<int>(l));
    }
    std::vector<std::string> added;  // links met here, moved into `out` at the end
    const TextRun* lastRun = nullptr;
    int lastLink = -1;
    auto LinkIndex = [&](const TextRun& run) {
        if (&run != lastRun) {
            lastRun = &run;
            lastLink = -1;
            if (!run.link.empty()) {
                auto [found, isNew] = linkIndex.try_emplace(
                    run.link, static_cast<int>(out.links.size() + added.size()));
                if (isNew) {
                    added.push_back(run.link);
                }
                lastLink = found->second;
            }
        }
        return lastLink;
    };
    bool wrap = settings.wrap && maxWidth > 0;
    TextLineStart last{from, out.links.size()};
    const float baseSkip = fonts.LineSkip(settings.style, settings.fontSize);
    const std::size_t begunEnd = out.glyphs.size();            // past the begun line's glyphs
    auto emitLine = [&](std::size_t begin, std::size_t end) {  // [begin, end)
        const bool continues = begun && begin == 0;
        last =
            continues ? begun->start : TextLineStart{from + begin, out.links.size() + added.size()};
        TextLine line;
        line.top = continues ? begun->top : top;
        line.firstGlyph = continues ? begun->firstGlyph : out.glyphs.size();
        float x = 0, skip = 0, ascent = 0;
        if (continues) {
            top = begun->top;
            x = begun->x;
            skip = begun->skip;
            ascent = begun->ascent;
        }
        for (std::size_t k = begin; k < end; ++k) {
            const Char& c = chars[k];
            if (beforeLast && k + 1 == end) {
                *beforeLast = {skip, ascent};
            }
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
        std::size_t k = end;
        for (; k > begin && (chars[k - 1].cp == U' ' || chars[k - 1].cp == U'\n'); --k) {
            width -= chars[k - 1].advance;
        }
        if (continues && k == begin) {  // trailing spaces placed before
            for (std::size_t g = begunEnd;
                 g > begun->firstGlyph && out.glyphs[g - 1].codepoint == U' '; --g) {
                width -= out.glyphs[g - 1].advance;
            }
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
    std::size_t i = 0;
    while (i < chars.size()) {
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
    for (auto& link : added) {
        out.links.push_back(std::move(link));
    }
    out.height = out.lines.empty() ? 0 : top;
    return last;
}

std::size_t CharCount(const std::vector<TextRun>& runs) {
    std::size_t n = 0;
    for (const auto& run : runs) {
        n += run.text.size();
    }
    return n;
}

// Whether what follows `text` cannot change how `text` itself reads: it ends
// with a space (a word is complete, and no line break before it depends on what
// comes next), and with rich text every '<' in it has its '>' in it too.
bool EndsAtAWord(std::string_view text, bool rich) {
    if (text.empty() || text.back() != ' ') {
        return false;
    }
    if (!rich) {
        return true;
    }
    std::size_t open = text.rfind('<');
    return open == std::string_view::npos || text.find('>', open) != std::string_view::npos;
}

bool SameSettings(const TextSettings& a, const TextSettings& b) {
    return a.fontSize == b.fontSize && a.style == b.style && a.wrap == b.wrap && a.rich == b.rich &&
           a.lineSpacing == b.lineSpacing;
}

}  // namespace

TextLayout LayoutText(Fonts& fonts, std::string_view text, const TextSettings& settings,
                      float maxWidth) {
    TextLayout out;
    auto runs = ParseRichText(text, settings.fontSize, settings.style, settings.rich);
    LayOutFrom(fonts, runs, 0, 0, settings, maxWidth, out);
    return out;
}

namespace {

// A text longer than this is laid out for its label alone.
constexpr std::size_t kMaxKeptText = 4096;

// What names a layout among the kept ones: the text, its settings and width.
std::string LayoutKey(std::string_view text, const TextSettings& settings, float maxWidth) {
    std::string key(text);
    char tail[64];
    int n = std::snprintf(tail, sizeof tail, "|%d|%d|%d|%d|%a|%a", settings.fontSize,
                          static_cast<int>(settings.style), settings.wrap ? 1 : 0,
                          settings.rich ? 1 : 0, static_cast<double>(settings.lineSpacing),
                          static_cast<double>(maxWidth));
    key.append(tail, static_cast<std::size_t>(std::max(0, n)));
    return key;
}

}  // namespace

const TextLayout& GrowingTextLayout::Layout(Fonts& fonts, std::string_view text,
                                            const TextSettings& settings, float maxWidth) {
    const bool same =
        _valid && &fonts == _fonts && SameSettings(settings, _settings) && maxWidth == _maxWidth;
    if (same && text == _text) {
        return _layout;
    }
    // A text that only adds to the one laid out last, after a whole word: the lines
    // before the last one stay as they are, and the last one is laid out again
    // with what follows it.
    const bool grows = same && !_layout.lines.empty() && text.size() > _text.size() &&
                       text.substr(0, _text.size()) == _text && EndsAtAWord(_text, settings.rich);
    bool done = false;
    if (grows) {
        auto runs = ParseRichText(text, settings.fontSize, settings.style, settings.rich);
        if (CharCount(runs) >= _lastLine.character) {
            const bool unwrapped = !(settings.wrap && maxWidth > 0);
            if (!(unwrapped && ContinueLine(fonts, runs, settings, maxWidth))) {
                const TextLine& lastLine = _layout.lines.back();
                float top = lastLine.top;
                _layout.glyphs.resize(lastLine.firstGlyph);
                _layout.lines.pop_back();
                _layout.links.resize(_lastLine.links);
                _layout.width = 0;
                for (const TextLine& line : _layout.lines) {
                    _layout.width = std::max(_layout.width, line.width);
                }
                _lastLine = LayOutFrom(fonts, runs, _lastLine.character, top, settings, maxWidth,
                                       _layout, nullptr, &_beforeLast);
            }
            ++_continued;
            done = true;
        }
    }
    if (!done) {
        std::string key = LayoutKey(text, settings, maxWidth);
        if (const auto* kept = text.size() <= kMaxKeptText ? fonts.FindLayout(key) : nullptr) {
            _layout = kept->layout;
            _lastLine = kept->lastLine;
            _beforeLast = kept->beforeLast;
        } else {
            auto runs = ParseRichText(text, settings.fontSize, settings.style, settings.rich);
            _layout = TextLayout{};
            _lastLine =
                LayOutFrom(fonts, runs, 0, 0, settings, maxWidth, _layout, nullptr, &_beforeLast);
            if (text.size() <= kMaxKeptText) {
                fonts.KeepLayout(std::move(key), {_layout, _lastLine, _beforeLast});
            }
        }
        ++_whole;
    }
    _text.assign(text);
    _settings = settings;
    _maxWidth = maxWidth;
    _fonts = &fonts;
    _valid = true;
    return _layout;
}

// A line without wrap holds every word up to the next newline: it is continued
// from its trailing space (whose kerning now has a right neighbour) rather than
// laid out again from its first character. Not when that space starts a link:
// the link would have to be forgotten with it.
bool GrowingTextLayout::ContinueLine(Fonts& fonts, const std::vector<TextRun>& runs,
                                     const TextSettings& settings, float maxWidth) {
    const TextLine& line = _layout.lines.back();
    if (line.glyphCount == 0 || line.firstGlyph + line.glyphCount != _layout.glyphs.size()) {
        return false;
    }
    const PlacedGlyph& space = _layout.glyphs.back();
    if (space.codepoint != U' ' || space.link >= 0) {
        return false;
    }
    const std::size_t from = _lastLine.character + line.glyphCount - 1;  // the space
    if (CharCount(runs) <= from) {
        return false;
    }
    BegunLine begun;
    begun.firstGlyph = line.firstGlyph;
    begun.top = line.top;
    begun.x = space.x;
    begun.skip = _beforeLast.skip;
    begun.ascent = _beforeLast.ascent;
    begun.start = _lastLine;
    _layout.glyphs.pop_back();
    _layout.lines.pop_back();
    _layout.width = 0;
    for (const TextLine& l : _layout.lines) {
        _layout.width = std::max(_layout.width, l.width);
    }
    _lastLine =
        LayOutFrom(fonts, runs, from, begun.top, settings, maxWidth, _layout, &begun, &_beforeLast);
    return true;
}

void GrowingTextLayout::Forget() {
    _valid = false;
}

}  // namespace Engine
