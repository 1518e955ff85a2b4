#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "audio/IAudioController.h"
#include "platform/core/AnalyticsServices.h"
#include "platform/core/Handle.h"
#include "platform/core/Preferences.h"
#include "statistics/GameTimer.h"
#include "statistics/IStatistics.h"
#include "statistics/Statistics.h"

namespace Stories::Statistics {

// Turns each play event into one analytics event (a name and its parameters)
// and hands it to the analytics hub, which forwards it to every enabled service.
// Every event but the session's own carries "playtime": the stored play time,
// brought up to date, as hours:minutes:seconds.
class StatisticsController final : public IStatistics {
public:
    static constexpr std::string_view kSessionKey = "sessionId";

    // `audio` may be null (the volume and mute parameters are then none).
    // `eventsTable` is the statistics events table's text (none: every attribution
    // event goes without a token); its events are registered with the
    // attribution adapter. Starts a new session: "sessionId" goes up by one.
    // `preferences` hold "playTime" and "sessionId" (the timer's world's by default).
    StatisticsController(Audio::IAudioController* audio,
                         std::optional<std::string_view> eventsTable, GameTimer& timer,
                         Engine::Preferences* preferences = nullptr,
                         std::string_view tableSource = "Statistics");
    ~StatisticsController() override;
    StatisticsController(const StatisticsController&) = delete;
    StatisticsController& operator=(const StatisticsController&) = delete;

    // The services the hub's adapters deliver to; kept alive by the controller.
    void SetServices(std::shared_ptr<Engine::IAnalyticsServices> services);
    // Initialises the hub: one adapter per enabled service.
    void Initialize();

    // The stored play time, brought up to date, as hh:mm:ss (hours past a day
    // keep counting: 25:00:00).
    std::string GetPlayTime();
    static std::string FormatPlayTime(double seconds);
    int SessionId() const { return _sessionId; }

    void Choosen(const Logic::Data::StoryId& episodeId, const Logic::Data::SceneId& sceneId,
                 int choiceId, const std::string& locale) override;
    void PremiumChoosen(const Logic::Data::StoryId& episodeId, const Logic::Data::SceneId& sceneId,
                        int choiceId, const std::string& locale) override;
    void SceneStarted(const Logic::Data::StoryId& episodeId,
                      const Logic::Data::SceneId& sceneId) override;
    void SceneFinished(const Logic::Data::StoryId& episodeId,
                       const Logic::Data::SceneId& sceneId) override;
    void EpisodeRestarted(const Logic::Data::StoryId& episodeId,
                          const Logic::Data::SceneId& sceneId) override;
    void LaunchOnPush(const std::string& notificationData) override;
    void EpisodeFinished(const Logic::Data::StoryId& episodeId) override;
    void OpenSocialNetWork(const std::string& menuName, const std::string& platform) override;
    void DialogPhraseShown(const Logic::Data::StoryId& episodeId,
                           const Logic::Data::SceneId& sceneId, const std::string& locale) override;
    void OnGameStart(const Logic::Data::StoryId& episodeId,
                     const Logic::Data::SceneId& sceneId) override;

private:
    void PlayTimeUpdate(const std::string& name);
    void Choice(const char* name, const Logic::Data::StoryId& episodeId,
                const Logic::Data::SceneId& sceneId, int choiceId, const std::string& locale);
    void Scene(const char* name, const Logic::Data::StoryId& episodeId,
               const Logic::Data::SceneId& sceneId);

    Audio::IAudioController* AudioController() const;

    Audio::IAudioController* _audioController;
    // Set when the audio controller is a scene object: it may go before us.
    Engine::Handle<Engine::Object> _audioAlive;
    bool _audioIsObject = false;
    StatisticsVesk::Statistics* _statistics;
    Engine::Handle<GameTimer> _gameTimer;
    Engine::Preferences* _preferences;
    std::shared_ptr<Engine::IAnalyticsServices> _services;
    Engine::Subscription _milestones;
    float _lastPlayTime = 0;  // what the timer last reported, once it is gone
    int _sessionId = 0;
};

}  // namespace Stories::Statistics
