#pragma once

// A rich-text label (UTF-8, Cyrillic included) drawn with the bundled font.

#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/Graphics.h"

namespace Engine {

struct Margins {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Margins&) const = default;
};

class Text final : public Graphic, public ILayoutSource {
public:
    const std::string& GetText() const { return _text; }
    void SetText(std::string text);
    int FontSize() const { return _settings.fontSize; }
    void SetFontSize(int size);
    FontStyle Style() const { return _settings.style; }
    void SetStyle(FontStyle style);
    bool Wrap() const { return _settings.wrap; }
    void SetWrap(bool wrap);
    bool Rich() const { return _settings.rich; }
    void SetRich(bool rich);
    float LineSpacing() const { return _settings.lineSpacing; }
    void SetLineSpacing(float spacing);
    TextAlign Alignment() const { return _align; }
    void SetAlignment(TextAlign align) { _align = align; }
    const Margins& GetMargins() const { return _margins; }
    void SetMargins(Margins margins);

    // The layout for the current rectangle (cached until text, settings or width change).
    const TextLayout& GetLayout();
    // Width of the text as laid out in the current rectangle.
    float RenderedWidth() { return GetLayout().width; }
    float RenderedHeight() { return GetLayout().height; }
    // One line, no wrap: what a size fitter asks for.
    float PreferredWidth();
    // At the current width.
    float PreferredHeight();

    // The target of the <link> under a point of this label's rectangle frame (as
    // ScreenToLocal gives it), or under a screen point; none off the links.
    std::optional<std::string> LinkAt(Vector2 local);
    std::optional<std::string> LinkAtScreen(Vector2 screen);

    void Draw(DrawContext& context) override;
    std::optional<LayoutSizes> GetLayoutSizes(int axis) override;

    std::uint64_t LayoutCount() const { return _layoutCount; }

private:
    void Changed();
    // Where the block of lines sits in `rect`: its inner rectangle and top edge, and
    // each line's offset from the left of the inner rectangle.
    struct Placement {
        Rect inner;
        float blockTop = 0;
        int column = 0;
        float LineOffset(const TextLine& line) const {
            return column == 0   ? 0
                   : column == 1 ? (inner.width - line.width) * 0.5f
                                 : inner.width - line.width;
        }
    };
    Placement Place(const Rect& rect, const TextLayout& layout) const;
    float InnerWidth() const;
    // The text on one line, as no wrap lays it out.
    const TextLayout& OneLine();

    std::string _text;
    TextSettings _settings;
    TextAlign _align = TextAlign::UpperLeft;
    Margins _margins;

    // The wrapped layout at the current width, and the one line a fitter asks for.
    GrowingTextLayout _wrapped;
    GrowingTextLayout _oneLine;
    const TextLayout* _layout = nullptr;
    float _layoutWidth = -1;
    bool _layoutValid = false;
    float _preferredWidth = -1;
    std::uint64_t _layoutCount = 0;
};

}  // namespace Engine
