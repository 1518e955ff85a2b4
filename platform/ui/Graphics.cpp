/*
 * Draws UI images and stage sprites through the Painter, and tests points against stage colliders.
 * Sprite renderers and colliders enter their world's ComponentLists when enabled and leave them
 * when disabled or destroyed; All reads those lists back. An image gets its frame and group alpha
 * from the DrawContext, while stage components work out their own place from their RectTransform's
 * frame to the root. Rectangles keep negative sizes on the way to DrawSprite, since the sign
 * carries mirroring.
 */
#include "platform/ui/Graphics.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ComponentLists.h"
#include "platform/ui/Painter.h"

namespace Engine {

namespace {
// Returns a vector of its own, so enabling or disabling components while walking it does not
// disturb the loop. The pointers are not owned and must not outlive their components. A world
// without lists gives an empty result.
template <class T>
std::vector<T*> OfWorld(const World& world) {
    if (const auto* lists = ComponentLists::Find(world)) {
        return lists->List<T>();
    }
    return {};
}
}  // namespace

// A renderer destroyed while still listed would leave All handing out a dangling pointer.
SpriteRenderer::~SpriteRenderer() {
    ComponentLists::Forget(GetWorld(), this);
}
void SpriteRenderer::OnEnable() {
    ComponentLists::Of(GetWorld()).Add(this);
}
void SpriteRenderer::OnDisable() {
    ComponentLists::Of(GetWorld()).Remove(this);
}
void SpriteRenderer::SetSortingOrder(int order) {
    _sortingOrder = order;
    DrawingOrderChanged(GetWorld());
}
std::vector<SpriteRenderer*> SpriteRenderer::All(const World& world) {
    return OfWorld<SpriteRenderer>(world);
}

Collider2D::~Collider2D() {
    ComponentLists::Forget(GetWorld(), this);
}
void Collider2D::OnEnable() {
    ComponentLists::Of(GetWorld()).Add(this);
}
void Collider2D::OnDisable() {
    ComponentLists::Of(GetWorld()).Remove(this);
}
std::vector<Collider2D*> Collider2D::All(const World& world) {
    return OfWorld<Collider2D>(world);
}

void Graphic::SetColor(Color color) {
    _color = color;
}

void EllipseMask2D::SetSoftness(float pixels) {
    // Clamping alone would let NaN through, as its comparisons are all false. NaN and both
    // infinities become 0, a hard edge, while 100 becomes 64.
    _softness = std::isfinite(pixels) ? std::clamp(pixels, 0.0f, kMaxSoftness) : 0.0f;
}

// Calling this makes HasMaterial true from then on. Code that only reads, such as Desaturation,
// looks at the field instead and allocates nothing.
Material& Graphic::GetMaterial() {
    if (!_material) {
        _material = std::make_shared<Material>();
    }
    return *_material;
}

// ---- Image --------------------------------------------------------------------

void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
    if (_sprite == sprite) {
        return;
    }
    _sprite = std::move(sprite);
    // The preferred size comes from the sprite, so a new one can move the neighbours in a layout
    // group.
    MarkLayoutDirty(GetGameObject());
}

void Image::SetNativeSize() {
    if (!_sprite) {
        return;
    }
    auto& rt = RectTransform::Of(GetGameObject());
    // With both anchors at one point the size delta is the whole size, not an addition to the span
    // between them.
    rt.SetAnchorMax(rt.AnchorMin());
    rt.SetSizeDelta(_sprite->Size());
}

// A sliced image stretches to fit, so it reports no preferred size from its sprite; nor does an
// image without one.
std::optional<LayoutSizes> Image::GetLayoutSizes(int axis) {
    LayoutSizes s;
    if (_sprite && _type != ImageType::Sliced) {
        s.preferred = Axis(_sprite->Size(), axis);
    }
    return s;
}

void Image::Draw(DrawContext& ctx) {
    Color color = DrawColor();
    color.a *= ctx.alpha;
    if (color.a <= 0) {
        return;
    }
    Rect screen = ctx.ScreenRect();
    float desat = Desaturation();
    if (!_sprite) {
        // A plain colour has no mirror image, so the signs are dropped here and the fill origin
        // refers to screen sides.
        Rect r = Rect::MinMax(screen.Min(), screen.Max());
        if (_type == ImageType::Filled && _fillMethod != FillMethod::Radial360) {
            int axis = _fillMethod == FillMethod::Horizontal ? 0 : 1;
            float full = axis == 0 ? r.width : r.height;
            // With a width of 200, an amount of 0.25 and origin 1, part is 50 and x moves right by
            // 150.
            float part = full * _fillAmount;
            if (axis == 0) {
                if (_fillOrigin == 1) {
                    r.x += full - part;
                }
                r.width = part;
            } else {
                if (_fillOrigin == 1) {
                    r.y += full - part;
                }
                r.height = part;
            }
        }
        Color solid = color;
        if (desat > 0) {
            // FillRect takes no desaturation, so the grey is mixed in beforehand. The weights add
            // up to 1, which leaves greys and white unchanged.
            float l = 0.299f * solid.r + 0.587f * solid.g + 0.114f * solid.b;
            solid = Color::Lerp(solid, {l, l, l, solid.a}, Clamp01(desat));
        }
        ctx.painter.FillRect(r, solid);
        return;
    }
    const Sprite& sprite = *_sprite;
    Rect src = sprite.PixelRect();
    if (_preserveAspect && _type != ImageType::Sliced && src.width > 0 && src.height > 0) {
        float aspect = src.width / src.height;
        float w = std::abs(screen.width), h = std::abs(screen.height);
        // Shrinks the longer side and centres the result: a square sprite in a 300 by 100 box
        // becomes 100 wide, moved in by 100. With a negative width x is the right edge, so the
        // move goes left.
        if (w / h > aspect) {
            float nw = h * aspect;
            screen.x += (screen.width > 0 ? 1 : -1) * (w - nw) * 0.5f;
            screen.width = screen.width > 0 ? nw : -nw;
        } else {
            float nh = w / aspect;
            screen.y += (screen.height > 0 ? 1 : -1) * (h - nh) * 0.5f;
            screen.height = screen.height > 0 ? nh : -nh;
        }
    }
    switch (_type) {
        case ImageType::Simple:
            ctx.painter.DrawSprite(sprite, src, screen, color, desat);
            break;
        case ImageType::Filled: {
            if (_fillMethod == FillMethod::Radial360) {
                ctx.painter.DrawRadial(sprite, Rect::MinMax(screen.Min(), screen.Max()), color,
                                       _fillAmount, desat);
                break;
            }
            // Source and target are cut by the same share, so the visible part keeps its scale. At
            // 0.25 from origin 1, a source 80 wide starts 60 further on and is 20 wide. The start
            // must move before the width shrinks. A mirrored target has a negative width, so its
            // fill side is mirrored too.
            Rect s = src, d = screen;
            if (_fillMethod == FillMethod::Horizontal) {
                float cut = 1 - _fillAmount;
                if (_fillOrigin == 1) {
                    s.x += s.width * cut;
                    d.x += d.width * cut;
                }
                s.width *= _fillAmount;
                d.width *= _fillAmount;
            } else {
                float cut = 1 - _fillAmount;
                if (_fillOrigin == 1) {
                    s.y += s.height * cut;
                    d.y += d.height * cut;
                }
                s.height *= _fillAmount;
                d.height *= _fillAmount;
            }
            if (_fillAmount > 0) {
                ctx.painter.DrawSprite(sprite, s, d, color, desat);
            }
            break;
        }
        case ImageType::Sliced: {
            const auto& b = sprite.GetBorder();
            if (b.Empty()) {
                ctx.painter.DrawSprite(sprite, src, screen, color, desat);
                break;
            }
            // Border widths on screen: pixels / pixels-per-unit, times units-to-pixels.
            float kx = std::abs(ctx.toScreen.scale.x) / sprite.PixelsPerUnit();
            float ky = std::abs(ctx.toScreen.scale.y) / sprite.PixelsPerUnit();
            Rect d = Rect::MinMax(screen.Min(), screen.Max());
            // Each border takes at most half the target, so opposite borders cannot overlap. Two
            // 40-pixel borders in a width of 60 become 30 each, squeezing the corners and leaving
            // no middle.
            float dl = std::min(b.left * kx, d.width / 2), dr = std::min(b.right * kx, d.width / 2);
            float db = std::min(b.bottom * ky, d.height / 2),
                  dt = std::min(b.top * ky, d.height / 2);
            // Four cuts per axis bound three columns and three rows; part (i, j) lies between cuts
            // i and i + 1, and j and j + 1, counted from the bottom left.
            float sx[4] = {src.x, src.x + b.left, src.XMax() - b.right, src.XMax()};
            float sy[4] = {src.y, src.y + b.bottom, src.YMax() - b.top, src.YMax()};
            // The edges of the nine parts on whole pixels, so that neighbouring parts
            // meet exactly at any scale: a renderer that rounds each part's own
            // position and size would leave a pixel between them.
            float dx[4] = {std::round(d.x), std::round(d.x + dl), std::round(d.XMax() - dr),
                           std::round(d.XMax())};
            float dy[4] = {std::round(d.y), std::round(d.y + db), std::round(d.YMax() - dt),
                           std::round(d.YMax())};
            // An opaque centre of one colour is filled: far cheaper than blending it.
            std::optional<Color> centre;
            // The fill neither blends nor greys, so a translucent or desaturated image draws its
            // centre as a sprite.
            if (color.a >= 1 && desat <= 0) {
                centre = sprite.UniformCentre();
            }
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) {
                    Rect s{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
                    Rect r{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
                    // Skips parts with nothing to show, such as the column of a zero border or a
                    // middle used up by the borders.
                    if (s.width > 0 && s.height > 0 && r.width > 0 && r.height > 0) {
                        if (i == 1 && j == 1 && centre) {
                            ctx.painter.FillRect(r, color * *centre);
                            continue;
                        }
                        // Corners keep filtering; edges and centre stretch uniform pixels.
                        bool corner = i != 1 && j != 1;
                        ctx.painter.DrawSprite(sprite, s, r, color, desat, corner);
                    }
                }
            }
            break;
        }
    }
}

// ---- SpriteRenderer -------------------------------------------------------------

Material& SpriteRenderer::GetMaterial() {
    if (!_material) {
        _material = std::make_shared<Material>();
    }
    return *_material;
}

// Without a RectTransform the pivot sits at the stage origin, unscaled. A 100 by 200 sprite with
// pivot (0.5, 0) at (300, 50) has its local corner at (250, 50).
Rect SpriteRenderer::StageRect() const {
    if (!_sprite) {
        return {};
    }
    Vector2 size = _sprite->Size();
    Vector2 pivot = _sprite->Pivot();
    Vector2 origin{0, 0};
    Affine frame;
    if (auto* rt = GetGameObject().GetComponent<RectTransform>()) {
        origin = rt->PivotPosition();
        frame = rt->LocalToRoot();
    }
    Rect local{origin.x - size.x * pivot.x, origin.y - size.y * pivot.y, size.x, size.y};
    Vector2 a = frame.Apply(local.Min()), b = frame.Apply(local.Max());
    // Built from the two corners without sorting them, so a negative scale gives a negative size
    // and Draw mirrors the sprite.
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}

void SpriteRenderer::Draw(Painter& painter, const Affine& worldToScreen) {
    if (!_sprite || _color.a <= 0) {
        return;
    }
    Rect r = StageRect();
    Vector2 a = worldToScreen.Apply(r.Min()), b = worldToScreen.Apply(r.Max());
    Rect screen{a.x, a.y, b.x - a.x, b.y - a.y};
    // A flip starts from the opposite edge and runs backwards over the same pixels: x 10 and width
    // 40 become x 50 and width -40. On an already mirrored sprite it cancels the mirroring.
    if (_flipX) {
        screen.x += screen.width;
        screen.width = -screen.width;
    }
    if (_flipY) {
        screen.y += screen.height;
        screen.height = -screen.height;
    }
    float desat = _material ? _material->GetFloat(kDesaturation) : 0;
    painter.DrawSprite(*_sprite, _sprite->PixelRect(), screen, _color, desat);
}

// ---- Collider2D ---------------------------------------------------------------

bool Collider2D::Contains(Vector2 point) const {
    // Brings the shape into stage units rather than the point into the object's frame. The offset
    // passes through the frame, so it scales with the object; absolute scales keep a mirrored
    // object's extents positive. Points on the edge count as inside.
    Vector2 centre{0, 0};
    Vector2 scale{1, 1};
    if (auto* rt = GetGameObject().GetComponent<RectTransform>()) {
        Affine frame = rt->LocalToRoot();
        centre = frame.Apply(rt->PivotPosition() + _offset);
        scale = {std::abs(frame.scale.x), std::abs(frame.scale.y)};
    } else {
        centre = _offset;
    }
    Vector2 d = point - centre;
    if (_shape == Shape::Circle) {
        // The larger scale is used for both axes, so the shape stays a circle: radius 50 at scale
        // (2, 1) reaches 100 every way.
        float r = _radius * std::max(scale.x, scale.y);
        return SqrLength(d) <= r * r;
    }
    return std::abs(d.x) <= _size.x * scale.x * 0.5f && std::abs(d.y) <= _size.y * scale.y * 0.5f;
}

}  // namespace Engine
