/*
 * Ties the scene controller to the runner of whichever scene plays. Init subscribes to the
 * runner's stage data and copies each published value into _data, which observers can keep using
 * from one runner to the next. Character changes go through that mirrored data, and leaving the
 * scene stops its audio before telling the runner to end.
 */
#include "gameplay/core/SceneController.h"

#include <stdexcept>

#include "audio/AudioActions.h"

namespace Stories::Gameplay::Core {

void SceneController::Init(std::shared_ptr<ScriptRunner> scriptRunner,
                           Audio::IAudioController& audioController) {
    if (!scriptRunner) {
        throw std::invalid_argument("The scene controller needs the scene's script runner");
    }
    // The old subscription belongs to the previous runner's property, so it goes before that
    // runner is released.
    _sceneData = {};
    _scriptRunner = std::move(scriptRunner);
    _audioController = &audioController;
    _sceneData = _scriptRunner->GameSceneData().Subscribe(
        [this](const Data::GameSceneDataPtr& data) { _data.SetValue(data); });
}

void SceneController::Dispose() {
    _sceneData = {};
    _scriptRunner.reset();
}

void SceneController::ChangeCharacter(const Logic::Data::CharacterId& characterId,
                                      const CharacterChanger& changer) {
    const auto& data = _data.Value();
    if (data) {
        auto& characters = data->Characters();
        for (std::size_t i = 0; i < characters.Count(); ++i) {
            if (characters[i]->Id() == characterId) {
                // Setting the same index keeps the stage order. The data object is shared with the
                // runner, so its own view of the stage changes too.
                characters.Set(i, changer(characters[i]));
                return;
            }
        }
    }
    throw std::invalid_argument("The character " + characterId.ToString() + " is not on the stage");
}

void SceneController::ExitGameScene() {
    if (_audioController) {
        Audio::StopSceneAudio(*_audioController);
    }
    if (_scriptRunner) {
        // The runner may be handed back (and this controller disposed) from inside.
        auto runner = _scriptRunner;
        runner->BackToMenu();
    }
}

bool SceneController::CheckCurentAnimationEnd() {
    return _scriptRunner && _scriptRunner->CheckCurentAnimationEnd();
}

}  // namespace Stories::Gameplay::Core
