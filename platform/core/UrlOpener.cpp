/*
 * Filters web addresses and passes accepted ones to a replaceable backend. Open() checks the
 * address, calls the backend and then tells the listeners, so they hear nothing of an address the
 * backend failed to take.
 */
#include "platform/core/UrlOpener.h"

#include "platform/core/Log.h"
#include "platform/core/Platform.h"

namespace Engine {

bool SystemUrlBackend::Open(const std::string& url) {
    return OpenURL(url);
}

UrlOpener::UrlOpener() : _backend(std::make_unique<RecordingUrlBackend>()) {}

bool UrlOpener::Open(std::string_view url) {
    if (!IsOpenableURL(url)) {
        Log::Warning("Not opening \"" + std::string(url) +
                     "\": only http and https addresses are opened");
        return false;
    }
    const std::string address(url);
    if (!_backend->Open(address)) {
        return false;
    }
    _opened.Invoke(address);
    return true;
}

void UrlOpener::SetBackend(std::unique_ptr<IUrlBackend> backend) {
    _backend = backend ? std::move(backend) : std::make_unique<RecordingUrlBackend>();
}

std::vector<std::string> UrlOpener::Recorded() const {
    // Checks the backend's actual type, since the backend interface has no list to ask for.
    if (auto* recording = dynamic_cast<const RecordingUrlBackend*>(_backend.get())) {
        return recording->Opened();
    }
    return {};
}

}  // namespace Engine
