/*
 * Keeps analytics events as numbered JSON lines in files and, given a collector address, also
 * posts them in batches. EventSinks makes one sink per service name: a file sink, or a collector
 * sink that writes the same record file plus an outbox. Deliver appends an event to the outbox and
 * to the list in memory, and a worker thread posts from the front of that list, sharing it under
 * _mutex. After a post the last sent number goes to a cursor file, which tells the next start
 * where to resume.
 */
#include "platform/core/EventSink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "platform/core/Files.h"
#include "platform/core/JsonReader.h"
#include "platform/core/Log.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {

// Reads errno at the moment of the call, so use it straight after the failed system call, before
// another one replaces the value.
std::string ErrnoText() {
    return std::generic_category().message(errno);
}

// Writes until nothing is left: a short write goes on from where it stopped, and one interrupted
// by a signal is tried again. On false, errno still holds the cause for ErrnoText, and part of the
// bytes may already be in the file.
bool WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The sequence number of an event line, 0 when it has none.
std::uint64_t SeqOf(const JsonValue& event) {
    const JsonValue* seq = event.Find("seq");
    // Zero and negative numbers count as no number, which keeps 0 free as the "none" value and
    // makes the cast to unsigned lossless.
    if (seq && seq->IsInt() && seq->AsInt() > 0) {
        return static_cast<std::uint64_t>(seq->AsInt());
    }
    return 0;
}

// A service's name becomes a file name: letters and digits only, so no name
// leads out of the folder.
void CheckServiceName(std::string_view service) {
    // An empty name would give the bare file name ".jsonl". "CustomEvents" passes; "Custom-Events"
    // fails on its dash.
    bool ok = !service.empty() && service.size() <= 64;
    for (char c : service) {
        ok = ok && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
    }
    if (!ok) {
        throw std::invalid_argument("No event file for the service \"" + std::string(service) +
                                    "\": a service is named by letters and digits");
    }
}

// Gives nothing when the file can't be opened, and an empty string for an empty file. Reading
// stops at the limit without an error: with a limit of 64, a file of 100 bytes gives its first 64.
std::optional<std::string> ReadCapped(const fs::path& path, std::size_t limit) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    while (text.size() < limit) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        text.append(buffer, std::min(static_cast<std::size_t>(n), limit - text.size()));
    }
    ::close(fd);
    return text;
}

}  // namespace

// ---- the event file --------------------------------------------------------------

EventLogFile::EventLogFile(fs::path path) : _path(std::move(path)) {
    // Numbers go on from the last event the file holds: its tail tells, so a
    // file of a long life is not read whole at every start.
    auto seqs = [this](const EventLogRead& read) {
        for (const auto& event : read.events) {
            // An event without a number gives 0 + 1 = 1, so it can't lower the count. Taking the
            // maximum also copes with lines out of order.
            _nextSeq = std::max(_nextSeq, SeqOf(event) + 1);
        }
        // False when no line could be parsed, which makes the constructor fall back to reading
        // from the start of the file.
        return !read.events.empty();
    };
    constexpr std::size_t kTail = 64 * 1024;
    std::error_code ec;
    auto size = fs::file_size(_path, ec);
    bool found = false;
    if (!ec && size > kTail) {
        int fd = ::open(_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            std::string tail(kTail, '\0');
            // For a file of 100000 bytes this reads from offset 34464, the last 65536 bytes.
            ssize_t n = ::pread(fd, tail.data(), kTail, static_cast<off_t>(size - kTail));
            ::close(fd);
            if (n > 0) {
                tail.resize(static_cast<std::size_t>(n));
                // The first line of the tail is likely cut: start after it.
                auto first = tail.find('\n');
                if (first != std::string::npos) {
                    found = seqs(ParseEventLog(std::string_view(tail).substr(first + 1)));
                }
            }
        }
    }
    if (!found) {
        seqs(ReadEventLog(_path));
    }
    Open();
}

EventLogFile::~EventLogFile() {
    if (_fd >= 0) {
        ::close(_fd);
    }
}

void EventLogFile::Open() {
    std::error_code ec;
    if (!_path.parent_path().empty()) {
        fs::create_directories(_path.parent_path(), ec);
    }
    // With O_APPEND the kernel places each write at the end of the file, so no position has to be
    // tracked.
    _fd = ::open(_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (_fd < 0) {
        throw std::runtime_error(_path.string() + ": cannot be opened for writing (" + ErrnoText() +
                                 ")");
    }
    // A line torn by a crash gets its end, so that it stays one bad line that the
    // reader skips rather than spoiling the next event too.
    struct stat info {};
    if (::fstat(_fd, &info) == 0 && info.st_size > 0) {
        // _fd is open for writing only, so looking at the last byte needs a second descriptor.
        int reader = ::open(_path.c_str(), O_RDONLY | O_CLOEXEC);
        // Starts as a line end, so that when the byte can't be read nothing is added to the file.
        char last = '\n';
        if (reader >= 0) {
            if (::pread(reader, &last, 1, info.st_size - 1) != 1) {
                last = '\n';
            }
            ::close(reader);
        }
        if (last != '\n') {
            WriteAll(_fd, "\n");
        }
    }
}

// Writes the event as one line under the next number and returns that number with the JSON text,
// without the line end, so that a caller can put the text straight into a batch.
std::pair<std::uint64_t, std::string> EventLogFile::Append(const AnalyticsEvent& event) {
    JsonValue::Object line;
    line.emplace_back("seq", JsonValue(static_cast<std::int64_t>(_nextSeq)));
    line.emplace_back("name", JsonValue(event.name));
    if (!event.params.IsNull()) {
        line.emplace_back("params", event.params);
    }
    std::string text = JsonValue(std::move(line)).ToJson();
    std::string bytes = text + "\n";
    // One write of the whole line: the kernel has it when this returns, so a
    // crash of the game after it loses nothing.
    if (!WriteAll(_fd, bytes)) {
        throw std::runtime_error(_path.string() + ": an event cannot be written (" + ErrnoText() +
                                 ")");
    }
    // The number moves on only after a successful write; when the write throws, the next event
    // takes the same number.
    return {_nextSeq++, std::move(text)};
}

void EventLogFile::Clear() {
    if (_fd >= 0) {
        ::close(_fd);
        // Marks the descriptor as closed before the steps that may throw; otherwise the destructor
        // would close the same number again. _nextSeq is left alone, so numbering goes on in the
        // emptied file.
        _fd = -1;
    }
    WriteFileAtomically(_path, "");
    Open();
}

void EventLogFile::SkipTo(std::uint64_t next) {
    // Only ever raises the number, so a value behind the events in the file changes nothing.
    _nextSeq = std::max(_nextSeq, next);
}

// Takes the text line by line and counts what it can't use instead of failing. An event line, a
// blank line and a final piece without a line end give one event and one skipped; the blank line
// isn't counted.
EventLogRead ParseEventLog(std::string_view text) {
    EventLogRead read;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        bool complete = end != std::string_view::npos;
        std::string_view line = text.substr(start, complete ? end - start : std::string_view::npos);
        start = complete ? end + 1 : text.size();
        if (line.empty()) {
            continue;
        }
        if (!complete || line.size() > EventLogLimits::kMaxLineBytes) {
            ++read.skipped;  // the last line a crash cut short, or no honest event
            continue;
        }
        try {
            JsonLimits limits;
            limits.maxBytes = EventLogLimits::kMaxLineBytes;
            limits.maxDepth = 32;
            JsonValue value = ParseJson(line, "event line", limits);
            if (value.IsObject()) {
                read.events.push_back(std::move(value));
            } else {
                ++read.skipped;
            }
        } catch (const JsonError&) {
            ++read.skipped;
        }
    }
    return read;
}

EventLogRead ReadEventLog(const fs::path& path) {
    auto text = ReadCapped(path, EventLogLimits::kMaxFileBytes);
    if (!text) {
        return {};
    }
    return ParseEventLog(*text);
}

// ---- the file sink ---------------------------------------------------------------

FileEventSink::FileEventSink(fs::path file) : _path(std::move(file)) {
    // A file that can't be opened must not stop the game: _file stays null and Deliver then drops
    // the events.
    try {
        _file = std::make_unique<EventLogFile>(_path);
    } catch (const std::exception& e) {
        Log::Error(std::string("Analytics events are not kept: ") + e.what());
        _reported = true;
    }
}

void FileEventSink::Deliver(const AnalyticsEvent& event) {
    if (!_file) {
        return;
    }
    try {
        _file->Append(event);
        _reported = false;
    } catch (const std::exception& e) {
        // Once per run of failures: a full disk would otherwise log every event.
        if (!_reported) {
            Log::Error(e.what());
            _reported = true;
        }
    }
}

// ---- the collector sink ----------------------------------------------------------

CollectorEventSink::CollectorEventSink(std::string service, fs::path folder, std::string url,
                                       CollectorOptions options)
    : _service(std::move(service)),
      _folder(std::move(folder)),
      _url(std::move(url)),
      _options(std::move(options)),
      _record(_folder / (_service + ".jsonl")),
      _cursorPath(_folder / (_service + ".outbox.sent")) {
    CheckServiceName(_service);
    if (!Http::IsWebAddress(_url)) {
        throw std::invalid_argument("Not posting analytics events to \"" + _url +
                                    "\": only http and https addresses");
    }
    // Run reads the entry at count - 1, so a batch must hold at least one event.
    if (_options.batchSize == 0) {
        _options.batchSize = 1;
    }
    // The worker's posts get a pointer to this sink's own flag, which the destructor sets before
    // it joins the worker.
    _options.http.cancel = &_cancel;
    _options.http.maxRedirects = 0;
    // The outbox is loaded before the worker exists, so LoadOutbox can fill _pending without the
    // lock.
    LoadOutbox();
    _worker = std::thread([this] { Run(); });
}

CollectorEventSink::~CollectorEventSink() {
    {
        std::lock_guard lock(_mutex);
        // Set under the lock so that the worker can't miss it between testing its condition and
        // going to sleep. Events still unsent stay in the outbox file for the next start.
        _stop = true;
    }
    _cancel.store(true);
    _wake.notify_all();
    if (_worker.joinable()) {
        _worker.join();
    }
}

void CollectorEventSink::LoadOutbox() {
    fs::path outbox = _folder / (_service + ".outbox.jsonl");
    std::uint64_t taken = 0;
    if (auto text = ReadCapped(_cursorPath, 64)) {
        std::uint64_t value = 0;
        std::string_view t(*text);
        while (!t.empty() && (t.back() == '\n' || t.back() == ' ')) {
            t.remove_suffix(1);
        }
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
        // The whole text must be a number: "12" and a line end give 12, while "12x" is refused and
        // leaves taken at 0.
        if (ec == std::errc() && end == t.data() + t.size()) {
            taken = value;
        } else {
            Log::Warning(_cursorPath.string() + ": not a number; every kept event is sent again");
        }
    }
    try {
        _outbox = std::make_unique<EventLogFile>(outbox);
    } catch (const std::exception& e) {
        Log::Error(std::string("Analytics events are not queued for the collector: ") + e.what());
        return;
    }
    // An emptied outbox no longer shows which numbers were used. With 5 in the cursor file, the
    // next event must be at least 6; a lower number would count as sent at the next load.
    _outbox->SkipTo(taken + 1);
    auto read = ReadEventLog(outbox);
    for (auto& event : read.events) {
        std::uint64_t seq = SeqOf(event);
        // Events up to the cursor were sent but were still in the file. A line without a number
        // gives 0 and is never queued.
        if (seq > taken) {
            _pending.emplace_back(seq, event.ToJson());
        }
    }
    if (read.skipped > 0) {
        Log::Warning(outbox.string() + ": " + std::to_string(read.skipped) +
                     " damaged line(s) skipped");
    }
}

void CollectorEventSink::Deliver(const AnalyticsEvent& event) {
    // The record gets the event even when there is no outbox to queue it in.
    _record.Deliver(event);
    std::lock_guard lock(_mutex);
    if (!_outbox) {
        return;
    }
    try {
        // File and list change under one lock, so they keep the same order and the worker can't
        // clear the outbox between the two steps. If the append throws, nothing is queued.
        _pending.push_back(_outbox->Append(event));
    } catch (const std::exception& e) {
        Log::Error(e.what());
        return;
    }
    _wake.notify_all();
}

std::size_t CollectorEventSink::Pending() const {
    std::lock_guard lock(_mutex);
    return _pending.size();
}

// The worker's loop: wait for events, post a batch, then drop it from the list or pause and try
// again. The lock is held throughout except during the post and what follows it up to the next
// lock.
void CollectorEventSink::Run() {
    auto retry = _options.firstRetry;
    bool failing = false;
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [&] { return _stop || !_pending.empty(); });
        if (_stop) {
            return;
        }
        // With a batch size of 2, five waiting events go out as 2, 2 and 1.
        std::size_t count = std::min(_pending.size(), _options.batchSize);
        std::string body = "{\"service\":" + JsonValue(_service).ToJson() + ",\"events\":[";
        for (std::size_t i = 0; i < count; ++i) {
            // The entries are already JSON text, so they are joined with commas as they are.
            body += (i ? "," : "") + _pending[i].second;
        }
        body += "]}";
        std::uint64_t last = _pending[count - 1].first;
        // Released for the post, so that Deliver doesn't wait for the network.
        lock.unlock();

        Http::Response response = Http::Post(_url, body, "application/json", _options.http);
        if (response.ok) {
            // The number first, then the outbox: a crash between the two leaves
            // events that the number already marks as sent.
            try {
                WriteFileAtomically(_cursorPath, std::to_string(last) + "\n");
            } catch (const std::exception& e) {
                Log::Error(e.what());
            }
            _sent.fetch_add(count);
            if (failing) {
                Log::Debug("Analytics: the collector takes events again (" + _service + ")");
                failing = false;
            }
            retry = _options.firstRetry;
            lock.lock();
            // Deliver may have added events during the post, but at the back, and this thread
            // alone removes them, so the first count entries are still the ones sent.
            _pending.erase(_pending.begin(), _pending.begin() + static_cast<std::ptrdiff_t>(count));
            // The file is emptied once nothing waits. Until then it keeps sent lines too, and the
            // cursor tells them apart.
            if (_pending.empty() && _outbox) {
                try {
                    _outbox->Clear();
                } catch (const std::exception& e) {
                    Log::Warning(e.what());
                }
            }
            continue;
        }
        _failures.fetch_add(1);
        if (!failing) {
            Log::Warning("Analytics: " + _service +
                         " events wait for the collector: " + response.error);
            failing = true;
        }
        lock.lock();
        // Waits for the stop flag alone, so a new event doesn't cut the pause short. The next
        // round builds its batch afresh and may include events that came meanwhile.
        _wake.wait_for(lock, retry, [&] { return _stop; });
        // The pause doubles up to the limit: a first retry of 1 second and a limit of 5 give 1, 2,
        // 4, 5, 5.
        retry = std::min(retry * 2, _options.maxRetry);
    }
}

// ---- the sinks of a folder -------------------------------------------------------

EventSinks::EventSinks(fs::path folder, std::string collectorUrl, CollectorOptions options)
    : _folder(std::move(folder)), _collectorUrl(std::move(collectorUrl)), _options(options) {
    if (!_collectorUrl.empty() && !Http::IsWebAddress(_collectorUrl)) {
        Log::Error("Not posting analytics events to \"" + _collectorUrl +
                   "\": only http and https addresses; they are kept in files only");
        // An empty address makes For create plain file sinks, so a bad address costs the posting
        // but not the record.
        _collectorUrl.clear();
    }
}

IEventSink& EventSinks::For(std::string_view service) {
    // A service must keep one sink, since a second would number and write the same file on its
    // own.
    if (auto it = _sinks.find(service); it != _sinks.end()) {
        return *it->second;
    }
    CheckServiceName(service);
    std::string name(service);
    std::unique_ptr<IEventSink> sink;
    if (_collectorUrl.empty()) {
        sink = std::make_unique<FileEventSink>(_folder / (name + ".jsonl"));
    } else {
        sink = std::make_unique<CollectorEventSink>(name, _folder, _collectorUrl, _options);
    }
    // The map owns the sink through a pointer, so the returned reference stays good when further
    // services are added.
    return *_sinks.emplace(std::move(name), std::move(sink)).first->second;
}

// ---- the collector address -------------------------------------------------------

namespace {
std::mutex& AddressMutex() {
    // Built on first use, so the address can be set or read while other static objects are still
    // being initialised.
    static std::mutex mutex;
    return mutex;
}
std::string& AddressOverride() {
    static std::string url;
    return url;
}
}  // namespace

// An address that was set wins over the environment variable. With neither, the result is empty,
// which EventSinks takes as no collector.
std::string CollectorAddress() {
    std::lock_guard lock(AddressMutex());
    if (!AddressOverride().empty()) {
        return AddressOverride();
    }
    const char* variable = std::getenv("STORIES_COLLECTOR");
    return variable ? std::string(variable) : std::string();
}

// An empty address brings the environment variable back into use. Sinks that already exist keep
// the address they were built with.
void SetCollectorAddress(std::string url) {
    std::lock_guard lock(AddressMutex());
    AddressOverride() = std::move(url);
}

}  // namespace Engine
