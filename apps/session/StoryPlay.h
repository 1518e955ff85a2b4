#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "framework/startup/Services.h"
#include "logic/GameState.h"
#include "platform/core/World.h"
#include "scheme/StoryScheme.h"

namespace Stories::Scenaries {
class LoadSceneScenario;
}

namespace Stories::Session {

// What a run plays once start-up is done: the current story of the logic,
// from its saved node, through the scene-loading scenario, as the story info
// screen starts it: stage by stage with its characters behind each scene's
// fade, to the thank-you screen at its end or the home window when the player
// leaves. Call Stop before the world goes.
class StoryPlay {
public:
    StoryPlay();
    ~StoryPlay();
    StoryPlay(const StoryPlay&) = delete;
    StoryPlay& operator=(const StoryPlay&) = delete;

    // Plays the current story over the services start-up made.
    void Start(Startup::Services& services);
    // After each frame; the scenario and its runner report for themselves.
    void AfterFrame() {}
    // Stops the scenario; its runner leaves the frame update.
    void Stop();

private:
    Startup::Services* _services = nullptr;
    std::shared_ptr<Scenaries::LoadSceneScenario> _scenario;
};

}  // namespace Stories::Session
