/*
 * Reads JSON templates into trees of nodes and builds live copies of them in a world. Parsing runs
 * ParseNode over the document and then LinkParents over the finished tree; the nodes keep pointers
 * into the parsed document, so the Template owning both must outlive their use. A copy is made in
 * passes: objects, then components, then settings, and last the activation of its root. Each
 * component's configure function reads its settings through TemplateSettings, which turns a bad
 * value into an exception naming its place. Kind names are numbered once for the process, so
 * parsed nodes and each world's registry agree on them.
 */
#include "platform/ui/Template.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/ui/RectTransform.h"

namespace Engine {

void RegisterBuiltinKinds(ComponentRegistry& registry);  // Builtins.cpp

namespace {

// Object paths for messages of the node being read: its enclosing nodes are
// still on the stack.
std::string PathOf(const TemplateNode* node) {
    return node ? node->Path() : std::string("(root)");
}

// Reads one object and, by recursion, those below it. Roots come in at depth 1, so depth 100 is
// still accepted and 101 is refused. The node is returned by value while its children hold the
// address of this frame's copy as their parent; those pointers serve only messages during reading,
// until LinkParents sets them anew.
TemplateNode ParseNode(const JsonCursor& at, const TemplateNode* parent, int parentLayer,
                       std::size_t depth) {
    // The node has no name yet, so the message can only point below the parent, as in "Panel/?".
    if (!at->IsObject()) {
        at.Fail("object '" + (parent ? parent->Path() + "/?" : PathOf(parent)) +
                "': is not an object");
    }
    if (depth > Template::kMaxDepth) {
        at.Fail("objects nested deeper than " + std::to_string(Template::kMaxDepth) + " levels");
    }
    TemplateNode node;
    node.parent = parent;      // for messages while reading; set again once all is read
    node.layer = parentLayer;  // an object without a layer takes its parent's
    node.name = "GameObject";
    // Path() climbs through node.parent, which works here because each enclosing ParseNode call is
    // still running.
    auto fail = [&](const JsonCursor& place, const std::string& what) {
        place.Fail("object '" + node.Path() + "': " + what);
    };
    const JsonValue* components = nullptr;
    const JsonValue* children = nullptr;
    const JsonValue* layer = nullptr;
    // The name gets a pass of its own, so that a fault in another member is reported under the
    // right path even when "name" comes later in the file.
    for (const auto& member : at->AsObject()) {
        const std::string& key = member.first;
        if (key == "name") {
            if (!member.second.IsString()) {
                at.Member(member).Fail("object '" + (parent ? parent->Path() + "/?" : "(root)") +
                                       "': \"name\" is not a text");
            }
            node.name = member.second.AsString();
        }
    }
    for (const auto& member : at->AsObject()) {
        const std::string& key = member.first;
        if (key == "active") {
            if (!member.second.IsBool()) {
                fail(at.Member(member), "\"active\" is not true or false");
            }
            node.active = member.second.AsBool();
        } else if (key == "tag" && member.second.IsString()) {
            node.tag = member.second.AsString();
        } else if (key == "layer") {
            layer = &member.second;
        } else if (key == "components") {
            components = &member.second;
        } else if (key == "children") {
            children = &member.second;
        }
    }
    // The layer has to be settled before the children are read, because each child is handed
    // node.layer as its default. That is why the loop above only remembers where these members
    // are: "children" may stand before "layer" in the file.
    if (layer) {
        JsonCursor place = at.Member("layer", *layer);
        std::int64_t number = 0;
        if (layer->IsNumber()) {
            // The range is checked on the 64-bit number before it is narrowed: 31 passes, while
            // 32, -1 and 2.5 are refused.
            if (!WholeNumber(*layer, number) || number < 0 || number >= 32) {
                fail(place, "layer " + layer->ToJson() + " is not a whole number from 0 to 31");
            }
            node.layer = static_cast<int>(number);
        } else if (layer->IsString()) {
            // LayerFromName also takes number text, so "7" and 7 give the same layer; -1 is its
            // answer for a name it does not know.
            node.layer = LayerFromName(layer->AsString());
            if (node.layer < 0) {
                fail(place, "unknown layer \"" + layer->AsString() + "\"");
            }
        } else {
            fail(place, "\"layer\" is neither a name nor a number");
        }
    }
    if (components) {
        JsonCursor list = at.Member("components", *components);
        if (!components->IsArray()) {
            fail(list, "\"components\" is not a list");
        }
        node.components.reserve(components->Size());
        for (std::size_t i = 0; i < components->Size(); ++i) {
            const JsonValue& c = components->AsArray()[i];
            auto* type = c.Find("type");
            if (!c.IsObject() || !type || !type->IsString()) {
                fail(list.Item(i), "component " + std::to_string(i) + " has no \"type\" text");
            }
            // Only the address of the entry is kept, so the document must not change after this.
            // The kind's number is looked up now, which spares a search by name for each copy made
            // later.
            node.components.push_back({type->AsString(), &c, ComponentKindId(type->AsString())});
        }
    }
    if (children) {
        JsonCursor list = at.Member("children", *children);
        if (!children->IsArray()) {
            fail(list, "\"children\" is not a list");
        }
        node.children.reserve(children->Size());
        for (std::size_t i = 0; i < children->Size(); ++i) {
            // The child gets this node's layer as settled above, so a layer set on a panel reaches
            // down until an object names its own.
            node.children.push_back(ParseNode(list.Item(i), &node, node.layer, depth + 1));
        }
    }
    return node;
}

// The nodes moved while the tree was built: each learns its parent's final place,
// and how much its subtree holds.
void LinkParents(TemplateNode& node, const TemplateNode* parent) {
    node.parent = parent;
    // The counts include the node itself: a root with two components and two leaf children of one
    // component each ends with 3 objects and 4 components.
    node.subtreeObjects = 1;
    node.subtreeComponents = node.components.size();
    for (auto& child : node.children) {
        LinkParents(child, &node);
        node.subtreeObjects += child.subtreeObjects;
        node.subtreeComponents += child.subtreeComponents;
    }
}

// The JSON pointer of `target` inside `value`, found by walking the document:
// done only for a message, so that nothing is kept for places beforehand.
bool PointerOf(const JsonValue& value, const JsonValue* target, std::string& pointer) {
    // Values are compared by address, not by content, so an equal value elsewhere in the document
    // does not match, and a value from outside it is not found at all.
    if (&value == target) {
        return true;
    }
    // The length is kept to cut a failed branch off again. After a miss in "/children/0" the text
    // goes back to "/children" before "/1" is tried; on a hit it is left as the complete pointer.
    std::size_t length = pointer.size();
    if (value.IsArray()) {
        for (std::size_t i = 0; i < value.Size(); ++i) {
            pointer += '/';
            pointer += std::to_string(i);
            if (PointerOf(value.AsArray()[i], target, pointer)) {
                return true;
            }
            pointer.resize(length);
        }
    } else if (value.IsObject()) {
        for (const auto& [key, member] : value.AsObject()) {
            pointer += '/';
            pointer += EscapePointerSegment(key);
            if (PointerOf(member, target, pointer)) {
                return true;
            }
            pointer.resize(length);
        }
    }
    return false;
}

// A number as a float: false when it is none or beyond a float's range.
bool ToFloat(const JsonValue& value, float& out) {
    if (!value.IsNumber()) {
        return false;
    }
    double d = value.AsNumber();
    // Written as a negated "not greater" test so that NaN, which fails every comparison, is
    // refused too. The check must come before the cast, because converting a double beyond a
    // float's range is undefined; `out` stays untouched on refusal.
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) {
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

}  // namespace

// Climbs from the node to its root, then writes the names in reverse. Each name reserves one
// character more for a slash: "Panel/Button/Label" reserves 6 + 7 + 6 = 19 for its 18 characters.
std::string TemplateNode::Path() const {
    std::vector<const TemplateNode*> chain;
    std::size_t length = 0;
    for (const TemplateNode* n = this; n; n = n->parent) {
        chain.push_back(n);
        length += n->name.size() + 1;
    }
    std::string out;
    out.reserve(length);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!out.empty()) {
            out += '/';
        }
        out += (*it)->name;
    }
    return out;
}

// Gives -1 for anything that is not a layer; callers have to test for it. Names are matched
// exactly, including case.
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
    // At most two digits reach std::stoi, so it can neither throw nor overflow. "07" gives 7 and
    // "31" gives 31, while "32", "100" and "-1" give -1.
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string_view::npos &&
        name.size() <= 2) {
        int n = std::stoi(std::string(name));
        return n < 32 ? n : -1;
    }
    return -1;
}

std::shared_ptr<Template> Template::Parse(std::string_view text, const std::string& origin) {
    auto t = std::make_shared<Template>();
    JsonLimits limits;
    limits.maxBytes = kMaxTextBytes;
    // The document goes into the template before any node is read, because the nodes point into
    // this very copy of it.
    t->_document = JsonDocument::Parse(text, origin, limits);
    const JsonValue& json = t->_document.root;
    JsonCursor root(json, t->_document.Source());
    if (!json.IsObject()) {
        root.Fail("a template is an object");
    }
    // With a "roots" member each entry becomes a tree of its own, and an empty list is refused;
    // without one the whole document is the single root. Either way a parsed template has at least
    // one root, which Root() and Name() rely on.
    if (auto* roots = json.Find("roots")) {
        JsonCursor list = root.Member("roots", *roots);
        if (!roots->IsArray() || roots->Size() == 0) {
            list.Fail("\"roots\" is not a list of objects");
        }
        t->_roots.reserve(roots->Size());
        for (std::size_t i = 0; i < roots->Size(); ++i) {
            t->_roots.push_back(ParseNode(list.Item(i), nullptr, Layers::Default, 1));
        }
    } else {
        t->_roots.push_back(ParseNode(root, nullptr, Layers::Default, 1));
    }
    // Linking waits until the list of roots is complete, since parent pointers hold addresses of
    // nodes and a node moved afterwards would leave its children pointing to the old place.
    for (auto& r : t->_roots) {
        LinkParents(r, nullptr);
    }
    return t;
}

// The file's path becomes the template's origin, the name under which later messages report
// faults, including those found while instantiating.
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

// _where stays empty here; Child and List add to it only what follows the component, and Where
// puts the object's path and kind in front.
TemplateSettings::TemplateSettings(const JsonValue& json, const InstanceContext& context,
                                   const TemplateNode& node, const TemplateComponent& component)
    : _json(&json), _context(&context), _node(&node), _component(&component) {}

// An entry of a nested list reads, for example, "object 'Panel/Button', component
// DialogView/lines[2]".
std::string TemplateSettings::Where() const {
    if (!_node) {
        return _where;
    }
    return "object '" + _node->Path() + "', component " + _component->type + _where;
}

// The context's world wins over that of the copy's root. Having neither is a mistake in the
// calling code rather than in the template, hence a logic_error.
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

// Does not return, and the readers below rely on that: they go on without checking again. The
// pointer leads to the value at `key` if it is there, otherwise to the object that lacks it.
void TemplateSettings::Fail(std::string_view key, const std::string& what) const {
    std::string reason = Where() + ": \"" + std::string(key) + "\" " + what;
    std::string pointer;
    if (const JsonDocument* document = _context->document;
        document && PointerOf(document->root, _json, pointer)) {
        if (_json->Find(key)) {
            pointer += '/';
            pointer += EscapePointerSegment(key);
        }
        throw JsonErrorAt(_context->origin, document->text, std::move(pointer), std::move(reason));
    }
    // Reached when the context has no document or the settings are not part of it, as with the
    // empty object Child stands in for an absent key; the message then has no line or column.
    throw std::runtime_error(std::string(_context->origin) + ": " + reason);
}

// An explicit null counts as absent, just as the readers below answer it with their fallback or an
// empty result.
bool TemplateSettings::Has(std::string_view key) const {
    auto* v = Get(key);
    return v && !v->IsNull();
}

// The fallback covers only an absent or null value. A value of the wrong type raises an error
// instead, so that a slip in a template does not pass for a default; the other readers keep the
// same rule.
float TemplateSettings::Float(std::string_view key, float fallback) const {
    auto* v = Get(key);
    if (!v || v->IsNull()) {
        return fallback;
    }
    float out = 0;
    if (!ToFloat(*v, out)) {
        Fail(key, v->IsNumber() ? "is beyond the range of a float" : "is not a number");
    }
    return out;
}

int TemplateSettings::Int(std::string_view key, int fallback) const {
    auto* v = Get(key);
    if (!v || v->IsNull()) {
        return fallback;
    }
    if (!v->IsNumber()) {
        Fail(key, "is not a number");
    }
    std::int64_t n = 0;
    // Compared as 64-bit numbers, so 2147483648 is refused here instead of wrapping in the cast
    // below.
    if (!WholeNumber(*v, n) || n < std::numeric_limits<int>::min() ||
        n > std::numeric_limits<int>::max()) {
        Fail(key, "is not a whole number from " + std::to_string(std::numeric_limits<int>::min()) +
                      " to " + std::to_string(std::numeric_limits<int>::max()));
    }
    return static_cast<int>(n);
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
    Vector2 out;
    // The size and type are tested before the items are touched; the order of the conditions keeps
    // Items()[1] within the list.
    if (v->Size() != 2 || !v->IsArray() || !ToFloat(v->Items()[0], out.x) ||
        !ToFloat(v->Items()[1], out.y)) {
        Fail(key, "is not a pair of numbers");
    }
    return out;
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
        // Starting from ones makes a list of three opaque: [1, 0, 0] gives (1, 0, 0, 1).
        float c[4] = {1, 1, 1, 1};
        bool ok = true;
        for (std::size_t i = 0; i < v->Size(); ++i) {
            ok = ok && ToFloat(v->Items()[i], c[i]);
        }
        if (ok) {
            return {c[0], c[1], c[2], c[3]};
        }
    }
    // Text that does not parse, a list of another length and any other type all end up here.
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
        float f = 0;
        if (!ToFloat(item, f)) {
            Fail(key, "is not a list of numbers");
        }
        out.push_back(f);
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

// The first key decides the form for the whole list, and a key of the other length is refused.
// [[0, 0], [1, 1]] gets smooth tangents; keys of four numbers bring their own. An absent curve
// gives a default one, but an empty list is an error.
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
            if (!ToFloat(k.Items()[i], n[i])) {
                Fail(key, shape);
            }
        }
        // Both lists are filled, but only one is used at the end: for keys of two numbers the
        // tangents here are mere zeros, and the points go to Smooth instead.
        keys.push_back({n[0], n[1], n[2], n[3]});
        points.emplace_back(n[0], n[1]);
    }
    return withTangents ? AnimationCurve(std::move(keys)) : AnimationCurve::Smooth(points);
}

// With the names Left and Right, both "Right" and 1 give 1, while 2 or "right" fails with "is not
// one of Left, Right". The fallback is returned as given, without a check against the names, so a
// caller may use a value such as -1 to notice absence.
int TemplateSettings::Enum(std::string_view key, const std::vector<std::string_view>& names,
                           int fallback) const {
    auto* v = Get(key);
    if (!v || v->IsNull()) {
        return fallback;
    }
    if (std::int64_t n = 0; WholeNumber(*v, n)) {
        if (n >= 0 && static_cast<std::uint64_t>(n) < names.size()) {
            return static_cast<int>(n);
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

// An absent key and an empty path both mean no sprite and give null; a path that loads nothing is
// an error, so a caller can take null to mean that none was asked for.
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

// Only loads the template, without making a copy of it; whoever holds the result decides when to
// instantiate it.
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

// Looks the path up from the root of the copy being made, not from the object that holds the
// settings. It can find objects that come later in the file, because the whole tree of objects
// exists before the first configure runs.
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
// Shared by the map readers: `read` converts one value and its return type sets the type of the
// pairs. The result is a list of pairs and not a std::map, which would sort the keys and lose
// their order. An absent or null map gives an empty list.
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

// Stricter than GetSprite about single entries: a null value is an error, and an empty path is
// sent to loading like any other instead of meaning no sprite.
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

// Takes colours as text only; the list form [r, g, b, a] that GetColor accepts is refused here.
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
    // Stands in for an absent or null object, so that each reader of the child gives its fallback
    // and callers need no check. It is static because the child keeps only a pointer to it.
    static const JsonValue empty = JsonValue(JsonValue::Object{});
    auto* v = Get(key);
    if (v && !v->IsNull() && !v->IsObject()) {
        Fail(key, "is not an object");
    }
    // The copy carries over the context, node and component, so messages and references from
    // nested settings work as in the outer ones; only the value and the place change.
    TemplateSettings child = *this;
    child._json = v && !v->IsNull() ? v : &empty;
    child._where += '/';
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
    // Each entry becomes settings of its own, in the list's order, with its index in the place. A
    // single entry that is not an object fails the whole list.
    for (std::size_t i = 0; i < v->Items().size(); ++i) {
        if (!v->Items()[i].IsObject()) {
            Fail(key, "holds an entry that is not an object");
        }
        TemplateSettings item = *this;
        item._json = &v->Items()[i];
        item._where += '/';
        item._where += key;
        // Appended piece by piece: g++ 12 at -O3 reports a false -Wrestrict
        // overlap inside `"[" + std::to_string(i)` (its inlined insert at 0).
        item._where += '[';
        item._where += std::to_string(i);
        item._where += ']';
        out.push_back(std::move(item));
    }
    return out;
}

// ---- registry -------------------------------------------------------------------

std::size_t ComponentKindId(std::string_view kind) {
    // Templates may be read on other threads (a stage loaded in the background).
    static std::mutex mutex;
    // Shared by the whole process and only added to, so a number once given stays valid. A type
    // read from a template gets a number even when no registry knows that kind.
    static std::unordered_map<std::string, std::size_t> ids;
    std::lock_guard lock(mutex);
    auto it = ids.find(std::string(kind));
    if (it != ids.end()) {
        return it->second;
    }
    // Numbers run without gaps from 0 in order of first use, which lets ComponentRegistry use them
    // as indexes into a vector.
    std::size_t id = ids.size();
    ids.emplace(std::string(kind), id);
    return id;
}

ComponentRegistry::ComponentRegistry() {
    RegisterBuiltinKinds(*this);
}

void ComponentRegistry::Register(std::string kind, Create create, Configure configure) {
    // Has to come before the name is moved into the map on the next line.
    std::size_t id = ComponentKindId(kind);
    Entry& entry = _kinds[std::move(kind)];
    // Registering a kind again assigns into the same map entry, so pointers given out by Find stay
    // valid and lead to the new functions.
    entry = Entry{std::move(create), std::move(configure)};
    if (id >= _byId.size()) {
        // Numbers skipped on the way get null, which Find passes on as "not registered": with 3
        // slots, registering number 5 makes 6 and leaves 3 and 4 null.
        _byId.resize(id + 1, nullptr);
    }
    _byId[id] = &entry;
}

bool ComponentRegistry::Has(std::string_view kind) const {
    return _kinds.find(kind) != _kinds.end();
}

// The names come out sorted, as the map keeps them, not in order of registration.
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

// One object of the copy with the node it was made from; the components are added in a later pass
// over these.
struct Pending {
    const TemplateNode* node;
    GameObject* object;
};

// A component waiting for its settings. The pointers refer to the template, the world and the
// registry, and are used only within one InstantiateInto call.
struct Made {
    const TemplateComponent* source;
    Component* component;
    const ComponentRegistry::Entry* entry;
    const TemplateNode* node;
};

// Creates the objects below `object`, which the caller has already made, and lists each parent
// before its children, in file order. Components are made and configured in that same order.
void CreateTree(World& world, const TemplateNode& node, GameObject& object,
                std::vector<Pending>& out) {
    object.SetTag(node.tag);
    object.SetLayer(node.layer);
    // Its rectangle, then the authored components.
    object.Reserve(node.children.size(), node.components.size() + 1);
    out.push_back({&node, &object});
    for (const auto& child : node.children) {
        // The child gets its authored active flag at once; it still does not wake, because the
        // copy's root above it is inactive.
        GameObject& c = world.CreateObject(child.name, &object, child.active);
        CreateTree(world, child, c, out);
    }
}

GameObject& InstantiateInto(World& world, const Template& source, const TemplateNode& rootNode,
                            GameObject* parent, InstantiateOptions options) {
    // Nothing wakes before every setting is in.
    GameObject& root = world.CreateObject(rootNode.name, parent, false);
    // A create or configure function may destroy the root before something throws. The handle then
    // gives null, where the plain reference would dangle.
    auto handle = root.GetHandle();
    try {
        std::vector<Pending> nodes;
        nodes.reserve(rootNode.subtreeObjects);
        CreateTree(world, rootNode, root, nodes);
        // Lives on this stack frame, and TemplateSettings keep only a pointer to it. A configure
        // function must therefore read what it needs during its call and not store the settings
        // for later.
        InstanceContext context{&root, source.Origin(), &world, &source.Document()};
        auto& registry = ComponentRegistry::Of(world);
        // Looked up once for the process, since ComponentKindId takes a lock and searches by name.
        static const std::size_t rectKind = ComponentKindId("RectTransform");
        // Every object gets its rectangle first, so settings can rely on it.
        std::vector<Made> made;
        made.reserve(rootNode.subtreeComponents);
        for (const Pending& p : nodes) {
            RectTransform& rect = RectTransform::Of(*p.object);
            for (const auto& c : p.node->components) {
                const auto* entry = registry.Find(c.kind);
                if (!entry) {
                    // An unknown kind costs only that component: the object, its other components
                    // and its children are still made.
                    Log::Warning(source.Origin() + ": object '" + p.node->Path() +
                                 "': unknown component kind '" + c.type + "' skipped");
                    continue;
                }
                // An authored RectTransform gives its settings to the rectangle the object already
                // has, instead of adding a second one.
                Component* component = c.kind == rectKind ? &rect : &entry->create(*p.object);
                made.push_back({&c, component, entry, p.node});
            }
        }
        // A separate pass, because settings may refer to a component of another object, which
        // would not exist yet if each one were configured as soon as it was made.
        for (const Made& m : made) {
            if (m.entry->configure) {
                TemplateSettings settings(*m.source->settings, context, *m.node, *m.source);
                m.entry->configure(*m.component, settings);
            }
        }
    } catch (...) {
        // Destroying the root takes the half-made copy with it; the exception then goes on to the
        // caller unchanged.
        if (GameObject* r = handle.Get()) {
            r->Destroy();
        }
        throw;
    }
    // Both must agree: a root authored as inactive stays so whatever the options say, and wakes
    // when someone activates it later.
    if (options.active && rootNode.active) {
        root.SetActive(true);
    }
    return root;
}

}  // namespace

GameObject& Instantiate(World& world, const Template& source, GameObject* parent,
                        InstantiateOptions options) {
    // Root() takes the front of the list, which is undefined for an empty one. Parse does not
    // produce such a template, but a default-constructed one has no roots.
    if (source.Roots().empty()) {
        throw std::invalid_argument(source.Origin() + ": the template has no object");
    }
    return InstantiateInto(world, source, source.Root(), parent, options);
}

std::vector<GameObject*> InstantiateAll(World& world, const Template& source, GameObject* parent,
                                        InstantiateOptions options) {
    std::vector<GameObject*> out;
    // Each root is a copy with a context of its own, so a {"ref": ...} finds objects below the
    // same root only, not below its neighbours.
    for (const auto& root : source.Roots()) {
        out.push_back(&InstantiateInto(world, source, root, parent, options));
    }
    return out;
}

void RegisterTemplateScene(World& world, const std::string& sceneName,
                           const std::string& templatePath) {
    // The names are captured by value because the function runs at a later load, when the caller's
    // strings may be gone. The template is also looked up only then, so a wrong path shows when
    // the scene is loaded, not when it is registered.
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
