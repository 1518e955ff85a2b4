#pragma once

#include <string>

#include "platform/core/UrlOpener.h"

namespace Engine {

// Opens an address in the system browser through SDL (SDL_OpenURL). The world's
// opener has already refused anything but http and https.
class SdlUrlBackend final : public IUrlBackend {
public:
    bool Open(const std::string& url) override;
};

}  // namespace Engine
