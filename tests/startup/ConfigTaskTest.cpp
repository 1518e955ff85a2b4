// The configuration start-up task: the built-in document through the resource
// service, the append file of the persistent data folder, and the remote
// override after them.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "../TaskRunner.h"
#include "../support/LoopbackHttpServer.h"
#include "framework/common/FrameEventProvider.h"
#include "framework/startup/CreateServicesTask.h"
#include "framework/startup/InitABTesting.h"
#include "framework/startup/InitConfigTask.h"
#include "framework/startup/Services.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "resources/ResourceService.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Stories::Startup::CreateServicesTask;
using Stories::Startup::InitABTesting;
using Stories::Startup::InitConfigTask;

// Runs the service-creating task and the configuration task in a small world and checks which
// values end up in the configuration that the service container holds. A test first writes its
// JSON files into a temporary folder and then runs the tasks, because the files must be in place
// by the time they are read. A fault in the built-in document ends the run with an error, while
// one in the append file is only logged. The last test adds the remote task on top of both.
constexpr const char* kDocument = R"({
  "statePath": "GameState_{0}.json", "stateVersion": 1,
  "maxBatchCommands": 3, "sleepTime": 60, "speechAsound": false,
  "saveFlags": "SavePoint", "initResources": {"crystals": 10}
})";

class ConfigTaskTest : public ::testing::Test {
protected:
    ConfigTaskTest() {
        fs::create_directories(assets / "Config");
        fs::create_directories(data);
        // The world owns the hub; the pointer kept here is valid only while the world lives.
        hub =
            &world.CreateObject("UpdateProvider").AddComponent<Vesk::Common::FrameEventProvider>();
        services.SetCommon(*hub);
        // The resource list is empty, so the document can only come from the assets folder and not
        // from a bundle entry.
        services.SetResources(std::make_unique<Stories::Resources::ResourceService>(
            std::vector<Vesk::ResourceSystem::ResourceInfo>{}, *hub, assets, data / "Bundles"));
        create = std::make_shared<CreateServicesTask>(services);
        config = std::make_shared<InitConfigTask>(data);
    }
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    ~ConfigTaskTest() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    void WriteDocument(const std::string& text) {
        Engine::WriteFileAtomically(assets / "Config" / "config.json", text);
    }
    void WriteAppend(const std::string& text) {
        Engine::WriteFileAtomically(data / "AppendConfig.json", text);
    }
    // Runs the two tasks with create listed as the prerequisite of config. Call it after the Write
    // helpers.
    TestTasks::Run Run() {
        return TestTasks::RunTasks(world, {create, config}, {{config, {create}}});
    }

    // The process id separates parallel test processes and the counter separates fixtures within
    // one, giving for example "stories-config-task-812-1" and then "stories-config-task-812-2".
    static fs::path NewRoot() {
        static int count = 0;
        return fs::temp_directory_path() / ("stories-config-task-" + std::to_string(::getpid()) +
                                            "-" + std::to_string(++count));
    }
    // Must stay above assets and data, whose initialisers use it: members are initialised in the
    // order they are declared.
    fs::path root = NewRoot();
    fs::path assets = root / "assets";
    fs::path data = root / "data";
    // Declared before the world and the tasks, so it is destroyed after them; the create task was
    // built from this object.
    Stories::Startup::Services services;
    Engine::World world;
    Vesk::Common::FrameEventProvider* hub = nullptr;
    std::shared_ptr<CreateServicesTask> create;
    std::shared_ptr<InitConfigTask> config;
};

class LogCapture {
public:
    LogCapture() {
        // The listener captures this, so a capture must stay where it was built and not be copied
        // or moved.
        _token = Engine::Log::Listen([this](Engine::LogLevel level, const std::string& text) {
            if (level == Engine::LogLevel::Error) {
                errors += text + "\n";
            }
        });
    }
    std::string errors;

private:
    // Declared after errors so that it is destroyed first, while the string the listener writes to
    // still exists.
    Engine::Subscription _token;
};

TEST_F(ConfigTaskTest, ReadsTheBuiltInDocumentThroughTheResourceService) {
    WriteDocument(kDocument);
    auto run = Run();
    ASSERT_TRUE(run.done) << run.error.value_or("");
    EXPECT_EQ(services.Config().MaxBatchCommands, 3);
    EXPECT_EQ(services.Config().sleepTime, 60.0f);
}

TEST_F(ConfigTaskTest, TheAppendFileOverridesTheKeysItNames) {
    WriteDocument(kDocument);
    WriteAppend(R"({"maxBatchCommands": 1, "sleepTime": 5, "saveFlags": "Start, SavePoint"})");
    auto run = Run();
    ASSERT_TRUE(run.done) << run.error.value_or("");
    EXPECT_EQ(services.Config().MaxBatchCommands, 1);
    EXPECT_EQ(services.Config().sleepTime, 5.0f) << "a whole number sets the float key";
    // The comma-separated names are combined into one set of flags, which replaces the document's
    // lone SavePoint.
    EXPECT_EQ(services.Config().SaveFlags, Stories::Logic::Settings::GameNodeFlags::Start |
                                               Stories::Logic::Settings::GameNodeFlags::SavePoint);
}

// The fault: an append that stops at a value it cannot convert must neither hold
// start-up nor lose what was applied before it.
TEST_F(ConfigTaskTest, AnAppendThatStopsAtABadValueIsLoggedWithFileAndKeyAndTheTaskCompletes) {
    WriteDocument(kDocument);
    WriteAppend(
        "{\n  \"sleepTime\": 5,\n  \"maxBatchCommands\": \"many\",\n  \"speechAsound\": true\n}");
    // Has to exist before the run, or the error would be logged with nobody listening.
    LogCapture log;
    auto run = Run();
    ASSERT_TRUE(run.done) << run.error.value_or("");
    EXPECT_NE(log.errors.find("AppendConfig.json:3:23: cannot convert"), std::string::npos)
        << log.errors;
    EXPECT_NE(log.errors.find("(at /maxBatchCommands)"), std::string::npos) << log.errors;
    EXPECT_EQ(services.Config().sleepTime, 5.0f);
    // The bad value leaves the 3 of the built-in document, and speechAsound, which follows it in
    // the text, is not reached.
    EXPECT_EQ(services.Config().MaxBatchCommands, 3);
    EXPECT_FALSE(services.Config().SpeechAsound);
}

TEST_F(ConfigTaskTest, AMissingDocumentStopsStartUpWithAMessage) {
    auto run = Run();
    EXPECT_FALSE(run.done);
    // An assertion rather than an expectation, because the next line dereferences the optional.
    ASSERT_TRUE(run.error);
    EXPECT_NE(run.error->find("has no configuration document \"Config/config\""), std::string::npos)
        << *run.error;
}

TEST_F(ConfigTaskTest, ABrokenDocumentStopsStartUpNamingThePlace) {
    WriteDocument("{\n  \"maxBatchCommands\": 3,\n  \"sleepTime\": \"soon\"\n}");
    auto run = Run();
    ASSERT_TRUE(run.error);
    // Column 16 is where the value "soon" starts on the third line, after the key, the colon and a
    // space.
    EXPECT_NE(run.error->find("Config/config.json:3:16:"), std::string::npos) << *run.error;
    EXPECT_NE(run.error->find("(at /sleepTime)"), std::string::npos) << *run.error;
}

// Shipped text, then the append file, then the remote value: a later layer wins
// for the keys it names.
TEST_F(ConfigTaskTest, TheRemoteOverrideComesLast) {
    WriteDocument(kDocument);
    WriteAppend(R"({"maxBatchCommands": 1, "sleepTime": 5})");
    Tests::LoopbackHttpServer server;
    server.Serve("/ab.json",
                 R"({"speechAsoundOverride": "{\"sleepTime\": 9, \"speechAsound\": true}"})");
    Engine::RemoteConfigService::Options options;
    options.url = server.Url("/ab.json");
    options.keptValues = data / "RemoteConfig.json";
    Engine::RemoteConfigService remote(options, Stories::Startup::PostThroughHub(*hub));
    auto ab = std::make_shared<InitABTesting>(remote);
    // Both config and ab list only create, so this graph puts no order between the two; the values
    // below show which came last.
    auto run = TestTasks::RunTasks(world, {create, config, ab},
                                   {{config, {create}}, {ab, {create}}}, 4000, 2ms);
    ASSERT_TRUE(run.done) << run.error.value_or("");
    // Traced through the layers, maxBatchCommands goes 3, 1, 1, sleepTime goes 60, 5, 9, and
    // speechAsound turns true only in the last one.
    EXPECT_EQ(services.Config().MaxBatchCommands, 1);
    EXPECT_EQ(services.Config().sleepTime, 9.0f);
    EXPECT_TRUE(services.Config().SpeechAsound);
}

}  // namespace
