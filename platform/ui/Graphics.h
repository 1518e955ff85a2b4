#pragma once

// Things that draw: UI graphics (images, labels), group transparency, rectangular
// and round masks, and stage sprite renderers with their materials.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/World.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Resources.h"

namespace Engine {

class Painter;

// A named set of float parameters that change how a renderer draws. The parameter
// "_Desaturation" (0 colour .. 1 grey) is understood by every graphic.
class Material {
public:
    explicit Material(std::string name = "Default") : _name(std::move(name)) {}
    const std::string& Name() const { return _name; }
    bool HasFloat(const std::string& name) const { return _floats.count(name) != 0; }
    float GetFloat(const std::string& name) const {
        auto it = _floats.find(name);
        return it == _floats.end() ? 0 : it->second;
    }
    void SetFloat(const std::string& name, float value) { _floats[name] = value; }
    const std::map<std::string, float>& Floats() const { return _floats; }

private:
    std::string _name;
    std::map<std::string, float> _floats;
};

inline constexpr const char* kDesaturation = "_Desaturation";

// Where and how one graphic is drawn this frame.
struct DrawContext {
    Painter& painter;
    Affine toScreen;  // the object's frame (its own scale included) to screen pixels
    Rect rect;        // the object's rectangle in that frame
    float alpha = 1;  // product of the transparency groups above
    // The screen rectangle with signs kept (negative sizes mirror).
    Rect ScreenRect() const {
        Vector2 a = toScreen.Apply(rect.Min()), b = toScreen.Apply(rect.Max());
        return {a.x, a.y, b.x - a.x, b.y - a.y};
    }
};

// Supplies sizes to layout groups and size fitters. The layout pass asks an
// object's first label, picture and layout group, when enabled (SourceSizes in
// Layout.cpp): a new kind of source is added there too.
class ILayoutSource {
public:
    virtual ~ILayoutSource() = default;
    virtual std::optional<LayoutSizes> GetLayoutSizes(int axis) = 0;
};

// Base of UI elements that draw and take pointer hits.
class Graphic : public Component {
public:
    Color GetColor() const { return _color; }
    void SetColor(Color color);
    float Alpha() const { return _color.a; }
    void SetAlpha(float alpha) {
        Color c = _color;
        c.a = alpha;
        SetColor(c);
    }
    // A colour multiplied in when drawing (selectables tint their target with it).
    Color Tint() const { return _tint; }
    void SetTint(Color tint) { _tint = tint; }
    Color DrawColor() const { return _color * _tint; }
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool v) { _raycastTarget = v; }
    // False: drawn whole, past every mask above it (a frame's ornaments that stand
    // out of the round portrait they frame). Pointer hits stay clipped.
    bool Maskable() const { return _maskable; }
    void SetMaskable(bool v) { _maskable = v; }

    // The material, made on first use (each graphic has its own).
    Material& GetMaterial();
    bool HasMaterial() const { return static_cast<bool>(_material); }
    void SetMaterial(std::shared_ptr<Material> material) { _material = std::move(material); }
    std::vector<Material*> SharedMaterials() { return {&GetMaterial()}; }
    float Desaturation() const { return _material ? _material->GetFloat(kDesaturation) : 0; }

    virtual void Draw(DrawContext& context) = 0;
    // Whether a screen point inside the rectangle hits (an image could test alpha).
    virtual bool HitTest(Vector2 /*local*/) const { return true; }

protected:
    Color _color = Color::White();
    Color _tint = Color::White();
    bool _raycastTarget = true;
    bool _maskable = true;
    std::shared_ptr<Material> _material;
};

enum class ImageType : std::uint8_t { Simple, Sliced, Filled };
enum class FillMethod : std::uint8_t { Horizontal, Vertical, Radial360 };

class Image final : public Graphic, public ILayoutSource {
public:
    const std::shared_ptr<Sprite>& GetSprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite);
    ImageType Type() const { return _type; }
    void SetType(ImageType type) { _type = type; }
    FillMethod GetFillMethod() const { return _fillMethod; }
    void SetFillMethod(FillMethod m) { _fillMethod = m; }
    // 0: from the left (or bottom), 1: from the right (or top).
    int FillOrigin() const { return _fillOrigin; }
    void SetFillOrigin(int origin) { _fillOrigin = origin; }
    float FillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount) { _fillAmount = Clamp01(amount); }
    bool PreserveAspect() const { return _preserveAspect; }
    void SetPreserveAspect(bool v) { _preserveAspect = v; }
    // Sizes the rectangle to the sprite's own size.
    void SetNativeSize();

    void Draw(DrawContext& context) override;
    std::optional<LayoutSizes> GetLayoutSizes(int axis) override;

private:
    std::shared_ptr<Sprite> _sprite;
    ImageType _type = ImageType::Simple;
    FillMethod _fillMethod = FillMethod::Horizontal;
    int _fillOrigin = 0;
    float _fillAmount = 1;
    bool _preserveAspect = false;
};

// Transparency (and interactivity) of a whole subtree.
class CanvasGroup final : public Component {
public:
    float Alpha() const { return _alpha; }
    void SetAlpha(float alpha) { _alpha = Clamp01(alpha); }
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool v) { _interactable = v; }
    bool BlocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool v) { _blocksRaycasts = v; }

private:
    float _alpha = 1;
    bool _interactable = true;
    bool _blocksRaycasts = true;
};

// Clips the drawing and the pointer hits of its children to its rectangle.
class RectMask2D final : public Component {};

// Clips the drawing and the pointer hits of its children to the ellipse inscribed
// in its rectangle (a circle in a square): a round portrait, a round icon. The
// drawing fades out over the last `Softness()` screen pixels inside the edge, so
// the edge is smooth at any size. Nested in other masks, it clips to what they
// let through as well.
class EllipseMask2D final : public Component {
public:
    static constexpr float kMaxSoftness = 64;
    float Softness() const { return _softness; }
    // Pixels, 0 (a hard edge) to kMaxSoftness.
    void SetSoftness(float pixels);

private:
    float _softness = 1;
};

// A sprite on the stage, drawn by the cameras that see its layer, in ascending
// sorting order (ties: hierarchy order).
class SpriteRenderer final : public Component {
public:
    const std::shared_ptr<Sprite>& GetSprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { _sprite = std::move(sprite); }
    Color GetColor() const { return _color; }
    void SetColor(Color c) { _color = c; }
    bool FlipX() const { return _flipX; }
    void SetFlipX(bool v) { _flipX = v; }
    bool FlipY() const { return _flipY; }
    void SetFlipY(bool v) { _flipY = v; }
    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order);
    Material& GetMaterial();
    void SetMaterial(std::shared_ptr<Material> material) { _material = std::move(material); }
    std::vector<Material*> SharedMaterials() { return {&GetMaterial()}; }

    // The sprite's rectangle in stage units (root frame), around the pivot.
    Rect StageRect() const;
    void Draw(Painter& painter, const Affine& worldToScreen);

    // Every enabled renderer of the world (objects kept across scene loads too).
    static std::vector<SpriteRenderer*> All(const World& world);
    ~SpriteRenderer() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<Sprite> _sprite;
    Color _color = Color::White();
    bool _flipX = false;
    bool _flipY = false;
    int _sortingOrder = 0;
    std::shared_ptr<Material> _material;
};

// A pointer target on the stage: a box or a circle around the object's pivot.
class Collider2D final : public Component {
public:
    enum class Shape : std::uint8_t { Box, Circle };
    Shape GetShape() const { return _shape; }
    void SetBox(Vector2 size, Vector2 offset = {}) {
        _shape = Shape::Box;
        _size = size;
        _offset = offset;
    }
    void SetCircle(float radius, Vector2 offset = {}) {
        _shape = Shape::Circle;
        _radius = radius;
        _offset = offset;
    }
    Vector2 Size() const { return _size; }
    float Radius() const { return _radius; }
    Vector2 Offset() const { return _offset; }
    // `point` in stage units.
    bool Contains(Vector2 point) const;

    static std::vector<Collider2D*> All(const World& world);
    ~Collider2D() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Shape _shape = Shape::Box;
    Vector2 _size{100, 100};
    Vector2 _offset{};
    float _radius = 50;
};

}  // namespace Engine
