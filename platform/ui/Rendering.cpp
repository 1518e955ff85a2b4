#include "platform/ui/Rendering.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Painter.h"

namespace Engine {

namespace {

bool IsRoot(const Canvas* c) {
    return c->IsRootCanvas();
}

std::vector<Canvas*> RootCanvases(World& world) {
    auto all = Canvas::All(world);
    std::erase_if(all, [](Canvas* c) { return !IsRoot(c); });
    std::stable_sort(all.begin(), all.end(),
                     [](Canvas* a, Canvas* b) { return a->SortingOrder() < b->SortingOrder(); });
    return all;
}

bool IsOverlay(const Canvas* c) {
    return c->Mode() == RenderMode::Overlay || c->GetCamera() == nullptr;
}

// Visits the canvas tree in drawing order. `visit` gets the object, its screen map,
// its rectangle, the group alpha, whether raycasts are blocked by a group above, and
// the clip rectangle in screen pixels.
struct NodeState {
    GameObject* object;
    Affine toScreen;
    Rect rect;
    float alpha;
    bool raycastable;
    std::optional<Rect> clip;
};

template <class Visit>
void WalkCanvas(Canvas& canvas, Visit&& visit) {
    std::function<void(GameObject&, const Affine&, const Rect&, float, bool, std::optional<Rect>)>
        walk = [&](GameObject& o, const Affine& parentToScreen, const Rect& parentRect, float alpha,
                   bool raycastable, std::optional<Rect> clip) {
            if (!o.ActiveInHierarchy()) {
                return;
            }
            Affine toScreen = parentToScreen;
            Rect rect = parentRect;
            if (auto* rt = o.GetComponent<RectTransform>()) {
                rect = &o == &canvas.GetGameObject() ? canvas.CanvasRect()
                                                     : rt->ComputeRect(parentRect);
                toScreen = parentToScreen.Then(rt->ScaleAroundPivot(rect));
            }
            if (auto* group = o.GetComponent<CanvasGroup>(); group && group->Enabled()) {
                alpha *= group->Alpha();
                raycastable = raycastable && group->BlocksRaycasts();
            }
            NodeState state{&o, toScreen, rect, alpha, raycastable, clip};
            visit(state);
            if (auto* mask = o.GetComponent<RectMask2D>(); mask && mask->Enabled()) {
                Rect screen = toScreen.Apply(rect);
                clip = clip ? Rect::Intersect(*clip, screen) : screen;
            }
            for (const auto& child : o.Children()) {
                walk(*child, toScreen, rect, alpha, raycastable, clip);
            }
        };
    walk(canvas.GetGameObject(), canvas.CanvasToScreen(), canvas.CanvasRect(), 1, true,
         std::nullopt);
}

void DrawCanvas(Canvas& canvas, Painter& painter) {
    WalkCanvas(canvas, [&](NodeState& s) {
        if (s.alpha <= 0) {
            return;
        }
        bool clipped = false;
        for (const auto& c : s.object->Components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (!g || !g->Enabled() || g->IsDestroyed()) {
                continue;
            }
            if (!clipped) {
                painter.SetClip(s.clip);
                clipped = true;
            }
            DrawContext ctx{painter, s.toScreen, s.rect, s.alpha};
            g->Draw(ctx);
        }
    });
    painter.SetClip(std::nullopt);
}

bool UnderCanvas(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->Parent()) {
        if (p->GetComponent<Canvas>()) {
            return true;
        }
    }
    return false;
}

// The stage components of the world (not under a canvas), in hierarchy order:
// scenes in load order (objects kept across loads last), then depth first.
template <class T>
std::vector<T*> StageComponents(World& world) {
    auto scenes = world.LoadedScenes();
    struct Entry {
        std::vector<std::size_t> path;
        T* component;
    };
    std::vector<Entry> entries;
    for (T* c : T::All(world)) {
        const GameObject& o = c->GetGameObject();
        if (UnderCanvas(o)) {
            continue;
        }
        Entry e{{}, c};
        for (const GameObject* p = &o; p; p = p->Parent()) {
            e.path.push_back(p->SiblingIndex());
        }
        auto it = std::find(scenes.begin(), scenes.end(), o.GetScene());
        e.path.push_back(static_cast<std::size_t>(it - scenes.begin()));
        std::reverse(e.path.begin(), e.path.end());
        entries.push_back(std::move(e));
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.path < b.path; });
    std::vector<T*> out;
    out.reserve(entries.size());
    for (auto& e : entries) {
        out.push_back(e.component);
    }
    return out;
}

int SortingOrderOf(const GameObject& o) {
    auto* r = o.GetComponent<SpriteRenderer>();
    return r ? r->SortingOrder() : 0;
}

}  // namespace

void RenderWorld(World& world, Painter& painter) {
    auto cameras = Camera::All(world);
    Color clear = Color::Black();
    for (Camera* c : cameras) {
        if (c->Clears()) {
            clear = c->Background();
            break;
        }
    }
    painter.Clear(clear);
    auto canvases = RootCanvases(world);
    std::vector<SpriteRenderer*> sprites;
    if (!cameras.empty()) {
        sprites = StageComponents<SpriteRenderer>(world);
        std::stable_sort(sprites.begin(), sprites.end(), [](SpriteRenderer* a, SpriteRenderer* b) {
            return a->SortingOrder() < b->SortingOrder();
        });
    }
    for (Camera* camera : cameras) {
        Affine worldToScreen = camera->WorldToScreen();
        for (SpriteRenderer* s : sprites) {
            if (camera->Sees(s->GetGameObject().Layer())) {
                s->Draw(painter, worldToScreen);
            }
        }
        for (Canvas* canvas : canvases) {
            if (!IsOverlay(canvas) && canvas->GetCamera() == camera) {
                DrawCanvas(*canvas, painter);
            }
        }
    }
    for (Canvas* canvas : canvases) {
        if (IsOverlay(canvas)) {
            DrawCanvas(*canvas, painter);
        }
    }
}

Vector2 ScreenToCanvas(const Canvas& canvas, Vector2 screen) {
    return canvas.CanvasToScreen().Inverse(screen);
}

std::optional<Vector2> ScreenToLocal(const RectTransform& rect, Vector2 screen) {
    Canvas* root = nullptr;
    for (const GameObject* o = &rect.GetGameObject(); o; o = o->Parent()) {
        if (auto* c = o->GetComponent<Canvas>()) {
            root = c;
        }
    }
    Vector2 point;
    if (root) {
        point = ScreenToCanvas(*root, screen);
    } else {
        auto cameras = Camera::All(rect.GetWorld());
        if (cameras.empty()) {
            return std::nullopt;
        }
        point = cameras.back()->ScreenToWorld(screen);
    }
    return rect.LocalToRoot().Inverse(point);
}

std::vector<RaycastResult> RaycastAll(World& world, Vector2 screen) {
    std::vector<RaycastResult> out;
    auto canvases = RootCanvases(world);
    auto uiHits = [&](Canvas& canvas) {
        std::vector<RaycastResult> hits;  // in drawing order
        WalkCanvas(canvas, [&](NodeState& s) {
            if (!s.raycastable || (s.clip && !s.clip->Contains(screen))) {
                return;
            }
            for (const auto& c : s.object->Components()) {
                auto* g = dynamic_cast<Graphic*>(c.get());
                if (!g || !g->Enabled() || !g->RaycastTarget()) {
                    continue;
                }
                Rect r = s.toScreen.Apply(s.rect);
                if (r.Contains(screen) && g->HitTest(s.toScreen.Inverse(screen))) {
                    RaycastResult hit;
                    hit.gameObject = s.object;
                    hit.canvas = &canvas;
                    hit.camera = canvas.GetCamera();
                    hit.screenPosition = screen;
                    hit.worldPosition = ScreenToCanvas(canvas, screen);
                    hit.sortingOrder = canvas.SortingOrder();
                    hits.push_back(hit);
                    break;
                }
            }
        });
        std::reverse(hits.begin(), hits.end());
        out.insert(out.end(), hits.begin(), hits.end());
    };
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        if (IsOverlay(*it)) {
            uiHits(**it);
        }
    }
    auto cameras = Camera::All(world);
    std::vector<Collider2D*> colliders;
    if (!cameras.empty()) {
        colliders = StageComponents<Collider2D>(world);
        std::reverse(colliders.begin(), colliders.end());  // later in hierarchy: in front
        std::stable_sort(colliders.begin(), colliders.end(), [](Collider2D* a, Collider2D* b) {
            return SortingOrderOf(a->GetGameObject()) > SortingOrderOf(b->GetGameObject());
        });
    }
    for (auto it = cameras.rbegin(); it != cameras.rend(); ++it) {
        Camera* camera = *it;
        for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
            if (!IsOverlay(*c) && (*c)->GetCamera() == camera) {
                uiHits(**c);
            }
        }
        Vector2 worldPoint = camera->ScreenToWorld(screen);
        for (Collider2D* collider : colliders) {
            if (!camera->Sees(collider->GetGameObject().Layer()) ||
                !collider->Contains(worldPoint)) {
                continue;
            }
            RaycastResult hit;
            hit.gameObject = &collider->GetGameObject();
            hit.camera = camera;
            hit.screenPosition = screen;
            hit.worldPosition = worldPoint;
            hit.sortingOrder = SortingOrderOf(collider->GetGameObject());
            out.push_back(hit);
        }
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i].index = static_cast<int>(i);
    }
    return out;
}

}  // namespace Engine
