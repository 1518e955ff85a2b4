// The game's start-up: the task table, the loading screen's progress rising by
// the weights, a whole start-up on the bundled data, a failing task, and the
// progress written when the game is left.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../CaseNames.h"
#include "framework/common/PlayHooks.h"
#include "framework/initialize/InitQueue.h"
#include "framework/initialize/Initializer.h"
#include "framework/startup/StartupTasks.h"
#include "framework/startup/boot/Reloader.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Presentation.h"
#include "scheme/StoryGenerator.h"
#include "ui/framework/IUIService.h"
#include "ui/viewmodels/GameFlow.h"
#include "ui/viewmodels/LoadingScreenModel.h"
#include "ui/viewmodels/StoryInfoScreenModel.h"
#include "ui/viewmodels/TermsOfUseScreenModel.h"

namespace {

namespace fs = std::filesystem;
using Stories::Startup::BootOptions;
using Stories::Startup::Reloader;
using Stories::Startup::Services;

// A data folder of its own, the bundled data, and no reloader left from another
// test; the reloader of the test is released after its world.
class BootTest : public ::testing::Test {
protected:
    BootTest() {
        Reloader::Release();
        fs::remove_all(data);
        fs::create_directories(data);
        Engine::SetPersistentDataPath(data);
        Engine::SetAssetsPath(STORIES_DATA_DIR);
        _logging = Engine::Log::Listen([this](Engine::LogLevel level, const std::string& text) {
            if (level == Engine::LogLevel::Error || level == Engine::LogLevel::Exception) {
                errors.push_back(text);
            } else if (level == Engine::LogLevel::Warning) {
                warnings.push_back(text);
            }
        });
    }
    ~BootTest() override {
        world.reset();
        Reloader::Release();
        Engine::SetPersistentDataPath({});
        std::error_code ec;
        fs::remove_all(data, ec);
    }

    // The first scene as the game's, then the entry; frames until start-up is
    // over (done or failed).
    Reloader& Start(BootOptions options = {}) {
        Engine::CreateUIRoot(*world);
        Engine::CreateEventSystem(*world);
        options.onDone = [this](Services& s) { done = &s; };
        Stories::Startup::Entry::Place(*world, std::move(options));
        auto* reloader = Reloader::Instance();
        EXPECT_NE(reloader, nullptr);
        for (int i = 0; i < 600 && reloader->Running(); ++i) {
            AcceptTheTerms(reloader->CurrentServices());
            world->Frame();
        }
        return *reloader;
    }

    // A first start waits on the terms window: accepted as its button would.
    void AcceptTheTerms(Services& services) {
        if (!services.HasUI() ||
            !services.UI().IsViewShown<Stories::UI::ViewModels::ITermsOfUseScreenModel>()) {
            return;
        }
        ++termsAccepted;
        services.UI().GetUIViewModel<Stories::UI::ViewModels::TermsOfUseScreenModel>()->Accept();
    }

    int StartUpFailures() const {
        int n = 0;
        for (const auto& e : errors) {
            n += e.rfind("Initializations failed on ", 0) == 0;
        }
        return n;
    }

    fs::path data = fs::temp_directory_path() / ("stories-boot-" + std::to_string(::getpid()));
    // A container of the test's own (the tests of the table), outliving the world.
    Services services;
    std::unique_ptr<Engine::World> world = std::make_unique<Engine::World>();
    Services* done = nullptr;
    int termsAccepted = 0;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;

private:
    Engine::Subscription _logging;
};

// The running order, with each task's weight: the loading screen's progress
// rises by these.
TEST_F(BootTest, TheTaskTableRunsTheTasksInOrderWithTheirWeights) {
    const std::vector<std::pair<std::string, int>> expected = {
        {"Stories::Startup::CreateServicesTask", 1},
        {"Stories::Startup::InitComponentsTask", 1},
        {"Stories::Localization::InitLocaleTask", 2},
        {"Stories::Startup::InitUITask", 5},
        {"Stories::Startup::InitCameraTask", 1},
        {"Stories::Startup::InitResourcesTask", 1},
        {"Stories::Startup::InitDeviceProviderTask", 1},
        {"Stories::Audio::InitAudioTask", 2},
        {"Stories::Startup::InitConfigTask", 2},
        {"Stories::Statistics::InitStatisticsTask", 5},
        {"Stories::Startup::InitABTesting", 5},
        {"Stories::Startup::LoadGameSettingsTask", 5},
        {"Stories::Startup::LoadGameStateTask", 5},
        {"Stories::Startup::InitLogicTask", 1},
        {"Stories::Startup::OverrideGameStateTask", 5},
        {"Stories::Startup::InitExecutionTask", 1},
        {"Stories::Startup::InitSceneInitializerTask", 1},
        {"Stories::Logic::Input::InputModuleTask", 1},
        {"Stories::Startup::InitTermsOfUseTask", 2},
        {"Stories::Startup::InitSleepTask", 1},
        {"Stories::Startup::InitNotificationSenderTask", 1},
    };
    Stories::Startup::InitData table(*world, services, {}, {});
    std::vector<std::pair<std::string, int>> actual;
    int total = 0;
    for (const auto& task : table.Order()) {
        actual.emplace_back(Stories::Startup::TaskTypeName(*task), task->Weight());
        total += task->Weight();
    }
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(total, 49);
    // Every context stands before the task that reads it.
    for (const auto& [task, contexts] : table.Dependencies()) {
        auto position = [&](const Vesk::Initialize::IInitTask* t) {
            for (std::size_t i = 0; i < table.Order().size(); ++i) {
                if (table.Order()[i].get() == t) {
                    return static_cast<int>(i);
                }
            }
            return -1;
        };
        const auto* self = dynamic_cast<const Vesk::Initialize::IInitTask*>(task.get());
        ASSERT_NE(self, nullptr);
        for (const auto& context : contexts) {
            EXPECT_LT(position(context.get()), position(self))
                << Stories::Startup::TaskTypeName(*context) << " before "
                << Stories::Startup::TaskTypeName(*self);
        }
    }
}

// Each finished task adds its weight over 49 to the progress the loading screen
// shows: 1/49 for the first, 5/49 for the UI task, and 1 at the end.
TEST_F(BootTest, TheProgressRisesByTheWeights) {
    Engine::CreateUIRoot(*world);
    auto initializer = std::shared_ptr<Vesk::Initialize::IInitializer<Vesk::Initialize::IInitTask>>(
        Vesk::Initialize::InitializerCreator::Create(Vesk::Initialize::InitType::Queue, *world));
    auto* queue = world->Find("Initializer")->GetComponent<Vesk::Initialize::InitQueue>();
    ASSERT_NE(queue, nullptr);
    std::vector<std::pair<std::string, float>> steps;
    auto finished = queue->TaskFinished().Subscribe([&](Vesk::Initialize::IInitTask& task) {
        steps.emplace_back(Stories::Startup::TaskTypeName(task), queue->GetCurrentProgress());
    });
    bool over = false;
    auto onDone = initializer->AddDone([&](Vesk::Common::IEnvironmental*) { over = true; });
    auto onError = initializer->AddError(
        [&](Vesk::Initialize::IInitTask&, Vesk::Initialize::Failure) { over = true; });
    Stories::Startup::InitData table(*world, services, initializer, {});
    initializer->Start(table);
    for (int i = 0; i < 600 && !over; ++i) {
        AcceptTheTerms(services);
        world->Frame();
    }
    ASSERT_EQ(steps.size(), 21u) << (errors.empty() ? "" : errors.front());
    const int weights[] = {1, 1, 2, 5, 1, 1, 1, 2, 2, 5, 5, 5, 5, 1, 5, 1, 1, 1, 2, 1, 1};
    int sum = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        sum += weights[i];
        EXPECT_NEAR(steps[i].second, sum / 49.0, 1e-5) << steps[i].first;
    }
    EXPECT_FLOAT_EQ(initializer->GetProgress(), 1.0f);
}

TEST_F(BootTest, StartUpOnTheBundledDataFillsTheContainerAndHandsItOver) {
    auto& reloader = Start();
    ASSERT_NE(done, nullptr) << (errors.empty() ? "not done" : errors.front());
    EXPECT_TRUE(reloader.Finished());
    EXPECT_EQ(StartUpFailures(), 0);
    EXPECT_EQ(done, &reloader.CurrentServices());
    // Every property is set: none throws.
    EXPECT_NO_THROW({
        done->UpdateProvider();
        done->UI();
        done->Cameras();
        done->Resources();
        done->UIResources();
        done->AudioController();
        done->Config();
        done->Statistics();
        done->Logic();
        done->Executor();
        done->SceneController();
        done->SceneInitializer();
        done->BackButtonHandler();
    });
    EXPECT_EQ(done->Logic().Query().GetCurrentStory().ToString(), done->Config().DefaultStory);
    // A first start waited on the terms window.
    EXPECT_EQ(termsAccepted, 1);
    // The loading screen was shown with the queue as its progress, now over.
    auto loading = done->UI().GetUIViewModel<Stories::UI::ViewModels::LoadingScreenModel>();
    ASSERT_NE(loading, nullptr);
    EXPECT_FLOAT_EQ(loading->GetProgress(), 1.0f);
    EXPECT_FALSE(loading->Failed());
    // A second entry (the first scene loaded again) makes no second start-up.
    EXPECT_EQ(&Reloader::Create(*world), &reloader);
}

// The nodes a story enters, as a headless player hears of them.
struct NodeLog final : Stories::Play::IObserver {
    void Node(const std::string&, const std::string&, const std::string& node,
              const std::string&) override {
        nodes.push_back(node);
    }
    std::vector<std::string> nodes;
};

// Start-up hands the game over to the start-game scenario in the frame its last
// task is done: the home window comes up and the terms and loading screens go;
// its play starts the story through the game flow put in place with it.
TEST_F(BootTest, TheHandOverShowsTheHomeWindowWhosePlayStartsTheStory) {
    using namespace Stories::UI::ViewModels;
    Engine::CreateUIRoot(*world);
    Engine::CreateEventSystem(*world);
    std::vector<std::string> shown;
    Engine::Subscription watching;
    BootOptions options;
    std::int64_t doneFrame = -1;
    options.onUIReady = [&](Services& s) {
        watching =
            s.UI().AddViewShown([&](const Vesk::UI::UIDisplayableData& data, Vesk::UI::UIViewType) {
                shown.push_back(data.ViewModelId.Name() + " " +
                                std::to_string(world->GetTime().frameCount));
            });
    };
    options.onDone = [&](Services& s) {
        done = &s;
        doneFrame = static_cast<std::int64_t>(world->GetTime().frameCount);
    };
    Stories::Startup::Entry::Place(*world, std::move(options));
    for (int i = 0; i < 600 && !done; ++i) {
        AcceptTheTerms(Reloader::Instance()->CurrentServices());
        world->Frame();
    }
    ASSERT_NE(done, nullptr) << (errors.empty() ? "not done" : errors.front());
    auto& ui = done->UI();
    // The home window is made in the frame start-up ends.
    EXPECT_NE(std::find(shown.begin(), shown.end(), "IStoryInfoModel " + std::to_string(doneFrame)),
              shown.end())
        << ::testing::PrintToString(shown);
    world->RunFrames(120);
    EXPECT_TRUE(ui.IsViewShown<IStoryInfoModel>());
    EXPECT_FALSE(ui.IsViewShown<ITermsOfUseScreenModel>());
    EXPECT_FALSE(ui.IsViewShown<ILoadingScreenModel>());
    auto* flows = world->FindService<GameFlowService>();
    ASSERT_NE(flows, nullptr);
    EXPECT_NE(flows->Flow(), nullptr);

    NodeLog log;
    auto observing = Stories::Play::Hooks::Get().Observe(log);
    auto home = ui.GetUIViewModel<StoryInfoScreenModel>();
    ASSERT_NE(home, nullptr);
    home->Start();
    for (int i = 0; i < 600 && log.nodes.empty(); ++i) {
        world->Frame();
    }
    ASSERT_FALSE(log.nodes.empty()) << ::testing::PrintToString(errors);
    EXPECT_EQ(log.nodes.front(), "platform_start");
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    world->RunFrames(120);
    EXPECT_FALSE(ui.IsViewShown<IStoryInfoModel>()) << "the story plays in its place";
}

// A first start waits on the terms window, with the progress short of the terms
// task and those after it; the next start does not ask again.
TEST_F(BootTest, AFirstStartWaitsOnTheTermsAndTheNextDoesNot) {
    Engine::CreateUIRoot(*world);
    Engine::CreateEventSystem(*world);
    BootOptions options;
    options.onDone = [this](Services& s) { done = &s; };
    Stories::Startup::Entry::Place(*world, options);
    auto& reloader = *Reloader::Instance();
    world->RunFrames(30);
    EXPECT_EQ(done, nullptr);
    auto& services = reloader.CurrentServices();
    ASSERT_TRUE(services.HasUI());
    EXPECT_TRUE(services.UI().IsViewShown<Stories::UI::ViewModels::ITermsOfUseScreenModel>());
    EXPECT_NEAR(reloader.Progress(), 45.0f / 49.0f, 1e-5);
    AcceptTheTerms(services);
    world->RunFrames(2);
    ASSERT_NE(done, nullptr);

    world.reset();
    Reloader::Release();
    done = nullptr;
    termsAccepted = 0;
    world = std::make_unique<Engine::World>();
    Start(options);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(termsAccepted, 0);
}

// A task that fails stops start-up with one error that names it; the loading
// screen says that the game could not start, and the game is never handed over.
TEST_F(BootTest, AFailingTaskStopsStartUpAndTheLoadingScreenSaysSo) {
    BootOptions options;
    options.storyScheme = data / "no-such-story-document.json";
    auto& reloader = Start(std::move(options));
    EXPECT_EQ(done, nullptr);
    EXPECT_FALSE(reloader.Finished());
    EXPECT_FALSE(reloader.Running());
    ASSERT_EQ(StartUpFailures(), 1) << ::testing::PrintToString(errors);
    std::string failure;
    for (const auto& e : errors) {
        if (e.rfind("Initializations failed on ", 0) == 0) {
            failure = e;
        }
    }
    EXPECT_EQ(failure.rfind("Initializations failed on Stories::Startup::LoadGameSettingsTask "
                            "with message ",
                            0),
              0u)
        << failure;
    EXPECT_NE(failure.find("no-such-story-document.json"), std::string::npos) << failure;
    EXPECT_NE(reloader.Failure().find("LoadGameSettingsTask"), std::string::npos);
    auto& services = reloader.CurrentServices();
    ASSERT_TRUE(services.HasUI());
    auto loading = services.UI().GetUIViewModel<Stories::UI::ViewModels::LoadingScreenModel>();
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(loading->Failed());
    EXPECT_TRUE(services.UI().IsViewShown<Stories::UI::ViewModels::ILoadingScreenModel>());
    // Nothing more happens in later frames.
    world->RunFrames(5);
    EXPECT_EQ(StartUpFailures(), 1);
    EXPECT_EQ(done, nullptr);
}

TEST_F(BootTest, AKeptStoryTheDocumentNoLongerHasFallsBackToTheDefaultStory) {
    world->PlayerPrefs().SetString("currentStory", "a_story_long_gone");
    Start();
    ASSERT_NE(done, nullptr) << (errors.empty() ? "not done" : errors.front());
    EXPECT_EQ(done->Logic().Query().GetCurrentStory().ToString(), done->Config().DefaultStory);
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.back().find("a_story_long_gone"), std::string::npos) << warnings.back();
}

// A tester's own document without the configuration's default story plays its
// first story.
TEST_F(BootTest, ADocumentWithoutTheDefaultStoryPlaysItsFirstStory) {
    Stories::Scheme::StoryGeneratorOptions generated;
    generated.nodes = 20;
    const auto file = data / "own-story.json";
    Engine::WriteFileAtomically(file, Stories::Scheme::GenerateStoryDocument(generated));
    BootOptions options;
    options.storyScheme = file;
    Start(std::move(options));
    ASSERT_NE(done, nullptr) << (errors.empty() ? "not done" : errors.front());
    EXPECT_EQ(done->Logic().Query().GetCurrentStory().ToString(), "generated");
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.back().find("playing its first"), std::string::npos) << warnings.back();
}

TEST_F(BootTest, AStoryAskedForThatTheDocumentLacksFailsStartUp) {
    BootOptions options;
    options.story = "no_such_story";
    Start(std::move(options));
    EXPECT_EQ(done, nullptr);
    ASSERT_EQ(StartUpFailures(), 1);
}

// The progress of the last commands (fewer than a batch, so not yet on disk) is
// written when the game is left in any of the ways a phone or a window leaves.
struct LeaveCase {
    std::string name;
    void (*leave)(Engine::World&);
};

class SaveOnLeave : public BootTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(SaveOnLeave, WritesThePendingProgress) {
    Start();
    ASSERT_NE(done, nullptr) << (errors.empty() ? "not done" : errors.front());
    auto& logic = done->Logic();
    ASSERT_GT(done->Config().MaxBatchCommands, 1);
    logic.Commands().ChangeName("Mira");
    logic.Saver().Wait();
    const auto file = logic.Saver().File();
    ASSERT_FALSE(fs::exists(file)) << "one command is less than a batch";
    GetParam().leave(*world);
    ASSERT_TRUE(fs::exists(file));
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"name\":\"Mira\""), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Boot, SaveOnLeave,
    ::testing::Values(LeaveCase{"paused", [](Engine::World& w) { w.SetPaused(true); }},
                      LeaveCase{"focus lost", [](Engine::World& w) { w.SetFocused(false); }},
                      LeaveCase{"quitting (the window's close button)",
                                [](Engine::World& w) {
                                    w.Quit();
                                    w.NotifyQuitting();
                                }}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

}  // namespace

namespace {

// A stage's camera goes with its stage: the camera service then tells none
// instead of a camera that is gone.
TEST(CameraServiceTest, ACameraThatIsDestroyedReadsAsNone) {
    Engine::World world;
    auto root = Engine::CreateUIRoot(world);
    Stories::Cameras::CameraService cameras(root.uiCamera);
    EXPECT_EQ(cameras.UICamera(), root.uiCamera);
    auto& stage = world.CreateObject("StageCamera");
    auto& camera = stage.AddComponent<Engine::Camera>();
    cameras.SetSceneCamera(&camera);
    EXPECT_EQ(cameras.SceneCamera(), &camera);
    stage.Destroy();
    EXPECT_EQ(cameras.SceneCamera(), nullptr);
    cameras.SetSceneCamera(nullptr);
    EXPECT_EQ(cameras.SceneCamera(), nullptr);
}

}  // namespace
