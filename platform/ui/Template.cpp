#include "platform/ui/Template.h"

#include <stdexcept>

#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/ui/RectTransform.h"

namespace Engine {

void RegisterBuiltinKinds(ComponentRegistry& registry);  // Builtins.cpp

namespace {

[[noreturn]] void ParseFail(const std::string& origin, const std::string& path,
                            const std::string& what) {
    throw std::runtime_error(origin + ": object '" + path + "': " + what);
}

TemplateNode ParseNode(const JsonValue& json, const std::string& origin,
                       const std::string& parentPath, int parentLayer) {
    if (!json.IsObject()) {
        ParseFail(origin, parentPath.empty() ? "(root)" : parentPath + "/?", "is not an object");
    }
    TemplateNode node;
    node.layer = parentLayer;  // an object without a layer takes its parent's
    if (auto* name = json.Find("name")) {
        if (!name->IsString()) {
            ParseFail(origin, parentPath + "/?", "\"name\" is not a text");
        }
        node.name = name->AsString();
    } else {
        node.name = "GameObject";
    }
    node.path = parentPath.empty() ? node.name : parentPath + "/" + node.name;
    if (auto* active = json.Find("active")) {
        if (!active->IsBool()) {
            ParseFail(origin, node.path, "\"active\" is not true or false");
        }
        node.active = active->AsBool();
    }
    if (auto* tag = json.Find("tag"); tag && tag->IsString()) {
        node.tag = tag->AsString();
    }
    if (auto* layer = json.Find("layer")) {
        if (layer->IsNumber()) {
            node.layer = static_cast<int>(layer->AsNumber());
        } else if (layer->IsString()) {
            node.layer = LayerFromName(layer->AsString());
            if (node.layer < 0) {
                ParseFail(origin, node.path, "unknown layer \"" + layer->AsString() + "\"");
            }
        } else {
            ParseFail(origin, node.path, "\"layer\" is neither a name nor a number");
        }
    }
    if (auto* components = json.Find("components")) {
        if (!components->IsArray()) {
            ParseFail(origin, node.path, "\"components\" is not a list");
        }
        for (std::size_t i = 0; i < components->Items().size(); ++i) {
            const JsonValue& c = components->Items()[i];
            auto* type = c.Find("type");
            if (!c.IsObject() || !type || !type->IsString()) {
                ParseFail(origin, node.path,
                          "component " + std::to_string(i) + " has no \"type\" text");
            }
            node.components.push_back({type->AsString(), c});
        }
    }
    if (auto* children = json.Find("children")) {
        if (!children->IsArray()) {
            ParseFail(origin, node.path, "\"children\" is not a list");
        }
        for (const auto& child : children->Items()) {
            node.children.push_back(ParseNode(child, origin, node.path, node.layer));
        }
    }
    return node;
}

}  // namespace

int LayerFromName(std::string_view name) {
    if (name == "Default") {
        return Layers::Default;
    }
    if (name == "UI") {
        return Layers::UI;
    }
    if (name == "Active") {
        return Layers::Active;
    }
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string_view::npos &&
        name.size() <= 2) {
        int n = std::stoi(std::string(name));
        return n < 32 ? n : -1;
    }
    return -1;
}

std::shared_ptr<Template> Template::Parse(std::string_view text, const std::string& origin) {
    JsonValue json = JsonValue::Parse(text, origin);
    auto t = std::make_shared<Template>();
    t->_origin = origin;
    if (!json.IsObject()) {
        throw std::runtime_error(origin + ": a template is an object");
    }
    if (auto* roots = json.Find("roots")) {
        if (!roots->IsArray() || roots->Items().empty()) {
            throw std::runtime_error(origin + ": \"roots\" is not a list of objects");
        }
        for (const auto& r : roots->Items()) {
            t->_roots.push_back(ParseNode(r, origin, "", Layers::Default));
        }
    } else {
        t->_roots.push_back(ParseNode(json, origin, "", Layers::Default));
    }
    return t;
}

std::shared_ptr<Template> ResourceTraits<Template>::Read(const std::filesystem::path& file,
                                                         const std::string&) {
    auto text = ReadFile(file);
    if (!text) {
        throw std::runtime_error(file.string() + ": cannot be read");
    }
    return Template::Parse(*text, file.string());
}

// ---- settings -----------------------------------------------------------------

TemplateSettings::TemplateSettings(const JsonValue& json, const InstanceContext& context,
                                   std::string where)
    : _json(&json), _context(&context), _where(std::move(where)) {}

TemplateSettings::TemplateSettings(const JsonValue& json, const InstanceContext& context,
                                   const TemplateNode& node, const TemplateComponent& component)
    : _json(&json), _context(&context), _node(&node), _component(&component) {}

std::string TemplateSettings::Where() const {
    if (!_node) {
        return _where;
    }
    return "object '" + _node->path + "', component " + _component->type + _where;
}

World& TemplateSettings::GetWorld() const {
    if (_context->world) {
        return *_context->world;
    }
    if (!_context->root) {
        throw std::logic_error(std::string(_context->origin) + ": " + Where() +
                               ": settings read outside of a world");
    }
    return _context->root->GetWorld();
}

void TemplateSettings::Fail(std::string_view key, const std::string& what) const {
    throw std::runtime_error(std::string(_context->origin) + ": " + Where() + ": \"" +
                             std::string(key) + "\" " + what);
}

bool TemplateSettings::Has(std::string_view key) const {
    auto* v = Get(key);
    return v && !v->IsNull();
}

float TemplateSettings::Float(std::string_view key, float fallback) const {
    auto* v = Get(key);
    if (!v || v->IsNull()) {
        return fallback;
    }
    if (!v->IsNumber()) {
        Fail(key, "is not a number");
    }
    return static_cast<float>(v->AsNumber());
}

int TemplateSettings::Int(std::string_view key, int fallback) const {
    auto* v = Get(key);
    if (!v || v->IsNull()) {
        return fallback;
    }
    if (!v->IsNumber()) {
        Fail(key, "is not a number");
    }
    return static_cast<int>(v->AsNumber());
}

bool TemplateSettings::Bool(std::string_view key, bool fallback) const {
    auto* v = Get(key);
    if (!v || v->IsNull()) {
        return fallback;
    }
    if (!v->IsBool()) {
        Fail(key, "is not true or false");
    }
    return v->AsBool();
}

std::string TemplateSettings::String(std::string_view key, std::string fallback) const {
    auto* v = Get(key);
    if (!v || v->IsNull()) {
        return fallback;
    }
    if (!v->IsString()) {
        Fail(key, "is not a text");
    }
    return v->AsString();
}

Vector2 TemplateSettings::Vec2(std::string_view key, Vector2 fallback) const {
    auto* v = Get(key);
    if (!v || v->IsNull()) {
        return fallback;
    }
    if (!v->IsArray() || v->Size() != 2 || !v->Items()[0].IsNumber() || !v->Items()[1].IsNumber()) {
        Fail(key, "is not a pair of numbers");
    }
    return {static_cast<float>(v->Items()[0].AsNumber()),
            static_cast<float>(v->Items()[1].AsNumber())};
}

Color TemplateSettings::GetColor(std::string_view key, Color fallback) const {
    auto* v = Get(key);
    if (!v || v->IsNull()) {
        return fallback;
    }
    if (v->IsString()) {
        if (auto c = Color::Parse(v->AsString())) {
            return *c;
        }
    } else if (v->IsArray() && (v->Size() == 3 || v->Size() == 4)) {
        float c[4] = {1, 1, 1, 1};
        bool ok = true;
        for (std::size_t i = 0; i < v->Size(); ++i) {
            ok = ok && v->Items()[i].IsNumber();
            c[i] = ok ? static_cast<float>(v->Items()[i].AsNumber()) : 0;
        }
        if (ok) {
            return {c[0], c[1], c[2], c[3]};
        }
    }
    Fail(key, "is not a colour (\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] from 0 to 1)");
}

std::vector<float> TemplateSettings::Floats(std::string_view key) const {
    std::vector<float> out;
    auto* v = Get(key);
    if (!v || v->IsNull()) {
        return out;
    }
    if (!v->IsArray()) {
        Fail(key, "is not a list of numbers");
    }
    for (const auto& item : v->Items()) {
        if (!item.IsNumber()) {
            Fail(key, "is not a list of numbers");
        }
        out.push_back(static_cast<float>(item.AsNumber()));
    }
    return out;
}

std::vector<std::string> TemplateSettings::Strings(std::string_view key) const {
    std::vector<std::string> out;
    auto* v = Get(key);
    if (!v || v->IsNull()) {
        return out;
    }
    if (!v->IsArray()) {
        Fail(key, "is not a list of texts");
    }
    for (const auto& item : v->Items()) {
        if (!item.IsString()) {
            Fail(key, "is not a list of texts");
        }
        out.push_back(item.AsString());
    }
    return out;
}

AnimationCurve TemplateSettings::Curve(std::string_view key) const {
    auto* v = Get(key);
    if (!v || v->IsNull()) {
        return {};
    }
    const char* shape = "is not a curve: a list of keys [time, value] or [time, value, in, out]";
    if (!v->IsArray() || v->Items().empty()) {
        Fail(key, shape);
    }
    bool withTangents = v->Items().front().Size() == 4;
    std::vector<AnimationCurve::Key> keys;
    std::vector<std::pair<float, float>> points;
    for (const auto& k : v->Items()) {
        if (!k.IsArray() || k.Size() != (withTangents ? 4u : 2u)) {
            Fail(key, shape);
        }
        float n[4] = {0, 0, 0, 0};
        for (std::size_t i = 0; i < k.Size(); ++i) {
            if (!k.Items()[i].IsNumber()) {
                Fail(key, shape);
            }
            n[i] = static_cast<float>(k.Items()[i].AsNumber());
        }
        keys.push_back({n[0], n[1], n[2], n[3]});
        points.emplace_back(n[0], n[1]);
    }
    return withTangents ? AnimationCurve(std::move(keys)) : AnimationCurve::Smooth(points);
}

int TemplateSettings::Enum(std::string_view key, const std::vector<std::string_view>& names,
                           int fallback) const {
    auto* v = Get(key);
    if (!v || v->IsNull()) {
        return fallback;
    }
    if (v->IsNumber()) {
        int n = static_cast<int>(v->AsNumber());
        if (n >= 0 && n < static_cast<int>(names.size())) {
            return n;
        }
    } else if (v->IsString()) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == v->AsString()) {
                return static_cast<int>(i);
            }
        }
    }
    std::string list;
    for (auto n : names) {
        list += (list.empty() ? "" : ", ") + std::string(n);
    }
    Fail(key, "is not one of " + list);
}

std::shared_ptr<Sprite> TemplateSettings::GetSprite(std::string_view key) const {
    std::string path = String(key);
    if (path.empty()) {
        return nullptr;
    }
    auto sprite = Resources::Load<Sprite>(GetWorld(), path);
    if (!sprite) {
        Fail(key, "names the sprite \"" + path + "\", which the bundled data does not have");
    }
    return sprite;
}

std::shared_ptr<Template> TemplateSettings::GetTemplate(std::string_view key) const {
    std::string path = String(key);
    if (path.empty()) {
        return nullptr;
    }
    auto t = Resources::Load<Template>(GetWorld(), path);
    if (!t) {
        Fail(key, "names the template \"" + path + "\", which the bundled data does not have");
    }
    return t;
}

std::shared_ptr<TextAsset> TemplateSettings::GetTextAsset(std::string_view key) const {
    std::string path = String(key);
    if (path.empty()) {
        return nullptr;
    }
    auto t = Resources::Load<TextAsset>(GetWorld(), path);
    if (!t) {
        Fail(key, "names the text \"" + path + "\", which the bundled data does not have");
    }
    return t;
}

GameObject* TemplateSettings::Resolve(const JsonValue& ref, std::string_view key) const {
    auto* path = ref.Find("ref");
    if (!ref.IsObject() || !path || !path->IsString()) {
        Fail(key, "is not an object reference {\"ref\": \"Path/Below/Root\"}");
    }
    GameObject* root = _context->root;
    if (!root) {
        Fail(key, "refers to an object, but nothing is being instantiated");
    }
    if (path->AsString().empty() || path->AsString() == ".") {
        return root;
    }
    GameObject* found = root->Find(path->AsString());
    if (!found) {
        Fail(key,
             "refers to \"" + path->AsString() + "\", which is not below '" + root->Name() + "'");
    }
    return found;
}

GameObject* TemplateSettings::Object(std::string_view key) const {
    auto* v = Get(key);
    if (!v || v->IsNull()) {
        return nullptr;
    }
    return Resolve(*v, key);
}

namespace {
template <class F>
auto ReadMap(const TemplateSettings& s, std::string_view key, F&& read) {
    std::vector<std::pair<std::string, decltype(read(std::declval<const JsonValue&>()))>> out;
    auto* v = s.Json().Find(key);
    if (!v || v->IsNull()) {
        return out;
    }
    if (!v->IsObject()) {
        s.Fail(key, "is not a map (an object of keys)");
    }
    for (const auto& [k, value] : v->Members()) {
        out.emplace_back(k, read(value));
    }
    return out;
}
}  // namespace

std::vector<std::pair<std::string, std::shared_ptr<Sprite>>> TemplateSettings::SpriteMap(
    std::string_view key) const {
    return ReadMap(*this, key, [&](const JsonValue& v) -> std::shared_ptr<Sprite> {
        if (!v.IsString()) {
            Fail(key, "holds a value that is not a sprite path");
        }
        auto sprite = Resources::Load<Sprite>(GetWorld(), v.AsString());
        if (!sprite) {
            Fail(key,
                 "names the sprite \"" + v.AsString() + "\", which the bundled data does not have");
        }
        return sprite;
    });
}

std::vector<std::pair<std::string, Color>> TemplateSettings::ColorMap(std::string_view key) const {
    return ReadMap(*this, key, [&](const JsonValue& v) -> Color {
        std::optional<Color> c = v.IsString() ? Color::Parse(v.AsString()) : std::nullopt;
        if (!c) {
            Fail(key, "holds a value that is not a colour");
        }
        return *c;
    });
}

std::vector<std::pair<std::string, std::shared_ptr<Template>>> TemplateSettings::TemplateMap(
    std::string_view key) const {
    return ReadMap(*this, key, [&](const JsonValue& v) -> std::shared_ptr<Template> {
        if (!v.IsString()) {
            Fail(key, "holds a value that is not a template path");
        }
        auto t = Resources::Load<Template>(GetWorld(), v.AsString());
        if (!t) {
            Fail(key, "names the template \"" + v.AsString() +
                          "\", which the bundled data does not have");
        }
        return t;
    });
}

std::vector<std::pair<std::string, std::string>> TemplateSettings::TextMap(
    std::string_view key) const {
    return ReadMap(*this, key, [&](const JsonValue& v) -> std::string {
        if (!v.IsString()) {
            Fail(key, "holds a value that is not a text");
        }
        return v.AsString();
    });
}

std::vector<std::pair<std::string, GameObject*>> TemplateSettings::ObjectMap(
    std::string_view key) const {
    return ReadMap(*this, key, [&](const JsonValue& v) -> GameObject* { return Resolve(v, key); });
}

TemplateSettings TemplateSettings::Child(std::string_view key) const {
    static const JsonValue empty = JsonValue(JsonValue::Object{});
    auto* v = Get(key);
    if (v && !v->IsNull() && !v->IsObject()) {
        Fail(key, "is not an object");
    }
    TemplateSettings child = *this;
    child._json = v && !v->IsNull() ? v : &empty;
    child._where += "/";
    child._where += key;
    return child;
}

std::vector<TemplateSettings> TemplateSettings::List(std::string_view key) const {
    std::vector<TemplateSettings> out;
    auto* v = Get(key);
    if (!v || v->IsNull()) {
        return out;
    }
    if (!v->IsArray()) {
        Fail(key, "is not a list");
    }
    for (std::size_t i = 0; i < v->Items().size(); ++i) {
        if (!v->Items()[i].IsObject()) {
            Fail(key, "holds an entry that is not an object");
        }
        TemplateSettings item = *this;
        item._json = &v->Items()[i];
        item._where += "/";
        item._where += key;
        item._where += "[" + std::to_string(i) + "]";
        out.push_back(std::move(item));
    }
    return out;
}

// ---- registry -------------------------------------------------------------------

ComponentRegistry::ComponentRegistry() {
    RegisterBuiltinKinds(*this);
}

void ComponentRegistry::Register(std::string kind, Create create, Configure configure) {
    _kinds[std::move(kind)] = Entry{std::move(create), std::move(configure)};
}

bool ComponentRegistry::Has(std::string_view kind) const {
    return _kinds.find(kind) != _kinds.end();
}

std::vector<std::string> ComponentRegistry::Kinds() const {
    std::vector<std::string> out;
    for (const auto& [k, e] : _kinds) {
        out.push_back(k);
    }
    return out;
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view kind) const {
    auto it = _kinds.find(kind);
    return it == _kinds.end() ? nullptr : &it->second;
}

// ---- instantiation ----------------------------------------------------------------

namespace {

struct Pending {
    const TemplateNode* node;
    GameObject* object;
};

void CreateTree(World& world, const TemplateNode& node, GameObject& object,
                std::vector<Pending>& out) {
    object.SetTag(node.tag);
    object.SetLayer(node.layer);
    out.push_back({&node, &object});
    for (const auto& child : node.children) {
        GameObject& c = world.CreateObject(child.name, &object);
        if (!child.active) {
            c.SetActive(false);
        }
        CreateTree(world, child, c, out);
    }
}

GameObject& InstantiateInto(World& world, const Template& source, const TemplateNode& rootNode,
                            GameObject* parent, InstantiateOptions options) {
    GameObject& root = world.CreateObject(rootNode.name, parent);
    root.SetActive(false);  // nothing wakes before every setting is in
    auto handle = root.GetHandle();
    try {
        std::vector<Pending> nodes;
        CreateTree(world, rootNode, root, nodes);
        InstanceContext context{&root, source.Origin(), &world};
        auto& registry = ComponentRegistry::Of(world);
        // Every object gets its rectangle first, so settings can rely on it.
        std::vector<std::tuple<const TemplateComponent*, Component*,
                               const ComponentRegistry::Entry*, GameObject*>>
            made;
        for (const Pending& p : nodes) {
            RectTransform::Of(*p.object);
            for (const auto& c : p.node->components) {
                const auto* entry = registry.Find(c.type);
                if (!entry) {
                    Log::Warning(source.Origin() + ": object '" + p.node->path +
                                 "': unknown component kind '" + c.type + "' skipped");
                    continue;
                }
                Component* component = c.type == "RectTransform" ? &RectTransform::Of(*p.object)
                                                                 : &entry->create(*p.object);
                made.emplace_back(&c, component, entry, p.object);
            }
        }
        std::size_t index = 0;
        for (const Pending& p : nodes) {
            for (; index < made.size() && std::get<3>(made[index]) == p.object; ++index) {
                auto& [c, component, entry, object] = made[index];
                TemplateSettings settings(c->settings, context, *p.node, *c);
                if (entry->configure) {
                    entry->configure(*component, settings);
                }
            }
        }
    } catch (...) {
        if (GameObject* r = handle.Get()) {
            r->Destroy();
        }
        throw;
    }
    if (options.active && rootNode.active) {
        root.SetActive(true);
    }
    return root;
}

}  // namespace

GameObject& Instantiate(World& world, const Template& source, GameObject* parent,
                        InstantiateOptions options) {
    if (source.Roots().empty()) {
        throw std::invalid_argument(source.Origin() + ": the template has no object");
    }
    return InstantiateInto(world, source, source.Root(), parent, options);
}

std::vector<GameObject*> InstantiateAll(World& world, const Template& source, GameObject* parent,
                                        InstantiateOptions options) {
    std::vector<GameObject*> out;
    for (const auto& root : source.Roots()) {
        out.push_back(&InstantiateInto(world, source, root, parent, options));
    }
    return out;
}

void RegisterTemplateScene(World& world, const std::string& sceneName,
                           const std::string& templatePath) {
    world.RegisterScene(sceneName, [templatePath, sceneName](World& w, Scene&) {
        auto source = Resources::Load<Template>(w, templatePath);
        if (!source) {
            throw std::invalid_argument("Scene '" + sceneName +
                                        "': the bundled data has no template \"" + templatePath +
                                        "\"");
        }
        InstantiateAll(w, *source, nullptr);
    });
}

}  // namespace Engine
