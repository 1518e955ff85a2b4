// Templates, the component registry, stage scenes and built-in resources.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Template.h"
#include "platform/ui/Text.h"
#include "tests/CaseNames.h"
#include "tests/ui/UiTestSupport.h"

namespace {

using Engine::GameObject;
using Engine::Template;
using Engine::TemplateSettings;

// A game component kind: reads its settings and checks in Awake that they are in.
struct Speaker : Engine::Component {
    std::string name;
    Engine::GameObject* button = nullptr;
    Engine::Text* label = nullptr;
    std::vector<std::pair<std::string, std::shared_ptr<Engine::Sprite>>> tails;
    std::vector<std::pair<std::string, Engine::Color>> colours;
    std::vector<std::pair<std::string, std::shared_ptr<Template>>> parts;
    // Stays false if Awake has not run, or if it ran before the settings were filled in, so a test
    // can tell both from the proper order.
    bool settingsSeenInAwake = false;
    void Awake() override { settingsSeenInAwake = !name.empty() && button != nullptr; }
};

class Templates : public UiTest::BundledData {
protected:
    // Ties the type text "Speaker" to the struct, so templates made by these tests can name it
    // like a built-in kind. The callback fills one component from its settings, and its keys must
    // match those in the JSON below. Registration belongs to this world, so it has to come before
    // the first Make.
    Templates() {
        Engine::ComponentRegistry::Of(world).Register<Speaker>(
            "Speaker", [](Speaker& s, const TemplateSettings& t) {
                s.name = t.String("name");
                s.button = t.Object("button");
                s.label = t.Component<Engine::Text>("label");
                s.tails = t.SpriteMap("tails");
                s.colours = t.ColorMap("colours");
                s.parts = t.TemplateMap("parts");
            });
    }
    // Parses and instantiates in one step. Every template gets the file name "UI/Test.json", which
    // the expected messages below repeat. If parsing throws, nothing is added to kept; if
    // instantiating throws, the parsed template stays there.
    GameObject& Make(const std::string& json, GameObject* parent = nullptr,
                     Engine::InstantiateOptions o = {}) {
        kept.push_back(Template::Parse(json, "UI/Test.json"));
        return Engine::Instantiate(world, *kept.back(), parent, o);
    }
    Engine::World world;
    // Holds the parsed templates for the length of the test, so that a test can make a further
    // copy from kept.back().
    std::vector<std::shared_ptr<Template>> kept;
};

// Covers the cases the tests below look at: Body gives no layer of its own, Label starts inactive,
// and Speaker refers to objects further down the tree, which must therefore exist before its
// settings are read. The Speaker's "name" is a setting of the component and has nothing to do with
// the object's name, "Window".
const char* kWindow = R"({
  "name": "Window", "layer": "UI",
  "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [-20, -40], "position": [5, 6]},
    {"type": "Speaker", "name": "Anna", "button": {"ref": "Body/Button"}, "label": {"ref": "Body/Label"},
     "tails": {"think": "Sprites/Circle", "outloud": "Sprites/Star"},
     "colours": {"happy": "#FFCC00", "sad": "#3366FF80"},
     "parts": {"bubble": "UI/Gallery"}}
  ],
  "children": [
    {"name": "Body", "children": [
      {"name": "Button", "layer": "Active", "components": [{"type": "Image"}, {"type": "Button"}]},
      {"name": "Label", "active": false, "components": [{"type": "Text", "text": "Привет"}]}
    ]}
  ]
})";

TEST_F(Templates, InstantiateBuildsTheTreeWithItsSettings) {
    GameObject& parent = world.CreateObject("parent");
    GameObject& w = Make(kWindow, &parent);
    EXPECT_EQ(w.Parent(), &parent);
    EXPECT_EQ(w.Name(), "Window");
    EXPECT_EQ(w.Layer(), Engine::Layers::UI);
    EXPECT_EQ(w.Find("Body")->Layer(), Engine::Layers::UI);  // taken from the parent
    EXPECT_EQ(w.Find("Body/Button")->Layer(), Engine::Layers::Active);
    EXPECT_FALSE(w.Find("Body/Label")->ActiveSelf());
    auto* rt = w.GetComponent<Engine::RectTransform>();
    EXPECT_EQ(rt->SizeDelta(), (Engine::Vector2{-20, -40}));  // local placement as authored
    EXPECT_EQ(rt->AnchoredPosition(), (Engine::Vector2{5, 6}));
    auto* s = w.GetComponent<Speaker>();
    ASSERT_NE(s, nullptr);
    // Awake found both the name and the button, so the settings were read, and the references
    // resolved, before it was called.
    EXPECT_TRUE(s->settingsSeenInAwake);
    EXPECT_EQ(s->button, w.Find("Body/Button"));
    // Label is inactive, yet the reference finds it and its Text component: resolving a reference
    // does not depend on the active state.
    EXPECT_EQ(s->label->GetText(), "Привет");
    ASSERT_EQ(s->tails.size(), 2u);
    // Map settings are kept as lists of pairs in the order of the file, so "think" comes first,
    // and index 1 of the colours is "sad". Its #3366FF80 gives the bytes 33, 66, FF and an alpha
    // of 80.
    EXPECT_EQ(s->tails[0].first, "think");
    EXPECT_EQ(s->tails[0].second->Name(), "Sprites/Circle");
    EXPECT_EQ(s->colours[1].second, Engine::Color::FromBytes(0x33, 0x66, 0xFF, 0x80));
    EXPECT_EQ(s->parts[0].second->Name(), "Gallery");
    // Every object has a rectangle; the copy's components are found as usual.
    EXPECT_NE(w.Find("Body")->GetComponent<Engine::RectTransform>(), nullptr);
    EXPECT_NE(w.GetComponentInChildren<Engine::Button>(), nullptr);
    // The only Text sits on the inactive Label, so the search has to be told to include inactive
    // objects. The Button above is active and is found without that.
    EXPECT_NE(w.GetComponentInChildren<Engine::Text>(true), nullptr);
}

TEST_F(Templates, AnInactiveCopyWakesWhenActivated) {
    GameObject& w = Make(kWindow, nullptr, {.active = false});
    auto* s = w.GetComponent<Speaker>();
    EXPECT_FALSE(w.ActiveSelf());
    // The component exists already, but Awake has not run, so the flag is still false. SetActive
    // calls Awake before it returns; no frame is needed in between.
    EXPECT_FALSE(s->settingsSeenInAwake);
    w.SetActive(true);
    EXPECT_TRUE(s->settingsSeenInAwake);
}

TEST_F(Templates, CopiesAreIndependent) {
    GameObject& a = Make(kWindow);
    // Made from the same parsed template as the first copy. Each copy must resolve "Body/Button"
    // within its own tree; a pointer stored in the template would make both Speakers share one
    // button.
    GameObject& b = Engine::Instantiate(world, *kept.back());
    EXPECT_NE(a.GetComponent<Speaker>()->button, b.GetComponent<Speaker>()->button);
    EXPECT_EQ(b.GetComponent<Speaker>()->button, b.Find("Body/Button"));
}

TEST_F(Templates, UnknownKindsAreLoggedAndSkipped) {
    std::vector<std::string> lines;
    auto sub =
        Engine::Log::Listen([&](Engine::LogLevel, const std::string& l) { lines.push_back(l); });
    GameObject& o =
        Make(R"({"name": "A", "components": [{"type": "Teleporter"}, {"type": "Image"}]})");
    EXPECT_NE(o.GetComponent<Engine::Image>(), nullptr);
    // The listener takes lines of every level, so this also shows that the Image after the skipped
    // component was made without any message.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "UI/Test.json: object 'A': unknown component kind 'Teleporter' skipped");
}

struct BadSettings {
    const char* json;
    const char* message;
};
// Takes the world and the Speaker registration from Templates and adds the parameter, so the cases
// can use game kinds as well as built-in ones.
class TemplateSettingErrors : public Templates,
                              public ::testing::WithParamInterface<BadSettings> {};

TEST_P(TemplateSettingErrors, NameFileObjectAndFieldAndLeaveNothingBehind) {
    // The parent is made first so that there is somewhere for a half-built copy to be left. After
    // the error it must have no children, even when the failing component sits on a child object.
    GameObject& parent = world.CreateObject("parent");
    try {
        Make(GetParam().json, &parent);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
    EXPECT_EQ(parent.ChildCount(), 0u);
}

// Columns count from 1 and point at the value, not its key: in the first case the opening quote of
// "pink" is character 57. The path in brackets counts list items from 0. The number cases sit just
// outside what the target type holds: -4294967296 would become 0 if cut to 32 bits, and 1e39 is a
// valid double but above the largest float, about 3.4e38. For imageType, numbers out of range get
// the same message as an unknown name. The test names are built from the index and the message.
INSTANTIATE_TEST_SUITE_P(
    Settings, TemplateSettingErrors,
    ::testing::Values(
        BadSettings{
            R"({"name": "A", "components": [{"type": "Image", "color": "pink"}]})",
            "UI/Test.json:1:57: object 'A', component Image: \"color\" is not a colour "
            "(\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] from 0 to 1) (at /components/0/color)"},
        BadSettings{
            R"({"name": "A", "components": [{"type": "Image", "sprite": "Sprites/Missing"}]})",
            "UI/Test.json:1:58: object 'A', component Image: \"sprite\" names the sprite "
            "\"Sprites/Missing\", which the bundled data does not have (at /components/0/sprite)"},
        BadSettings{
            R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Text", "fontSize": "big"}]}]})",
            "UI/Test.json:1:86: object 'A/B', component Text: \"fontSize\" is not a number (at "
            "/children/0/components/0/fontSize)"},
        BadSettings{
            R"({"name": "A", "components": [{"type": "Speaker", "button": {"ref": "Nope"}}]})",
            "UI/Test.json:1:60: object 'A', component Speaker: \"button\" refers to \"Nope\", "
            "which is not below 'A' (at /components/0/button)"},
        BadSettings{R"({"name": "A", "components": [{"type": "Speaker", "label": {"ref": "."}}]})",
                    "UI/Test.json:1:59: object 'A', component Speaker: \"label\" refers to 'A', "
                    "which has no such component (at /components/0/label)"},
        BadSettings{R"({"name": "A", "components": [{"type": "Image", "imageType": "Tiled"}]})",
                    "UI/Test.json:1:61: object 'A', component Image: \"imageType\" is not one of "
                    "Simple, Sliced, Filled (at /components/0/imageType)"},
        BadSettings{R"({"name": "A", "components": [{"type": "Speaker", "colours": {"x": 3}}]})",
                    "UI/Test.json:1:61: object 'A', component Speaker: \"colours\" holds a value "
                    "that is not a colour (at /components/0/colours)"},
        // Numbers that do not fit the type they are read as: once converted with
        // undefined behaviour, now refused with their place.
        BadSettings{R"({"name": "A", "components": [{"type": "Text", "fontSize": 1e300}]})",
                    "UI/Test.json:1:59: object 'A', component Text: \"fontSize\" is not a whole "
                    "number from -2147483648 to 2147483647 (at /components/0/fontSize)"},
        BadSettings{
            R"({"name": "A", "components": [{"type": "SpriteRenderer", "sortingOrder": -4294967296}]})",
            "UI/Test.json:1:73: object 'A', component SpriteRenderer: \"sortingOrder\" is not a "
            "whole number from -2147483648 to 2147483647 (at /components/0/sortingOrder)"},
        BadSettings{R"({"name": "A", "components": [{"type": "Text", "fontSize": 12.5}]})",
                    "UI/Test.json:1:59: object 'A', component Text: \"fontSize\" is not a whole "
                    "number from -2147483648 to 2147483647 (at /components/0/fontSize)"},
        BadSettings{R"({"name": "A", "components": [{"type": "Image", "imageType": 4e9}]})",
                    "UI/Test.json:1:61: object 'A', component Image: \"imageType\" is not one of "
                    "Simple, Sliced, Filled (at /components/0/imageType)"},
        BadSettings{R"({"name": "A", "components": [{"type": "Image", "imageType": -1}]})",
                    "UI/Test.json:1:61: object 'A', component Image: \"imageType\" is not one of "
                    "Simple, Sliced, Filled (at /components/0/imageType)"},
        BadSettings{R"({"name": "A", "components": [{"type": "Image", "fillAmount": 1e39}]})",
                    "UI/Test.json:1:62: object 'A', component Image: \"fillAmount\" is beyond the "
                    "range of a float (at /components/0/fillAmount)"}),
    [](const auto& info) { return TestCases::MessageName(info.index, info.param.message); });

struct BadTemplate {
    const char* json;
    const char* message;
};
// Needs no world: these errors are all found while parsing, before anything is instantiated,
// unlike the component settings above.
class TemplateParseErrors : public ::testing::TestWithParam<BadTemplate> {};

TEST_P(TemplateParseErrors, NameTheFileAndThePlace) {
    try {
        Template::Parse(GetParam().json, "UI/Bad.json");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
}

// When a key is missing, the place is that of the object that should hold it: a component without
// "type" is reported at its opening brace, column 30. An empty "roots" list is refused like a
// value of the wrong kind. The last case starts with a byte order mark and still reports column
// 24, the same as the "Water" case without one, so the mark's three bytes are not counted.
INSTANTIATE_TEST_SUITE_P(
    Files, TemplateParseErrors,
    ::testing::Values(
        BadTemplate{"[1, 2]", "UI/Bad.json:1:1: a template is an object"},
        BadTemplate{R"({"name": "A", "layer": "Water"})",
                    "UI/Bad.json:1:24: object 'A': unknown layer \"Water\" (at /layer)"},
        BadTemplate{R"({"name": "A", "components": [{"color": "#FFFFFF"}]})",
                    "UI/Bad.json:1:30: object 'A': component 0 has no \"type\" text (at "
                    "/components/0)"},
        BadTemplate{R"({"name": "A", "children": [{"name": "B", "active": 1}]})",
                    "UI/Bad.json:1:52: object 'A/B': \"active\" is not true or false (at "
                    "/children/0/active)"},
        BadTemplate{R"({"roots": []})",
                    "UI/Bad.json:1:11: \"roots\" is not a list of objects (at /roots)"},
        BadTemplate{R"({"roots": [{"name": "A"}, 3]})",
                    "UI/Bad.json:1:27: object '(root)': is not an object (at /roots/1)"},
        // Layers out of range or not whole: once converted with undefined
        // behaviour, now refused with their place.
        BadTemplate{R"({"name": "A", "layer": 1e300})",
                    "UI/Bad.json:1:24: object 'A': layer 1e+300 is not a whole number from 0 to 31 "
                    "(at /layer)"},
        BadTemplate{R"({"name": "A", "children": [{"name": "B", "layer": -2147483649}]})",
                    "UI/Bad.json:1:51: object 'A/B': layer -2147483649 is not a whole number from "
                    "0 to 31 (at /children/0/layer)"},
        BadTemplate{R"({"name": "A", "layer": 2.5})",
                    "UI/Bad.json:1:24: object 'A': layer 2.5 is not a whole number from 0 to 31 "
                    "(at /layer)"},
        BadTemplate{"\xEF\xBB\xBF{\"name\": \"A\", \"layer\": \"Water\"}",
                    "UI/Bad.json:1:24: object 'A': unknown layer \"Water\" (at /layer)"}),
    [](const auto& info) { return TestCases::MessageName(info.index, info.param.message); });

TEST(TemplateParse, AByteOrderMarkReadsLikeNone) {
    const std::string text =
        R"({"name": "A", "layer": "UI", "children": [{"name": "B", "components": [{"type": "Image"}]}]})";
    auto plain = Template::Parse(text, "UI/Plain.json");
    // The mark is put in front of the very same text, so any difference between the two results
    // comes from the mark alone.
    auto marked = Template::Parse("\xEF\xBB\xBF" + text, "UI/Marked.json");
    ASSERT_EQ(marked->Roots().size(), 1u);
    EXPECT_EQ(marked->Root().layer, plain->Root().layer);
    ASSERT_EQ(marked->Root().children.size(), 1u);
    EXPECT_EQ(marked->Root().children[0].Path(), "A/B");
    EXPECT_EQ(marked->Root().children[0].components[0].type, "Image");
}

// Objects nested deeply, each with a long name: the path of each object (for
// messages) was once kept with every object, which took memory growing with the
// square of the depth. Nesting is now limited, and paths are put together only
// for a message.
std::string NestedTemplate(std::size_t depth, std::size_t nameLength,
                           std::string_view leafLayer = "UI") {
    std::string name(nameLength, 'n');
    std::string text;
    // Each round opens one object and its list of children, and the loop at the end closes them in
    // pairs. The leaf comes on top of these, so the text has depth + 1 levels of objects. Depth 1
    // with names of 2 letters gives "nn" holding "leaf".
    for (std::size_t i = 0; i < depth; ++i) {
        text += R"({"name": ")" + name + R"(", "children": [)";
    }
    text += R"({"name": "leaf", "layer": ")" + std::string(leafLayer) + R"("})";
    for (std::size_t i = 0; i < depth; ++i) {
        text += "]}";
    }
    return text;
}

TEST(TemplateParse, DeepNestingIsLimitedAndNamesThePlace) {
    // With the leaf this makes exactly kMaxDepth levels, the deepest text that is still accepted.
    auto ok = Template::Parse(NestedTemplate(Template::kMaxDepth - 1, 4), "UI/Deep.json");
    const Engine::TemplateNode* node = &ok->Root();
    while (!node->children.empty()) {
        node = &node->children.front();
    }
    // Every object above the leaf adds its 4 letters and a slash, and the leaf adds 4. With a
    // limit of 3 that would be "nnnn/nnnn/leaf", 2 * 5 + 4 = 14 characters.
    EXPECT_EQ(node->Path().size(), (Template::kMaxDepth - 1) * 5 + 4);
    const std::string tooDeep = NestedTemplate(Template::kMaxDepth, 4);
    try {
        Template::Parse(tooDeep, "UI/Deep.json");
        FAIL();
    } catch (const std::runtime_error& e) {
        std::string pointer = " (at ";
        // The leaf is the first object past the limit and lies kMaxDepth steps below the root, so
        // its place repeats "/children/0" that many times.
        for (std::size_t i = 0; i < Template::kMaxDepth; ++i) {
            pointer += "/children/0";
        }
        // The column is worked out from the text instead of being written down, so the test holds
        // if the limit changes. find counts from 0 and columns from 1, hence the + 1.
        EXPECT_EQ(std::string(e.what()),
                  "UI/Deep.json:1:" + std::to_string(tooDeep.find("{\"name\": \"leaf\"") + 1) +
                      ": objects nested deeper than " + std::to_string(Template::kMaxDepth) +
                      " levels" + pointer + ")");
    }
    // Far deeper text stops in the parser, at its own limit.
    try {
        // About 8 MB of text. Each template level is an object inside a list, so the JSON itself
        // nests about twice as deep as the objects do. The error is then one of invalid JSON and
        // not the template's own message about levels.
        Template::Parse(NestedTemplate(8000, 1000), "UI/Deep.json");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("not valid JSON: nested deeper than"),
                  std::string::npos)
            << e.what();
    }
}

TEST(TemplateParse, ErrorsDeepInsideNameTheWholePath) {
    std::string text = NestedTemplate(3, 2, "Deep");
    // The names consist of the letter n only, so the first match is the leaf's layer value, whose
    // column the message must give.
    auto at = text.find("\"Deep\"");
    try {
        Template::Parse(text, "UI/Deep.json");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "UI/Deep.json:1:" + std::to_string(at + 1) +
                                             ": object 'nn/nn/nn/leaf': unknown layer \"Deep\" (at "
                                             "/children/0/children/0/children/0/layer)");
    }
}

TEST(TemplateParse, BrokenJsonNamesTheFile) {
    try {
        Template::Parse("{\"name\": ", "UI/Broken.json");
        FAIL();
    } catch (const std::runtime_error& e) {
        // rfind with position 0 tests for a prefix, so the parser's own wording after it is left
        // open. The text has 9 characters, and column 10 is the place just after its end, where a
        // value was expected.
        EXPECT_EQ(std::string(e.what()).rfind("UI/Broken.json:1:10: not valid JSON: ", 0), 0u)
            << e.what();
    }
}

TEST_F(Templates, AuthoredButtonCallsRunOnClick) {
    // Label and Badge are siblings of the button, not below it, so a "ref" path is followed from
    // the top of the template and not from the object that holds the component.
    GameObject& o = Make(R"({"name": "Root", "children": [
      {"name": "Button", "components": [{"type": "Image"}, {"type": "Button", "onClick": [
        {"target": {"ref": "Label"}, "call": "SetText", "value": "done"},
        {"target": {"ref": "Badge"}, "call": "ToggleActive"}]}]},
      {"name": "Label", "components": [{"type": "Text"}]},
      {"name": "Badge", "active": false}]})");
    auto* button = o.Find("Button")->GetComponent<Engine::Button>();
    button->Press();
    EXPECT_EQ(o.Find("Label")->GetComponent<Engine::Text>()->GetText(), "done");
    EXPECT_TRUE(o.Find("Badge")->ActiveSelf());
    // One press runs both calls. The second press sets the same text again, but the toggle puts
    // Badge back to inactive, which shows that the calls run on every press.
    button->Press();
    EXPECT_FALSE(o.Find("Badge")->ActiveSelf());
}

// A data folder of the test's own, for resources and stage scenes.
class OwnData : public ::testing::Test {
protected:
    // The process id in the folder's name keeps test processes running side by side out of each
    // other's files. Tests in one process use the same name in turn, which works because the
    // destructor removes the folder. The files are written before the assets path points at them,
    // and the cache is cleared so that nothing loaded earlier answers for them.
    OwnData() {
        dir = std::filesystem::temp_directory_path() / ("stories-ui-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "Stages");
        std::filesystem::create_directories(dir / "Texts");
        Write("Texts/hello.txt", "Hello");
        Write("Stages/Park.json", R"({"roots": [{"name": "Tree"}, {"name": "Bench", "components": [
            {"type": "SpriteRenderer", "sortingOrder": 3}]}]})");
        Engine::SetAssetsPath(dir);
        Engine::Resources::ClearCache(world);
    }
    // Undoes the constructor's work: the assets path is global, so it is reset before the folder
    // it names is removed.
    ~OwnData() override {
        Engine::Resources::ClearCache(world);
        Engine::SetAssetsPath({});
        std::filesystem::remove_all(dir);
    }
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the next load. It does not create folders: a test that writes outside Stages and
    // Texts has to create the folder first.
    void Write(const std::string& path, const std::string& text) {
        std::ofstream(dir / path) << text;
    }
    std::filesystem::path dir;
    Engine::World world;
};

TEST_F(OwnData, ResourcesLoadByPathWithoutExtension) {
    auto text = Engine::Resources::Load<Engine::TextAsset>(world, "Texts/hello");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text(), "Hello");
    // Compares pointers, not texts: the second load must hand back the same object.
    EXPECT_EQ(Engine::Resources::Load<Engine::TextAsset>(world, "Texts/hello"), text);  // cached
    EXPECT_EQ(Engine::Resources::Load<Engine::TextAsset>(world, "Texts/missing"), nullptr);
    EXPECT_EQ(Engine::Resources::Load<Engine::Template>(world, "Stages/Park")->Roots().size(), 2u);
    // Paths may not leave the data folder.
    std::string outside = "outside-" + dir.filename().string();
    // The file really exists beside the data folder, so the null result below comes from refusing
    // the path and not from a missing file. The process id is part of this name too.
    Write("../" + outside + ".txt", "secret");
    EXPECT_EQ(Engine::Resources::Load<Engine::TextAsset>(world, "../" + outside), nullptr);
    // An absolute path is refused even though it leads to a file inside the data folder. Joining a
    // folder with an absolute path yields the absolute path alone, so checking for ".." would not
    // be enough.
    EXPECT_EQ(Engine::Resources::Load<Engine::TextAsset>(world, (dir / "Texts/hello").string()),
              nullptr);
    // Lies outside dir, so the destructor's remove_all would not reach it.
    std::filesystem::remove(dir.parent_path() / (outside + ".txt"));
}

// A template read again after its file changed (the cache dropped, as a released
// container or a reload drops it) is copied as it now reads, never as it was.
TEST_F(OwnData, ATemplateReadAgainAfterItsFileChangedIsCopiedAsItNowReads) {
    std::filesystem::create_directories(dir / "UI");
    Write("UI/Card.json", R"({"name": "Card", "children": [
        {"name": "Title", "components": [{"type": "Text", "text": "old", "fontSize": 20}]}]})");
    auto first = Engine::Resources::Load<Template>(world, "UI/Card");
    ASSERT_TRUE(first);
    GameObject& before = Engine::Instantiate(world, *first);
    ASSERT_NE(before.Find("Title"), nullptr);
    EXPECT_EQ(before.Find("Title")->GetComponent<Engine::Text>()->GetText(), "old");

    // The new text moves Title from the first to the second place and puts another kind of object
    // before it, so a copy made by the old layout would show in the names, the active state or the
    // components, not just in the text.
    Write("UI/Card.json", R"({"name": "Card", "children": [
        {"name": "Heading", "active": false, "components": [{"type": "Image"}]},
        {"name": "Title", "components": [{"type": "Text", "text": "new", "fontSize": 30}]}]})");
    // The test's own pointer has to go first; while it is held, the template is still in use and
    // UnloadUnused has no reason to drop it.
    first.reset();
    Engine::Resources::UnloadUnused(world);
    auto second = Engine::Resources::Load<Template>(world, "UI/Card");
    ASSERT_TRUE(second);
    GameObject& after = Engine::Instantiate(world, *second);
    ASSERT_EQ(after.ChildCount(), 2u);
    EXPECT_EQ(after.Child(0).Name(), "Heading");
    EXPECT_FALSE(after.Child(0).ActiveSelf());
    EXPECT_NE(after.Child(0).GetComponent<Engine::Image>(), nullptr);
    Engine::Text* title = after.Find("Title")->GetComponent<Engine::Text>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetText(), "new");
    EXPECT_EQ(title->FontSize(), 30);
    // The first copy keeps what it was made with.
    EXPECT_EQ(before.Find("Title")->GetComponent<Engine::Text>()->GetText(), "old");
}

TEST_F(OwnData, SpriteSidecarWithAByteOrderMarkReadsLikeOneWithout) {
    std::filesystem::create_directories(dir / "Sprites");
    std::filesystem::copy_file(std::filesystem::path(STORIES_DATA_DIR) / "Sprites/Panel.png",
                               dir / "Sprites/Panel.png");
    // The settings file shares the picture's path, with ".sprite.json" in place of ".png". The
    // values differ from one another, so a mixed-up order shows: the last border number is the
    // top. 0.25 is exact as a float, which allows the plain comparison.
    Write("Sprites/Panel.sprite.json",
          "\xEF\xBB\xBF{\"pivot\": [0.25, 1], \"pixelsPerUnit\": 50, \"border\": [1, 2, 3, 4]}");
    auto sprite = Engine::Resources::Load<Engine::Sprite>(world, "Sprites/Panel");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->Pivot().x, 0.25f);
    EXPECT_EQ(sprite->PixelsPerUnit(), 50.f);
    EXPECT_EQ(sprite->GetBorder().top, 4.f);
}

// A world that draws nothing reads only a picture's header when it loads it, and
// its pixels when something first asks for them: the same sprite as a full read.
TEST_F(OwnData, APictureOnDemandIsDecodedWhenItsPixelsAreFirstRead) {
    std::filesystem::create_directories(dir / "Sprites");
    std::filesystem::copy_file(std::filesystem::path(STORIES_DATA_DIR) / "Sprites/Panel.png",
                               dir / "Sprites/Panel.png");
    // Read straight from the folder, without the world and its on-demand setting, to have a fully
    // decoded picture to compare with.
    auto full = Engine::Resources::Read<Engine::Sprite>(dir, "Sprites/Panel");
    ASSERT_TRUE(full);
    Engine::ResourceCache::Of(world).SetPicturesOnDemand(true);
    auto later = Engine::Resources::Load<Engine::Sprite>(world, "Sprites/Panel");
    ASSERT_TRUE(later);
    const Engine::Picture& picture = later->GetPicture();
    EXPECT_FALSE(picture.Decoded());
    EXPECT_EQ(picture.Width(), full->GetPicture().Width());
    EXPECT_EQ(picture.Height(), full->GetPicture().Height());
    EXPECT_EQ(later->PixelRect().width, full->PixelRect().width);
    EXPECT_EQ(later->PixelRect().height, full->PixelRect().height);
    EXPECT_FALSE(picture.Decoded()) << "the size alone decodes nothing";
    // Two opposite corners and the middle. The first PixelAt triggers the decoding, and the
    // corners would show rows or columns that are shifted or turned over.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{picture.Width() / 2, picture.Height() / 2},
                        std::pair{picture.Width() - 1, picture.Height() - 1}}) {
        EXPECT_TRUE(picture.PixelAt(x, y) == full->GetPicture().PixelAt(x, y)) << x << "," << y;
    }
    EXPECT_TRUE(picture.Decoded());
}

// What is no picture at all is refused when it loads, as without on-demand; a
// picture whose header is sound but whose pixels are not is logged with its file
// when first read, and is then transparent at its size instead of a crash.
TEST_F(OwnData, APictureOnDemandThatCannotBeDecodedIsRefusedOrLoggedWithItsFile) {
    Engine::ResourceCache::Of(world).SetPicturesOnDemand(true);
    Write("Texts/broken.png", "not a picture");
    EXPECT_THROW(Engine::Resources::Load<Engine::Sprite>(world, "Texts/broken"),
                 std::runtime_error);

    std::ifstream in(std::filesystem::path(STORIES_DATA_DIR) / "Sprites/Panel.png",
                     std::ios::binary);
    // A PNG signature takes 8 bytes and the IHDR chunk 25: 4 for the length, 4 for the type, 13 of
    // data and 4 for the checksum. That is enough to know the size, while the text appended below
    // is no valid pixel data.
    std::string header(33, '\0');  // the signature and the IHDR chunk
    in.read(header.data(), static_cast<std::streamsize>(header.size()));
    Write("Texts/cut.png", header + "no pixels follow");
    auto sprite = Engine::Resources::Load<Engine::Sprite>(world, "Texts/cut");
    ASSERT_TRUE(sprite);
    std::vector<std::string> errors;
    // Listening starts after the load, so the one error counted below comes from the first read of
    // a pixel.
    auto listening = Engine::Log::Listen([&](Engine::LogLevel level, const std::string& text) {
        if (level == Engine::LogLevel::Error) {
            errors.push_back(text);
        }
    });
    EXPECT_TRUE(sprite->GetPicture().PixelAt(1, 1) == Engine::Color::Clear());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find((dir / "Texts/cut.png").string() + ": not a readable picture"),
              std::string::npos)
        << errors[0];
    // The cut file carries the header of the real Panel picture, so its width must still be that
    // picture's after decoding has failed.
    EXPECT_EQ(sprite->GetPicture().Width(),
              Engine::Resources::Read<Engine::Sprite>(std::filesystem::path(STORIES_DATA_DIR),
                                                      "Sprites/Panel")
                  ->GetPicture()
                  .Width());
}

struct BadSidecar {
    // Becomes part of the test's name, so it must be unique among the cases and hold only letters,
    // digits and underscores.
    const char* name;
    const char* text;
    const char* message;  // after the file's name
};

class SpriteSidecarErrors : public OwnData, public ::testing::WithParamInterface<BadSidecar> {};

TEST_P(SpriteSidecarErrors, NameTheFileAndThePlace) {
    std::filesystem::create_directories(dir / "Sprites");
    std::filesystem::copy_file(std::filesystem::path(STORIES_DATA_DIR) / "Sprites/Panel.png",
                               dir / "Sprites/Panel.png");
    // The picture beside it is sound, so the error can only come from the sidecar's text.
    Write("Sprites/Panel.sprite.json", GetParam().text);
    try {
        Engine::Resources::Load<Engine::Sprite>(world, "Sprites/Panel");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  (dir / "Sprites/Panel.sprite.json").string() + GetParam().message);
    }
}

// Places are counted as for templates: the text "3" starts at column 19 and is item 2 of the
// border, counted from 0. When the whole file is of the wrong kind, the message has no path at the
// end.
INSTANTIATE_TEST_SUITE_P(
    Files, SpriteSidecarErrors,
    ::testing::Values(BadSidecar{"BorderOfText", R"({"border": [1, 2, "3", 4]})",
                                 ":1:19: expected a number, found a text (at /border/2)"},
                      BadSidecar{"BorderTooShort", R"({"border": [1, 2]})",
                                 ":1:12: expected four numbers (at /border)"},
                      BadSidecar{"PivotBeyondAFloat", R"({"pivot": [1e39, 0]})",
                                 ":1:12: the number is beyond the range of a float (at /pivot/0)"},
                      BadSidecar{"NoPixelsPerUnit", R"({"pixelsPerUnit": 0})",
                                 ":1:19: pixels per unit are more than 0 (at /pixelsPerUnit)"},
                      BadSidecar{"NotAnObject", "[]", ":1:1: expected an object, found an array"}),
    [](const auto& info) { return std::string(info.param.name); });

// Loads without pictures on demand, so the file is refused during the load itself. Only the start
// of the message is fixed, with the full path of the file.
TEST_F(OwnData, BrokenResourcesRaiseWithTheFileName) {
    Write("Texts/broken.png", "not a picture");
    try {
        Engine::Resources::Load<Engine::Sprite>(world, "Texts/broken");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind(
                      (dir / "Texts/broken.png").string() + ": not a readable picture", 0),
                  0u)
            << e.what();
    }
}

// The request is passed by value, so the suspended routine keeps it alive. The text, the frame
// number and the world are references and must outlive the routine's last step. A load that found
// nothing gives "(none)", which tells it apart from a routine that never resumed and left the text
// empty.
Engine::Routine AwaitLoad(std::shared_ptr<Engine::ResourceRequest<Engine::TextAsset>> request,
                          std::string& out, std::uint64_t& frame, Engine::World& world) {
    co_await std::static_pointer_cast<Engine::AsyncOperation>(request);
    out = request->Asset() ? request->Asset()->Text() : "(none)";
    frame = world.GetTime().frameCount;
}

TEST_F(OwnData, AsynchronousLoadCompletesInALaterFrameForAWaitingRoutine) {
    auto request = Engine::Resources::LoadAsync<Engine::TextAsset>(world, "Texts/hello");
    EXPECT_FALSE(request->IsDone());
    std::string text;
    std::uint64_t frame = 0;
    world.Routines().Start(AwaitLoad(request, text, frame, world));
    world.Frame();
    EXPECT_TRUE(request->IsDone());
    // The first frame completes the request; the further ones give the waiting routine time to
    // resume and store its results.
    world.RunFrames(2);
    EXPECT_EQ(text, "Hello");
    // The variable starts at 0, so this fails if the routine did not get past its wait or resumed
    // before any frame was counted.
    EXPECT_GE(frame, 1u);
    auto missing = Engine::Resources::LoadAsync<Engine::TextAsset>(world, "Texts/none");
    world.RunFrames(2);
    // A missing file still ends the request, with a null asset, so a routine waiting for it is not
    // left hanging.
    EXPECT_TRUE(missing->IsDone());
    EXPECT_EQ(missing->Asset(), nullptr);
}

TEST_F(OwnData, StageScenesLoadAdditivelyAndUnloadByName) {
    Engine::RegisterTemplateScene(world, "Park", "Stages/Park");
    world.CreateObject("UIRoot");
    Engine::Scene& park = world.LoadScene("Park", Engine::LoadSceneMode::Additive);
    // Each entry of the template's "roots" becomes a root object of the scene, here Tree and
    // Bench.
    EXPECT_EQ(park.RootCount(), 2u);
    EXPECT_NE(park.Find("Bench"), nullptr);
    EXPECT_EQ(park.Find("Bench")->GetComponent<Engine::SpriteRenderer>()->SortingOrder(), 3);
    EXPECT_NE(world.Find("UIRoot"), nullptr);  // the first scene stays
    // Loading additively does not change the active scene, so objects created afterwards do not
    // end up in Park by accident.
    EXPECT_EQ(world.ActiveScene().Name(), "Main");
    EXPECT_TRUE(world.UnloadScene("Park"));
    // No frame runs between the unload and this check: the scene's objects can no longer be found
    // as soon as UnloadScene returns.
    EXPECT_EQ(world.Find("Bench"), nullptr);
    EXPECT_NE(world.Find("UIRoot"), nullptr);
    // Asynchronously, too.
    auto op = world.LoadSceneAsync("Park", Engine::LoadSceneMode::Additive);
    world.Frame();
    EXPECT_TRUE(op->IsDone());
    EXPECT_NE(world.Find("Tree"), nullptr);
}

TEST_F(OwnData, SceneOfAMissingTemplateFailsToLoad) {
    // Registering only notes the name and path and does not fail for a missing file; the template
    // is looked up when the scene is loaded.
    Engine::RegisterTemplateScene(world, "Lake", "Stages/Lake");
    EXPECT_THROW(world.LoadScene("Lake", Engine::LoadSceneMode::Additive), std::invalid_argument);
}

}  // namespace

namespace {

TEST(Curves, AuthoredKeysEvaluateSmoothlyAndHoldAtTheEnds) {
    Engine::World world;
    auto json = Engine::JsonValue::Parse(R"({"speed": [[0, 0], [0.5, 1], [1, 0]],
                                             "line": [[0, 0, 2, 2], [1, 2, 2, 2]], "bad": [[0]]})",
                                         "c.json");
    // The messages take their file name from this context, not from the name given to the JSON
    // parser, which is why the error below says "UI/Carousel.json" and not "c.json".
    Engine::InstanceContext context{nullptr, "UI/Carousel.json"};
    Engine::TemplateSettings s(json, context, "object 'Item', component Carousel");
    auto speed = s.Curve("speed");
    // Before the first key and after the last one the curve keeps that key's value: -1 gives 0
    // from the key at 0, and 2 gives 0 from the key at 1.
    EXPECT_FLOAT_EQ(speed.Evaluate(-1), 0);
    EXPECT_FLOAT_EQ(speed.Evaluate(0.5f), 1);
    EXPECT_FLOAT_EQ(speed.Evaluate(2), 0);
    EXPECT_GT(speed.Evaluate(0.25f), 0.5f);  // smooth keys bulge above the straight line
    // The keys are symmetric around 0.5, so the slopes chosen for them must be as well, and points
    // equally far from the middle agree.
    EXPECT_NEAR(speed.Evaluate(0.25f), speed.Evaluate(0.75f), 1e-6);
    auto line = s.Curve("line");
    for (float t : {0.1f, 0.3f, 0.9f}) {
        EXPECT_NEAR(line.Evaluate(t), 2 * t, 1e-5);
    }
    // An absent setting is not an error and gives an empty curve; only a value of the wrong form,
    // such as the key with a single number below, raises one.
    EXPECT_TRUE(s.Curve("missing").Empty());
    try {
        s.Curve("bad");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(),
                     "UI/Carousel.json: object 'Item', component Carousel: \"bad\" is not a curve: "
                     "a list of "
                     "keys [time, value] or [time, value, in, out]");
    }
}

}  // namespace
