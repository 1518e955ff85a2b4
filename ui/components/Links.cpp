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

}  // namespace Stories::UI::Components
