#pragma once

// An HTTP server for tests, inside the test process: it listens on 127.0.0.1 on
// a port the system picks, and answers GET requests from a table of paths.
//
//   Tests::LoopbackHttpServer server;
//   server.Serve("/bundle.zip", bytes);                    // a complete answer
//   server.Serve("/cut.zip", bytes, Reply::CutOff);         // half the body, then close
//   server.Serve("/hang", "", Reply::NeverAnswer);          // reads, never answers
//   std::string url = server.Url("/bundle.zip");            // "http://127.0.0.1:PORT/bundle.zip"
//
// Unknown paths get 404. `Redirect(path, location)` answers 302 to `location`.
// A request's body (a POST, by its Content-Length) is read whole and kept:
// `Bodies(path)` gives them in the order they arrived. `LoopbackHttpServer(port)`
// listens on a given port (a server that was down comes up again there).
// Stopping (or destroying) the server closes every connection, the hanging ones
// too, and joins its threads.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Tests {

class LoopbackHttpServer {
public:
    enum class Reply {
        Complete,     // status line, Content-Length, the whole body
        CutOff,       // announces the whole length, sends half the body, closes
        NeverAnswer,  // reads the request and then sends nothing until stopped
    };

    LoopbackHttpServer() : LoopbackHttpServer(0) {}
    explicit LoopbackHttpServer(int port) {
        _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (_listener < 0) {
            throw std::runtime_error("loopback server: no socket");
        }
        int yes = 1;
        ::setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));  // 0: the system picks
        if (::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(_listener, 16) != 0) {
            ::close(_listener);
            throw std::runtime_error("loopback server: cannot listen on 127.0.0.1");
        }
        socklen_t length = sizeof address;
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
        _acceptor = std::thread([this] { AcceptLoop(); });
    }

    ~LoopbackHttpServer() { Stop(); }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    void Serve(std::string path, std::string body, Reply reply = Reply::Complete, int status = 200,
               std::string contentType = "application/octet-stream") {
        std::lock_guard lock(_mutex);
        _routes[std::move(path)] =
            Route{std::move(body), reply, status, std::move(contentType), {}};
    }
    void Redirect(std::string path, std::string location) {
        std::lock_guard lock(_mutex);
        _routes[std::move(path)] =
            Route{{}, Reply::Complete, 302, "text/plain", std::move(location)};
    }

    int Port() const { return _port; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }
    // Requests that reached the server, by path.
    int Hits(const std::string& path) const {
        std::lock_guard lock(_mutex);
        auto it = _hits.find(path);
        return it == _hits.end() ? 0 : it->second;
    }
    // The bodies of the requests to `path` that were answered, in order.
    std::vector<std::string> Bodies(const std::string& path) const {
        std::lock_guard lock(_mutex);
        auto it = _bodies.find(path);
        return it == _bodies.end() ? std::vector<std::string>{} : it->second;
    }

    void Stop() {
        if (_stopping.exchange(true)) {
            return;
        }
        if (_acceptor.joinable()) {
            _acceptor.join();
        }
        std::vector<std::thread> workers;
        {
            std::lock_guard lock(_mutex);
            workers.swap(_workers);
        }
        for (auto& worker : workers) {
            worker.join();
        }
        ::close(_listener);
    }

private:
    struct Route {
        std::string body;
        Reply reply = Reply::Complete;
        int status = 200;
        std::string contentType;
        std::string location;
    };

    // Waits up to 50 ms for `fd` to be readable; false when stopping.
    bool WaitReadable(int fd, bool& ready) const {
        pollfd p{fd, POLLIN, 0};
        int n = ::poll(&p, 1, 50);
        ready = n > 0;
        return !_stopping.load();
    }

    void AcceptLoop() {
        while (true) {
            bool ready = false;
            if (!WaitReadable(_listener, ready)) {
                return;
            }
            if (!ready) {
                continue;
            }
            int client = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                continue;
            }
            std::lock_guard lock(_mutex);
            _workers.emplace_back([this, client] {
                Handle(client);
                ::close(client);
            });
        }
    }

    static void SendAll(int fd, const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) {
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                return;
            }
            done += static_cast<std::size_t>(n);
        }
    }

    // Appends what the client has sent by now (nothing when it sent nothing yet);
    // false once it closed, failed, or the server stops.
    bool ReadSome(int client, std::string& request) {
        bool ready = false;
        if (!WaitReadable(client, ready)) {
            return false;
        }
        if (!ready) {
            return true;
        }
        char buffer[4096];
        ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return false;
        }
        request.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    void Handle(int client) {
        std::string request;
        while (request.find("\r\n\r\n") == std::string::npos) {
            if (!ReadSome(client, request) || request.size() > 65536) {
                return;
            }
        }
        // The body the headers announce, read whole before answering.
        std::size_t headerEnd = request.find("\r\n\r\n") + 4;
        std::size_t length = 0;
        for (std::string name : {"Content-Length: ", "content-length: "}) {
            if (auto at = request.find(name); at != std::string::npos && at < headerEnd) {
                length = std::stoul(request.substr(at + name.size()));
            }
        }
        while (request.size() < headerEnd + length) {
            if (!ReadSome(client, request)) {
                return;
            }
        }
        std::string body = request.substr(headerEnd, length);
        // "GET /path HTTP/1.1"
        std::size_t first = request.find(' ');
        std::size_t second = request.find(' ', first + 1);
        std::string path = first == std::string::npos || second == std::string::npos
                               ? std::string()
                               : request.substr(first + 1, second - first - 1);
        Route route;
        bool found = false;
        {
            std::lock_guard lock(_mutex);
            ++_hits[path];
            if (auto it = _routes.find(path); it != _routes.end()) {
                route = it->second;
                found = true;
                if (route.reply == Reply::Complete && route.status >= 200 && route.status < 300) {
                    _bodies[path].push_back(body);
                }
            }
        }
        if (!found) {
            SendAll(client,
                    "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return;
        }
        if (route.reply == Reply::NeverAnswer) {
            while (true) {
                bool ready = false;
                if (!WaitReadable(client, ready)) {
                    return;
                }
                if (ready) {
                    char buffer[256];
                    if (::recv(client, buffer, sizeof buffer, 0) <= 0) {
                        return;  // the client gave up
                    }
                }
            }
        }
        std::string head = "HTTP/1.1 " + std::to_string(route.status) + " " +
                           (route.status == 200 ? "OK" : "Status") + "\r\n";
        head += "Content-Type: " + route.contentType + "\r\n";
        if (!route.location.empty()) {
            head += "Location: " + route.location + "\r\n";
        }
        head += "Content-Length: " + std::to_string(route.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        SendAll(client, head);
        if (route.reply == Reply::CutOff) {
            SendAll(client, route.body.substr(0, route.body.size() / 2));
            return;  // closing now leaves the client short of the announced length
        }
        SendAll(client, route.body);
    }

    int _listener = -1;
    int _port = 0;
    std::atomic<bool> _stopping{false};
    std::thread _acceptor;
    mutable std::mutex _mutex;
    std::map<std::string, Route> _routes;
    std::map<std::string, int> _hits;
    std::map<std::string, std::vector<std::string>> _bodies;
    std::vector<std::thread> _workers;
};

}  // namespace Tests
