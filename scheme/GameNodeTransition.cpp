/*
 * Puts a non-virtual check around the virtual DoCreate, so that callers of Create get either a
 * non-null transition or an exception, whichever implementation is plugged in.
 */
#include "scheme/GameNodeTransition.h"

#include <stdexcept>
#include <string>

namespace Stories::Logic::Settings {

std::unique_ptr<IGameNodeTransition> GameNodeTransitionCreator::Create(
    std::string_view typeStr, const Scheme::JsonValue& param) const {
    auto made = DoCreate(typeStr, param);
    if (!made) {
        throw std::logic_error("The link transition factory made nothing for \"" +
                               std::string(typeStr) + "\"");
    }
    return made;
}

}  // namespace Stories::Logic::Settings
