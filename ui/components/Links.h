#pragma once

#include <string>
#include <string_view>

#include "framework/startup/ServiceViews.h"
#include "platform/core/UrlOpener.h"

namespace Stories::UI::Components {

// Opens an address the player tapped in the system browser. Only http and https
// addresses are opened; anything else (an empty link of the configuration, a
// "javascript:" or "file:" address) is refused with a warning. True when opened.
bool OpenLink(Engine::UrlOpener& opener, std::string_view url);

// A community link a window offers (the social network, the chat server): the
// statistics hear "OpenSocialNetWork" with the window's menu name and the link's
// platform, then the address opens as OpenLink opens it. True when opened.
bool OpenCommunityLink(Startup::ILogicServices& services, const std::string& menuName,
                       const std::string& platform, std::string_view url);

}  // namespace Stories::UI::Components
