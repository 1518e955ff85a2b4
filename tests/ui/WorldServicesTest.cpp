// Two worlds in one process share nothing of the visual layer: kinds registered
// for templates, behaviour kinds, loaded resources and their data folder, fonts,
// the lists of canvases, cameras and event systems, and the screen size.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Rendering.h"
#include "platform/ui/Text.h"
#include "tests/ui/UiTestSupport.h"

namespace {

namespace fs = std::filesystem;

// A service that records when it goes, and whether the world's objects went first.
struct Witness {
    // The world passed in is ignored, so a witness can be built with one world and installed in
    // another.
    explicit Witness(Engine::World&) {}
    ~Witness() {
        // The flag is optional and null until a test sets it. A flag that is set must outlive the
        // witness, because this destructor writes through it.
        if (gone) {
            *gone = true;
        }
    }
    bool* gone = nullptr;
    int uses = 0;
};

// Uses the witness while its object is destroyed with the world.
struct UsesWitness : Engine::Component {
    bool* sawWitness = nullptr;
    // FindService looks a service up without making it, so a witness that had already gone would
    // give null here and not a fresh instance. The pointer is written unchecked: set sawWitness
    // before the object can be destroyed.
    void OnDestroy() override { *sawWitness = GetWorld().FindService<Witness>() != nullptr; }
};

TEST(WorldServices, AreMadeOnceOnFirstUseAndGoWithTheWorldAfterItsObjects) {
    // Both flags live outside the block, since they are written while the world is torn down at
    // its closing brace.
    bool gone = false, sawWitness = false;
    {
        Engine::World world;
        EXPECT_EQ(world.FindService<Witness>(), nullptr);
        auto& witness = world.Service<Witness>();
        witness.gone = &gone;
        // Asking again must give the same instance: the count raised here is read back below
        // through the first reference, as 1.
        ++world.Service<Witness>().uses;
        EXPECT_EQ(&world.Service<Witness>(), &witness);
        EXPECT_EQ(witness.uses, 1);
        // Nothing destroys this object explicitly, so its OnDestroy runs as part of the world's
        // own teardown.
        world.CreateObject("o").AddComponent<UsesWitness>().sawWitness = &sawWitness;
    }
    EXPECT_TRUE(gone);
    // The flag starts false, so this fails both when the witness went first and when OnDestroy did
    // not run.
    EXPECT_TRUE(sawWitness);
}

TEST(WorldServices, AnInstalledServiceReplacesTheOneInUse) {
    bool firstGone = false, secondGone = false;
    {
        Engine::World world;
        world.Service<Witness>().gone = &firstGone;
        Engine::World other;
        // The witness is built with the other world on purpose: it belongs to the world it is
        // installed in, and the other one must still find none.
        auto& installed = world.InstallService(std::make_unique<Witness>(other));
        installed.gone = &secondGone;
        // The world is still alive at this point, so the old witness went during the installation.
        // References taken to a service before it is replaced are dead afterwards.
        EXPECT_TRUE(firstGone);
        EXPECT_EQ(&world.Service<Witness>(), &installed);
        EXPECT_EQ(other.FindService<Witness>(), nullptr);
    }
    EXPECT_TRUE(secondGone);
}

// Two data folders with the same paths and different contents.
class TwoWorlds : public ::testing::Test {
protected:
    TwoWorlds() {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        base = fs::temp_directory_path() / ("stories-worlds-" + std::to_string(::getpid()));
        for (const char* name : {"a", "b"}) {
            fs::create_directories(base / name / "Texts");
            // The stream is a temporary that closes at the end of the statement, so the text is on
            // disk before a test loads it.
            std::ofstream(base / name / "Texts/hello.txt") << "Hello from " << name;
        }
        a.root = Engine::CreateUIRoot(a.world);
        b.root = Engine::CreateUIRoot(b.world);
        Engine::ResourceCache::Of(a.world).SetRoot(base / "a");
        Engine::ResourceCache::Of(b.world).SetRoot(base / "b");
    }
    // A destructor's body runs before the members are destroyed, so the folders go while both
    // worlds still exist.
    ~TwoWorlds() override { fs::remove_all(base); }
    struct Side {
        Engine::World world;
        Engine::UIRoot root;
    };
    fs::path base;
    Side a, b;
};

// A component kind that is not built in. Its text is filled by the registered setup function,
// which lets the test see that the function ran and not merely that the component was added.
struct Badge : Engine::Component {
    std::string text;
};

TEST_F(TwoWorlds, KindsRegisteredInOneAreUnknownInTheOther) {
    Engine::ComponentRegistry::Of(a.world).Register<Badge>(
        "Badge",
        [](Badge& badge, const Engine::TemplateSettings& s) { badge.text = s.String("text"); });
    EXPECT_TRUE(Engine::ComponentRegistry::Of(a.world).Has("Badge"));
    EXPECT_FALSE(Engine::ComponentRegistry::Of(b.world).Has("Badge"));
    EXPECT_TRUE(Engine::ComponentRegistry::Of(b.world).Has("Image"));  // both have the built-ins

    // Parsing takes no world, so one template can serve both. The kind's name is looked up in the
    // world where the template is instantiated.
    auto source = Engine::Template::Parse(
        R"({"name": "Tag", "components": [{"type": "Badge", "text": "new"}]})", "UI/Tag.json");
    auto& inA = Engine::Instantiate(a.world, *source);
    ASSERT_NE(inA.GetComponent<Badge>(), nullptr);
    EXPECT_EQ(inA.GetComponent<Badge>()->text, "new");
    std::vector<std::string> warnings;
    // Listening starts after the first world has made its object, so the single warning expected
    // below comes from the second.
    auto listen = Engine::Log::Listen([&](Engine::LogLevel level, const std::string& line) {
        if (level == Engine::LogLevel::Warning) {
            warnings.push_back(line);
        }
    });
    auto& inB = Engine::Instantiate(b.world, *source);
    EXPECT_EQ(inB.GetComponent<Badge>(), nullptr);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "UI/Tag.json: object 'Tag': unknown component kind 'Badge' skipped");
}

TEST_F(TwoWorlds, BehaviourKindsAreTheirOwn) {
    // The behaviour does nothing itself; the test is about where its name can be found.
    struct Nothing : Engine::StateMachineBehaviour {};
    Engine::StateBehaviourRegistry::Of(a.world).Register(
        "Nothing", [](const Engine::TemplateSettings&) { return std::make_unique<Nothing>(); });
    EXPECT_NE(Engine::StateBehaviourRegistry::Of(a.world).Find("Nothing"), nullptr);
    EXPECT_EQ(Engine::StateBehaviourRegistry::Of(b.world).Find("Nothing"), nullptr);
}

TEST_F(TwoWorlds, ResourcesComeFromEachWorldsFolderAndCache) {
    // The path is the same for both worlds and leaves out the file's .txt extension; the root set
    // in the fixture decides which text is read.
    auto inA = Engine::Resources::Load<Engine::TextAsset>(a.world, "Texts/hello");
    auto inB = Engine::Resources::Load<Engine::TextAsset>(b.world, "Texts/hello");
    ASSERT_TRUE(inA && inB);
    EXPECT_EQ(inA->Text(), "Hello from a");
    EXPECT_EQ(inB->Text(), "Hello from b");
    EXPECT_EQ(Engine::Resources::Load<Engine::TextAsset>(a.world, "Texts/hello"), inA);  // cached
    // Dropping one world's cache leaves the other's.
    Engine::Resources::ClearCache(a.world);
    // The test still holds inA, so the count covers what the cache keeps and not the assets that
    // are alive.
    EXPECT_EQ(Engine::ResourceCache::Of(a.world).Count(), 0u);
    EXPECT_EQ(Engine::ResourceCache::Of(b.world).Count(), 1u);
    // The file has not changed, so the difference is one of identity: the asset was loaded anew.
    // Holding inA also keeps its address from being reused by the new one.
    EXPECT_NE(Engine::Resources::Load<Engine::TextAsset>(a.world, "Texts/hello"), inA);
    EXPECT_EQ(Engine::Resources::Load<Engine::TextAsset>(b.world, "Texts/hello"), inB);
}

TEST_F(TwoWorlds, FontsAndTheirMetricsAreTheirOwn) {
    // The first world needs real fonts, so it leaves its temporary folder for the bundled data.
    // The second stays in a folder that holds nothing but Texts.
    Engine::ResourceCache::Of(a.world).SetRoot(STORIES_DATA_DIR);
    auto& label = a.world.CreateObject("Label", a.root.object).AddComponent<Engine::Text>();
    label.SetText("Hello");
    // Asking for the layout measures the text, which fills the first world's glyph cache without a
    // frame being run.
    label.GetLayout();
    auto& fontsA = Engine::Fonts::Of(a.world);
    auto& fontsB = Engine::Fonts::Of(b.world);
    EXPECT_NE(&fontsA, &fontsB);
    EXPECT_GT(fontsA.CachedGlyphCount(), 0u);
    EXPECT_EQ(fontsB.CachedGlyphCount(), 0u);
    // The second world's data folder has no fonts: it measures without them.
    EXPECT_NE(fontsA.Get(Engine::FontStyle::Normal, 30), nullptr);
    std::vector<std::string> errors;
    auto listen = Engine::Log::Listen([&](Engine::LogLevel level, const std::string& line) {
        if (level == Engine::LogLevel::Error) {
            errors.push_back(line);
        }
    });
    // A missing font gives null and one error, not an exception. The error must name this world's
    // own Fonts folder, which shows that its root was the one searched.
    EXPECT_EQ(fontsB.Get(Engine::FontStyle::Normal, 30), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find((base / "b" / "Fonts").string()), std::string::npos) << errors[0];
}

TEST_F(TwoWorlds, CanvasesCamerasAndEventSystemsAreListedPerWorld) {
    auto& eventsA = Engine::CreateEventSystem(a.world);
    EXPECT_EQ(Engine::EventSystem::Current(a.world), &eventsA);
    EXPECT_EQ(Engine::EventSystem::Current(b.world), nullptr);
    // Comparing whole lists also catches a canvas that leaked in from the other world, which a
    // search for the expected one would miss.
    EXPECT_EQ(Engine::Canvas::All(a.world), std::vector<Engine::Canvas*>{a.root.canvas});
    EXPECT_EQ(Engine::Canvas::All(b.world), std::vector<Engine::Canvas*>{b.root.canvas});
    EXPECT_EQ(Engine::Camera::All(b.world),
              (std::vector<Engine::Camera*>{b.root.sceneCamera, b.root.uiCamera}));
    // A full-screen target in one world is not hit in the other.
    auto& panel = a.world.CreateObject("Panel", a.root.object);
    // Stretched over the root canvas, the panel covers the point (500, 500) used below.
    Engine::RectTransform::Of(panel).Stretch();
    panel.AddComponent<Engine::Image>();
    // Both worlds run a frame, so the empty result in the second cannot be put down to a frame it
    // did not get.
    a.world.Frame();
    b.world.Frame();
    EXPECT_EQ(Engine::RaycastAll(a.world, {500, 500}).size(), 1u);
    EXPECT_TRUE(Engine::RaycastAll(b.world, {500, 500}).empty());
}

TEST_F(TwoWorlds, ScreenSizeIsEachWorldsOwn) {
    // The display belongs to the first world alone. At 540 by 960 its canvas scale drops to 0.5,
    // while the second world, with no display, keeps the reference size and a scale of 1.
    Engine::HeadlessDisplay display(a.world, 540, 960);
    EXPECT_EQ(Engine::Screen::Size(a.world), (Engine::Vector2{540, 960}));
    EXPECT_EQ(Engine::Screen::Size(b.world), Engine::kReferenceResolution);
    EXPECT_FLOAT_EQ(a.root.canvas->ScaleFactor(), 0.5f);
    EXPECT_FLOAT_EQ(b.root.canvas->ScaleFactor(), 1);
}

}  // namespace
