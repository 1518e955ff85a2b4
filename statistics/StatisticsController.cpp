/*
 * Translates the game's typed play events into named events with parameters and passes them to the
 * process-wide hub, which hands them to the service adapters. Nearly every event takes its play
 * time from GetPlayTime, which also brings the stored total up to date. SetServices has to come
 * before Initialize, since the adapters get their sinks there. The hub outlives the controller and
 * is cut off from its services in the destructor.
 */
#include "statistics/StatisticsController.h"

#include <cmath>
#include <cstdio>

#include "localization/LocaleString.h"
#include "platform/core/JsonReader.h"
#include "platform/core/Log.h"
#include "statistics/AttributionEventTable.h"

namespace Stories::Statistics {

using StatisticsVesk::Parameter;
using StatisticsVesk::Parameters;

StatisticsController::StatisticsController(Audio::IAudioController* audio,
                                           std::optional<std::string_view> eventsTable,
                                           GameTimer& timer, Engine::Preferences* preferences,
                                           std::string_view tableSource)
    : _audioController(audio),
      _statistics(&StatisticsVesk::Statistics::GetInstance()),
      _gameTimer(Engine::Object::HandleTo(timer)),
      _preferences(preferences ? preferences : &timer.GetWorld().PlayerPrefs()) {
    // A controller that is an engine object can be destroyed while this class still holds the
    // pointer, so a handle is kept to notice it. One of another type has no handle and is taken to
    // live long enough.
    if (auto* object = dynamic_cast<Engine::Object*>(audio)) {
        _audioAlive = Engine::Object::HandleTo(*object);
        _audioIsObject = true;
    }
    if (eventsTable) {
        try {
            StatisticsVesk::AttributionEventTable::Initialize(*eventsTable, tableSource);
        } catch (const Engine::JsonError& e) {
            // The table only gives the attribution service its tokens: the game
            // goes on, and those events go without.
            Engine::Log::Error(std::string("The statistics events table cannot be read: ") +
                               e.what());
            // Drops whatever a broken read may have left, before the loop below walks the entries.
            StatisticsVesk::AttributionEventTable::Clear();
        }
        const auto& registered = StatisticsVesk::AttributionStatistics::Events();
        for (const auto& entry : StatisticsVesk::AttributionEventTable::EventsTables().Entries()) {
            // A reload of the game reads the same table again: only a token that
            // differs from the one registered is a duplicate worth reporting.
            auto it = registered.find(entry.Id());
            if (it != registered.end() &&
                it->second.attributionToken == entry.Attribution_token()) {
                continue;
            }
            StatisticsVesk::AttributionStatistics::AddEventData(entry.Id(),
                                                                entry.Attribution_token());
        }
    }
    // The callback captures this, so the subscription is held in a member and ends with the
    // controller.
    _milestones = timer.AddNotify([this](const std::string& name) { PlayTimeUpdate(name); });
    // Counts constructions of the controller: with nothing stored the session is 1, after a stored
    // 7 it is 8. The number is written back at once, so a session cut short is counted too.
    _sessionId = _preferences->GetInt(kSessionKey, 0) + 1;
    _preferences->SetInt(kSessionKey, _sessionId);
    // A starting value, so that GetPlayTime has something to report even if the timer is gone
    // before the first event.
    _lastPlayTime = timer.StoredTime();
}

// Members are destroyed after this body, so the adapters are dropped while _services still keeps
// their sinks alive.
StatisticsController::~StatisticsController() {
    // The hub outlives us; its adapters must not deliver to our services.
    _statistics->ResetServices();
}

// The hub stores a bare pointer; the shared pointer kept here is what holds the services alive for
// it.
void StatisticsController::SetServices(std::shared_ptr<Engine::IAnalyticsServices> services) {
    _services = std::move(services);
    _statistics->SetServices(_services.get());
}

void StatisticsController::Initialize() {
    _statistics->Initialize();
}

// Gives null both when there was no audio controller and when an engine-object one has been
// destroyed, so callers need a single test.
Audio::IAudioController* StatisticsController::AudioController() const {
    if (_audioIsObject && !_audioAlive) {
        return nullptr;
    }
    return _audioController;
}

// Formats whole seconds as hours, minutes and seconds, dropping the fraction: 3725.9 becomes 3725
// and gives "01:02:05". Hours are not wrapped into days, so 360000 gives "100:00:00". Negative,
// infinite and NaN input gives "00:00:00".
std::string StatisticsController::FormatPlayTime(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) {
        seconds = 0;
    }
    auto whole = static_cast<long long>(std::floor(seconds));
    char text[40];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                  whole % 60);
    return text;
}

// Not a plain getter: it makes the timer add the time since its last update to the preferences,
// then reads the total back. Once the timer is destroyed it repeats the last value read.
std::string StatisticsController::GetPlayTime() {
    if (auto* timer = _gameTimer.Get()) {
        timer->UpdateStoredTime();
        _lastPlayTime = timer->StoredTime();
    }
    return FormatPlayTime(_lastPlayTime);
}

// The milestone's name from the configuration becomes the event name itself, so renaming it there
// renames the event.
void StatisticsController::PlayTimeUpdate(const std::string& name) {
    Parameters parameters{{"playtime", GetPlayTime()}, {"session_id", _sessionId}};
    _statistics->Event(name, parameters);
}

// Shared by the free and the paid answer, which differ in the event name alone. phrase_id carries
// the text in the current language rather than the key, so the same answer is reported differently
// per language.
void StatisticsController::Choice(const char* name, const Logic::Data::StoryId& episodeId,
                                  const Logic::Data::SceneId& sceneId, int choiceId,
                                  const std::string& locale) {
    Parameters parameters{{"episode_id", episodeId.ToString()},
                          {"scene_id", sceneId.ToString()},
                          {"choice_id", choiceId},
                          {"phrase_id", Vesk::Localization::LocaleString(locale).Translation()},
                          {"playtime", GetPlayTime()}};
    _statistics->Event(name, parameters);
}

void StatisticsController::Choosen(const Logic::Data::StoryId& episodeId,
                                   const Logic::Data::SceneId& sceneId, int choiceId,
                                   const std::string& locale) {
    Choice("choice", episodeId, sceneId, choiceId, locale);
}

void StatisticsController::PremiumChoosen(const Logic::Data::StoryId& episodeId,
                                          const Logic::Data::SceneId& sceneId, int choiceId,
                                          const std::string& locale) {
    Choice("premium_choice", episodeId, sceneId, choiceId, locale);
}

// Shared by scene start and finish. Without a live audio controller the two audio values stay
// empty, but their keys are still sent, so the set of parameters is the same in both cases.
void StatisticsController::Scene(const char* name, const Logic::Data::StoryId& episodeId,
                                 const Logic::Data::SceneId& sceneId) {
    StatisticsVesk::ParameterValue volume;
    StatisticsVesk::ParameterValue muted;
    if (auto* audio = AudioController()) {
        volume = audio->GetDeviceVolume();
        muted = audio->IsMuted(Audio::AudioType::Music);
    }
    Parameters parameters{{"episode_id", episodeId.ToString()},
                          {"scene_id", sceneId.ToString()},
                          {"device_volume", volume},
                          {"music_muted", muted},
                          {"playtime", GetPlayTime()}};
    _statistics->Event(name, parameters);
}

void StatisticsController::SceneStarted(const Logic::Data::StoryId& episodeId,
                                        const Logic::Data::SceneId& sceneId) {
    Scene("scene_start", episodeId, sceneId);
}

void StatisticsController::SceneFinished(const Logic::Data::StoryId& episodeId,
                                         const Logic::Data::SceneId& sceneId) {
    Scene("scene_finish", episodeId, sceneId);
}

void StatisticsController::EpisodeRestarted(const Logic::Data::StoryId& episodeId,
                                            const Logic::Data::SceneId& sceneId) {
    Parameters parameters{{"episode_id", episodeId.ToString()},
                          {"scene_id", sceneId.ToString()},
                          {"playtime", GetPlayTime()}};
    _statistics->Event("restart_episode", parameters);
}

// The notification's whole data text goes out as action_type, unparsed.
void StatisticsController::LaunchOnPush(const std::string& notificationData) {
    Parameters parameters{
        {"action_type", notificationData}, {"session_id", _sessionId}, {"playtime", GetPlayTime()}};
    _statistics->Event("push_launch", parameters);
}

void StatisticsController::EpisodeFinished(const Logic::Data::StoryId& episodeId) {
    Parameters parameters{{"episode_id", episodeId.ToString()}, {"playtime", GetPlayTime()}};
    _statistics->Event("episode_finish", parameters);
}

// The screen's name is sent as action_id, and "platform" is the link that was opened, not the
// device.
void StatisticsController::OpenSocialNetWork(const std::string& menuName,
                                             const std::string& platform) {
    Parameters parameters{
        {"action_id", menuName}, {"playtime", GetPlayTime()}, {"platform", platform}};
    _statistics->Event("social_open", parameters);
}

void StatisticsController::DialogPhraseShown(const Logic::Data::StoryId&,
                                             const Logic::Data::SceneId&, const std::string&) {
    // Phrases are too many to report: nothing is sent.
}

// The only story event that carries session_id; the scene, choice, restart and finish events go
// without it.
void StatisticsController::OnGameStart(const Logic::Data::StoryId& episodeId,
                                       const Logic::Data::SceneId& sceneId) {
    Parameters parameters{{"playtime", GetPlayTime()},
                          {"session_id", _sessionId},
                          {"episode_id", episodeId.ToString()},
                          {"scene_id", sceneId.ToString()}};
    _statistics->Event("game_start", parameters);
}

}  // namespace Stories::Statistics
