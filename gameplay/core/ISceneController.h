#pragma once

#include <functional>
#include <memory>

#include "framework/common/Observable.h"
#include "gameplay/core/IGameSceneData.h"
#include "scheme/Ids.h"

namespace Stories::Audio {
class IAudioController;
}

namespace Stories::Gameplay::Core {

class ScriptRunner;

// The running scene as other parts of the game reach it. Held by the service
// container for the life of the process; a scene-loading scenario hands it the
// runner of the scene it plays (Init) and takes it back (Dispose).
class ISceneController {
public:
    using CharacterChanger =
        std::function<Data::VariantCharacterPtr(const Data::VariantCharacterPtr&)>;

    virtual ~ISceneController() = default;
    // The stage data of the node that plays; null outside a scene.
    virtual Vesk::Common::ObservableProperty<Data::GameSceneDataPtr>& Data() = 0;
    virtual void Init(std::shared_ptr<ScriptRunner> scriptRunner,
                      Audio::IAudioController& audioController) = 0;
    // Replaces, in place, the character on the stage with what `changer` makes of
    // it (a new look chosen on the customization screen). Throws
    // std::invalid_argument when the character is not on the stage.
    virtual void ChangeCharacter(const Logic::Data::CharacterId& characterId,
                                 const CharacterChanger& changer) = 0;
    // Leaves the scene for the home window: the sound fades, the runner ends.
    virtual void ExitGameScene() = 0;
    // Whether a scene's runner is held.
    virtual bool CheckScriptRanerExisting() = 0;
    // True while a link of the current node waits for the end of the node's
    // stage animation.
    virtual bool CheckCurentAnimationEnd() = 0;
    // Forgets the runner.
    virtual void Dispose() = 0;
};

}  // namespace Stories::Gameplay::Core
