/*
 * Keeps a label's text and settings, lays them out on demand and draws the glyphs or finds the
 * link under a point. The setters drop the cached results through `Changed`, and the next
 * `GetLayout` or `PreferredWidth` builds them again. Drawing and link lookup both take the lines
 * from `GetLayout` and their position from `Place`, so a link is found where its glyphs stand as
 * long as both work from the same rectangle.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Painter.h"
#include "platform/ui/Rendering.h"

namespace Engine {

// Drops both cached results and reports the object's layout as dirty. A setter whose value affects
// line breaks or sizes must end here; alignment does not, since only `Place` reads it, afresh on
// each call.
void Text::Changed() {
    _layoutValid = false;
    _preferredWidth = -1;
    MarkLayoutDirty(GetGameObject());
}

void Text::SetText(std::string text) {
    if (text == _text) {
        return;
    }
    _text = std::move(text);
    Changed();
}
void Text::SetFontSize(int size) {
    if (size != _settings.fontSize) {
        // Sizes below 1 are stored as 1, so a call with 0 leaves the font size at 1.
        _settings.fontSize = std::max(1, size);
        Changed();
    }
}
void Text::SetStyle(FontStyle style) {
    if (style != _settings.style) {
        _settings.style = style;
        Changed();
    }
}
void Text::SetWrap(bool wrap) {
    if (wrap != _settings.wrap) {
        _settings.wrap = wrap;
        Changed();
    }
}
void Text::SetRich(bool rich) {
    if (rich != _settings.rich) {
        _settings.rich = rich;
        Changed();
    }
}
void Text::SetLineSpacing(float spacing) {
    if (spacing != _settings.lineSpacing) {
        _settings.lineSpacing = spacing;
        Changed();
    }
}
void Text::SetMargins(Margins margins) {
    if (!(margins == _margins)) {
        _margins = margins;
        Changed();
    }
}

// Width left for the lines between the side margins: a rectangle 200 wide with margins of 10 and
// 20 gives 170. It is 0 without a RectTransform or when the margins exceed the rectangle, and
// `GetLayout` then does not wrap.
float Text::InnerWidth() const {
    auto* rt = GetGameObject().GetComponent<RectTransform>();
    float w = rt ? rt->LocalRect().width : 0;
    return std::max(0.0f, w - _margins.left - _margins.right);
}

// Works on a copy of the settings, so the label's own wrap flag stays as set. The result lives in
// `_oneLine`, which `_layout` may point to as well.
const TextLayout& Text::OneLine() {
    TextSettings oneLine = _settings;
    oneLine.wrap = false;
    return _oneLine.Layout(Fonts::Of(GetWorld()), _text, oneLine, 0);
}

// Whether `layout`, the text on one line, is also what wrapping it at `width`
// gives: it is no wider, and no advance is negative, so that no character on the
// way reaches past the line's end. Most labels (names, buttons, short phrases)
// fit: they are laid out once for both questions.
static bool WrapsAsOneLine(const TextLayout& layout, float width) {
    if (layout.width > width) {
        return false;
    }
    return std::none_of(layout.glyphs.begin(), layout.glyphs.end(),
                        [](const PlacedGlyph& g) { return g.advance < 0; });
}

const TextLayout& Text::GetLayout() {
    float width = InnerWidth();
    // Widths that differ by less than a hundredth of a unit wrap the same way.
    if (!_layoutValid || std::abs(width - _layoutWidth) > 0.01f) {
        const TextLayout& one = OneLine();
        // `_layout` points at one of the two member layouts and owns nothing. Wrapping is run only
        // when it is on, there is some width and the single line does not already fit.
        _layout = !_settings.wrap || width <= 0 || WrapsAsOneLine(one, width)
                      ? &one
                      : &_wrapped.Layout(Fonts::Of(GetWorld()), _text, _settings, width);
        _layoutWidth = width;
        _layoutValid = true;
        ++_layoutCount;
    }
    return *_layout;
}

float Text::PreferredWidth() {
    // A negative value means not computed yet; `Changed` puts it back to -1.
    if (_preferredWidth < 0) {
        _preferredWidth = OneLine().width + _margins.left + _margins.right;
    }
    return _preferredWidth;
}

// Unlike the preferred width, this depends on the current rectangle, because a narrower one may
// wrap the text into more lines.
float Text::PreferredHeight() {
    return GetLayout().height + _margins.top + _margins.bottom;
}

std::optional<LayoutSizes> Text::GetLayoutSizes(int axis) {
    LayoutSizes s;
    s.preferred = axis == 0 ? PreferredWidth() : PreferredHeight();
    return s;
}

// Splits the alignment value into a row and a column of a three by three grid: 5 gives row 1 and
// column 2, middle right. The y axis points up, so the block's top is its largest y.
Text::Placement Text::Place(const Rect& rect, const TextLayout& layout) const {
    Placement p;
    p.inner = {rect.x + _margins.left, rect.y + _margins.bottom,
               rect.width - _margins.left - _margins.right,
               rect.height - _margins.top - _margins.bottom};
    int row = static_cast<int>(_align) / 3;   // 0 upper, 1 middle, 2 lower
    p.column = static_cast<int>(_align) % 3;  // 0 left, 1 centre, 2 right
    p.blockTop = p.inner.YMax();
    if (row == 1) {
        // Half the spare height goes above the block: with an inner rectangle from 0 to 100 and a
        // layout 40 high, the top is at 100 - 30 = 70. A layout taller than the rectangle makes
        // the spare height negative and sticks out equally at both ends.
        p.blockTop = p.inner.YMax() - (p.inner.height - layout.height) * 0.5f;
    } else if (row == 2) {
        p.blockTop = p.inner.y + layout.height;
    }
    return p;
}

std::optional<std::string> Text::LinkAt(Vector2 local) {
    const TextLayout& layout = GetLayout();
    if (layout.links.empty()) {
        return std::nullopt;
    }
    auto* rt = GetGameObject().GetComponent<RectTransform>();
    Placement place = Place(rt ? rt->LocalRect() : Rect{}, layout);
    for (const TextLine& line : layout.lines) {
        // `line.top` is measured downwards from the block's top, hence the subtraction.
        float top = place.blockTop - line.top;
        if (local.y > top || local.y < top - line.height) {
            continue;
        }
        float left = place.inner.x + place.LineOffset(line);
        for (std::size_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
            const PlacedGlyph& glyph = layout.glyphs[g];
            // A negative `link` marks a glyph outside links. Both edges count as inside, so on an
            // edge shared by two linked glyphs the earlier one wins.
            if (glyph.link >= 0 && local.x >= left + glyph.x &&
                local.x <= left + glyph.x + glyph.advance) {
                return layout.links[static_cast<std::size_t>(glyph.link)];
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> Text::LinkAtScreen(Vector2 screen) {
    auto* rt = GetGameObject().GetComponent<RectTransform>();
    if (!rt) {
        return std::nullopt;
    }
    auto local = ScreenToLocal(*rt, screen);
    return local ? LinkAt(*local) : std::nullopt;
}

void Text::Draw(DrawContext& ctx) {
    Color base = DrawColor();
    // The context's alpha is folded in first, so a fully faded label returns before any layout
    // work.
    base.a *= ctx.alpha;
    if (base.a <= 0 || _text.empty()) {
        return;
    }
    const TextLayout& layout = GetLayout();
    Placement place = Place(ctx.rect, layout);
    const Rect& inner = place.inner;
    float blockTop = place.blockTop;
    float unitsToPixels = std::abs(ctx.toScreen.scale.y);
    Fonts& fonts = Fonts::Of(GetWorld());
    for (const TextLine& line : layout.lines) {
        float offset = place.LineOffset(line);
        for (std::size_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
            const PlacedGlyph& glyph = layout.glyphs[g];
            // Spaces have nothing to draw, and skipping them shifts nothing, as each glyph carries
            // its own x.
            if (glyph.codepoint == U' ') {
                continue;
            }
            // Glyphs are asked for at whole pixel sizes of at least 1, and `scale` makes up the
            // difference: size 15 at 1.5 pixels per unit is 22.5, so pixel size 23 with a scale of
            // about 0.978.
            int pixelSize = std::max(1, static_cast<int>(std::lround(glyph.size * unitsToPixels)));
            float scale = glyph.size * unitsToPixels / pixelSize;
            float ascent = fonts.Ascent(glyph.style, glyph.size);
            // The baseline lies below the block's top and the glyph's top lies one ascent above
            // the baseline, all in the label's units until `toScreen` is applied.
            Vector2 topLeft{inner.x + offset + glyph.x, blockTop - line.baseline + ascent};
            Color c = glyph.color ? *glyph.color : base;
            if (glyph.color) {
                // A glyph's own colour replaces the label's, but still fades with it: alpha 0.8 in
                // a label at 0.5 is drawn at 0.4.
                c.a *= base.a;
            }
            ctx.painter.DrawGlyph(glyph.style, pixelSize, glyph.codepoint,
                                  ctx.toScreen.Apply(topLeft), scale, c);
        }
    }
}

}  // namespace Engine
