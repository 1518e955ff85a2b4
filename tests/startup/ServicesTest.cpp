// The service container: one setter per property, two views of the same services,
// ownership of what it is given, and its part as the executor's environment.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "framework/common/FrameEventProvider.h"
#include "framework/execution/Executor.h"
#include "framework/startup/Services.h"
#include "logic/SaveFile.h"
#include "scheme/StoryScheme.h"
#include "tests/support/AudioDoubles.h"

namespace {

namespace fs = std::filesystem;
using Stories::Startup::ILogicServices;
using Stories::Startup::IViewServices;
using Stories::Startup::Services;
using Vesk::Common::Action;
using Vesk::Common::FrameEventProvider;
using Vesk::Execution::ExecuteCreator;

// Services that note when they are freed.
struct Freed {
    // Names are appended by the fakes' destructors, so the vector keeps the order in which the
    // services were freed.
    std::vector<std::string> names;
};

class FakeUI final : public Stories::UI::IUIService {
public:
    // The fake keeps a reference to the record and writes to it in its destructor, so a test must
    // declare Freed before the Services that own the fake.
    FakeUI(Freed& freed, std::string name) : _freed(freed), _name(std::move(name)) {}
    ~FakeUI() override { _freed.names.push_back(_name); }

    Engine::Subscription AddViewShown(ShownHandler) override { return {}; }
    Engine::Subscription AddViewHidden(HiddenHandler) override { return {}; }
    // There is no facade object to return by reference, so a call throws. The tests here compare
    // the service's address and its lifetime and do not need the facade.
    Vesk::UI::IUIFacade& Interface() override { throw std::logic_error("no facade"); }
    int GetTotalUICount() override { return 0; }
    void SetEnable(bool) override {}
    bool IsViewShown(const Vesk::UI::TypeId&) override { return false; }
    bool IsShown(const Vesk::UI::TypeId&) override { return false; }
    bool TryBackAllPersistent() override { return false; }
    bool TryBackCurentScreen() override { return false; }
    bool TryBackCurentOverlay() override { return false; }
    void ReturnToFirstScreen() override {}

private:
    Freed& _freed;
    std::string _name;
};

class FakeAudio final : public Tests::SilentAudio {
public:
    explicit FakeAudio(Freed& freed) : _freed(freed) {}
    ~FakeAudio() override { _freed.names.push_back("audio"); }

private:
    Freed& _freed;
};

struct UnsetCase {
    const char* property;
    // Calls the getter and drops the result, because the test is about the exception and not the
    // value.
    std::function<void(Services&)> read;
};

// GoogleTest finds this by argument-dependent lookup and prints the property name for a failing
// case instead of the raw bytes of the struct.
void PrintTo(const UnsetCase& c, std::ostream* out) {
    *out << c.property;
}

class UnsetPropertyTest : public ::testing::TestWithParam<UnsetCase> {};

TEST_P(UnsetPropertyTest, NamesItselfAndItsSetter) {
    Services services;
    try {
        GetParam().read(services);
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        // The leading space makes the property match as a whole word. Without it "Resources is not
        // set" would also be found in a message about UIResources.
        EXPECT_NE(
            std::string(e.what()).find(std::string(" ") + GetParam().property + " is not set"),
            std::string::npos)
            << e.what();
    }
}

// The last argument turns the property into the test's name, so properties must be unique and made
// of characters that GoogleTest accepts in a name.
INSTANTIATE_TEST_SUITE_P(
    Properties, UnsetPropertyTest,
    ::testing::Values(UnsetCase{"UpdateProvider", [](Services& s) { s.UpdateProvider(); }},
                      UnsetCase{"UI", [](Services& s) { s.UI(); }},
                      UnsetCase{"Cameras", [](Services& s) { s.Cameras(); }},
                      UnsetCase{"Resources", [](Services& s) { s.Resources(); }},
                      UnsetCase{"UIResources", [](Services& s) { s.UIResources(); }},
                      UnsetCase{"AudioController", [](Services& s) { s.AudioController(); }},
                      UnsetCase{"Config", [](Services& s) { s.Config(); }},
                      UnsetCase{"Statistics", [](Services& s) { s.Statistics(); }},
                      UnsetCase{"Logic", [](Services& s) { s.Logic(); }},
                      UnsetCase{"Executor", [](Services& s) { s.Executor(); }},
                      UnsetCase{"SceneController", [](Services& s) { s.SceneController(); }},
                      UnsetCase{"SceneInitializer", [](Services& s) { s.SceneInitializer(); }},
                      UnsetCase{"BackButtonHandler", [](Services& s) { s.BackButtonHandler(); }}),
    [](const ::testing::TestParamInfo<UnsetCase>& info) { return info.param.property; });

TEST(ServicesTest, BothViewsHandOutTheSameServices) {
    Freed freed;
    Services services;
    services.SetUI(std::make_unique<FakeUI>(freed, "ui"));
    services.SetAudioController(std::make_unique<FakeAudio>(freed));
    ILogicServices& logic = services;
    IViewServices& view = services;
    // Comparing addresses proves that both interfaces lead to one object and not to two equal
    // ones.
    EXPECT_EQ(&logic.UI(), &view.UI());
    EXPECT_EQ(&logic.AudioController(), &view.AudioController());
    // The container is the environment that scenarios and start-up steps receive.
    Vesk::Common::IEnvironmental& environment = services;
    // A cast across from one base of the container to another. It gives null if the object behind
    // the environment does not also implement ILogicServices.
    EXPECT_EQ(dynamic_cast<ILogicServices*>(&environment), &logic);
}

TEST(ServicesTest, OwnsWhatItIsGivenAndFreesTheOldServiceWhenOneIsSetAgain) {
    Freed freed;
    {
        Services services;
        services.SetUI(std::make_unique<FakeUI>(freed, "first"));
        services.SetAudioController(std::make_unique<FakeAudio>(freed));
        // Replacing the UI must destroy the first one at once, while the container is still alive;
        // the next line checks this before the scope ends.
        services.SetUI(std::make_unique<FakeUI>(freed, "second"));
        EXPECT_EQ(freed.names, (std::vector<std::string>{"first"}));
    }
    // Stops the test on a short list, since the sort below steps past the first element.
    ASSERT_EQ(freed.names.size(), 3u);
    // The order in which the container frees its remaining services is left open. Sorting the tail
    // puts "audio" before "second" whichever went first, while "first" stays in its place.
    std::sort(freed.names.begin() + 1, freed.names.end());
    EXPECT_EQ(freed.names, (std::vector<std::string>{"first", "audio", "second"}));
}

// A logic over the logic tests' small story, with its own folder.
class ServicesLogicTest : public ::testing::Test {
protected:
    ServicesLogicTest() {
        // The process id separates test processes running side by side, and the counter separates
        // the fixtures within one process.
        folder = fs::temp_directory_path() /
                 ("stories-startup-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
        fs::create_directories(folder);
    }
    ~ServicesLogicTest() override {
        // The overload with an error code is used because an exception leaving a destructor would
        // end the process.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // The batch limit is spliced into the JSON as text, so MakeConfig(100) ends in
    // "maxBatchCommands": 100}. The tests below expect the save under the name save_1.json.
    static Stories::Configuration::Config MakeConfig(int maxBatchCommands) {
        return Stories::Configuration::Config::FromJson(
            R"({"statePath": "save_{0}.json", "stateVersion": 1, "maxBatchCommands": )" +
                std::to_string(maxBatchCommands) + "}",
            "test config");
    }
    // The logic is built on the fixture's state and settings. The Services that takes it over is
    // local to the test body, so it is gone before those members are destroyed.
    std::unique_ptr<Stories::Logic::Logic> MakeLogic() {
        return std::make_unique<Stories::Logic::Logic>(
            *state, *settings, Stories::Logic::Data::StoryId("main"), preferences);
    }

    static inline int count = 0;
    fs::path folder;
    std::unique_ptr<Stories::Logic::Settings::GameSettings> settings =
        Stories::Logic::Settings::LoadGameSettings(fs::path(STORIES_TEST_DIR) / ".." / "logic" /
                                                   "fixtures" / "story.json");
    std::unique_ptr<Stories::Logic::StaticGameState> state =
        Stories::Logic::NewState(MakeConfig(1));
    Engine::Preferences preferences{folder / "prefs.json"};
};

TEST_F(ServicesLogicTest, SetLogicNeedsTheConfigurationFirst) {
    Services services;
    // std::invalid_argument derives from std::logic_error, so this line alone would accept either.
    // The next one needs the narrower type, and gets it although the configuration is missing too:
    // the null check comes first.
    EXPECT_THROW(services.SetLogic(MakeLogic(), folder), std::logic_error);
    EXPECT_THROW(services.SetLogic(nullptr, folder), std::invalid_argument);
}

TEST_F(ServicesLogicTest, SetLogicWrapsTheLogicInAFacadeThatReadsTheCurrentConfiguration) {
    Services services;
    services.SetConfig(MakeConfig(100));
    auto logic = MakeLogic();
    // Taken before the move, after which the unique_ptr is null.
    auto* core = logic.get();
    services.SetLogic(std::move(logic), folder);
    EXPECT_EQ(&services.Logic().Core(), core);

    services.Logic().Commands().ChangeName("Anna");
    // Waiting first makes the missing file mean that no save was due, not that one is still being
    // written.
    services.Logic().Saver().Wait();
    EXPECT_FALSE(fs::exists(folder / "save_1.json")) << "one command of a batch of 100";
    // A later configuration replaces the first in place: the facade sees it.
    const auto* before = &services.Config();
    services.SetConfig(MakeConfig(1));
    EXPECT_EQ(&services.Config(), before);
    // With the limit now 1, this single command is enough to cause a save.
    services.Logic().Commands().ChangeName("Maria");
    services.Logic().Saver().Wait();  // the save is written by the saver's writer thread
    EXPECT_TRUE(fs::exists(folder / "save_1.json"));
}

// The container as the executor's environment: a scenario reaches the services.
class ReachesServices final : public Vesk::Execution::Scenario<ILogicServices> {
public:
    // The pointer is not owned, and Run dereferences it, so the environment has to be set before
    // the scenario starts.
    void SetEnvironment(ILogicServices& services) override { _services = &services; }
    Engine::Routine Run(Vesk::Common::IRoutineProvider&) override {
        // The subscription lasts until the routine resumes on the next frame. The second Bind
        // builds a new Action for the same object and method, which is enough to remove the first.
        _services->UpdateProvider().SubscribeUpdate(Action::Bind(this, &ReachesServices::Tick));
        co_await Engine::NextFrame{};
        _services->UpdateProvider().UnSubscribeUpdate(Action::Bind(this, &ReachesServices::Tick));
    }
    void Tick() { ++ticks; }
    int ticks = 0;

private:
    ILogicServices* _services = nullptr;
};

struct Game {
    // Made before the world and dropped after it.
    Services services;
    Engine::World world{std::make_unique<Engine::FixedStepClock>(0.1)};
    // The hub belongs to the world, and this initializer uses the world, so it must stay declared
    // after it.
    FrameEventProvider& hub =
        world.CreateObject("UpdateProvider").AddComponent<FrameEventProvider>();
    Game() {
        services.SetCommon(hub);
        // The hub is what the executor runs on, and the container is passed as the environment its
        // scenarios receive.
        services.SetExecutor(ExecuteCreator::Create<Services>(hub, services));
    }
};

TEST(ServicesRuntimeTest, ScenariosReceiveTheContainerAndRunOnItsWorldOnly) {
    Game first;
    Game second;
    auto scenario = std::make_shared<ReachesServices>();
    first.services.Executor().Execute(scenario);
    second.world.RunFrames(3);
    EXPECT_EQ(scenario->ticks, 0);
    // Three frames give one tick, because the scenario unsubscribes as soon as it resumes.
    first.world.RunFrames(3);
    EXPECT_EQ(scenario->ticks, 1);
}

TEST(ServicesRuntimeTest, TheUpdateProviderIsReportedGoneOnceItsObjectIsDestroyed) {
    Game game;
    EXPECT_EQ(&game.services.UpdateProvider(), &game.hub);
    // No frame runs between this and the read below, so the getter has to notice the loss
    // immediately. Its message differs from the one for a property that was never set.
    game.hub.GetGameObject().Destroy();
    try {
        game.services.UpdateProvider();
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("UpdateProvider is gone"), std::string::npos);
    }
}

TEST(ServicesRuntimeTest, AContainerDroppedAfterItsWorldStopsNothingOnTheFreedHub) {
    auto services = std::make_unique<Services>();
    {
        Engine::World world;
        auto& hub = world.CreateObject("UpdateProvider").AddComponent<FrameEventProvider>();
        services->SetCommon(hub);
        services->SetExecutor(ExecuteCreator::Create<Services>(hub, *services));
        // No frame follows, so the scenario cannot get past its NextFrame and is unfinished when
        // the world goes.
        services->Executor().Execute(std::make_shared<ReachesServices>());
    }
    services.reset();  // the executor's StopAll must not reach the freed hub
}

}  // namespace
