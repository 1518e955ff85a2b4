#pragma once

// Fonts of the bundled data ("Fonts/DejaVuSans*.ttf"), glyph metrics cached per
// style, size and character, and the rich-text layout of labels: UTF-8 text with
// the tags <b>, <i>, <color=#RRGGBB[AA]> and <size=N>, word wrap and alignment.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/ui/Geometry.h"

typedef struct _TTF_Font TTF_Font;

namespace Engine {

enum class FontStyle : std::uint8_t { Normal = 0, Bold = 1, Italic = 2, BoldItalic = 3 };

inline FontStyle MakeStyle(bool bold, bool italic) {
    return static_cast<FontStyle>((bold ? 1 : 0) | (italic ? 2 : 0));
}

struct GlyphMetrics {
    float advance = 0;
    bool present = false;  // the font has this character
};

class World;

// Fonts opened on first use from the "Fonts" folder of a data folder, with their
// cached metrics. Each world has its own (World::Service), reading its data folder.
class Fonts {
public:
    // Reads the process's data folder (AssetsPath()).
    Fonts();
    // Reads the data folder of `world`'s resources.
    explicit Fonts(World& world);
    static Fonts& Of(World& world);
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // The font at `size` pixels, or null when the file is missing (logged once).
    TTF_Font* Get(FontStyle style, int size);
    const GlyphMetrics& Glyph(FontStyle style, int size, char32_t codepoint);
    float Kerning(FontStyle style, int size, char32_t left, char32_t right);
    float LineSkip(FontStyle style, int size);
    float Ascent(FontStyle style, int size);

    // Forgets every cached metric, kerning pair and layout (the fonts stay open): a
    // cold start for benchmarks.
    void ClearGlyphCache();

    // Layouts made lately, by text, settings and width, shared by every label: a
    // window made again at each node shows the same names, buttons and phrases.
    struct KeptLayout;
    const KeptLayout* FindLayout(const std::string& key) const;
    void KeepLayout(std::string key, const KeptLayout& layout);
    std::size_t KeptLayoutCount() const { return _layouts.size(); }
    std::size_t CachedGlyphCount() const { return _glyphs.size(); }
    // Closes all fonts (the data folder changed, or at exit).
    void CloseAll();

private:
    World* _world = nullptr;
    struct Key {
        int style;
        int size;
        char32_t codepoint;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return (static_cast<std::size_t>(k.codepoint) * 131 + k.size) * 4 + k.style;
        }
    };
    std::map<std::pair<int, int>, TTF_Font*> _fonts;
    std::unordered_map<Key, GlyphMetrics, KeyHash> _glyphs;
    struct PairHash {
        std::size_t operator()(const std::pair<Key, char32_t>& k) const {
            return KeyHash{}(k.first) * 1000003u + k.second;
        }
    };
    std::unordered_map<std::pair<Key, char32_t>, float, PairHash> _kerning;
    std::map<std::pair<int, int>, std::pair<float, float>> _lineMetrics;  // line skip, ascent
    const std::pair<float, float>& LineMetrics(FontStyle style, int size);
    bool _warned[4] = {};
    std::unordered_map<std::string, std::unique_ptr<KeptLayout>> _layouts;
};

// Decodes UTF-8 (invalid bytes become U+FFFD).
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);
std::size_t CountCodepoints(std::string_view text);

// One run of characters in one style.
struct TextRun {
    std::u32string text;
    FontStyle style = FontStyle::Normal;
    int size = 0;
    std::optional<Color> color;  // from a colour tag; none: the label's colour
    std::string link;            // from <link="..."> (or <link=...>); empty outside links
};

// Limits no honest label reaches: a link target longer than kMaxLinkTargetLength,
// or any other tag longer than kMaxShortTagLength, stays as plain text.
inline constexpr std::size_t kMaxLinkTargetLength = 1024;
inline constexpr std::size_t kMaxShortTagLength = 32;

// Splits rich text into runs. Unknown or malformed tags stay as plain text.
// <link="target">text</link> marks a clickable part (Text::LinkAt finds it).
// Linear in the length of the text.
std::vector<TextRun> ParseRichText(std::string_view text, int baseSize, FontStyle baseStyle,
                                   bool rich = true);

enum class TextAlign : std::uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

struct TextSettings {
    int fontSize = 36;
    FontStyle style = FontStyle::Normal;
    bool wrap = true;
    bool rich = true;
    float lineSpacing = 1;  // a factor of the line height
};

struct PlacedGlyph {
    char32_t codepoint;
    FontStyle style;
    int size;
    std::optional<Color> color;
    float x;  // left edge of the glyph's box, from the left of the text block
    int line;
    float advance = 0;
    int link = -1;  // index in TextLayout::links
};

struct TextLine {
    float width = 0;
    float top = 0;  // from the top of the block, downwards
    float height = 0;
    float baseline = 0;  // from the top of the block, downwards
    std::size_t firstGlyph = 0;
    std::size_t glyphCount = 0;
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    std::vector<TextLine> lines;
    float width = 0;   // the widest line
    float height = 0;  // all lines
    std::vector<std::string> links;
};

// Lays `text` out in lines no wider than `maxWidth` (ignored without wrap).
TextLayout LayoutText(Fonts& fonts, std::string_view text, const TextSettings& settings,
                      float maxWidth);

// Where a line begins: its first character (after rich-text tags are read) and the
// number of links met before it.
struct TextLineStart {
    std::size_t character = 0;
    std::size_t links = 0;
    // The tallest line height and ascent among a line's characters but its last.
    struct Before {
        float skip = 0;
        float ascent = 0;
    };
};

// A layout kept by the fonts, with where its last line begins.
struct Fonts::KeptLayout {
    TextLayout layout;
    TextLineStart lastLine;
    TextLineStart::Before beforeLast;
};

// The layout of a label's text, kept for the next one: a phrase typed word by
// word (each text the last one and more, after a space) is laid out again from
// the start of its last line only, not from its first word. What it gives is what
// LayoutText gives for the same text.
class GrowingTextLayout {
public:
    const TextLayout& Layout(Fonts& fonts, std::string_view text, const TextSettings& settings,
                             float maxWidth);
    // The next Layout starts from the first word.
    void Forget();
    // Layouts from the first word (made, or found among the fonts' kept ones), and
    // layouts continued from a last line.
    std::uint64_t WholeLayouts() const { return _whole; }
    std::uint64_t ContinuedLayouts() const { return _continued; }

private:
    std::string _text;
    TextSettings _settings;
    float _maxWidth = 0;
    const Fonts* _fonts = nullptr;
    bool _valid = false;
    TextLayout _layout;
    bool ContinueLine(Fonts& fonts, const std::vector<TextRun>& runs, const TextSettings& settings,
                      float maxWidth);

    TextLineStart _lastLine;
    TextLineStart::Before _beforeLast;
    std::uint64_t _whole = 0;
    std::uint64_t _continued = 0;
};

}  // namespace Engine
