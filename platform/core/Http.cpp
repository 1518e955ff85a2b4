/*
 * Runs blocking HTTP transfers through libcurl and offers a threaded wrapper for callers that must
 * not wait. Get, Post and GetToFile each prepare a Sink for the body and hand it to Perform, which
 * configures, runs and frees one curl handle and turns the outcome into a Response. During the
 * transfer curl calls back into OnData with arriving bytes and into OnProgress for cancelling and
 * progress, on the thread that called Perform. HttpTransfer runs Get or GetToFile on a thread of
 * its own and shares its state with the owner through atomics.
 */
#include "platform/core/Http.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>

#include "platform/core/Platform.h"

namespace Engine::Http {

namespace fs = std::filesystem;

namespace {

// Transfers may start on several threads at once; call_once makes the others wait until the first
// has finished setting up the library.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Where the body goes: memory or an open file.
struct Sink {
    std::string* memory = nullptr;
    int fd = -1;
    std::uint64_t written = 0;
    std::uint64_t limit = 0;
    // An oversized body and a failed disk write both reach curl as the same write error, so these
    // flags let Perform tell them apart.
    bool tooLarge = false;
    bool writeFailed = false;
    int writeErrno = 0;
};

std::size_t OnData(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    std::size_t bytes = size * count;
    // Checked before anything is stored, so no part of a chunk that crosses the limit is kept:
    // with a limit of 1000 and 900 written, 100 more bytes pass and 101 end the transfer.
    if (sink->written + bytes > sink->limit) {
        sink->tooLarge = true;
        return 0;  // curl ends the transfer with a write error
    }
    if (sink->memory) {
        sink->memory->append(data, bytes);
    } else {
        std::size_t done = 0;
        while (done < bytes) {
            ssize_t n = ::write(sink->fd, data + done, bytes - done);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                sink->writeFailed = true;
                sink->writeErrno = errno;
                return 0;
            }
            done += static_cast<std::size_t>(n);
        }
    }
    sink->written += bytes;
    return bytes;
}

struct ProgressState {
    const Options* options;
};

// Curl also calls this while no data moves, so a cancel is noticed during a stall. A total of 0
// means that the size is not known yet.
int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    const auto* state = static_cast<ProgressState*>(user);
    if (state->options->cancel && state->options->cancel->load()) {
        return 1;  // aborts with CURLE_ABORTED_BY_CALLBACK
    }
    if (state->options->progress) {
        state->options->progress(static_cast<std::uint64_t>(now > 0 ? now : 0),
                                 static_cast<std::uint64_t>(total > 0 ? total : 0));
    }
    return 0;
}

// The body of a POST and its content type; none for a GET.
struct Upload {
    const std::string* body = nullptr;
    std::string contentType;
};

// Leaves the body to the caller, which knows where its sink put it. Curl keeps plain pointers to
// sink, progress and errorText, so all three must outlive the curl_easy_perform call.
Response Perform(const std::string& url, const Options& options, Sink& sink,
                 const Upload& upload = {}) {
    Response response;
    if (!IsWebAddress(url)) {
        response.error = "Not fetching \"" + url + "\": only http and https addresses";
        return response;
    }
    GlobalInit();
    CURL* curl = curl_easy_init();
    if (!curl) {
        response.error = url + ": the HTTP client cannot be set up";
        return response;
    }
    char errorText[CURL_ERROR_SIZE] = {0};
    ProgressState progress{&options};
    sink.limit = options.maxBytes;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // Only http and https, also after a redirect: a redirect to file://, ftp:// or
    // any other scheme is refused by curl itself.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, options.maxRedirects);
    // Timers instead of signals: transfers run on worker threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(options.connectTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout.count()));
    // Curl counts this window in whole seconds, so it is rounded up: 1500 ms gives 2. A stall time
    // of 0 ms becomes 1 second below, because a zero would switch the check off.
    long stallSeconds = static_cast<long>((options.stallTimeout.count() + 999) / 1000);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stallSeconds > 0 ? stallSeconds : 1L);
    // Stops early when the server announces a larger size; OnData holds the same limit when no
    // size is announced.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &progress);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Stories/1");
    curl_slist* headers = nullptr;
    if (upload.body) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // Curl does not copy these bytes, so the body must live until the transfer ends. The
        // explicit size lets a body contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, upload.body->data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(upload.body->size()));
        // A redirect would turn the post into a get and lose the body.
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        headers = curl_slist_append(headers, ("Content-Type: " + upload.contentType).c_str());
        // A header with no value is removed: curl could otherwise send "Expect: 100-continue" with
        // larger posts and pause for the server's go-ahead.
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    }

    CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    // Has to be read before the cleanup, which frees the handle along with its transfer
    // information.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    curl_easy_cleanup(curl);

    if (code == CURLE_OK) {
        // To curl a 404 is a completed transfer, so the status decides. A post answered with 302
        // is not followed and ends here as an error too.
        if (response.status >= 200 && response.status < 300) {
            response.ok = true;
        } else {
            response.error = url + ": the server answered " + std::to_string(response.status);
        }
        return response;
    }
    if (sink.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        response.error =
            url + ": the response is larger than " + std::to_string(options.maxBytes) + " bytes";
    } else if (sink.writeFailed) {
        response.error = url + ": cannot write the download (" +
                         std::generic_category().message(sink.writeErrno) + ")";
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
        response.error = url + ": cancelled";
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        response.error = url + ": no complete answer in time (" +
                         std::string(errorText[0] ? errorText : curl_easy_strerror(code)) + ")";
    } else {
        response.error =
            url + ": " + std::string(errorText[0] ? errorText : curl_easy_strerror(code));
    }
    return response;
}

void SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

bool IsWebAddress(std::string_view url) {
    return IsOpenableURL(url);
}

Response Get(const std::string& url, const Options& options) {
    Response response;
    Sink sink;
    std::string body;
    sink.memory = &body;
    response = Perform(url, options, sink);
    if (response.ok) {
        response.body = std::move(body);
    }
    return response;
}

Response Post(const std::string& url, const std::string& body, std::string_view contentType,
              const Options& options) {
    Sink sink;
    std::string answer;
    sink.memory = &answer;
    Upload upload{&body, std::string(contentType)};
    Response response = Perform(url, options, sink, upload);
    if (response.ok) {
        response.body = std::move(answer);
    }
    return response;
}

Response GetToFile(const std::string& url, const fs::path& path, const Options& options,
                   std::function<std::string(const fs::path&)> verify) {
    Response response;
    if (!IsWebAddress(url)) {
        response.error = "Not fetching \"" + url + "\": only http and https addresses";
        return response;
    }
    std::error_code ec;
    fs::path folder = path.parent_path();
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
    }
    static std::atomic<unsigned> downloads{0};
    fs::path temporary = path;
    temporary += ".part-" + std::to_string(::getpid()) + "-" + std::to_string(++downloads);
    // O_EXCL makes the open fail when the name already exists, so a leftover part file is not
    // overwritten.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        response.error =
            path.string() + ": cannot be written (" + std::generic_category().message(errno) + ")";
        return response;
    }
    Sink sink;
    sink.fd = fd;
    response = Perform(url, options, sink);
    bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    if (response.ok && !flushed) {
        response.ok = false;
        response.error = path.string() + ": cannot be flushed to disk";
    }
    // verify sees the flushed and closed temporary before it takes the final name, and an empty
    // string from it means accepted. A rejected download is removed below, and whatever was at
    // path stays.
    if (response.ok && verify) {
        std::string fault = verify(temporary);
        if (!fault.empty()) {
            response.ok = false;
            response.error = url + ": " + fault;
        }
    }
    if (response.ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        response.ok = false;
        response.error =
            path.string() + ": cannot be replaced (" + std::generic_category().message(errno) + ")";
    }
    if (!response.ok) {
        fs::remove(temporary, ec);
        return response;
    }
    SyncFolder(folder);
    return response;
}

// ---- HttpTransfer -----------------------------------------------------------------

std::unique_ptr<HttpTransfer> HttpTransfer::Start(std::string url, Options options) {
    std::unique_ptr<HttpTransfer> transfer(new HttpTransfer());
    transfer->Run([url = std::move(url)](const Options& o) { return Get(url, o); },
                  std::move(options));
    return transfer;
}

std::unique_ptr<HttpTransfer> HttpTransfer::StartToFile(
    std::string url, fs::path path, Options options,
    std::function<std::string(const fs::path&)> verify) {
    std::unique_ptr<HttpTransfer> transfer(new HttpTransfer());
    transfer->Run([url = std::move(url), path = std::move(path), verify = std::move(verify)](
                      const Options& o) { return GetToFile(url, path, o, verify); },
                  std::move(options));
    return transfer;
}

void HttpTransfer::Run(std::function<Response(const Options&)> work, Options options) {
    // The caller's progress function will run on the transfer's thread, after the counters are
    // updated. The cancel pointer is set to this object's own flag, which the destructor raises.
    auto outer = std::move(options.progress);
    options.cancel = &_cancel;
    options.progress = [this, outer](std::uint64_t received, std::uint64_t total) {
        _received.store(received);
        _total.store(total);
        if (outer) {
            outer(received, total);
        }
    };
    _thread = std::thread([this, work = std::move(work), options = std::move(options)] {
        _response = work(options);
        // Stored after the response with release order, so a thread that sees the flag through an
        // acquire load also sees the complete response.
        _done.store(true, std::memory_order_release);
    });
}

HttpTransfer::~HttpTransfer() {
    // The flag must be raised before the join, which would otherwise wait for the transfer to run
    // its course. The thread uses members of this object, so it has to end before they are
    // destroyed.
    _cancel.store(true);
    if (_thread.joinable()) {
        _thread.join();
    }
}

float HttpTransfer::Progress() const {
    if (IsDone()) {
        return 1.0f;
    }
    std::uint64_t total = _total.load();
    if (total == 0) {
        return 0.0f;
    }
    // The two counters are read separately and may come from different updates, so the quotient is
    // capped: 50 of 200 gives 0.25, and 300 of 200 gives 1.
    double p = static_cast<double>(_received.load()) / static_cast<double>(total);
    return static_cast<float>(p > 1 ? 1 : p);
}

}  // namespace Engine::Http
