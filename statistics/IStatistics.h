#pragma once

#include <string>

#include "scheme/Ids.h"

namespace Stories::Statistics {

// The typed play events the game reports, one analytics event each (see
// StatisticsController). Held by the service container. The episode of an event
// is the story being played; `locale` is a locale key, sent in the current
// language's translation.
class IStatistics {
public:
    virtual ~IStatistics() = default;
    // An answer was taken: a free one (Choosen) or one paid for, after the
    // crystals were spent (PremiumChoosen); `choiceId` is the answer's index.
    virtual void Choosen(const Logic::Data::StoryId& episodeId, const Logic::Data::SceneId& sceneId,
                         int choiceId, const std::string& locale) = 0;
    virtual void PremiumChoosen(const Logic::Data::StoryId& episodeId,
                                const Logic::Data::SceneId& sceneId, int choiceId,
                                const std::string& locale) = 0;
    // A node whose flags are exactly Start was entered.
    virtual void SceneStarted(const Logic::Data::StoryId& episodeId,
                              const Logic::Data::SceneId& sceneId) = 0;
    // A scene was left from a node whose flags are exactly Finish.
    virtual void SceneFinished(const Logic::Data::StoryId& episodeId,
                               const Logic::Data::SceneId& sceneId) = 0;
    // A story was restarted or replayed from the scene it starts again at.
    virtual void EpisodeRestarted(const Logic::Data::StoryId& episodeId,
                                  const Logic::Data::SceneId& sceneId) = 0;
    // The game was opened from a local notification; `notificationData` is the
    // notification's data text ("ActionId: 10; Title: ...").
    virtual void LaunchOnPush(const std::string& notificationData) = 0;
    // The story ran out of links.
    virtual void EpisodeFinished(const Logic::Data::StoryId& episodeId) = 0;
    // A social link was opened: the screen it was opened from ("MainScreen",
    // "ThankForPlayScreen") and which link ("social", "chat").
    virtual void OpenSocialNetWork(const std::string& menuName, const std::string& platform) = 0;
    // A dialog phrase was shown; `phrase` is the phrase's locale key.
    virtual void DialogPhraseShown(const Logic::Data::StoryId& episodeId,
                                   const Logic::Data::SceneId& sceneId,
                                   const std::string& phrase) = 0;
    // A story was started from its saved node, in the scene of that node.
    virtual void OnGameStart(const Logic::Data::StoryId& episodeId,
                             const Logic::Data::SceneId& sceneId) = 0;
};

// Reports nothing: a base for code that takes only some of the events.
class NullStatisticsController : public IStatistics {
public:
    void Choosen(const Logic::Data::StoryId&, const Logic::Data::SceneId&, int,
                 const std::string&) override {}
    void PremiumChoosen(const Logic::Data::StoryId&, const Logic::Data::SceneId&, int,
                        const std::string&) override {}
    void SceneStarted(const Logic::Data::StoryId&, const Logic::Data::SceneId&) override {}
    void SceneFinished(const Logic::Data::StoryId&, const Logic::Data::SceneId&) override {}
    void EpisodeRestarted(const Logic::Data::StoryId&, const Logic::Data::SceneId&) override {}
    void LaunchOnPush(const std::string&) override {}
    void EpisodeFinished(const Logic::Data::StoryId&) override {}
    void OpenSocialNetWork(const std::string&, const std::string&) override {}
    void DialogPhraseShown(const Logic::Data::StoryId&, const Logic::Data::SceneId&,
                           const std::string&) override {}
    void OnGameStart(const Logic::Data::StoryId&, const Logic::Data::SceneId&) override {}
};

}  // namespace Stories::Statistics
