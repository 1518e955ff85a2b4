// Copies of the bundled window templates: each copy is the authored tree (names,
// layers, tags, the authored component kinds in order) whatever was copied
// before it; it is the tree a plain copy makes, object by object and setting by
// setting, in every activity, rectangle, colour, picture and text; and two
// copies, in one world or in two, are alike.

#include <functional>
#include <sstream>
#include <typeinfo>

#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/CaseNames.h"
#include "tests/windows/WindowsTestSupport.h"

namespace WindowsTest {
namespace {

using Engine::GameObject;
using Engine::JsonValue;

std::string Of(Engine::Vector2 v) {
    std::ostringstream out;
    out << "(" << v.x << ", " << v.y << ")";
    return out.str();
}

std::string Of(Engine::Color c) {
    std::ostringstream out;
    out << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
    return out.str();
}

// Everything a copy's objects were given, one line per object, depth first.
void Dump(const GameObject& o, const std::string& path, std::ostringstream& out) {
    out << path << " active=" << o.ActiveSelf() << " layer=" << o.Layer() << " tag=" << o.Tag()
        << "\n";
    for (const auto& c : o.Components()) {
        out << "  " << typeid(*c).name() << " enabled=" << c->Enabled();
        if (auto* rt = dynamic_cast<const Engine::RectTransform*>(c.get())) {
            out << " anchors=" << Of(rt->AnchorMin()) << Of(rt->AnchorMax())
                << " pivot=" << Of(rt->Pivot()) << " size=" << Of(rt->SizeDelta())
                << " position=" << Of(rt->AnchoredPosition()) << " scale=" << Of(rt->LocalScale());
        }
        if (auto* g = dynamic_cast<const Engine::Graphic*>(c.get())) {
            out << " colour=" << Of(g->GetColor()) << " raycast=" << g->RaycastTarget();
        }
        if (auto* image = dynamic_cast<const Engine::Image*>(c.get())) {
            out << " sprite=" << (image->GetSprite() ? image->GetSprite()->Name() : "-");
        }
        if (auto* text = dynamic_cast<const Engine::Text*>(c.get())) {
            out << " text=\"" << text->GetText() << "\" size=" << text->FontSize();
        }
        out << "\n";
    }
    for (const auto& child : o.Children()) {
        Dump(*child, path + "/" + child->Name(), out);
    }
}

std::string Dump(const GameObject& o) {
    std::ostringstream out;
    Dump(o, o.Name(), out);
    return out.str();
}

class TemplateCopies : public UIWorld,
                       public ::testing::WithParamInterface<Stories::UI::WindowRow> {
protected:
    std::shared_ptr<Engine::Template> Source() {
        auto source = Engine::Resources::Load<Engine::Template>(world, GetParam().TemplatePath);
        EXPECT_TRUE(source) << GetParam().TemplatePath;
        return source;
    }
    GameObject& Copy(Engine::World& in, const Engine::Template& source) {
        return Engine::Instantiate(in, source, nullptr, Engine::InstantiateOptions{false});
    }

    // The class the world's registry makes for an authored kind.
    std::string ClassOf(const std::string& kind) {
        if (kind == "RectTransform") {
            return typeid(Engine::RectTransform).name();
        }
        auto found = classes.find(kind);
        if (found != classes.end()) {
            return found->second;
        }
        const auto* entry = Engine::ComponentRegistry::Of(world).Find(std::string_view(kind));
        if (!entry) {
            return classes[kind] = "unknown " + kind;
        }
        GameObject& scratch = world.CreateObject("Scratch", nullptr, false);
        Engine::Component& made = entry->create(scratch);
        std::string name = typeid(made).name();
        scratch.Destroy();
        return classes[kind] = name;
    }

    // The object against its authored entry, read from the JSON itself.
    void ExpectAuthored(const GameObject& o, const JsonValue& json, int parentLayer,
                        const std::string& path) {
        SCOPED_TRACE(path);
        const JsonValue* name = json.Find("name");
        EXPECT_EQ(o.Name(), name ? name->AsString() : "GameObject");
        int layer = parentLayer;
        if (const JsonValue* l = json.Find("layer")) {
            layer = l->IsString() ? Engine::LayerFromName(l->AsString())
                                  : static_cast<int>(l->AsNumber());
        }
        EXPECT_EQ(o.Layer(), layer);
        const JsonValue* tag = json.Find("tag");
        EXPECT_EQ(o.Tag(), tag && tag->IsString() ? tag->AsString() : "");
        // The authored kinds' classes, in order, among the object's components
        // (configuring one may add others), its rectangle first.
        ASSERT_FALSE(o.Components().empty());
        EXPECT_TRUE(dynamic_cast<const Engine::RectTransform*>(o.Components().front().get()));
        std::size_t next = 0;
        if (const JsonValue* components = json.Find("components")) {
            for (const JsonValue& c : components->Items()) {
                std::string kind = c.Find("type")->AsString();
                std::string wanted = ClassOf(kind);
                if (kind == "RectTransform") {
                    continue;  // the rectangle every object has
                }
                bool found = false;
                for (; next < o.Components().size() && !found; ++next) {
                    found = typeid(*o.Components()[next]).name() == wanted;
                }
                EXPECT_TRUE(found) << "component " << kind << " missing or out of order";
            }
        }
        const JsonValue* children = json.Find("children");
        std::size_t count = children ? children->Size() : 0;
        ASSERT_EQ(o.ChildCount(), count);
        for (std::size_t i = 0; i < count; ++i) {
            ExpectAuthored(o.Child(i), children->Items()[i], layer, path + "/" + o.Child(i).Name());
        }
    }

    std::map<std::string, std::string> classes;
};

// The plain way to copy a template, as written before copies were made faster:
// each object made and then deactivated when authored inactive, each kind
// looked up by name, nothing reserved.
GameObject& PlainCopy(Engine::World& world, const Engine::Template& source) {
    const Engine::TemplateNode& rootNode = source.Root();
    GameObject& root = world.CreateObject(rootNode.name);
    root.SetActive(false);
    std::vector<std::pair<const Engine::TemplateNode*, GameObject*>> nodes;
    std::function<void(const Engine::TemplateNode&, GameObject&)> make =
        [&](const Engine::TemplateNode& node, GameObject& object) {
            object.SetTag(node.tag);
            object.SetLayer(node.layer);
            nodes.emplace_back(&node, &object);
            for (const auto& child : node.children) {
                GameObject& c = world.CreateObject(child.name, &object);
                if (!child.active) {
                    c.SetActive(false);
                }
                make(child, c);
            }
        };
    make(rootNode, root);
    Engine::InstanceContext context{&root, source.Origin(), &world, &source.Document()};
    auto& registry = Engine::ComponentRegistry::Of(world);
    struct Made {
        const Engine::TemplateNode* node;
        const Engine::TemplateComponent* source;
        Engine::Component* component;
        const Engine::ComponentRegistry::Entry* entry;
    };
    std::vector<Made> made;
    for (auto [node, object] : nodes) {
        Engine::RectTransform::Of(*object);
        for (const auto& c : node->components) {
            const auto* entry = registry.Find(std::string_view(c.type));
            if (!entry) {
                continue;
            }
            Engine::Component* component = c.type == "RectTransform"
                                               ? &Engine::RectTransform::Of(*object)
                                               : &entry->create(*object);
            made.push_back({node, &c, component, entry});
        }
    }
    for (const Made& m : made) {
        if (m.entry->configure) {
            m.entry->configure(*m.component, Engine::TemplateSettings(*m.source->settings, context,
                                                                      *m.node, *m.source));
        }
    }
    return root;
}

TEST_P(TemplateCopies, EveryCopyIsTheAuthoredTree) {
    auto source = Source();
    ASSERT_TRUE(source);
    const JsonValue& json = source->Document().root;
    ASSERT_FALSE(json.Find("roots")) << "a window template holds one root";
    // The first copy, and one made after other windows were copied in between.
    GameObject& first = Copy(world, *source);
    ExpectAuthored(first, json, Engine::Layers::Default, first.Name());
    for (const auto& row : Stories::UI::UIData::Rows()) {
        if (auto other = Engine::Resources::Load<Engine::Template>(world, row.TemplatePath)) {
            Copy(world, *other).Destroy();
        }
    }
    GameObject& later = Copy(world, *source);
    ExpectAuthored(later, json, Engine::Layers::Default, later.Name());
    EXPECT_FALSE(LoggedContaining("unknown component kind"));
}

TEST_P(TemplateCopies, ACopyIsTheTreeAPlainCopyMakes) {
    auto source = Source();
    ASSERT_TRUE(source);
    std::string plain = Dump(PlainCopy(world, *source));
    EXPECT_EQ(Dump(Copy(world, *source)), plain);
    // Woken, as the windows are when shown.
    GameObject& plainAwake = PlainCopy(world, *source);
    plainAwake.SetActive(true);
    GameObject& awake = Copy(world, *source);
    awake.SetActive(true);
    EXPECT_EQ(Dump(awake), Dump(plainAwake));
}

TEST_P(TemplateCopies, CopiesAreAlikeInOneWorldAndInTwo) {
    auto source = Source();
    ASSERT_TRUE(source);
    GameObject& first = Copy(world, *source);
    std::string expected = Dump(first);
    first.Destroy();
    world.Frame();  // the first copy freed: nothing of it may live on in the next
    EXPECT_EQ(Dump(Copy(world, *source)), expected);

    Engine::World other;
    Stories::UI::RegisterWindowKinds(other);
    EXPECT_EQ(Dump(Copy(other, *source)), expected);
}

INSTANTIATE_TEST_SUITE_P(Windows, TemplateCopies, ::testing::ValuesIn(Stories::UI::UIData::Rows()),
                         [](const auto& info) {
                             return TestCases::Name(info.index, info.param.TemplatePath);
                         });

}  // namespace
}  // namespace WindowsTest
