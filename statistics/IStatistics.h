#pragma once

#include <string>

#include "scheme/Ids.h"

namespace Stories::Statistics {

// The typed play events the game reports. Held by the service container. The
// episode of an event is the story being played.
class IStatistics {
public:
    virtual ~IStatistics() = default;
    // A node whose flags are exactly Start was entered.
    virtual void SceneStarted(const Logic::Data::StoryId& episodeId,
                              const Logic::Data::SceneId& sceneId) = 0;
    // A scene was left from a node whose flags are exactly Finish.
    virtual void SceneFinished(const Logic::Data::StoryId& episodeId,
                               const Logic::Data::SceneId& sceneId) = 0;
    // The story ran out of links.
    virtual void EpisodeFinished(const Logic::Data::StoryId& episodeId) = 0;
    // A dialog phrase was shown; `phrase` is the phrase's locale key.
    virtual void DialogPhraseShown(const Logic::Data::StoryId& episodeId,
                                   const Logic::Data::SceneId& sceneId,
                                   const std::string& phrase) = 0;
    // An answer was taken: a free one (Choosen) or one paid for (PremiumChoosen);
    // `locale` is the answer's locale key.
    virtual void Choosen(const Logic::Data::StoryId& episodeId, const Logic::Data::SceneId& sceneId,
                         int choiceId, const std::string& locale) = 0;
    virtual void PremiumChoosen(const Logic::Data::StoryId& episodeId,
                                const Logic::Data::SceneId& sceneId, int choiceId,
                                const std::string& locale) = 0;
};

}  // namespace Stories::Statistics
