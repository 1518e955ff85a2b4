#pragma once

// Delivery of analytics events: each service's events go to one sink, which
// keeps them so that none is lost.
//
// - `FileEventSink` appends each event as one JSON line to a file of the data
//   folder, written through at once (no buffer of ours), so a crash of the game
//   loses at most the event being written; a torn last line is closed off when
//   the file is opened again and skipped when it is read.
// - `CollectorEventSink` does the same and also posts the events, in batches and
//   in order, to a collector address (http or https) from an on-disk outbox, on
//   a worker thread: events made offline stay in the outbox and go out once the
//   collector answers, with a growing pause between attempts. Each event carries
//   its service's sequence number ("seq"), so a collector that saw a batch whose
//   answer was lost can drop the repeat. Delivering never waits on the network.
//
//   Engine::EventSinks sinks(Engine::PersistentDataPath() / "Analytics", collector);
//   sinks.For("Platform").Deliver({"scene_start", params});

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/Http.h"
#include "platform/core/JsonValue.h"

namespace Engine {

// One event in its service's form: the name the service sees and its
// parameters (null when the service takes none).
struct AnalyticsEvent {
    std::string name;
    JsonValue params;
};

class IEventSink {
public:
    virtual ~IEventSink() = default;
    // Keeps the event; returns at once (any sending happens elsewhere).
    virtual void Deliver(const AnalyticsEvent& event) = 0;
};

// The sinks of every service, made on first use.
class IEventSinks {
public:
    virtual ~IEventSinks() = default;
    virtual IEventSink& For(std::string_view service) = 0;
};

// An append-only file of JSON lines with a sequence number in each:
// {"seq":1,"name":"scene_start","params":...}.
class EventLogFile {
public:
    // Opens (creating it and its folder) `path` for appending; a last line left
    // torn by a crash is ended so that the next event starts a line of its own.
    // Throws std::runtime_error naming the file when it cannot be opened.
    explicit EventLogFile(std::filesystem::path path);
    ~EventLogFile();
    EventLogFile(const EventLogFile&) = delete;
    EventLogFile& operator=(const EventLogFile&) = delete;

    // Appends the event with the next sequence number and returns that number
    // and the line written (without its newline). Throws std::runtime_error when
    // the write fails.
    std::pair<std::uint64_t, std::string> Append(const AnalyticsEvent& event);
    // Empties the file (atomically) keeping the sequence going.
    void Clear();
    // The number the next event gets; at least `next`.
    void SkipTo(std::uint64_t next);
    std::uint64_t NextSeq() const { return _nextSeq; }
    const std::filesystem::path& Path() const { return _path; }

private:
    void Open();
    std::filesystem::path _path;
    int _fd = -1;
    std::uint64_t _nextSeq = 1;
};

// Limits of the event files read back (the outbox at start, tools, tests).
struct EventLogLimits {
    static constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;
    static constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;
};

struct EventLogRead {
    std::vector<JsonValue> events;  // the complete lines, in order
    std::size_t skipped = 0;        // lines that are no event (torn by a crash)
};

// Reads an event file: every complete line that is a JSON object; a torn or
// damaged line is skipped (counted), a line past kMaxLineBytes too. A missing
// file reads as empty; a file past kMaxFileBytes is read up to the limit.
EventLogRead ReadEventLog(const std::filesystem::path& path);
// The same over a text (the fuzz target's door).
EventLogRead ParseEventLog(std::string_view text);

// Writes every event to `<folder>/<service>.jsonl`.
class FileEventSink final : public IEventSink {
public:
    explicit FileEventSink(std::filesystem::path file);
    void Deliver(const AnalyticsEvent& event) override;

private:
    std::unique_ptr<EventLogFile> _file;  // null once it could not be opened
    std::filesystem::path _path;
    bool _reported = false;
};

struct CollectorOptions {
    std::size_t batchSize = 50;
    std::chrono::milliseconds firstRetry{1'000};
    std::chrono::milliseconds maxRetry{60'000};
    Http::Options http = [] {
        Http::Options o;
        o.connectTimeout = std::chrono::milliseconds{5'000};
        o.totalTimeout = std::chrono::milliseconds{20'000};
        o.maxBytes = std::uint64_t{1} << 20;  // the answer: a short acknowledgement
        return o;
    }();
};

// Writes every event to `<folder>/<service>.jsonl` and posts it to `url`:
// POST {"service":"<service>","events":[<event>,...]} with the content type
// application/json; any 2xx answer takes the batch. The outbox is
// `<folder>/<service>.outbox.jsonl`, and the last sequence number taken is kept
// in `<folder>/<service>.outbox.sent`.
class CollectorEventSink final : public IEventSink {
public:
    // Throws std::invalid_argument for an address that is not http or https.
    CollectorEventSink(std::string service, std::filesystem::path folder, std::string url,
                       CollectorOptions options = {});
    // Stops the worker (a post under way is cancelled); what is not sent stays
    // in the outbox for the next start.
    ~CollectorEventSink() override;
    CollectorEventSink(const CollectorEventSink&) = delete;
    CollectorEventSink& operator=(const CollectorEventSink&) = delete;

    void Deliver(const AnalyticsEvent& event) override;

    // For tests and tools: events taken by the collector, and failed posts.
    std::uint64_t Sent() const { return _sent.load(); }
    std::uint64_t Failures() const { return _failures.load(); }
    std::size_t Pending() const;

private:
    void Run();
    void LoadOutbox();

    std::string _service;
    std::filesystem::path _folder;
    std::string _url;
    CollectorOptions _options;
    FileEventSink _record;
    std::unique_ptr<EventLogFile> _outbox;
    std::filesystem::path _cursorPath;

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::pair<std::uint64_t, std::string>> _pending;
    bool _stop = false;
    std::atomic<bool> _cancel{false};
    std::atomic<std::uint64_t> _sent{0};
    std::atomic<std::uint64_t> _failures{0};
    std::thread _worker;
};

// The sinks of one data folder: a FileEventSink per service, or a
// CollectorEventSink per service when a collector address is given.
class EventSinks final : public IEventSinks {
public:
    EventSinks(std::filesystem::path folder, std::string collectorUrl = {},
               CollectorOptions options = {});
    IEventSink& For(std::string_view service) override;
    const std::filesystem::path& Folder() const { return _folder; }

private:
    std::filesystem::path _folder;
    std::string _collectorUrl;
    CollectorOptions _options;
    std::map<std::string, std::unique_ptr<IEventSink>, std::less<>> _sinks;
};

// The collector address: the option --collector, else the environment variable
// STORIES_COLLECTOR, else none (empty).
std::string CollectorAddress();
void SetCollectorAddress(std::string url);

}  // namespace Engine
