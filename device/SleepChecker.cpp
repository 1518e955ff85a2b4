/*
 * Adds up frame time for the idle timer, and only while it is active.
 */
#include "device/SleepChecker.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/core/World.h"

namespace Stories::Utilities {

SleepTimer::SleepTimer(float timeDelay, const Engine::World& world)
    : _timeDelay(timeDelay), _world(&world) {
    // NaN needs the explicit test: it would pass `< 0`, and no elapsed time compares greater than
    // it.
    if (!std::isfinite(timeDelay) || timeDelay < 0) {
        throw std::invalid_argument("The idle time must be a number of seconds from 0, got " +
                                    std::to_string(timeDelay));
    }
}

void SleepTimer::OnUpdate() {
    if (_isActive) {
        _timePassed += _world->GetTime().deltaTime;
    }
}

}  // namespace Stories::Utilities
