// The remote override of the configuration: the remote configuration service
// against a loopback server (answering, never answering, refusing), the values
// it keeps for the next start, and the A/B test task that applies them.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "../CaseNames.h"
#include "../TaskRunner.h"
#include "../support/LoopbackHttpServer.h"
#include "framework/common/FrameEventProvider.h"
#include "framework/startup/CreateServicesTask.h"
#include "framework/startup/InitABTesting.h"
#include "framework/startup/Services.h"
#include "platform/core/Files.h"
#include "platform/core/JsonReader.h"
#include "platform/core/Log.h"
#include "platform/core/RemoteConfig.h"
#include "platform/core/World.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Engine::RemoteConfigService;
using Reply = Tests::LoopbackHttpServer::Reply;
using Stories::Startup::CreateServicesTask;
using Stories::Startup::InitABTesting;

// Exercises the fetch, keep and activate cycle of the remote configuration service at two levels.
// The fixture tests run whole start-ups, in which the service posts its completion through the
// frame hub and the task appends the speechAsoundOverride value to the local configuration. The
// later tests drive the service alone through a queue they drain by hand, which makes the moment
// of completion visible. In both, fetched or kept values are read only once they have been
// activated. Log lines are captured to tell outcomes apart that leave the same configuration
// behind.
class LogCapture {
public:
    LogCapture() {
        _token = Engine::Log::Listen([this](Engine::LogLevel level, const std::string& text) {
            lines.push_back({level, text});
        });
    }
    // The level must match exactly and the text may be any part of the line, so an error does not
    // satisfy a check for a warning.
    bool Has(Engine::LogLevel level, std::string_view part) const {
        for (const auto& [l, text] : lines) {
            if (l == level && text.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // Joins the captured lines into one text for failure messages, so that a failing run shows
    // what was logged.
    std::string All() const {
        std::string out;
        for (const auto& [l, text] : lines) {
            out += std::string(Engine::ToString(l)) + ": " + text + "\n";
        }
        return out;
    }
    std::vector<std::pair<Engine::LogLevel, std::string>> lines;

private:
    // Declared after lines so that it is destroyed first, before the vector the listener appends
    // to.
    Engine::Subscription _token;
};

// The values differ from those the overrides set, so a changed key is visible: speechAsound starts
// false and sleepTime starts at 60.
constexpr const char* kLocalConfig = R"({"statePath": "s_{0}.json", "stateVersion": 1,
    "speechAsound": false, "maxBatchCommands": 3, "sleepTime": 60})";

// A start-up over a world with the hub, a container with the local
// configuration, and the remote service of the address given.
class RemoteOverrideTest : public ::testing::Test {
protected:
    RemoteOverrideTest() {
        // The process id and the counter give every fixture a folder of its own, so values kept by
        // one test cannot serve another.
        folder = fs::temp_directory_path() /
                 ("stories-remote-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
        fs::create_directories(folder);
        hub =
            &world.CreateObject("UpdateProvider").AddComponent<Vesk::Common::FrameEventProvider>();
        services.SetCommon(*hub);
        // The local configuration is set directly; no configuration task runs in these tests.
        services.SetConfig(Stories::Configuration::Config::FromJson(kLocalConfig, "config"));
    }
    ~RemoteOverrideTest() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // One path for the whole fixture, so a second service made in the same test finds what the
    // first one kept.
    fs::path Kept() const { return folder / std::string(RemoteConfigService::kKeptValuesFile); }

    // Builds a service whose completions go through the fixture's hub. The timeout given here
    // belongs to the service's fetch and is separate from the wait that Start hands to the task.
    std::unique_ptr<RemoteConfigService> Remote(std::string url,
                                                std::chrono::milliseconds timeout = 10s) {
        RemoteConfigService::Options options;
        options.url = std::move(url);
        options.keptValues = Kept();
        options.timeout = timeout;
        return std::make_unique<RemoteConfigService>(std::move(options),
                                                     Stories::Startup::PostThroughHub(*hub));
    }

    // Makes new tasks on each call over the same world and container, so a test that starts twice
    // has to reset the configuration itself. The caller keeps ownership of the service, which must
    // live until the run is over.
    TestTasks::Run Start(RemoteConfigService& remote, std::chrono::milliseconds wait = 5s) {
        auto create = std::make_shared<CreateServicesTask>(services);
        auto ab = std::make_shared<InitABTesting>(remote, wait);
        return TestTasks::RunTasks(world, {create, ab}, {{ab, {create}}}, 4000, 2ms);
    }

    static inline int count = 0;
    fs::path folder;
    // The container outlives the world it serves.
    Stories::Startup::Services services;
    // Game time advances by a fixed 1/60 s a step, independent of the real time that the server
    // and the bounded wait take.
    Engine::World world{std::make_unique<Engine::FixedStepClock>(1.0 / 60)};
    Vesk::Common::FrameEventProvider* hub = nullptr;
    // Declared last, so it is destroyed before the world; a service local to a test body is gone
    // before either.
    Tests::LoopbackHttpServer server;
};

TEST_F(RemoteOverrideTest, AnAnsweringServerOverridesTheKeysItNames) {
    // The override is JSON inside a JSON string, hence the escaped quotes: the outer parse yields
    // a text, which is then parsed again as configuration keys.
    server.Serve("/ab.json",
                 R"({"speechAsoundOverride": "{\"speechAsound\": true, \"sleepTime\": 5}",
                     "other": 3})");
    auto remote = Remote(server.Url("/ab.json"));
    LogCapture log;
    auto run = Start(*remote);
    ASSERT_TRUE(run.done) << run.error.value_or("") << log.All();
    EXPECT_TRUE(services.Config().SpeechAsound);
    EXPECT_EQ(services.Config().sleepTime, 5.0f);
    EXPECT_EQ(services.Config().MaxBatchCommands, 3) << "a key the override does not name";
    // The logged value is the inner text with its escapes already resolved, spacing included.
    EXPECT_TRUE(log.Has(Engine::LogLevel::Debug,
                        "REMOTE CONFIG --------- activated:   {\"speechAsound\": true, "
                        "\"sleepTime\": 5}"))
        << log.All();
    EXPECT_TRUE(log.Has(Engine::LogLevel::Debug, "REMOTE CONFIG appended"));
    EXPECT_EQ(remote->GetString("other"), "3") << "a value that is no text reads as its JSON";
    EXPECT_TRUE(fs::exists(Kept()));
}

TEST_F(RemoteOverrideTest, AnOverrideGivenAsAnObjectIsAppendedToo) {
    // Here the value is a nested object instead of an escaped text. It is used through its JSON
    // form, in the same way as the number read as "3" in the test before.
    server.Serve("/ab.json", R"({"speechAsoundOverride": {"speechAsound": true}})");
    auto remote = Remote(server.Url("/ab.json"));
    ASSERT_TRUE(Start(*remote).done);
    EXPECT_TRUE(services.Config().SpeechAsound);
}

TEST_F(RemoteOverrideTest, AnEmptyValueChangesNothingAndLogsOnlyTheActivatedLine) {
    server.Serve("/ab.json", R"({"speechAsoundOverride": ""})");
    auto remote = Remote(server.Url("/ab.json"));
    LogCapture log;
    ASSERT_TRUE(Start(*remote).done);
    EXPECT_FALSE(services.Config().SpeechAsound);
    EXPECT_TRUE(log.Has(Engine::LogLevel::Debug, "REMOTE CONFIG --------- activated:   "));
    EXPECT_FALSE(log.Has(Engine::LogLevel::Debug, "REMOTE CONFIG appended"));
}

TEST_F(RemoteOverrideTest, NoAddressCompletesAtOnceWithNoValues) {
    auto remote = Remote("");
    LogCapture log;
    auto run = Start(*remote);
    ASSERT_TRUE(run.done);
    // A loose bound; the next test pins the count to exactly one frame.
    EXPECT_LE(run.frames, 5);
    EXPECT_FALSE(services.Config().SpeechAsound);
    EXPECT_FALSE(fs::exists(Kept()));
}

// Without an address nothing is fetched, so nothing may race the frames: the
// kept values are applied in the first frame after the task starts, every time,
// however busy the machine (a worker thread here once let a headless run's game
// clock run on past its answer).
TEST_F(RemoteOverrideTest, NoAddressAppliesTheKeptValuesInTheFirstFrameEveryTime) {
    Engine::WriteFileAtomically(Kept(), R"({"speechAsoundOverride": "{\"speechAsound\": true}"})");
    for (int start = 0; start < 20; ++start) {
        // Without this reset, speechAsound would still be true from the previous round and the
        // check below would pass even if nothing was applied.
        services.SetConfig(Stories::Configuration::Config::FromJson(kLocalConfig, "config"));
        auto remote = Remote("");
        auto create = std::make_shared<CreateServicesTask>(services);
        auto ab = std::make_shared<InitABTesting>(*remote);
        auto run = TestTasks::RunTasks(world, {create, ab}, {{ab, {create}}}, 600);
        ASSERT_TRUE(run.done) << "start " << start;
        EXPECT_EQ(run.frames, 1) << "start " << start;
        EXPECT_TRUE(services.Config().SpeechAsound) << "start " << start;
    }
}

// The fault: a fetch that never answers would hold start-up on the loading
// screen. The task ends after its bounded wait, with a warning.
TEST_F(RemoteOverrideTest, AServerThatNeverAnswersEndsTheTaskAfterTheBoundedWait) {
    server.Serve("/hang", "", Reply::NeverAnswer);
    // The fetch may take 3 s and the task waits 300 ms. The limit of 2500 ms checked below lies
    // between the two, so a task that sat out the fetch would fail the test.
    auto remote = Remote(server.Url("/hang"), 3s);
    LogCapture log;
    // A steady clock, so that a change of the system time cannot distort the measurement.
    auto began = std::chrono::steady_clock::now();
    auto run = Start(*remote, 300ms);
    auto took = std::chrono::steady_clock::now() - began;
    ASSERT_TRUE(run.done) << log.All();
    EXPECT_LT(took, 2500ms) << "the bounded wait, not the HTTP client's own";
    EXPECT_TRUE(log.Has(Engine::LogLevel::Warning,
                        "REMOTE CONFIG no answer within 300 ms; start-up goes on with the "
                        "local configuration"))
        << log.All();
    EXPECT_FALSE(services.Config().SpeechAsound);
    server.Stop();  // the service's worker ends with the closed connection
}

// The fault: an override with a value that does not fit its key, met in the
// completion of the fetch, would leave the task waiting forever.
TEST_F(RemoteOverrideTest, AValueThatDoesNotConvertIsLoggedWithSourceAndKeyAndStartUpGoesOn) {
    // The order of the keys matters: sleepTime stands before the bad saveFlags and is applied,
    // speechAsound stands after it and is not.
    server.Serve(
        "/ab.json",
        R"({"speechAsoundOverride": "{\"sleepTime\": 7, \"saveFlags\": \"Nope\", \"speechAsound\": true}"})");
    auto remote = Remote(server.Url("/ab.json"));
    LogCapture log;
    auto run = Start(*remote);
    ASSERT_TRUE(run.done) << run.error.value_or("") << log.All();
    EXPECT_TRUE(log.Has(Engine::LogLevel::Error, "remote configuration \"speechAsoundOverride\""))
        << log.All();
    EXPECT_TRUE(log.Has(Engine::LogLevel::Error, "/saveFlags")) << log.All();
    EXPECT_EQ(services.Config().sleepTime, 7.0f) << "the keys before the bad one stay applied";
    EXPECT_FALSE(services.Config().SpeechAsound) << "the append stops at the bad one";
}

TEST_F(RemoteOverrideTest, TheKeptValuesServeTheNextStartWithoutNetwork) {
    server.Serve("/ab.json", R"({"speechAsoundOverride": "{\"speechAsound\": true}"})");
    {
        // The inner scope destroys the first service before the server stops, so the second one
        // can get the values only from the file.
        auto remote = Remote(server.Url("/ab.json"));
        ASSERT_TRUE(Start(*remote).done);
    }
    server.Stop();
    // The next start: nothing listens at the address any more.
    services.SetConfig(Stories::Configuration::Config::FromJson(kLocalConfig, "config"));
    // The stopped server still supplies its old address, which makes this a fetch that fails
    // rather than a start without an address.
    auto remote = Remote(server.Url("/ab.json"), 2s);
    LogCapture log;
    auto run = Start(*remote);
    ASSERT_TRUE(run.done) << log.All();
    EXPECT_TRUE(services.Config().SpeechAsound) << log.All();
    // Proves that the fetch was tried and failed, and that the kept values stepped in afterwards.
    EXPECT_TRUE(log.Has(Engine::LogLevel::Warning, "Remote configuration: no answer from"));
}

TEST_F(RemoteOverrideTest, WithNoNetworkAndNothingKeptTheLocalValuesStay) {
    server.Stop();
    auto remote = Remote(server.Url("/ab.json"), 2s);
    auto run = Start(*remote);
    ASSERT_TRUE(run.done);
    EXPECT_FALSE(services.Config().SpeechAsound);
    // A failed fetch must not leave a file behind, or the next start would take it for kept
    // values.
    EXPECT_FALSE(fs::exists(Kept()));
}

TEST_F(RemoteOverrideTest, ABadAnswerIsNotKeptAndTheOldKeptValuesServe) {
    Engine::WriteFileAtomically(Kept(), R"({"speechAsoundOverride": "{\"speechAsound\": true}"})");
    // The answer breaks off after the colon, so it arrives in full as HTTP but does not parse as
    // JSON.
    server.Serve("/ab.json", "{\"speechAsoundOverride\": ");
    auto remote = Remote(server.Url("/ab.json"));
    LogCapture log;
    ASSERT_TRUE(Start(*remote).done);
    EXPECT_TRUE(services.Config().SpeechAsound);
    EXPECT_TRUE(log.Has(Engine::LogLevel::Warning, "the answer is not used")) << log.All();
    // Compared as text, to show that the damaged answer did not replace or rewrite the earlier
    // file.
    EXPECT_EQ(Engine::ReadFile(Kept()).value_or(""),
              R"({"speechAsoundOverride": "{\"speechAsound\": true}"})");
}

TEST_F(RemoteOverrideTest, AnErrorStatusIsNoAnswer) {
    // The body is a valid override on purpose: if the status 500 were ignored, speechAsound would
    // become true and the file would be written.
    server.Serve("/ab.json", R"({"speechAsoundOverride": "{\"speechAsound\": true}"})",
                 Reply::Complete, 500);
    auto remote = Remote(server.Url("/ab.json"));
    ASSERT_TRUE(Start(*remote).done);
    EXPECT_FALSE(services.Config().SpeechAsound);
    EXPECT_FALSE(fs::exists(Kept()));
}

TEST(RemoteConfigAddressTest, OnlyHttpAndHttpsAreFetched) {
    // Drops whatever it is given; these cases only construct the service, so no completion is
    // expected.
    auto post = [](std::function<void()>) {};
    // In turn: two schemes that are not accepted, no scheme at all, a scheme without a host, and a
    // space within the host. Each is refused by the constructor, before a fetch can be asked for.
    for (const char* bad : {"file:///etc/passwd", "ftp://example.org/x", "example.org/x", "http://",
                            "http://exa mple.org/"}) {
        RemoteConfigService::Options options;
        options.url = bad;
        EXPECT_THROW(RemoteConfigService(options, post), std::invalid_argument) << bad;
    }
    RemoteConfigService::Options options;
    options.url = "https://example.org/ab.json";
    EXPECT_NO_THROW(RemoteConfigService(options, post));
}

TEST(RemoteConfigValuesTest, AnythingButAnObjectIsRefusedWithItsPlace) {
    try {
        RemoteConfigService::ParseValues("[1]", "http://x/ab.json");
        // Reached only when nothing was thrown, so a silently accepted array fails the test.
        FAIL();
    } catch (const Engine::JsonError& e) {
        EXPECT_NE(std::string(e.what()).find("http://x/ab.json:1:1: expected an object"),
                  std::string::npos)
            << e.what();
    }
    // Text loses its quotes, while other values keep their JSON spelling. A null therefore stays
    // present as "null" and is not dropped; at() would throw for a missing key.
    auto values = RemoteConfigService::ParseValues(R"({"a": "x", "b": true, "c": null})", "v");
    EXPECT_EQ(values.at("a"), "x");
    EXPECT_EQ(values.at("b"), "true");
    EXPECT_EQ(values.at("c"), "null");
}

}  // namespace

namespace {

// Completions run when the test drains them, as the hub's queue would.
struct ManualQueue {
    std::mutex mutex;
    std::vector<std::function<void()>> actions;
    // The returned function captures this, so the queue has to outlive every service that was
    // given it; the tests declare the queue first. The lock is needed because a service may post
    // from its worker while the test drains.
    Engine::RemoteConfigService::Post Post() {
        return [this](std::function<void()> action) {
            std::lock_guard lock(mutex);
            actions.push_back(std::move(action));
        };
    }
    // Swaps the actions out under the lock and runs them after releasing it. An action that posts
    // again would otherwise lock a mutex its own thread already holds. What it posts waits for the
    // next call: with two actions queued, one of which posts a third, this returns 2 and the next
    // call returns 1.
    std::size_t Drain() {
        std::vector<std::function<void()>> taken;
        {
            std::lock_guard lock(mutex);
            taken.swap(actions);
        }
        for (auto& action : taken) {
            action();
        }
        return taken.size();
    }
};

TEST(RemoteConfigServiceTest, ALaterFetchReplacesOneUnderWayAndOnlyItCompletes) {
    ManualQueue queue;
    // Atomic because the fetcher can run on a thread other than the test's.
    std::atomic<int> calls{0};
    RemoteConfigService::Options options;
    options.url = "https://example.org/ab.json";
    options.fetcher = [&](const std::string&,
                          const std::atomic<bool>& cancel) -> RemoteConfigService::FetchResult {
        // The first call sees 0 and holds on until it is cancelled; a later call answers at once.
        // The first fetch can therefore end only by being replaced.
        if (calls++ == 0) {
            while (!cancel.load()) {
                std::this_thread::sleep_for(1ms);
            }
            // No body, only a reason: this is how a fetcher reports failure.
            return {std::nullopt, "cancelled"};
        }
        return {std::string(R"({"speechAsoundOverride": "second"})"), {}};
    };
    RemoteConfigService remote(options, queue.Post());
    std::vector<std::string> completed;
    remote.FetchAsync(0s, [&](RemoteConfigService::FetchStatus) { completed.push_back("first"); });
    remote.FetchAsync(0s, [&](RemoteConfigService::FetchStatus) { completed.push_back("second"); });
    // Polls for up to 2000 rounds of at least 1 ms each and leaves as soon as something has
    // completed, so a lost completion fails the test instead of hanging it.
    for (int i = 0; i < 2000 && completed.empty(); ++i) {
        queue.Drain();
        std::this_thread::sleep_for(1ms);
    }
    // One more drain picks up whatever was queued after the last round, so that a stray completion
    // of the first fetch would show in the list.
    queue.Drain();
    EXPECT_EQ(completed, (std::vector<std::string>{"second"}));
    // Completing a fetch does not by itself publish its values; they are activated first and read
    // afterwards.
    EXPECT_TRUE(remote.Activate());
    EXPECT_EQ(remote.GetString("speechAsoundOverride"), "second");
}

// One row of the table below: the state of the kept file before the fetch, and the status and
// value expected after it.
struct NoAddressCase {
    std::string name;
    std::string kept;  // the kept values' file, or "" for none
    RemoteConfigService::FetchStatus status;
    std::string value;  // what "key" reads after activating
};

class NoAddressFetch : public ::testing::TestWithParam<NoAddressCase> {};

// The completion is handed over before the fetch returns, from the caller's own
// thread: the first drain after it runs it.
TEST_P(NoAddressFetch, HandsItsCompletionOverBeforeItReturns) {
    const auto& c = GetParam();
    const fs::path kept =
        fs::temp_directory_path() / ("stories-remote-none-" + std::to_string(::getpid()) + ".json");
    // The name holds only the process id, so the cases run in one process share this file.
    // Removing it first clears what a case that stopped early at an assertion may have left.
    fs::remove(kept);
    if (!c.kept.empty()) {
        Engine::WriteFileAtomically(kept, c.kept);
    }
    ManualQueue queue;
    std::vector<std::thread::id> postedOn;
    RemoteConfigService::Options options;
    options.keptValues = kept;
    // Notes the calling thread before passing the action on, which shows who posted and not merely
    // that something was posted.
    RemoteConfigService remote(options, [&](std::function<void()> action) {
        postedOn.push_back(std::this_thread::get_id());
        queue.Post()(std::move(action));
    });
    std::optional<RemoteConfigService::FetchStatus> status;
    remote.FetchAsync(0s, [&](RemoteConfigService::FetchStatus s) { status = s; });
    // Checked before any drain, so the completion must already have been posted when FetchAsync
    // returned. It is an assertion because the next line reads the first element.
    ASSERT_EQ(postedOn.size(), 1u);
    EXPECT_EQ(postedOn[0], std::this_thread::get_id());
    EXPECT_EQ(queue.Drain(), 1u);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, c.status);
    // The result is not checked, since two of the three cases have no values to activate.
    remote.Activate();
    EXPECT_EQ(remote.GetString("key"), c.value);
    fs::remove(kept);
}

// A file that breaks off in mid-value counts the same as no file: the status is NoValues and the
// fetch still completes. The case names contain spaces, which GoogleTest does not accept in test
// names, so they pass through a naming helper.
INSTANTIATE_TEST_SUITE_P(
    RemoteConfigServiceTest, NoAddressFetch,
    ::testing::Values(NoAddressCase{"nothing kept", "", RemoteConfigService::FetchStatus::NoValues,
                                    ""},
                      NoAddressCase{"values kept", R"({"key": "kept"})",
                                    RemoteConfigService::FetchStatus::FromKept, "kept"},
                      NoAddressCase{"a damaged kept file",
                                    "{\"key\": ", RemoteConfigService::FetchStatus::NoValues, ""}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

TEST(RemoteConfigServiceTest, ACompletionPostedAfterTheServiceIsGoneDoesNothing) {
    ManualQueue queue;
    // Lives outside the inner scope because the callback holds a reference to it and could still
    // be run by the drain after the service is gone.
    bool called = false;
    {
        RemoteConfigService::Options options;
        // With no address set, the completion is queued by the time FetchAsync returns, as the
        // cases above check. The scope then ends, so the drain runs an action whose service no
        // longer exists, and that action must not reach the callback.
        RemoteConfigService remote(options, queue.Post());
        remote.FetchAsync(0s, [&](RemoteConfigService::FetchStatus) { called = true; });
    }
    queue.Drain();  // the worker may or may not have posted before it was stopped
    EXPECT_FALSE(called);
}

}  // namespace
