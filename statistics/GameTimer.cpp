#include "statistics/GameTimer.h"

#include <algorithm>

namespace Stories::Statistics {

void GameTimer::Init(const Configuration::Config& config, Vesk::Common::IRoutineProvider& provider,
                     Engine::Preferences* preferences) {
    _milestones = config.StatisticsTimeEventType;
    _provider = &provider;
    _preferences = preferences ? preferences : &GetWorld().PlayerPrefs();
    _lastStoredTime = 0;
    // The minutes since the last pause count too when the game is closed.
    _quitting = GetWorld().Quitting().Subscribe([this] { UpdateStoredTime(); });
    // Hosted by the timer itself rather than the provider: the routine reads the
    // timer, so it must end when the timer goes.
    StartRoutine(Milestones());
}

double GameTimer::Clock() const {
    return GetWorld().GetTime().time;
}

void GameTimer::UpdateStoredTime() {
    if (!_preferences) {
        return;
    }
    double now = Clock();
    float stored = _preferences->GetFloat(kPlayTimeKey, 0);
    _preferences->SetFloat(kPlayTimeKey, stored + static_cast<float>(now - _lastStoredTime));
    _lastStoredTime = now;
}

float GameTimer::StoredTime() const {
    return _preferences ? _preferences->GetFloat(kPlayTimeKey, 0) : 0;
}

void GameTimer::OnApplicationPause(bool) {
    UpdateStoredTime();
}

GameTimer::Milestone GameTimer::GetNearestEventTime(const Configuration::KeyedValues<float>& map,
                                                    float currentTime) {
    float largest = 0;
    for (const auto& [name, time] : map) {
        largest = std::max(largest, time);
    }
    if (!(largest > currentTime)) {
        return {};
    }
    const std::pair<std::string, float>* nearest = nullptr;
    for (const auto& entry : map) {
        if (entry.second > currentTime &&
            (!nearest || entry.second - currentTime < nearest->second - currentTime)) {
            nearest = &entry;  // strictly nearer only: on a tie the earlier entry stays
        }
    }
    return {nearest->first, nearest->second};
}

Engine::Routine GameTimer::Milestones() {
    for (;;) {
        float current = StoredTime();
        _nearestEvent = GetNearestEventTime(_milestones, current);
        float delay = _nearestEvent.name ? _nearestEvent.time - current : 0;
        if (delay <= 0) {
            co_return;
        }
        co_await Engine::WaitSeconds{delay};
        UpdateStoredTime();
        _notify.Invoke(*_nearestEvent.name);
    }
}

}  // namespace Stories::Statistics
