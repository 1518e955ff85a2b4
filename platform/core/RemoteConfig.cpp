/*
 * Fetches a set of named texts and puts them in use in two steps. FetchAsync runs Work, on a
 * worker thread when there is an address, which stores its result in the shared part under the
 * mutex and then posts the completion. Activate copies that result into the active values, which
 * GetString reads; until then a fetch changes nothing a reader sees. When the fetch yields no
 * usable answer, the values kept on disk take its place. A generation number ties a completion to
 * its fetch, so outdated ones are dropped.
 */
#include "platform/core/RemoteConfig.h"

#include <stdexcept>

#include "platform/core/Files.h"
#include "platform/core/Http.h"
#include "platform/core/JsonReader.h"
#include "platform/core/JsonWriter.h"
#include "platform/core/Log.h"

namespace Engine {

// What the worker and the main thread share: the values of the last fetch, and
// whether the service is still there to hear of it.
struct RemoteConfigService::Shared {
    // Guards fetched and alive; cancel and generation are atomic and are read without it.
    std::mutex mutex;
    std::optional<Values> fetched;
    std::atomic<bool> cancel{false};
    bool alive = true;
    // Which fetch is the current one: a completion of an older one is dropped.
    std::atomic<unsigned> generation{0};
};

RemoteConfigService::Fetcher DefaultRemoteConfigFetcher(std::chrono::milliseconds timeout,
                                                        std::size_t maxBytes);

RemoteConfigService::RemoteConfigService(Options options, Post post)
    : _options(std::move(options)), _post(std::move(post)), _shared(std::make_shared<Shared>()) {
    if (!_options.url.empty() && !IsRemoteConfigAddress(_options.url)) {
        throw std::invalid_argument("The remote configuration address \"" + _options.url +
                                    "\" is not an http or https address");
    }
    if (!_options.fetcher) {
        _options.fetcher = DefaultRemoteConfigFetcher(_options.timeout, kMaxBodyBytes);
    }
}

RemoteConfigService::~RemoteConfigService() {
    {
        // Done before cancelling, so that a worker which ends from now on neither stores values
        // nor posts.
        std::lock_guard lock(_shared->mutex);
        _shared->alive = false;
    }
    _shared->cancel.store(true);
    if (_worker.joinable()) {
        // Work uses _options and _post through this, so the members must outlive the thread.
        _worker.join();
    }
}

RemoteConfigService::Values RemoteConfigService::ParseValues(std::string_view text,
                                                             std::string_view source) {
    JsonLimits limits;
    limits.maxBytes = kMaxBodyBytes;
    JsonDocument document = JsonDocument::Parse(text, std::string(source), limits);
    JsonCursor root(document.root, document.Source());
    const auto& members = root.Object();
    if (members.size() > kMaxValues) {
        root.Fail("more than " + std::to_string(kMaxValues) + " values");
    }
    Values values;
    for (const auto& member : members) {
        const JsonValue& value = member.second;
        if (const auto* s = value.Get<std::string>()) {
            values.insert_or_assign(member.first, *s);
        } else {
            // {"a": "x", "b": 5} gives a = x and b = 5, both as text.
            values.insert_or_assign(member.first, value.ToJson());
        }
    }
    return values;
}

std::optional<RemoteConfigService::Values> RemoteConfigService::ReadKept() const {
    if (_options.keptValues.empty()) {
        return std::nullopt;
    }
    std::error_code ec;
    if (!std::filesystem::exists(_options.keptValues, ec)) {
        return std::nullopt;
    }
    auto text = ReadFile(_options.keptValues);
    if (!text) {
        Log::Warning("Remote configuration: cannot read the kept values " +
                     _options.keptValues.string());
        return std::nullopt;
    }
    try {
        return ParseValues(*text, _options.keptValues.string());
    } catch (const JsonError& e) {
        Log::Warning(std::string("Remote configuration: the kept values are not used: ") +
                     e.what());
        return std::nullopt;
    }
}

// Runs one fetch from start to completion, on the worker or, without an address, on the caller's
// thread. It posts one completion unless the service is being destroyed.
void RemoteConfigService::Work(std::shared_ptr<Shared> shared, unsigned generation,
                               std::function<void(FetchStatus)> onComplete) {
    FetchStatus status = FetchStatus::NoValues;
    std::optional<Values> values;
    if (!_options.url.empty()) {
        FetchResult result = _options.fetcher(_options.url, shared->cancel);
        if (result.body) {
            try {
                // Parsed before it is written, so a bad answer cannot replace good kept values.
                // The file gets the raw body, which ReadKept parses again.
                values = ParseValues(*result.body, _options.url);
                if (!_options.keptValues.empty()) {
                    WriteFileAtomically(_options.keptValues, *result.body);
                }
                status = FetchStatus::Fetched;
            } catch (const JsonError& e) {
                Log::Warning(std::string("Remote configuration: the answer is not used: ") +
                             e.what());
                values.reset();
            } catch (const std::exception& e) {
                // The values arrived; only keeping them for the next start failed.
                Log::Warning(std::string("Remote configuration: ") + e.what());
                status = FetchStatus::Fetched;
            }
        } else if (!shared->cancel.load()) {
            Log::Warning("Remote configuration: no answer from " + _options.url + ": " +
                         result.error);
        }
    }
    if (!values) {
        values = ReadKept();
        status = values ? FetchStatus::FromKept : FetchStatus::NoValues;
    }
    {
        std::lock_guard lock(shared->mutex);
        if (!shared->alive) {
            return;
        }
        shared->fetched = std::move(values);
    }
    // A weak pointer, so a completion still queued does not keep the shared part alive after the
    // service is gone. The values are stored before the post, so onComplete may call Activate.
    std::weak_ptr<Shared> weak = shared;
    _post([weak, status, generation, onComplete = std::move(onComplete)] {
        auto alive = weak.lock();
        if (alive && alive->generation.load() == generation && onComplete) {
            onComplete(status);
        }
    });
}

void RemoteConfigService::FetchAsync(std::chrono::seconds cacheExpiration,
                                     std::function<void(FetchStatus)> onComplete) {
    auto now = std::chrono::steady_clock::now();
    // With an expiration of 60 s, a call 30 s after the last fetch started is fresh; with 0 none
    // is.
    bool fresh = cacheExpiration.count() > 0 && _lastFetch && now - *_lastFetch < cacheExpiration;
    // A worker that has ended is still joinable and must be joined before _worker is assigned
    // again, or the program terminates. One still running is cancelled first, and this call blocks
    // until it ends.
    if (_worker.joinable()) {
        _shared->cancel.store(true);
        _worker.join();
        // Reset only after the join, or the old worker could miss the cancellation.
        _shared->cancel.store(false);
    }
    // A completion queued by fetch 1 but not yet run finds generation 2 after this and is dropped.
    const unsigned generation = ++_shared->generation;
    if (fresh) {
        std::weak_ptr<Shared> weak = _shared;
        _post([weak, generation, onComplete = std::move(onComplete)] {
            auto alive = weak.lock();
            if (alive && alive->generation.load() == generation && onComplete) {
                onComplete(FetchStatus::Fetched);
            }
        });
        return;
    }
    _lastFetch = now;
    if (_options.url.empty()) {
        // Nothing to wait for: the kept values are read here and the completion
        // is handed over before this returns. A worker thread would race the
        // caller's frames, and a headless run on the fixed clock would see its
        // answer a different number of frames later from one run to the next.
        Work(_shared, generation, std::move(onComplete));
        return;
    }
    // The worker holds the shared part, not the service: the service waits for it
    // when destroyed, and a completion posted after that finds nothing alive.
    _worker = std::thread(
        [this, shared = _shared, generation, onComplete = std::move(onComplete)]() mutable {
            Work(std::move(shared), generation, std::move(onComplete));
        });
}

bool RemoteConfigService::Activate() {
    std::lock_guard lock(_shared->mutex);
    // After a fetch that ended with no values this is empty too, and the active values stay as
    // they were.
    if (!_shared->fetched) {
        return false;
    }
    // Copied, not moved, so a second call finds the same values and returns true again.
    _active = *_shared->fetched;
    return true;
}

std::string RemoteConfigService::GetString(std::string_view key) const {
    // _active is read without the lock since the worker does not touch it; Activate and GetString
    // therefore belong on one thread.
    auto it = _active.find(key);
    return it == _active.end() ? std::string() : it->second;
}

bool IsRemoteConfigAddress(std::string_view url) {
    return Http::IsWebAddress(url);
}

RemoteConfigService::Fetcher DefaultRemoteConfigFetcher(std::chrono::milliseconds timeout,
                                                        std::size_t maxBytes) {
    return
        [timeout, maxBytes](const std::string& url,
                            const std::atomic<bool>& cancel) -> RemoteConfigService::FetchResult {
            Http::Options options;
            options.connectTimeout = timeout;
            options.totalTimeout = timeout;
            options.stallTimeout = timeout;
            options.maxBytes = maxBytes;
            // The flag lives in the shared part, which Work holds for the whole call, so the
            // pointer stays valid.
            options.cancel = &cancel;
            Http::Response response = Http::Get(url, options);
            if (!response.ok) {
                return {std::nullopt, response.error};
            }
            return {std::move(response.body), {}};
        };
}

}  // namespace Engine
