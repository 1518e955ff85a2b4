/*
 * Holds the keep-awake flag in an atomic, off until it is set.
 */
#include "platform/core/Screen.h"

#include <atomic>

namespace Engine::Screen {

namespace {
std::atomic<bool> keepAwake{false};
}

void SetKeepAwake(bool value) {
    keepAwake = value;
}

bool KeepAwake() {
    return keepAwake;
}

}  // namespace Engine::Screen
