#pragma once

// A small HTTP client over libcurl: GET into memory or into a file, POST from
// memory, with progress, timeouts and a cancel. Only http and https addresses are fetched, and
// redirects may only lead to http or https addresses.
//
// Two ways to use it:
// - `Http::Get` / `Http::GetToFile` block the calling thread until the transfer
//   ends; use them on a worker thread or in tools.
// - `HttpTransfer` runs one transfer on its own thread and is polled from the main
//   thread (`IsDone()`, `Progress()`), so a routine can wait for it frame by frame
//   without locking anything. Dropping it cancels the transfer and waits for its
//   thread.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace Engine::Http {

struct Options {
    // Time to set up the connection (name lookup, TCP, TLS).
    std::chrono::milliseconds connectTimeout{10'000};
    // The whole transfer, redirects included. A server that never answers ends
    // here at the latest.
    std::chrono::milliseconds totalTimeout{60'000};
    // A transfer that moves no byte for this long is given up (a stalled server).
    std::chrono::milliseconds stallTimeout{15'000};
    // Larger bodies are refused: no honest response of this game comes near it.
    std::uint64_t maxBytes = std::uint64_t{512} << 20;
    long maxRedirects = 5;
    // Called on the transferring thread with the bytes received and the size the
    // server announced (0 when unknown).
    std::function<void(std::uint64_t received, std::uint64_t total)> progress;
    // Checked while the transfer runs: true ends it with the error "cancelled".
    const std::atomic<bool>* cancel = nullptr;
};

struct Response {
    // True for a complete body with a status of 200-299.
    bool ok = false;
    long status = 0;   // the HTTP status, 0 when none arrived
    std::string body;  // Get only
    // Empty when ok; otherwise what went wrong, naming the address.
    std::string error;
};

// True for an address GET accepts: http:// or https:// with a host, no spaces or
// control characters.
bool IsWebAddress(std::string_view url);

// Fetches `url` into memory.
Response Get(const std::string& url, const Options& options = {});

// Posts `body` to `url` with the given content type and reads the answer into
// memory. Redirects are not followed (the body would be lost on the way).
Response Post(const std::string& url, const std::string& body, std::string_view contentType,
              const Options& options = {});

// Fetches `url` into the file `path`. The bytes go to a temporary file beside it;
// only a complete body that `verify` (if given) accepts is flushed and renamed over
// `path`, so `path` is never left half-written. `verify` returns an error text, empty
// when the file is sound. On any failure the temporary file is removed and the old
// `path` (if any) is left as it was.
Response GetToFile(const std::string& url, const std::filesystem::path& path,
                   const Options& options = {},
                   std::function<std::string(const std::filesystem::path& temporary)> verify = {});

// One transfer on its own thread.
class HttpTransfer {
public:
    // Into memory.
    static std::unique_ptr<HttpTransfer> Start(std::string url, Options options = {});
    // Into a file, as GetToFile.
    static std::unique_ptr<HttpTransfer> StartToFile(
        std::string url, std::filesystem::path path, Options options = {},
        std::function<std::string(const std::filesystem::path&)> verify = {});

    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    bool IsDone() const { return _done.load(std::memory_order_acquire); }
    // 0 to 1 while the size is known, 0 until then; 1 once done.
    float Progress() const;
    // Asks the transfer to stop; it then ends with the error "cancelled".
    void Cancel() { _cancel.store(true); }
    // The outcome; valid once IsDone().
    const Response& Result() const { return _response; }

private:
    HttpTransfer() = default;
    void Run(std::function<Response(const Options&)> work, Options options);

    std::atomic<bool> _cancel{false};
    std::atomic<bool> _done{false};
    std::atomic<std::uint64_t> _received{0};
    std::atomic<std::uint64_t> _total{0};
    Response _response;
    std::thread _thread;
};

}  // namespace Engine::Http
