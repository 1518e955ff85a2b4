#pragma once

#include <string_view>

#include "platform/core/UrlOpener.h"

namespace Stories::UI::Components {

// Opens an address the player tapped in the system browser. Only http and https
// addresses are opened; anything else (an empty link of the configuration, a
// "javascript:" or "file:" address) is refused with a warning. True when opened.
bool OpenLink(Engine::UrlOpener& opener, std::string_view url);

}  // namespace Stories::UI::Components
