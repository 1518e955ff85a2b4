#pragma once

#include <optional>
#include <string>
#include <utility>

#include "config/Config.h"
#include "framework/common/Interfaces.h"
#include "platform/core/Event.h"
#include "platform/core/Preferences.h"
#include "platform/core/World.h"

namespace Stories::Statistics {

// The total play time across sessions, kept in the preferences as "playTime"
// (seconds), and the play-time milestones of "statisticsTimeEventType": each
// milestone's name is told to the Notify subscribers when the stored play time
// reaches it. A component (on the object "Timer").
class GameTimer final : public Engine::Component {
public:
    static constexpr std::string_view kPlayTimeKey = "playTime";

    // A pending milestone: its name (none when there is none) and play time.
    struct Milestone {
        std::optional<std::string> name;
        float time = 0;
    };

    // Keeps both, counts the game clock from 0 and starts the milestone routine.
    // The stored time is read from and written to `preferences` (the world's by
    // default).
    void Init(const Configuration::Config& config, Vesk::Common::IRoutineProvider& provider,
              Engine::Preferences* preferences = nullptr);

    // Adds the game clock's advance since the last update to "playTime".
    void UpdateStoredTime();
    float StoredTime() const;

    [[nodiscard]] Engine::Subscription AddNotify(std::function<void(const std::string&)> action) {
        return _notify.Subscribe(std::move(action));
    }

    // The nearest milestone of `map` above `currentTime` (on equal distance the
    // earlier entry); no name when none lies above it.
    static Milestone GetNearestEventTime(const Configuration::KeyedValues<float>& map,
                                         float currentTime);

protected:
    void OnApplicationPause(bool paused) override;

private:
    Engine::Routine Milestones();
    double Clock() const;

    Configuration::KeyedValues<float> _milestones;
    Vesk::Common::IRoutineProvider* _provider = nullptr;
    Engine::Preferences* _preferences = nullptr;
    double _lastStoredTime = 0;
    Milestone _nearestEvent;
    Engine::Event<const std::string&> _notify;
    Engine::Subscription _quitting;
};

}  // namespace Stories::Statistics
