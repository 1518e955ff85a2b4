#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "framework/startup/Services.h"
#include "logic/GameState.h"
#include "platform/core/World.h"
#include "scheme/StoryScheme.h"

namespace Stories::Gameplay::Core {
class ScriptRunner;
}

namespace Stories::Session {

// What a run plays once start-up is done: the current story of the logic,
// from its saved node, through the script runner, scene after scene, until it
// runs out of links. Call Stop before the world goes.
class StoryPlay {
public:
    StoryPlay();
    ~StoryPlay();
    StoryPlay(const StoryPlay&) = delete;
    StoryPlay& operator=(const StoryPlay&) = delete;

    // Plays the current story over the services start-up made.
    void Start(Startup::Services& services);
    // After each frame: starts the next scene the runner handed back, and
    // reports a node entered.
    void AfterFrame();
    // Leaves the frame update; the runner is dropped.
    void Stop();

    bool EpisodeEnded() const { return _episodeEnded; }
    // The player left the story (the back button on its stage).
    bool Left() const { return _left; }

private:
    void PlayFrom(const Logic::Settings::ResumePoint& point);

    Startup::Services* _services = nullptr;
    Logic::Data::StoryId _story;
    std::shared_ptr<Gameplay::Core::ScriptRunner> _runner;
    const Logic::Settings::GameNode* _nextScene = nullptr;
    const Logic::Settings::GameNode* _reported = nullptr;
    bool _episodeEnded = false;
    bool _left = false;
};

}  // namespace Stories::Session
