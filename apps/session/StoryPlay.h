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

// What a headless run plays once start-up is done: the story document (the
// bundled one or another), the saved progress of the data folder and the
// story, over the services start-up made; the pieces start-up does not make yet
// (the window table's UI service, the logic, the statistics, the scene
// controller) are made here as start-up will make them. The story is played from
// its saved node through the script runner, scene after scene, until it runs
// out of links.
//
// Make it before the service container (the logic refers to the document and
// the state it holds) and call Stop before the world goes.
class StoryPlay {
public:
    struct Options {
        std::filesystem::path scheme;  // "" for the bundled story document
        std::string story;             // "" for the current story
    };

    StoryPlay();
    ~StoryPlay();
    StoryPlay(const StoryPlay&) = delete;
    StoryPlay& operator=(const StoryPlay&) = delete;

    // Fills what `services` lacks and plays. A document or save file that does
    // not read, or a story the document lacks, is logged as an error and
    // nothing plays.
    // `uiRoot` is the UI root's object the windows go under.
    void Start(Startup::Services& services, Engine::World& world, Engine::GameObject& uiRoot,
               const Options& options);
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

    std::unique_ptr<Logic::Settings::GameSettings> _settings;
    std::unique_ptr<Logic::StaticGameState> _state;
    Startup::Services* _services = nullptr;
    Logic::Data::StoryId _story;
    std::shared_ptr<Gameplay::Core::ScriptRunner> _runner;
    const Logic::Settings::GameNode* _nextScene = nullptr;
    const Logic::Settings::GameNode* _reported = nullptr;
    bool _episodeEnded = false;
    bool _left = false;
};

}  // namespace Stories::Session
