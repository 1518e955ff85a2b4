#pragma once

// Canvases (roots of UI trees, laid out and drawn together) and cameras.
//
// A root canvas covers the whole screen. Its size in UI units follows the reference
// resolution (portrait 1080 × 1920 by default), scaled to fit: the scale is the
// smaller of screen width / reference width and screen height / reference height,
// so the reference area is always fully visible and the canvas grows on the other
// axis. Cameras map stage units to the screen the same way around their position.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/World.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/RectTransform.h"

namespace Engine {

class Painter;
class Camera;

inline constexpr Vector2 kReferenceResolution{1080, 1920};

// The screen size in pixels of a world, as its display reports it. Without a
// display, the reference resolution.
namespace Screen {
Vector2 Size(const World& world);
void Set(World& world, Vector2 size);
void Forget(World& world);
}  // namespace Screen

// Fits `reference` into `screen`: the scale factor of units to pixels.
inline float FitScale(Vector2 screen, Vector2 reference) {
    if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) {
        return 1;
    }
    return std::min(screen.x / reference.x, screen.y / reference.y);
}

enum class RenderMode : std::uint8_t { Overlay, Camera };

class Canvas final : public Component {
public:
    ~Canvas() override;
    RenderMode Mode() const { return _mode; }
    void SetMode(RenderMode mode);
    Camera* GetCamera() const;
    void SetCamera(Camera* camera);
    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order);
    Vector2 ReferenceResolution() const { return _reference; }
    void SetReferenceResolution(Vector2 r) {
        _reference = r;
        SetLayoutDirty();
    }

    bool IsRootCanvas() const;
    // Units to pixels.
    float ScaleFactor() const;
    // The canvas rectangle in UI units: (0, 0) to the canvas size.
    Rect CanvasRect() const;
    // Maps canvas units to screen pixels (origin bottom left) and back.
    Affine CanvasToScreen() const;

    // Layout runs after LateUpdate when something changed since the last pass:
    // the whole tree after SetLayoutDirty (or a new screen size), else only the
    // parts under the objects handed to AddLayoutRoot since.
    void SetLayoutDirty() { _dirty = true; }
    void AddLayoutRoot(GameObject& object);
    bool LayoutDirty() const;
    // Runs the layout pass now if anything changed (or always, with `force`).
    void UpdateLayout(bool force = false);
    std::uint64_t LayoutPasses() const { return _layoutPasses; }

    // Every enabled canvas of the world, in no particular order.
    static std::vector<Canvas*> All(const World& world);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    RenderMode _mode = RenderMode::Overlay;
    Handle<Component> _camera;
    int _sortingOrder = 0;
    Vector2 _reference = kReferenceResolution;
    bool _dirty = true;
    std::vector<Handle<GameObject>> _layoutRoots;
    Vector2 _seenScreen{-1, -1};
    std::uint64_t _layoutPasses = 0;
    Subscription _layoutHook;
    Subscription _structureHook;
};

class Camera final : public Component {
public:
    ~Camera() override;
    int Depth() const { return _depth; }
    void SetDepth(int depth);
    std::uint32_t CullingMask() const { return _cullingMask; }
    void SetCullingMask(std::uint32_t mask) { _cullingMask = mask; }
    bool Sees(int layer) const { return layer >= 0 && layer < 32 && (_cullingMask >> layer) & 1u; }
    bool Clears() const { return _clears; }
    void SetClears(bool clears) { _clears = clears; }
    Color Background() const { return _background; }
    void SetBackground(Color c) { _background = c; }
    Vector2 ReferenceResolution() const { return _reference; }
    void SetReferenceResolution(Vector2 r) { _reference = r; }
    // Greater than 1 shows less of the stage, larger.
    float Zoom() const { return _zoom; }
    void SetZoom(float zoom) { _zoom = zoom > 0 ? zoom : 1; }

    // The stage point at the screen's centre: this object's position.
    Vector2 Position() const;
    float PixelsPerUnit() const;
    Affine WorldToScreen() const;
    Vector2 ScreenToWorld(Vector2 screen) const { return WorldToScreen().Inverse(screen); }

    static std::vector<Camera*> All(const World& world);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    int _depth = 0;
    std::uint32_t _cullingMask = ~0u;
    bool _clears = true;
    Color _background = Color::Black();
    Vector2 _reference = kReferenceResolution;
    float _zoom = 1;
};

// Layer masks by layer number.
inline constexpr std::uint32_t LayerBit(int layer) {
    return 1u << layer;
}

}  // namespace Engine
