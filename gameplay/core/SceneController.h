#pragma once

#include <memory>

#include "gameplay/core/ISceneController.h"
#include "gameplay/core/ScriptRunner.h"

namespace Stories::Gameplay::Core {

// The one scene controller of the process: it mirrors the stage data of the
// runner it was given, swaps a character's look on the stage, and leaves the
// scene on the back button.
class SceneController final : public ISceneController {
public:
    SceneController() = default;
    SceneController(const SceneController&) = delete;
    SceneController& operator=(const SceneController&) = delete;
    ~SceneController() override { Dispose(); }

    Vesk::Common::ObservableProperty<Data::GameSceneDataPtr>& Data() override { return _data; }
    void Init(std::shared_ptr<ScriptRunner> scriptRunner,
              Audio::IAudioController& audioController) override;
    void ChangeCharacter(const Logic::Data::CharacterId& characterId,
                         const CharacterChanger& changer) override;
    void ExitGameScene() override;
    bool CheckScriptRanerExisting() override { return _scriptRunner != nullptr; }
    bool CheckCurentAnimationEnd() override;
    void Dispose() override;

private:
    Vesk::Common::ObservableProperty<Data::GameSceneDataPtr> _data;
    std::shared_ptr<ScriptRunner> _scriptRunner;
    Audio::IAudioController* _audioController = nullptr;
    Engine::Subscription _sceneData;
};

}  // namespace Stories::Gameplay::Core
