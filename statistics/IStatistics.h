#pragma once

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
};

}  // namespace Stories::Statistics
