/*
 * Hands a link to the system browser through SDL; a failure is logged and returned as false.
 */
#include "platform/sdl/SdlUrlBackend.h"

#include <SDL.h>

#include "platform/core/Log.h"

namespace Engine {

bool SdlUrlBackend::Open(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Warning("Cannot open " + url + " in the browser: " + SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace Engine
