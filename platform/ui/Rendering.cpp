#include "platform/ui/Rendering.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <typeinfo>

#include "platform/ui/Canvas.h"
#include "platform/ui/ComponentLists.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Painter.h"
#include "platform/ui/Text.h"

namespace Engine {

namespace {

bool IsOverlay(const Canvas* c) {
    return c->Mode() == RenderMode::Overlay || c->GetCamera() == nullptr;
}

// One object of a canvas tree in drawing order (a parent before its children).
struct WalkNode {
    GameObject* object;
    RectTransform* rect;  // null: the parent's rectangle and frame
    CanvasGroup* group;
    bool masks;            // has an enabled RectMask2D: clips its children
    EllipseMask2D* round;  // enabled: clips its children to its ellipse
    std::uint32_t parent;  // index of the parent node; the root is its own
    std::uint32_t firstGraphic;
    std::uint32_t graphicCount;
    std::uint32_t end;  // one past the last node of its subtree
};

// Where each node is this frame.
struct NodeState {
    GameObject* object;
    Affine toScreen;
    Rect rect;
    float alpha;
    bool raycastable;
    std::optional<Rect> clip;       // of this object's drawing
    std::optional<Rect> childClip;  // of its children's (its own mask added)
    std::uint32_t round;            // its innermost round clip, from 1 (0: none)
    std::uint32_t childRound;       // its children's
};

// A round clip of this frame and the one it is nested in (from 1; 0: none).
struct RoundLink {
    Painter::RoundClip clip;
    std::uint32_t outer;
};

// The objects and graphics of one root canvas, in drawing order.
struct CanvasWalk {
    std::vector<WalkNode> nodes;
    std::vector<Graphic*> graphics;
    std::vector<NodeState> states;  // scratch, reused every frame
    std::vector<RoundLink> rounds;  // scratch: this frame's round clips
};

// What drawing and raycasts walk, kept until the world's structure or the order
// of drawing changes, so that a frame neither searches the tree nor casts types.
class RenderLists {
public:
    explicit RenderLists(World& world) : _world(world) {}

    const std::vector<Canvas*>& RootCanvases() {
        Refresh();
        return _canvases;
    }
    const std::vector<Camera*>& Cameras() {
        Refresh();
        return _cameras;
    }
    // Stage sprites in drawing order: ascending sorting order, ties in hierarchy order.
    // Sorted when first asked after a change: a world that only casts rays never
    // sorts its sprites, nor one that only draws its colliders.
    const std::vector<SpriteRenderer*>& Sprites() {
        Refresh();
        if (!_spritesValid) {
            _spritesValid = true;
            _sprites = StageComponents<SpriteRenderer>();
            std::stable_sort(_sprites.begin(), _sprites.end(),
                             [](SpriteRenderer* a, SpriteRenderer* b) {
                                 return a->SortingOrder() < b->SortingOrder();
                             });
        }
        return _sprites;
    }
    // Stage colliders front to back.
    const std::vector<Collider2D*>& Colliders() {
        Refresh();
        if (!_collidersValid) {
            _collidersValid = true;
            _colliders = StageComponents<Collider2D>();
            std::reverse(_colliders.begin(), _colliders.end());  // later in hierarchy: in front
            std::stable_sort(
                _colliders.begin(), _colliders.end(), [](Collider2D* a, Collider2D* b) {
                    return SortingOrderOf(a->GetGameObject()) > SortingOrderOf(b->GetGameObject());
                });
        }
        return _colliders;
    }
    CanvasWalk& Walk(Canvas& canvas) {
        Refresh();
        for (auto& [c, walk] : _walks) {
            if (c == &canvas) {
                return walk;
            }
        }
        _walks.emplace_back(&canvas, Build(canvas));
        return _walks.back().second;
    }

private:
    void Refresh() {
        std::uint64_t structure = _world.StructureVersion();
        const auto* lists = ComponentLists::Find(_world);
        std::uint64_t order = lists ? lists->Version() : 0;
        if (_valid && structure == _structure && order == _order) {
            return;
        }
        _valid = true;
        _structure = structure;
        _order = order;
        _walks.clear();
        _canvases = Canvas::All(_world);
        std::erase_if(_canvases, [](Canvas* c) { return !c->IsRootCanvas(); });
        std::stable_sort(_canvases.begin(), _canvases.end(), [](Canvas* a, Canvas* b) {
            return a->SortingOrder() < b->SortingOrder();
        });
        _cameras = Camera::All(_world);
        _spritesValid = false;
        _collidersValid = false;
    }

    static int SortingOrderOf(const GameObject& o) {
        auto* r = o.GetComponent<SpriteRenderer>();
        return r ? r->SortingOrder() : 0;
    }

    static bool UnderCanvas(const GameObject& o) {
        for (const GameObject* p = &o; p; p = p->Parent()) {
            if (p->GetComponent<Canvas>()) {
                return true;
            }
        }
        return false;
    }

    // The enabled stage components of the world (not under a canvas), in hierarchy
    // order: scenes in load order (objects kept across loads last), then depth first.
    template <class T>
    std::vector<T*> StageComponents() {
        auto scenes = _world.LoadedScenes();
        struct Entry {
            std::vector<std::size_t> path;
            T* component;
        };
        std::vector<Entry> entries;
        for (T* c : T::All(_world)) {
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

    static CanvasWalk Build(Canvas& canvas) {
        CanvasWalk walk;
        struct Pending {
            GameObject* object;
            std::uint32_t parent;
        };
        std::vector<Pending> stack{{&canvas.GetGameObject(), 0}};
        while (!stack.empty()) {
            Pending p = stack.back();
            stack.pop_back();
            GameObject& o = *p.object;
            if (!o.ActiveInHierarchy()) {
                continue;
            }
            auto index = static_cast<std::uint32_t>(walk.nodes.size());
            WalkNode node{&o,
                          nullptr,
                          nullptr,
                          false,
                          nullptr,
                          index == 0 ? 0 : p.parent,
                          static_cast<std::uint32_t>(walk.graphics.size()),
                          0,
                          index + 1};
            for (const auto& c : o.Components()) {
                Component* component = c.get();
                if (component->IsDestroyed()) {
                    continue;
                }
                // Most components of a window are rectangles, pictures and labels:
                // their exact kind is told apart without a cast through the
                // class tree.
                const std::type_info& kind = typeid(*component);
                if (kind == typeid(RectTransform)) {
                    node.rect = node.rect ? node.rect : static_cast<RectTransform*>(component);
                    continue;
                }
                if (kind == typeid(Image) || kind == typeid(Text)) {
                    auto* g = static_cast<Graphic*>(component);
                    if (g->Enabled()) {
                        walk.graphics.push_back(g);
                        ++node.graphicCount;
                    }
                    continue;
                }
                if (auto* g = ComponentCast<Graphic>(component)) {
                    if (g->Enabled()) {
                        walk.graphics.push_back(g);
                        ++node.graphicCount;
                    }
                } else if (auto* rt = ComponentCast<RectTransform>(component)) {
                    node.rect = node.rect ? node.rect : rt;
                } else if (auto* group = ComponentCast<CanvasGroup>(component)) {
                    if (!node.group && group->Enabled()) {
                        node.group = group;
                    }
                } else if (auto* mask = ComponentCast<RectMask2D>(component)) {
                    node.masks = node.masks || mask->Enabled();
                } else if (auto* round = ComponentCast<EllipseMask2D>(component)) {
                    if (!node.round && round->Enabled()) {
                        node.round = round;
                    }
                }
            }
            walk.nodes.push_back(node);
            // Children in sibling order: pushed last first.
            const auto& children = o.Children();
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                stack.push_back({it->get(), index});
            }
        }
        // Each subtree is a run of nodes: it ends where the last of its own ends.
        for (std::size_t i = walk.nodes.size(); i-- > 1;) {
            WalkNode& parent = walk.nodes[walk.nodes[i].parent];
            parent.end = std::max(parent.end, walk.nodes[i].end);
        }
        walk.states.resize(walk.nodes.size());
        return walk;
    }

    World& _world;
    bool _valid = false;
    std::uint64_t _structure = 0;
    std::uint64_t _order = 0;
    std::vector<Canvas*> _canvases;
    std::vector<Camera*> _cameras;
    std::vector<SpriteRenderer*> _sprites;
    std::vector<Collider2D*> _colliders;
    bool _spritesValid = false;
    bool _collidersValid = false;
    std::vector<std::pair<Canvas*, CanvasWalk>> _walks;
};

RenderLists& ListsOf(World& world) {
    return world.Service<RenderLists>();
}

// Visits the canvas tree in drawing order with each object's screen map, its
// rectangle, the group alpha, whether raycasts are blocked by a group above, and
// the clip rectangle in screen pixels. A visit that returns false skips the
// object's children and everything below them.
template <class Visit>
void WalkCanvas(Canvas& canvas, Visit&& visit) {
    CanvasWalk& walk = ListsOf(canvas.GetWorld()).Walk(canvas);
    walk.rounds.clear();
    for (std::size_t i = 0; i < walk.nodes.size(); ++i) {
        const WalkNode& node = walk.nodes[i];
        NodeState& state = walk.states[i];
        if (i == 0) {
            state = {node.object,
                     canvas.CanvasToScreen(),
                     canvas.CanvasRect(),
                     1,
                     true,
                     std::nullopt,
                     std::nullopt,
                     0,
                     0};
            if (node.rect) {
                state.toScreen = state.toScreen.Then(node.rect->ScaleAroundPivot(state.rect));
            }
        } else {
            const NodeState& parent = walk.states[node.parent];
            state = {node.object,      parent.toScreen,    parent.rect,
                     parent.alpha,     parent.raycastable, parent.childClip,
                     parent.childClip, parent.childRound,  parent.childRound};
            if (node.rect) {
                state.rect = node.rect->ComputeRect(parent.rect);
                state.toScreen = parent.toScreen.Then(node.rect->ScaleAroundPivot(state.rect));
            }
        }
        if (node.group) {
            state.alpha *= node.group->Alpha();
            state.raycastable = state.raycastable && node.group->BlocksRaycasts();
        }
        if (node.masks || node.round) {
            Rect screen = state.toScreen.Apply(state.rect);
            state.childClip = state.clip ? Rect::Intersect(*state.clip, screen) : screen;
            if (node.round) {
                walk.rounds.push_back({{screen, node.round->Softness()}, state.round});
                state.childRound = static_cast<std::uint32_t>(walk.rounds.size());
            }
        }
        if (!visit(state, std::span<Graphic* const>(walk.graphics.data() + node.firstGraphic,
                                                    node.graphicCount))) {
            i = node.end - 1;
        }
    }
}

// Whether a screen point is inside the round clip `round` (from 1) and every one
// it is nested in.
bool InsideRounds(const CanvasWalk& walk, std::uint32_t round, Vector2 screen) {
    for (; round != 0; round = walk.rounds[round - 1].outer) {
        const Rect& r = walk.rounds[round - 1].clip.rect;
        Vector2 half = r.Size() * 0.5f;
        if (!(half.x > 0 && half.y > 0)) {
            return false;
        }
        Vector2 d = screen - r.Center();
        float u = d.x / half.x, v = d.y / half.y;
        if (u * u + v * v > 1) {
            return false;
        }
    }
    return true;
}

void DrawCanvas(Canvas& canvas, Painter& painter) {
    const CanvasWalk& walk = ListsOf(canvas.GetWorld()).Walk(canvas);
    std::uint32_t round = 0;
    std::vector<Painter::RoundClip> rounds;  // the clips of `round`, outermost first
    WalkCanvas(canvas, [&](NodeState& s, std::span<Graphic* const> graphics) {
        if (s.alpha <= 0 || graphics.empty()) {
            return true;
        }
        painter.SetClip(s.clip);
        if (s.round != round) {
            round = s.round;
            rounds.clear();
            for (std::uint32_t r = round; r != 0; r = walk.rounds[r - 1].outer) {
                rounds.insert(rounds.begin(), walk.rounds[r - 1].clip);
            }
            painter.SetRoundClips(rounds);
        }
        for (Graphic* g : graphics) {
            DrawContext ctx{painter, s.toScreen, s.rect, s.alpha};
            if (g->Maskable() || (!s.clip && s.round == 0)) {
                g->Draw(ctx);
                continue;
            }
            painter.SetClip(std::nullopt);
            painter.SetRoundClips({});
            g->Draw(ctx);
            painter.SetClip(s.clip);
            painter.SetRoundClips(rounds);
        }
        return true;
    });
    painter.SetClip(std::nullopt);
    painter.SetRoundClips({});
}

}  // namespace

void RenderWorld(World& world, Painter& painter) {
    RenderLists& lists = ListsOf(world);
    const auto& cameras = lists.Cameras();
    Color clear = Color::Black();
    for (Camera* c : cameras) {
        if (c->Clears()) {
            clear = c->Background();
            break;
        }
    }
    painter.Clear(clear);
    const auto& canvases = lists.RootCanvases();
    for (Camera* camera : cameras) {
        Affine worldToScreen = camera->WorldToScreen();
        for (SpriteRenderer* s : lists.Sprites()) {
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
    RenderLists& lists = ListsOf(world);
    const auto& canvases = lists.RootCanvases();
    auto uiHits = [&](Canvas& canvas) {
        std::size_t first = out.size();  // hits of this canvas, in drawing order
        const CanvasWalk& walk = lists.Walk(canvas);
        WalkCanvas(canvas, [&](NodeState& s, std::span<Graphic* const> graphics) {
            // What a group makes unhittable, or a clip keeps the point out of,
            // stays so for everything below: children inherit both.
            if (!s.raycastable || (s.clip && !s.clip->Contains(screen)) ||
                (s.round && !InsideRounds(walk, s.round, screen))) {
                return false;
            }
            if (graphics.empty()) {
                return true;
            }
            const bool inside = s.toScreen.Apply(s.rect).Contains(screen);
            for (Graphic* g : graphics) {
                if (!g->RaycastTarget()) {
                    continue;
                }
                if (inside && g->HitTest(s.toScreen.Inverse(screen))) {
                    RaycastResult hit;
                    hit.gameObject = s.object;
                    hit.canvas = &canvas;
                    hit.camera = canvas.GetCamera();
                    hit.screenPosition = screen;
                    hit.worldPosition = ScreenToCanvas(canvas, screen);
                    hit.sortingOrder = canvas.SortingOrder();
                    out.push_back(hit);
                    break;
                }
            }
            return true;
        });
        std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
    };
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        if (IsOverlay(*it)) {
            uiHits(**it);
        }
    }
    const auto& cameras = lists.Cameras();
    for (auto it = cameras.rbegin(); it != cameras.rend(); ++it) {
        Camera* camera = *it;
        for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
            if (!IsOverlay(*c) && (*c)->GetCamera() == camera) {
                uiHits(**c);
            }
        }
        Vector2 worldPoint = camera->ScreenToWorld(screen);
        for (Collider2D* collider : lists.Colliders()) {
            if (!camera->Sees(collider->GetGameObject().Layer()) ||
                !collider->Contains(worldPoint)) {
                continue;
            }
            RaycastResult hit;
            hit.gameObject = &collider->GetGameObject();
            hit.camera = camera;
            hit.screenPosition = screen;
            hit.worldPosition = worldPoint;
            auto* renderer = collider->GetGameObject().GetComponent<SpriteRenderer>();
            hit.sortingOrder = renderer ? renderer->SortingOrder() : 0;
            out.push_back(hit);
        }
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i].index = static_cast<int>(i);
    }
    return out;
}

}  // namespace Engine
