#pragma once

// Templates: JSON trees of scene objects with their components and settings.
//
//   {
//     "name": "Panel", "layer": "UI", "active": true, "tag": "Untagged",
//     "components": [
//       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]},
//       {"type": "Image", "sprite": "Sprites/Panel", "color": "#FFFFFFFF"},
//       {"type": "DialogView", "button": {"ref": "Button"}, "tails": {"think": "Sprites/Think"}}
//     ],
//     "children": [ ... ]
//   }
//
// A file holds one root object, or {"roots": [...]} for a stage scene of several.
// References to objects of the same copy are {"ref": "Path/Below/Root"} ("." for
// the root). Sprites, templates and text assets are paths of the bundled data.
//
// Component kinds are registered by name: the built-in ones of this layer and the
// game's own, which read their authored settings through TemplateSettings.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/JsonReader.h"
#include "platform/core/JsonValue.h"
#include "platform/core/World.h"
#include "platform/ui/Curve.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Resources.h"

namespace Engine {

class Template;

// A number for each component kind name, the same in every registry and
// template of the process: copies find their kinds by it instead of by name.
std::size_t ComponentKindId(std::string_view kind);

struct TemplateComponent {
    std::string type;
    const JsonValue* settings = nullptr;  // the whole entry, in the template's document
    std::size_t kind = 0;                 // ComponentKindId(type)
};

struct TemplateNode {
    std::string name;
    std::string tag;
    int layer = Layers::Default;
    bool active = true;
    const TemplateNode* parent = nullptr;  // null for a root
    std::vector<TemplateComponent> components;
    std::vector<TemplateNode> children;
    // This object and all below it, and their authored components: what a copy
    // makes room for at once.
    std::size_t subtreeObjects = 1;
    std::size_t subtreeComponents = 0;

    // "Root/Child" inside the template, for messages (put together when asked).
    std::string Path() const;
};

class Template {
public:
    // Throws std::runtime_error (JsonError) naming `origin` and the place of the
    // fault. A template nests objects at most kMaxDepth deep.
    static std::shared_ptr<Template> Parse(std::string_view text, const std::string& origin);

    static constexpr std::size_t kMaxTextBytes = std::size_t{16} << 20;
    static constexpr std::size_t kMaxDepth = 100;

    Template() = default;
    Template(const Template&) = delete;  // the nodes point into the document and each other
    Template& operator=(const Template&) = delete;

    const std::string& Origin() const { return _document.name; }
    // The parsed file, kept for the places of faults found while instantiating.
    const JsonDocument& Document() const { return _document; }
    const std::vector<TemplateNode>& Roots() const { return _roots; }
    const TemplateNode& Root() const { return _roots.front(); }
    const std::string& Name() const { return _roots.front().name; }

private:
    JsonDocument _document;
    std::vector<TemplateNode> _roots;
};

template <>
struct ResourceTraits<Template> {
    static std::vector<std::string> Extensions() { return {".json"}; }
    static std::shared_ptr<Template> Read(const std::filesystem::path& file,
                                          const std::string& path);
};

// Resolves {"ref": ...} inside the copy being made.
struct InstanceContext {
    GameObject* root = nullptr;
    std::string_view origin;  // the template's file, for messages
    World* world = nullptr;   // where assets are loaded; the root's world when null
    // The template's parsed file, when the settings are part of it: faults then
    // name their line, column and JSON pointer.
    const JsonDocument* document = nullptr;
};

// The authored settings of one component (or a nested part of them).
class TemplateSettings {
public:
    TemplateSettings(const JsonValue& json, const InstanceContext& context, std::string where);
    // The settings of one component of a template object. The place in messages
    // is put together only when a message is given.
    TemplateSettings(const JsonValue& json, const InstanceContext& context,
                     const TemplateNode& node, const TemplateComponent& component);

    const JsonValue& Json() const { return *_json; }
    // "object 'Path', component Kind[/nested/key]", for messages.
    std::string Where() const;
    // The world the copy is made in (assets are loaded from it).
    World& GetWorld() const;
    bool Has(std::string_view key) const;

    float Float(std::string_view key, float fallback = 0) const;
    int Int(std::string_view key, int fallback = 0) const;
    bool Bool(std::string_view key, bool fallback = false) const;
    std::string String(std::string_view key, std::string fallback = {}) const;
    Vector2 Vec2(std::string_view key, Vector2 fallback = {}) const;
    Color GetColor(std::string_view key, Color fallback = Color::White()) const;
    std::vector<float> Floats(std::string_view key) const;
    std::vector<std::string> Strings(std::string_view key) const;
    // [[t, v], ...] (smooth tangents) or [[t, v, in, out], ...]; empty when absent.
    AnimationCurve Curve(std::string_view key) const;
    // A name out of `names`, or its index as a number; `fallback` when absent.
    int Enum(std::string_view key, const std::vector<std::string_view>& names,
             int fallback = 0) const;

    // A sprite path; null when absent or empty. A path with no picture is an error.
    std::shared_ptr<Sprite> GetSprite(std::string_view key) const;
    std::shared_ptr<Template> GetTemplate(std::string_view key) const;
    std::shared_ptr<TextAsset> GetTextAsset(std::string_view key) const;
    // {"ref": "path"}: the object of the copy; null when absent.
    GameObject* Object(std::string_view key) const;
    template <class T>
    T* Component(std::string_view key) const {
        GameObject* o = Object(key);
        if (!o) {
            return nullptr;
        }
        T* c = o->GetComponent<T>();
        if (!c) {
            Fail(key, "refers to '" + o->Name() + "', which has no such component");
        }
        return c;
    }

    // Maps from text keys, in authored order.
    std::vector<std::pair<std::string, std::shared_ptr<Sprite>>> SpriteMap(
        std::string_view key) const;
    std::vector<std::pair<std::string, Color>> ColorMap(std::string_view key) const;
    std::vector<std::pair<std::string, std::shared_ptr<Template>>> TemplateMap(
        std::string_view key) const;
    std::vector<std::pair<std::string, std::string>> TextMap(std::string_view key) const;
    std::vector<std::pair<std::string, GameObject*>> ObjectMap(std::string_view key) const;
    // Nested settings: an object, or a list of objects.
    TemplateSettings Child(std::string_view key) const;
    std::vector<TemplateSettings> List(std::string_view key) const;

    [[noreturn]] void Fail(std::string_view key, const std::string& what) const;

    const InstanceContext& Context() const { return *_context; }

private:
    const JsonValue* Get(std::string_view key) const { return _json->Find(key); }
    GameObject* Resolve(const JsonValue& ref, std::string_view key) const;
    const JsonValue* _json;
    const InstanceContext* _context;
    const TemplateNode* _node = nullptr;
    const TemplateComponent* _component = nullptr;
    std::string _where;  // the whole place without a node, else what follows it
};

// Component kinds by name.
// Each world has its own (World::Service), made with the built-in kinds.
class ComponentRegistry {
public:
    using Create = std::function<Component&(GameObject&)>;
    using Configure = std::function<void(Component&, const TemplateSettings&)>;

    ComponentRegistry();
    static ComponentRegistry& Of(World& world) { return world.Service<ComponentRegistry>(); }

    // Registers (or replaces) a kind. `configure` reads the authored settings once
    // every object and component of the copy exists, before any of them wakes.
    void Register(std::string kind, Create create, Configure configure);
    template <class T>
    void Register(std::string kind,
                  std::function<void(T&, const TemplateSettings&)> configure = {}) {
        Register(
            std::move(kind), [](GameObject& o) -> Component& { return o.AddComponent<T>(); },
            [configure](Component& c, const TemplateSettings& s) {
                if (configure) {
                    configure(static_cast<T&>(c), s);
                }
            });
    }
    bool Has(std::string_view kind) const;
    std::vector<std::string> Kinds() const;

    struct Entry {
        Create create;
        Configure configure;
    };
    const Entry* Find(std::string_view kind) const;
    // By ComponentKindId: what instantiation asks, for every component of a copy.
    const Entry* Find(std::size_t kind) const {
        return kind < _byId.size() ? _byId[kind] : nullptr;
    }

private:
    std::map<std::string, Entry, std::less<>> _kinds;
    std::vector<const Entry*> _byId;  // into _kinds, whose entries stay in place
};

struct InstantiateOptions {
    // Activate the copy at the end (when the template's root is active). An
    // inactive copy wakes when it is first activated.
    bool active = true;
};

// A copy of the template's (first) root under `parent` (null: a root of the active
// scene), with the authored local placement. Components wake after all settings
// are applied. Unknown component kinds are logged and skipped; malformed settings
// raise std::runtime_error naming the file, the object and the field (nothing of
// the copy is left behind then).
GameObject& Instantiate(World& world, const Template& source, GameObject* parent = nullptr,
                        InstantiateOptions options = {});
inline GameObject& Instantiate(const Template& source, GameObject& parent,
                               InstantiateOptions options = {}) {
    return Instantiate(parent.GetWorld(), source, &parent, options);
}
// All roots of the template (a stage scene).
std::vector<GameObject*> InstantiateAll(World& world, const Template& source,
                                        GameObject* parent = nullptr,
                                        InstantiateOptions options = {});

// Registers scene `sceneName` with the world: loading it (single or additive, at
// once or asynchronously) instantiates the template at `templatePath`; unloading
// it by name destroys its objects.
void RegisterTemplateScene(World& world, const std::string& sceneName,
                           const std::string& templatePath);

// Layer numbers by name ("Default", "UI", "Active") or number text.
int LayerFromName(std::string_view name);

// Calls authored in a template and run on an event (a button's click ...):
//   [{"target": {"ref": "Label"}, "call": "SetText", "value": "Hello"}]
// Calls: SetActive (bool), ToggleActive, SetText (text), Play (state name),
// SetTrigger, ResetTrigger (parameter), SetBool ({"param", "value"}), Log (text).
std::vector<std::function<void()>> ReadPersistentCalls(const TemplateSettings& settings,
                                                       std::string_view key);

}  // namespace Engine
