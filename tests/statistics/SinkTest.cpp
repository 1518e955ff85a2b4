// Delivery of the events: the event files of the data folder (nothing lost in a
// crash, a torn last line skipped) and the collector's outbox posted in order,
// once each, after the collector was down.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "../support/LoopbackHttpServer.h"
#include "StatisticsTestSupport.h"
#include "platform/core/EventSink.h"
#include "platform/core/Files.h"

namespace {

using namespace StatisticsTest;
using namespace std::chrono_literals;

// The number goes into both the name and the parameter, so a line read back tells which call made
// it: Event(2) is event_2 with {"n":2}.
Engine::AnalyticsEvent Event(int i) {
    Engine::JsonValue::Object params;
    params.emplace_back("n", Engine::JsonValue(i));
    return {"event_" + std::to_string(i), Engine::JsonValue(std::move(params))};
}

// Find is dereferenced unchecked, so every event of the log passed in must have a name.
// ParseEventLog also accepts a line such as {"seq":1}, which has none.
std::vector<std::string> Names(const Engine::EventLogRead& read) {
    std::vector<std::string> names;
    for (const auto& event : read.events) {
        names.push_back(event.Find("name")->AsString());
    }
    return names;
}

// Takes the bare events instead of an EventLogRead, so the same check serves a log file and the
// batches a server received.
std::vector<std::int64_t> Seqs(const std::vector<Engine::JsonValue>& events) {
    std::vector<std::int64_t> seqs;
    for (const auto& event : events) {
        seqs.push_back(event.Find("seq")->AsInt());
    }
    return seqs;
}

// Polls on the calling thread. The condition is tested before the clock, so one that already holds
// returns without a sleep, and one that turns true during the last sleep still counts. It is
// called many times and must bear that.
template <class F>
bool WaitFor(F&& condition, std::chrono::milliseconds limit = 10s) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// The inner scope destroys the sink before the file is read. Nothing here creates the Analytics
// folder, so the sink has to. The whole text is compared, which fixes the key order, numbering
// from 1 and the line end after the last event.
TEST(FileEventSink, WritesOneNumberedLinePerEventInOrder) {
    TempFolder folder;
    auto file = folder.path / "Analytics" / "Platform.jsonl";
    {
        Engine::FileEventSink sink(file);
        for (int i = 1; i <= 3; ++i) {
            sink.Deliver(Event(i));
        }
    }
    EXPECT_EQ(*Engine::ReadFile(file),
              "{\"seq\":1,\"name\":\"event_1\",\"params\":{\"n\":1}}\n"
              "{\"seq\":2,\"name\":\"event_2\",\"params\":{\"n\":2}}\n"
              "{\"seq\":3,\"name\":\"event_3\",\"params\":{\"n\":3}}\n");
}

// Each temporary sink is gone at the end of its statement, so the second one starts on an existing
// file, as after a restart. It must find number 1 there to go on with 2.
TEST(FileEventSink, GoesOnNumberingAfterARestart) {
    TempFolder folder;
    auto file = folder.path / "Social.jsonl";
    Engine::FileEventSink(file).Deliver(Event(1));
    Engine::FileEventSink(file).Deliver(Event(2));
    EXPECT_EQ(Seqs(Engine::ReadEventLog(file).events), (std::vector<std::int64_t>{1, 2}));
}

// The game dies between two events (no destructor, no flush of ours runs): every
// event delivered before stays in the file.
TEST(FileEventSink, ACrashBetweenEventsLeavesEveryEarlierEvent) {
    TempFolder folder;
    auto file = folder.path / "Platform.jsonl";
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must leave through _exit: returning would carry it back into the test runner as a
    // second copy of the process. _exit runs no destructors or exit handlers and flushes no stdio
    // buffers.
    if (child == 0) {
        auto* sink = new Engine::FileEventSink(file);  // never freed: the process dies
        // An event that Deliver left in a buffer of the process would be lost at _exit, and the
        // parent would then read fewer than five.
        for (int i = 1; i <= 5; ++i) {
            sink->Deliver(Event(i));
        }
        ::_exit(3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The exit code means something only after a normal exit, so a child killed by a signal fails
    // here first. Code 3 then shows that the child got past its loop.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 3);
    auto read = Engine::ReadEventLog(file);
    EXPECT_EQ(Names(read),
              (std::vector<std::string>{"event_1", "event_2", "event_3", "event_4", "event_5"}));
    EXPECT_EQ(read.skipped, 0u);
}

// A crash in the middle of a write leaves a torn last line: it is skipped, and
// the next event after a restart starts a line of its own.
TEST(FileEventSink, ATornLastLineIsSkippedAndSpoilsNothingAfterIt) {
    TempFolder folder;
    auto file = folder.path / "Platform.jsonl";
    // Two whole lines, and a third cut off inside its second key, with no line end.
    Engine::WriteFileAtomically(
        file, "{\"seq\":1,\"name\":\"a\"}\n{\"seq\":2,\"name\":\"b\"}\n{\"seq\":3,\"na");
    auto before = Engine::ReadEventLog(file);
    EXPECT_EQ(Names(before), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(before.skipped, 1u);

    // The torn line does not count for the numbering: the last readable number is 2, so this event
    // gets 3. Were it appended straight after the torn text, the two would form one unreadable
    // line and the new event would be lost as well.
    Engine::FileEventSink(file).Deliver(Event(7));
    auto after = Engine::ReadEventLog(file);
    EXPECT_EQ(Names(after), (std::vector<std::string>{"a", "b", "event_7"}));
    EXPECT_EQ(Seqs(after.events), (std::vector<std::int64_t>{1, 2, 3}));
    // The torn text stays in the file as a line of its own, so it is still counted once.
    EXPECT_EQ(after.skipped, 1u);
}

// Four lines give no event but only three count as skipped: the array, the text that is not JSON
// and the line one byte over the limit. The empty line is passed over without being counted.
TEST(EventLog, SkipsLinesThatAreNoEvent) {
    auto read =
        Engine::ParseEventLog("[1]\n{\"seq\":1}\nnot json\n\n{\"seq\":2}\n" +
                              std::string(Engine::EventLogLimits::kMaxLineBytes + 1, ' ') + "\n");
    EXPECT_EQ(Seqs(read.events), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(read.skipped, 3u);
}

// The service name becomes the file name inside the folder, so a name with a path in it could lead
// out of that folder. It is refused with an exception before any event is delivered.
TEST(EventSinks, RefuseAServiceNameThatIsNoPlainWord) {
    TempFolder folder;
    Engine::EventSinks sinks(folder.path);
    EXPECT_THROW(sinks.For("../escape"), std::invalid_argument);
    EXPECT_NO_THROW(sinks.For("Platform").Deliver(Event(1)));
    EXPECT_TRUE(fs::exists(folder.path / "Platform.jsonl"));
}

// ---- the collector -----------------------------------------------------------------

Engine::CollectorOptions Fast() {
    Engine::CollectorOptions options;
    // Smaller than the ten events queued in the first test below, so they need at least three
    // posts (4, 4 and 2) and the order across batches is tested too.
    options.batchSize = 4;
    // Short pauses let a test see two failures, or a recovery, well within the 10 s that WaitFor
    // allows.
    options.firstRetry = 20ms;
    options.maxRetry = 100ms;
    options.http.connectTimeout = 1s;
    options.http.totalTimeout = 2s;
    return options;
}

// Every event the server took, in the order it took them.
std::vector<Engine::JsonValue> Received(const Tests::LoopbackHttpServer& server) {
    std::vector<Engine::JsonValue> events;
    // Each body is one batch: an object with the service's name and an array of events. Flattening
    // the batches in order of arrival shows an event sent twice or out of turn.
    for (const auto& body : server.Bodies("/collect")) {
        auto batch = Engine::JsonValue::Parse(body);
        EXPECT_EQ(batch.Find("service")->AsString(), "Platform");
        for (const auto& event : batch.Find("events")->Items()) {
            events.push_back(event);
        }
    }
    return events;
}

// A port on which nothing listens now, and a server on it later.
int FreePort() {
    // The probe listens only until this function returns; the caller then holds the number of a
    // port that refuses connections.
    Tests::LoopbackHttpServer probe;
    return probe.Port();
}

TEST(CollectorEventSink, EventsMadeWhileTheCollectorIsDownArriveOnceEachInOrder) {
    TempFolder folder;
    int port = FreePort();
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/collect";
    Engine::CollectorEventSink sink("Platform", folder.path, url, Fast());
    for (int i = 1; i <= 10; ++i) {
        sink.Deliver(Event(i));
    }
    // The second failure shows that the sink tries again after the first. Failed posts must
    // neither count as sent nor drop anything, hence 0 sent and 10 pending.
    ASSERT_TRUE(WaitFor([&] { return sink.Failures() >= 2; }));
    EXPECT_EQ(sink.Sent(), 0u);
    EXPECT_EQ(sink.Pending(), 10u);

    // The sink is not told that the collector is back; one of its own retries has to find it.
    Tests::LoopbackHttpServer server(port);
    server.Serve("/collect", "{\"ok\":true}", Tests::LoopbackHttpServer::Reply::Complete, 200,
                 "application/json");
    ASSERT_TRUE(WaitFor([&] { return sink.Sent() == 10; }));
    // Two more events after the recovery check that the sink goes on from the emptied outbox with
    // the next numbers.
    for (int i = 11; i <= 12; ++i) {
        sink.Deliver(Event(i));
    }
    ASSERT_TRUE(WaitFor([&] { return sink.Sent() == 12; }));
    auto events = Received(server);
    std::vector<std::int64_t> expected;
    for (int i = 1; i <= 12; ++i) {
        expected.push_back(i);
    }
    // Comparing with the full list 1 to 12 catches a lost, a repeated and a misplaced event at
    // once.
    EXPECT_EQ(Seqs(events), expected);
    EXPECT_EQ(events.front().Find("name")->AsString(), "event_1");
    // The file of the data folder holds them all as well.
    EXPECT_EQ(Engine::ReadEventLog(folder.path / "Platform.jsonl").events.size(), 12u);
}

TEST(CollectorEventSink, EventsNotSentBeforeTheGameClosedGoOutAtTheNextStart) {
    TempFolder folder;
    int port = FreePort();
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/collect";
    {
        // This sink must be destroyed before the server starts, or it could send the events itself
        // and the next start would find nothing left.
        Engine::CollectorEventSink offline("Platform", folder.path, url, Fast());
        for (int i = 1; i <= 3; ++i) {
            offline.Deliver(Event(i));
        }
    }
    Tests::LoopbackHttpServer server(port);
    server.Serve("/collect", "{}", Tests::LoopbackHttpServer::Reply::Complete, 200);
    // Reads what the first sink left in the same folder. Event 4 queues behind those three, and
    // Sent counts them too, so 4 is the number to wait for.
    Engine::CollectorEventSink online("Platform", folder.path, url, Fast());
    online.Deliver(Event(4));
    ASSERT_TRUE(WaitFor([&] { return online.Sent() == 4; }));
    EXPECT_EQ(Seqs(Received(server)), (std::vector<std::int64_t>{1, 2, 3, 4}));

    // Sent is sent: a third start has nothing to post again.
    {
        Engine::CollectorEventSink again("Platform", folder.path, url, Fast());
        // Gives the new sink time to post something if it wrongly found any event unsent; the
        // server's count below would then exceed four.
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(again.Pending(), 0u);
    }
    EXPECT_EQ(Received(server).size(), 4u);
}

TEST(CollectorEventSink, AnAnswerThatIsNoSuccessKeepsTheEventsForLater) {
    TempFolder folder;
    Tests::LoopbackHttpServer server;
    // The collector can be reached and does answer, but status 503 must count as a failure just as
    // a refused connection does.
    server.Serve("/collect", "busy", Tests::LoopbackHttpServer::Reply::Complete, 503);
    Engine::CollectorEventSink sink("Platform", folder.path, server.Url("/collect"), Fast());
    sink.Deliver(Event(1));
    ASSERT_TRUE(WaitFor([&] { return sink.Failures() >= 2; }));
    EXPECT_EQ(sink.Sent(), 0u);
    server.Serve("/collect", "{}", Tests::LoopbackHttpServer::Reply::Complete, 200);
    ASSERT_TRUE(WaitFor([&] { return sink.Sent() == 1; }));
}

TEST(CollectorEventSink, DeliveringNeverWaitsOnAnUnansweringCollector) {
    TempFolder folder;
    Tests::LoopbackHttpServer server;
    server.Serve("/collect", "", Tests::LoopbackHttpServer::Reply::NeverAnswer);
    {
        Engine::CollectorEventSink sink("Platform", folder.path, server.Url("/collect"), Fast());
        sink.Deliver(Event(1));
        // Waits until the request has reached the server, so the remaining events are delivered
        // while the first post is under way.
        ASSERT_TRUE(WaitFor([&] { return server.Hits("/collect") >= 1; }));
        // The post hangs on the worker; the game's events are kept all the same.
        for (int i = 2; i <= 20; ++i) {
            sink.Deliver(Event(i));
        }
        // The event in the unanswered post still counts as pending, since only a successful answer
        // takes it out.
        EXPECT_EQ(sink.Sent(), 0u);
        EXPECT_EQ(sink.Pending(), 20u);
    }  // dropping it cancels the post under way
    EXPECT_EQ(Engine::ReadEventLog(folder.path / "Platform.outbox.jsonl").events.size(), 20u);
}

TEST(CollectorEventSink, OnlyWebAddressesArePostedTo) {
    TempFolder folder;
    EXPECT_THROW(Engine::CollectorEventSink("Platform", folder.path, "file:///etc/passwd"),
                 std::invalid_argument);
    // Must exist before the sinks are made, as it hears only what is logged during its own life.
    LogRecord log;
    // The same kind of address that makes the collector sink throw is only logged here, and the
    // service still gets its event file.
    Engine::EventSinks sinks(folder.path, "ftp://example.org/collect");
    sinks.For("Platform").Deliver(Event(1));
    EXPECT_TRUE(log.HasError("only http and https addresses"));
    EXPECT_EQ(Engine::ReadEventLog(folder.path / "Platform.jsonl").events.size(), 1u);
}

}  // namespace

namespace {

// A file longer than the part read at start still numbers on from its last event.
TEST(FileEventSink, ALongFileGoesOnFromItsLastNumber) {
    StatisticsTest::TempFolder folder;
    auto file = folder.path / "Platform.jsonl";
    {
        Engine::FileEventSink sink(file);
        Engine::JsonValue::Object params;
        params.emplace_back("padding", Engine::JsonValue(std::string(500, 'x')));
        // 400 events with 500 bytes of padding each make more than 200,000 bytes, above the
        // 131,072 checked below. Without that check a shorter padding could leave the test passing
        // on a file that is read whole.
        for (int i = 0; i < 400; ++i) {
            sink.Deliver({"long", Engine::JsonValue(params)});
        }
    }
    ASSERT_GT(fs::file_size(file), 128u * 1024);
    Engine::FileEventSink(file).Deliver({"after", Engine::JsonValue()});
    auto read = Engine::ReadEventLog(file);
    ASSERT_EQ(read.events.size(), 401u);
    EXPECT_EQ(read.events.back().Find("seq")->AsInt(), 401);
}

}  // namespace
