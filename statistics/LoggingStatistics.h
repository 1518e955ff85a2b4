/*
 * Turns each play event into one debug log line: the prefix "Statistics: ", an event name, then
 * the arguments separated by spaces. It keeps no state, so the calls may come in any order. Apart
 * from dialog_phrase, the event names are the ones StatisticsController sends, so a change of name
 * there has to be repeated here to keep the two comparable.
 */
#pragma once

#include <string>

#include "platform/core/Log.h"
#include "statistics/IStatistics.h"

namespace Stories::Statistics {

// Play events written to the log at the debug level and sent nowhere: what the
// container holds while no analytics service is wired in, so that the story
// playback reports its events all the same and a tester can read them.
class LoggingStatistics final : public IStatistics {
public:
    void SceneStarted(const Logic::Data::StoryId& episodeId,
                      const Logic::Data::SceneId& sceneId) override {
        Engine::Log::Debug("Statistics: scene_start " + episodeId.ToString() + " " +
                           sceneId.ToString());
    }
    void SceneFinished(const Logic::Data::StoryId& episodeId,
                       const Logic::Data::SceneId& sceneId) override {
        Engine::Log::Debug("Statistics: scene_finish " + episodeId.ToString() + " " +
                           sceneId.ToString());
    }
    void EpisodeFinished(const Logic::Data::StoryId& episodeId) override {
        Engine::Log::Debug("Statistics: episode_finish " + episodeId.ToString());
    }
    // Logged here although StatisticsController sends nothing for phrases; the text written is the
    // locale key, not the translation.
    void DialogPhraseShown(const Logic::Data::StoryId& episodeId,
                           const Logic::Data::SceneId& sceneId,
                           const std::string& phrase) override {
        Engine::Log::Debug("Statistics: dialog_phrase " + episodeId.ToString() + " " +
                           sceneId.ToString() + " " + phrase);
    }
    // Writes the locale key as it comes, where StatisticsController sends its translation. Index 2
    // gives "choice", the episode, the scene, "2" and the key, in that order.
    void Choosen(const Logic::Data::StoryId& episodeId, const Logic::Data::SceneId& sceneId,
                 int choiceId, const std::string& locale) override {
        Engine::Log::Debug("Statistics: choice " + episodeId.ToString() + " " + sceneId.ToString() +
                           " " + std::to_string(choiceId) + " " + locale);
    }
    void PremiumChoosen(const Logic::Data::StoryId& episodeId, const Logic::Data::SceneId& sceneId,
                        int choiceId, const std::string& locale) override {
        Engine::Log::Debug("Statistics: premium_choice " + episodeId.ToString() + " " +
                           sceneId.ToString() + " " + std::to_string(choiceId) + " " + locale);
    }
    void EpisodeRestarted(const Logic::Data::StoryId& episodeId,
                          const Logic::Data::SceneId& sceneId) override {
        Engine::Log::Debug("Statistics: restart_episode " + episodeId.ToString() + " " +
                           sceneId.ToString());
    }
    // The data text may hold spaces itself, so everything after "push_launch " belongs to it.
    void LaunchOnPush(const std::string& notificationData) override {
        Engine::Log::Debug("Statistics: push_launch " + notificationData);
    }
    // Two plain strings: the screen first, then the link, as in "social_open MainScreen chat".
    void OpenSocialNetWork(const std::string& menuName, const std::string& platform) override {
        Engine::Log::Debug("Statistics: social_open " + menuName + " " + platform);
    }
    void OnGameStart(const Logic::Data::StoryId& episodeId,
                     const Logic::Data::SceneId& sceneId) override {
        Engine::Log::Debug("Statistics: game_start " + episodeId.ToString() + " " +
                           sceneId.ToString());
    }
};

}  // namespace Stories::Statistics
