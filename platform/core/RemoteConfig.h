#pragma once

// The remote configuration service: fetches a JSON object of values from an http
// or https address, keeps the last values fetched in the persistent data folder
// for the next start without network, activates them, and reads one value's
// text. Fetching happens on a worker thread; its completion is handed to the
// caller's main thread through `post` (the hub's deferred queue).
//
// With no address the service has no values of its own: a fetch completes at
// once, with the kept values if there are any; its completion is handed to
// `post` before FetchAsync returns, on the caller's thread (no worker), so it
// runs in the next drain of `post` whatever the machine's load.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace Engine {

class RemoteConfigService {
public:
    // What a fetch ended with.
    enum class FetchStatus {
        Fetched,   // the address answered with values (now kept for the next start)
        FromKept,  // it did not (no address, no network, a bad answer): the kept values
        NoValues,  // it did not, and nothing was kept
    };

    // What the worker thread does to fetch: the body of a 2xx answer, or the
    // error. The default goes through the HTTP client; `cancel` ends it early.
    struct FetchResult {
        std::optional<std::string> body;
        std::string error;
    };
    using Fetcher =
        std::function<FetchResult(const std::string& url, const std::atomic<bool>& cancel)>;
    // Runs an action on the main thread later (safe from any thread).
    using Post = std::function<void(std::function<void()>)>;

    struct Options {
        std::string url;                   // empty: no remote values
        std::filesystem::path keptValues;  // the file the last values are kept in
        // The HTTP client's own bound on one fetch.
        std::chrono::milliseconds timeout{10'000};
        Fetcher fetcher;  // empty: the HTTP client
    };

    // Bounds no honest answer reaches.
    static constexpr std::size_t kMaxBodyBytes = std::size_t{1} << 20;
    static constexpr std::size_t kMaxValues = 10'000;
    // The name of the kept values' file in the persistent data folder.
    static constexpr std::string_view kKeptValuesFile = "RemoteConfig.json";

    // Throws std::invalid_argument when `url` is given but is no http or https
    // address.
    RemoteConfigService(Options options, Post post);
    ~RemoteConfigService();
    RemoteConfigService(const RemoteConfigService&) = delete;
    RemoteConfigService& operator=(const RemoteConfigService&) = delete;

    // Starts a fetch; `onComplete` runs through `post` once it ends. Values
    // fetched less than `cacheExpiration` ago are not fetched again (0: always
    // fetch). A fetch asked while one runs cancels it: only the later one
    // completes.
    void FetchAsync(std::chrono::seconds cacheExpiration,
                    std::function<void(FetchStatus)> onComplete);
    // Makes the values of the last completed fetch the active ones. True when
    // there were values to activate.
    bool Activate();
    // The active value of `key` as text (a text value as it is, any other value
    // as its JSON text); empty when there is none.
    std::string GetString(std::string_view key) const;

    const std::string& Url() const { return _options.url; }

    // Reads a JSON object of values. Throws Engine::JsonError with the place for
    // anything else, or past the limits.
    static std::map<std::string, std::string, std::less<>> ParseValues(std::string_view text,
                                                                       std::string_view source);

private:
    using Values = std::map<std::string, std::string, std::less<>>;
    struct Shared;
    void Work(std::shared_ptr<Shared> shared, unsigned generation,
              std::function<void(FetchStatus)> onComplete);
    std::optional<Values> ReadKept() const;

    Options _options;
    Post _post;
    std::shared_ptr<Shared> _shared;
    Values _active;
    std::optional<std::chrono::steady_clock::time_point> _lastFetch;
    std::thread _worker;
};

// Whether `url` is an address the service fetches from: http:// or https://.
bool IsRemoteConfigAddress(std::string_view url);

}  // namespace Engine
