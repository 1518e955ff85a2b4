#pragma once

// Opening a web address in the system browser. Each world has one opener (a
// world service, `world.Service<UrlOpener>()`): it refuses what is not an http or
// https address, hands the rest to its backend and tells its listeners about
// every address opened. A world starts with the headless backend, which only
// keeps the addresses: tests, tools and headless runs never start a browser.
// The desktop window installs the backend that opens the system browser.
//
//   world.Service<Engine::UrlOpener>().Open("https://example.org/club");

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Event.h"

namespace Engine {

// Where an accepted address goes.
class IUrlBackend {
public:
    virtual ~IUrlBackend() = default;
    // True when the address was handed over.
    virtual bool Open(const std::string& url) = 0;
};

// Keeps the addresses, in order, and opens nothing.
class RecordingUrlBackend final : public IUrlBackend {
public:
    bool Open(const std::string& url) override {
        _opened.push_back(url);
        return true;
    }
    const std::vector<std::string>& Opened() const { return _opened; }

private:
    std::vector<std::string> _opened;
};

// Starts the desktop's opener (xdg-open) with the address as its one argument,
// without a shell.
class SystemUrlBackend final : public IUrlBackend {
public:
    bool Open(const std::string& url) override;
};

class UrlOpener final {
public:
    UrlOpener();

    // Opens an http or https address (IsOpenableURL). Anything else is refused with
    // a warning and reaches neither the backend nor the listeners. True when the
    // backend took the address.
    bool Open(std::string_view url);

    // Replaces the backend; null puts a fresh recording one back.
    void SetBackend(std::unique_ptr<IUrlBackend> backend);
    IUrlBackend& Backend() { return *_backend; }
    // The recording backend's addresses; empty while another backend is in use.
    std::vector<std::string> Recorded() const;

    // Called with every address the backend took.
    [[nodiscard]] Subscription AddOpened(std::function<void(const std::string&)> handler) {
        return _opened.Subscribe(std::move(handler));
    }

private:
    std::unique_ptr<IUrlBackend> _backend;
    Event<const std::string&> _opened;
};

}  // namespace Engine
