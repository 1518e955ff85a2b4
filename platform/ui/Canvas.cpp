#include "platform/ui/Canvas.h"

#include <algorithm>
#include <map>

#include "platform/ui/Layout.h"

namespace Engine {

namespace {
std::map<const World*, Vector2>& Screens() {
    static std::map<const World*, Vector2> screens;
    return screens;
}
std::vector<Canvas*>& Canvases() {
    static std::vector<Canvas*> list;
    return list;
}
std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> list;
    return list;
}
}  // namespace

namespace Screen {
Vector2 Size(const World& world) {
    auto it = Screens().find(&world);
    return it == Screens().end() ? kReferenceResolution : it->second;
}
void Set(const World& world, Vector2 size) {
    Screens()[&world] = size;
}
void Forget(const World& world) {
    Screens().erase(&world);
}
}  // namespace Screen

// ---- Canvas -------------------------------------------------------------------

Canvas::~Canvas() {
    std::erase(Canvases(), this);
}

void Canvas::OnEnable() {
    Canvases().push_back(this);
    _dirty = true;
    _layoutHook = GetWorld().AddFrameHook(FramePhase::AfterLateUpdate, [this] { UpdateLayout(); });
}

void Canvas::OnDisable() {
    std::erase(Canvases(), this);
    _layoutHook.Reset();
}

std::vector<Canvas*> Canvas::All(const World& world) {
    std::vector<Canvas*> out;
    for (Canvas* c : Canvases()) {
        if (&c->GetWorld() == &world && c->IsActiveAndEnabled()) {
            out.push_back(c);
        }
    }
    return out;
}

Camera* Canvas::GetCamera() const {
    return static_cast<Camera*>(_camera.Get());
}
void Canvas::SetCamera(Camera* camera) {
    _camera = camera ? camera->GetHandle() : Handle<Component>();
    if (camera) {
        _mode = RenderMode::Camera;
    }
}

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

Rect Canvas::CanvasRect() const {
    Vector2 screen = Screen::Size(GetWorld());
    float s = ScaleFactor();
    return {0, 0, screen.x / s, screen.y / s};
}

Affine Canvas::CanvasToScreen() const {
    float s = ScaleFactor();
    return {{s, s}, {0, 0}};
}

bool Canvas::LayoutDirty() const {
    return _dirty || _seenVersion != GetGameObject().StructureVersion() ||
           !(_seenScreen == Screen::Size(GetWorld()));
}

void Canvas::UpdateLayout(bool force) {
    if (!IsRootCanvas() || (!force && !LayoutDirty())) {
        return;
    }
    _dirty = false;
    _seenVersion = GetGameObject().StructureVersion();
    _seenScreen = Screen::Size(GetWorld());
    ++_layoutPasses;
    RunLayout(GetGameObject());
}

// ---- Camera -------------------------------------------------------------------

Camera::~Camera() {
    std::erase(Cameras(), this);
}
void Camera::OnEnable() {
    Cameras().push_back(this);
}
void Camera::OnDisable() {
    std::erase(Cameras(), this);
}

std::vector<Camera*> Camera::All(const World& world) {
    std::vector<Camera*> out;
    for (Camera* c : Cameras()) {
        if (&c->GetWorld() == &world && c->IsActiveAndEnabled()) {
            out.push_back(c);
        }
    }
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

Affine Camera::WorldToScreen() const {
    float s = PixelsPerUnit();
    Vector2 screen = Screen::Size(GetWorld());
    Vector2 pos = Position();
    return {{s, s}, Vector2{screen.x * 0.5f, screen.y * 0.5f} - pos * s};
}

}  // namespace Engine
