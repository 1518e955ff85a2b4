/*
 * Opens addresses through the given opener and reports only those that opened to the play hooks;
 * community links take the same path.
 */
#include "ui/components/Links.h"

#include <string>

#include "framework/common/PlayHooks.h"

namespace Stories::UI::Components {

bool OpenLink(Engine::UrlOpener& opener, std::string_view url) {
    if (!opener.Open(url)) {
        return false;
    }
    Play::Hooks::Get().Link(std::string(url));
    return true;
}

bool OpenCommunityLink(Startup::ILogicServices& services, const std::string& menuName,
                       const std::string& platform, std::string_view url) {
    // Recorded before the opening, so a refused address counts too.
    services.Statistics().OpenSocialNetWork(menuName, platform);
    return OpenLink(services.UrlOpener(), url);
}

}  // namespace Stories::UI::Components
