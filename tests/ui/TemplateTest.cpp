// Templates, the component registry, stage scenes and built-in resources.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
    bool settingsSeenInAwake = false;
    void Awake() override { settingsSeenInAwake = !name.empty() && button != nullptr; }
};

class Templates : public UiTest::BundledData {
protected:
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
    GameObject& Make(const std::string& json, GameObject* parent = nullptr,
                     Engine::InstantiateOptions o = {}) {
        kept.push_back(Template::Parse(json, "UI/Test.json"));
        return Engine::Instantiate(world, *kept.back(), parent, o);
    }
    Engine::World world;
    std::vector<std::shared_ptr<Template>> kept;
};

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
    EXPECT_TRUE(s->settingsSeenInAwake);
    EXPECT_EQ(s->button, w.Find("Body/Button"));
    EXPECT_EQ(s->label->GetText(), "Привет");
    ASSERT_EQ(s->tails.size(), 2u);
    EXPECT_EQ(s->tails[0].first, "think");
    EXPECT_EQ(s->tails[0].second->Name(), "Sprites/Circle");
    EXPECT_EQ(s->colours[1].second, Engine::Color::FromBytes(0x33, 0x66, 0xFF, 0x80));
    EXPECT_EQ(s->parts[0].second->Name(), "Gallery");
    // Every object has a rectangle; the copy's components are found as usual.
    EXPECT_NE(w.Find("Body")->GetComponent<Engine::RectTransform>(), nullptr);
    EXPECT_NE(w.GetComponentInChildren<Engine::Button>(), nullptr);
    EXPECT_NE(w.GetComponentInChildren<Engine::Text>(true), nullptr);
}

TEST_F(Templates, AnInactiveCopyWakesWhenActivated) {
    GameObject& w = Make(kWindow, nullptr, {.active = false});
    auto* s = w.GetComponent<Speaker>();
    EXPECT_FALSE(w.ActiveSelf());
    EXPECT_FALSE(s->settingsSeenInAwake);
    w.SetActive(true);
    EXPECT_TRUE(s->settingsSeenInAwake);
}

TEST_F(Templates, CopiesAreIndependent) {
    GameObject& a = Make(kWindow);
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
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "UI/Test.json: object 'A': unknown component kind 'Teleporter' skipped");
}

struct BadSettings {
    const char* json;
    const char* message;
};
class TemplateSettingErrors : public Templates,
                              public ::testing::WithParamInterface<BadSettings> {};

TEST_P(TemplateSettingErrors, NameFileObjectAndFieldAndLeaveNothingBehind) {
    GameObject& parent = world.CreateObject("parent");
    try {
        Make(GetParam().json, &parent);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
    EXPECT_EQ(parent.ChildCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, TemplateSettingErrors,
    ::testing::Values(
        BadSettings{
            R"({"name": "A", "components": [{"type": "Image", "color": "pink"}]})",
            "UI/Test.json: object 'A', component Image: \"color\" is not a colour (\"#RRGGBB\", "
            "\"#RRGGBBAA\" or [r, g, b, a] from 0 to 1)"},
        BadSettings{
            R"({"name": "A", "components": [{"type": "Image", "sprite": "Sprites/Missing"}]})",
            "UI/Test.json: object 'A', component Image: \"sprite\" names the sprite "
            "\"Sprites/Missing\", "
            "which the bundled data does not have"},
        BadSettings{
            R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Text", "fontSize": "big"}]}]})",
            "UI/Test.json: object 'A/B', component Text: \"fontSize\" is not a number"},
        BadSettings{
            R"({"name": "A", "components": [{"type": "Speaker", "button": {"ref": "Nope"}}]})",
            "UI/Test.json: object 'A', component Speaker: \"button\" refers to \"Nope\", which is "
            "not "
            "below 'A'"},
        BadSettings{R"({"name": "A", "components": [{"type": "Speaker", "label": {"ref": "."}}]})",
                    "UI/Test.json: object 'A', component Speaker: \"label\" refers to 'A', which "
                    "has no such "
                    "component"},
        BadSettings{R"({"name": "A", "components": [{"type": "Image", "imageType": "Tiled"}]})",
                    "UI/Test.json: object 'A', component Image: \"imageType\" is not one of "
                    "Simple, Sliced, Filled"},
        BadSettings{R"({"name": "A", "components": [{"type": "Speaker", "colours": {"x": 3}}]})",
                    "UI/Test.json: object 'A', component Speaker: \"colours\" holds a value that "
                    "is not a colour"}),
    [](const auto& info) { return TestCases::MessageName(info.index, info.param.message); });

struct BadTemplate {
    const char* json;
    const char* message;
};
class TemplateParseErrors : public ::testing::TestWithParam<BadTemplate> {};

TEST_P(TemplateParseErrors, NameTheFileAndThePlace) {
    try {
        Template::Parse(GetParam().json, "UI/Bad.json");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, TemplateParseErrors,
    ::testing::Values(BadTemplate{"[1, 2]", "UI/Bad.json: a template is an object"},
                      BadTemplate{R"({"name": "A", "layer": "Water"})",
                                  "UI/Bad.json: object 'A': unknown layer \"Water\""},
                      BadTemplate{R"({"name": "A", "components": [{"color": "#FFFFFF"}]})",
                                  "UI/Bad.json: object 'A': component 0 has no \"type\" text"},
                      BadTemplate{R"({"name": "A", "children": [{"name": "B", "active": 1}]})",
                                  "UI/Bad.json: object 'A/B': \"active\" is not true or false"},
                      BadTemplate{R"({"roots": []})",
                                  "UI/Bad.json: \"roots\" is not a list of objects"}),
    [](const auto& info) { return TestCases::MessageName(info.index, info.param.message); });

TEST(TemplateParse, BrokenJsonNamesTheFile) {
    try {
        Template::Parse("{\"name\": ", "UI/Broken.json");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("UI/Broken.json:1:10: not valid JSON: ", 0), 0u)
            << e.what();
    }
}

TEST_F(Templates, AuthoredButtonCallsRunOnClick) {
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
    button->Press();
    EXPECT_FALSE(o.Find("Badge")->ActiveSelf());
}

// A data folder of the test's own, for resources and stage scenes.
class OwnData : public ::testing::Test {
protected:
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
    ~OwnData() override {
        Engine::Resources::ClearCache(world);
        Engine::SetAssetsPath({});
        std::filesystem::remove_all(dir);
    }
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
    EXPECT_EQ(Engine::Resources::Load<Engine::TextAsset>(world, "Texts/hello"), text);  // cached
    EXPECT_EQ(Engine::Resources::Load<Engine::TextAsset>(world, "Texts/missing"), nullptr);
    EXPECT_EQ(Engine::Resources::Load<Engine::Template>(world, "Stages/Park")->Roots().size(), 2u);
    // Paths may not leave the data folder.
    std::string outside = "outside-" + dir.filename().string();
    Write("../" + outside + ".txt", "secret");
    EXPECT_EQ(Engine::Resources::Load<Engine::TextAsset>(world, "../" + outside), nullptr);
    EXPECT_EQ(Engine::Resources::Load<Engine::TextAsset>(world, (dir / "Texts/hello").string()),
              nullptr);
    std::filesystem::remove(dir.parent_path() / (outside + ".txt"));
}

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
    world.RunFrames(2);
    EXPECT_EQ(text, "Hello");
    EXPECT_GE(frame, 1u);
    auto missing = Engine::Resources::LoadAsync<Engine::TextAsset>(world, "Texts/none");
    world.RunFrames(2);
    EXPECT_TRUE(missing->IsDone());
    EXPECT_EQ(missing->Asset(), nullptr);
}

TEST_F(OwnData, StageScenesLoadAdditivelyAndUnloadByName) {
    Engine::RegisterTemplateScene(world, "Park", "Stages/Park");
    world.CreateObject("UIRoot");
    Engine::Scene& park = world.LoadScene("Park", Engine::LoadSceneMode::Additive);
    EXPECT_EQ(park.RootCount(), 2u);
    EXPECT_NE(park.Find("Bench"), nullptr);
    EXPECT_EQ(park.Find("Bench")->GetComponent<Engine::SpriteRenderer>()->SortingOrder(), 3);
    EXPECT_NE(world.Find("UIRoot"), nullptr);  // the first scene stays
    EXPECT_EQ(world.ActiveScene().Name(), "Main");
    EXPECT_TRUE(world.UnloadScene("Park"));
    EXPECT_EQ(world.Find("Bench"), nullptr);
    EXPECT_NE(world.Find("UIRoot"), nullptr);
    // Asynchronously, too.
    auto op = world.LoadSceneAsync("Park", Engine::LoadSceneMode::Additive);
    world.Frame();
    EXPECT_TRUE(op->IsDone());
    EXPECT_NE(world.Find("Tree"), nullptr);
}

TEST_F(OwnData, SceneOfAMissingTemplateFailsToLoad) {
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
    Engine::InstanceContext context{nullptr, "UI/Carousel.json"};
    Engine::TemplateSettings s(json, context, "object 'Item', component Carousel");
    auto speed = s.Curve("speed");
    EXPECT_FLOAT_EQ(speed.Evaluate(-1), 0);
    EXPECT_FLOAT_EQ(speed.Evaluate(0.5f), 1);
    EXPECT_FLOAT_EQ(speed.Evaluate(2), 0);
    EXPECT_GT(speed.Evaluate(0.25f), 0.5f);  // smooth keys bulge above the straight line
    EXPECT_NEAR(speed.Evaluate(0.25f), speed.Evaluate(0.75f), 1e-6);
    auto line = s.Curve("line");
    for (float t : {0.1f, 0.3f, 0.9f}) {
        EXPECT_NEAR(line.Evaluate(t), 2 * t, 1e-5);
    }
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
