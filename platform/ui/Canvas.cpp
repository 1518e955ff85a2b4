/*
 * Tracks the enabled canvases and cameras of a world, fits their reference resolutions to the
 * screen and decides which parts of a canvas are laid out again. An enabled canvas sits in the
 * world's ComponentLists and listens for structure changes, which collect the changed parts as
 * layout roots. After late update, UpdateLayout takes those roots and lays them out, or the whole
 * tree if the canvas is dirty or the screen size has changed. The screen size is kept once per
 * world, so canvases and cameras scale against the same value.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <utility>

#include "platform/ui/ComponentLists.h"
#include "platform/ui/Layout.h"

namespace Engine {

namespace Screen {
// Falls back to the reference resolution until Set has been called, and again after Forget.
Vector2 Size(const World& world) {
    const auto* lists = ComponentLists::Find(world);
    return lists && lists->screen ? *lists->screen : kReferenceResolution;
}
void Set(World& world, Vector2 size) {
    ComponentLists::Of(world).screen = size;
}
void Forget(World& world) {
    if (auto* lists = world.FindService<ComponentLists>()) {
        lists->screen.reset();
    }
}
}  // namespace Screen

// ---- Canvas -------------------------------------------------------------------

Canvas::~Canvas() {
    ComponentLists::Forget(GetWorld(), this);
}

void Canvas::OnEnable() {
    ComponentLists::Of(GetWorld()).Add(this);
    // Makes the first pass cover the whole tree. Until then single layout roots are not collected.
    _dirty = true;
    _layoutHook = GetWorld().AddFrameHook(FramePhase::AfterLateUpdate, [this] { UpdateLayout(); });
    // An object shown, hidden, added or moved below this canvas changes the
    // layout of the part around it only.
    _structureHook = GetWorld().StructureChanged().Subscribe([this](GameObject& object) {
        if (!_dirty && (&object == &GetGameObject() || object.IsChildOf(GetGameObject()))) {
            AddLayoutRoot(LayoutRootOf(object));
        }
    });
}

void Canvas::OnDisable() {
    ComponentLists::Of(GetWorld()).Remove(this);
    // Both hooks capture this, so they must not outlive the time the canvas is enabled.
    _layoutHook.Reset();
    _structureHook.Reset();
}

std::vector<Canvas*> Canvas::All(const World& world) {
    std::vector<Canvas*> out;
    if (const auto* lists = ComponentLists::Find(world)) {
        for (Canvas* c : lists->List<Canvas>()) {
            if (c->IsActiveAndEnabled()) {
                out.push_back(c);
            }
        }
    }
    return out;
}

void Canvas::SetMode(RenderMode mode) {
    _mode = mode;
    DrawingOrderChanged(GetWorld());
}

void Canvas::SetSortingOrder(int order) {
    _sortingOrder = order;
    DrawingOrderChanged(GetWorld());
}

Camera* Canvas::GetCamera() const {
    return static_cast<Camera*>(_camera.Get());
}
// A camera also switches the mode to Camera, but passing null only clears the handle and leaves
// the mode as it was.
void Canvas::SetCamera(Camera* camera) {
    _camera = camera ? camera->GetHandle() : Handle<Component>();
    if (camera) {
        _mode = RenderMode::Camera;
    }
    DrawingOrderChanged(GetWorld());
}

// Any Canvas on an ancestor counts, whether enabled or not.
bool Canvas::IsRootCanvas() const {
    for (const GameObject* o = GetGameObject().Parent(); o; o = o->Parent()) {
        if (o->GetComponent<Canvas>()) {
            return false;
        }
    }
    return true;
}

float Canvas::ScaleFactor() const {
    return FitScale(Screen::Size(GetWorld()), _reference);
}

// The screen measured in canvas units: at a scale of 2, a 2000 by 1000 screen gives a rect of 1000
// by 500.
Rect Canvas::CanvasRect() const {
    Vector2 screen = Screen::Size(GetWorld());
    float s = ScaleFactor();
    return {0, 0, screen.x / s, screen.y / s};
}

Affine Canvas::CanvasToScreen() const {
    float s = ScaleFactor();
    return {{s, s}, {0, 0}};
}

void Canvas::AddLayoutRoot(GameObject& object) {
    if (_dirty) {
        return;  // the whole tree is laid out anyway
    }
    for (const auto& root : _layoutRoots) {
        if (root.Get() == &object) {
            return;
        }
    }
    _layoutRoots.push_back(object.GetHandle());
}

bool Canvas::LayoutDirty() const {
    return _dirty || !_layoutRoots.empty() || !(_seenScreen == Screen::Size(GetWorld()));
}

void Canvas::UpdateLayout(bool force) {
    if (!IsRootCanvas() || (!force && !LayoutDirty())) {
        return;
    }
    const bool whole = force || _dirty || !(_seenScreen == Screen::Size(GetWorld()));
    // Taken out before layout runs, so roots added during the pass wait for the next one and do
    // not disturb this list.
    auto roots = std::exchange(_layoutRoots, {});
    _dirty = false;
    _seenScreen = Screen::Size(GetWorld());
    ++_layoutPasses;
    if (whole) {
        RunLayout(GetGameObject());
        return;
    }
    // Each changed part once: a part inside another one is laid out with it.
    std::vector<GameObject*> parts;
    // Roots may have been destroyed, hidden or moved to another tree since they were added; those
    // are dropped.
    for (const auto& root : roots) {
        GameObject* part = root.Get();
        if (part && part->ActiveInHierarchy() &&
            (part == &GetGameObject() || part->IsChildOf(GetGameObject()))) {
            parts.push_back(part);
        }
    }
    for (GameObject* part : parts) {
        // If a panel and a label inside it both changed, only the panel is laid out.
        const bool inside = std::any_of(parts.begin(), parts.end(), [&](GameObject* other) {
            return other != part && part->IsChildOf(*other);
        });
        if (!inside) {
            RunLayout(*part);
        }
    }
}

// ---- Camera -------------------------------------------------------------------

Camera::~Camera() {
    ComponentLists::Forget(GetWorld(), this);
}
void Camera::OnEnable() {
    ComponentLists::Of(GetWorld()).Add(this);
}
void Camera::OnDisable() {
    ComponentLists::Of(GetWorld()).Remove(this);
}
void Camera::SetDepth(int depth) {
    _depth = depth;
    DrawingOrderChanged(GetWorld());
}

std::vector<Camera*> Camera::All(const World& world) {
    std::vector<Camera*> out;
    if (const auto* lists = ComponentLists::Find(world)) {
        for (Camera* c : lists->List<Camera>()) {
            if (c->IsActiveAndEnabled()) {
                out.push_back(c);
            }
        }
    }
    // Lower depths come first; the stable sort keeps list order between equal depths.
    std::stable_sort(out.begin(), out.end(),
                     [](Camera* a, Camera* b) { return a->Depth() < b->Depth(); });
    return out;
}

Vector2 Camera::Position() const {
    if (auto* rt = GetGameObject().GetComponent<RectTransform>()) {
        return rt->RootPosition();
    }
    return {0, 0};
}

float Camera::PixelsPerUnit() const {
    return FitScale(Screen::Size(GetWorld()), _reference) * _zoom;
}

// Puts the camera's position at the screen's centre. With an 800 by 600 screen, scale 2 and
// position (10, 20), the offset is (380, 260), so that point lands on (400, 300).
Affine Camera::WorldToScreen() const {
    float s = PixelsPerUnit();
    Vector2 screen = Screen::Size(GetWorld());
    Vector2 pos = Position();
    return {{s, s}, Vector2{screen.x * 0.5f, screen.y * 0.5f} - pos * s};
}

}  // namespace Engine
