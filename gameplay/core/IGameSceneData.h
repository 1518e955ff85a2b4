#pragma once

// The stage data of the node that plays: what the stage and the dialog window
// watch.

#include <functional>
#include <memory>
#include <vector>

#include "framework/common/Observable.h"
#include "platform/core/Event.h"
#include "scheme/CharacterRecords.h"
#include "scheme/GameNode.h"
#include "scheme/NodePayloads.h"

namespace Stories::Gameplay::Data {

using Logic::Settings::GameAnimationPtr;
using Logic::Settings::GameDialogData;
using Logic::Settings::VariantCharacterData;
using Logic::Settings::VariantCharacterPtr;

class IGameSceneData {
public:
    using SpeakerHandler = std::function<void(const VariantCharacterData&)>;

    virtual ~IGameSceneData() = default;

    // The node's stage animation; null when the node has none.
    virtual Vesk::Common::ObservableProperty<GameAnimationPtr>& Animation() = 0;
    // The node's dialog phrase; null when the node's action is not a dialog. The
    // payload is the story graph's, which outlives every scene.
    virtual Vesk::Common::ObservableProperty<const GameDialogData*>& Dialog() = 0;
    // The characters present at the node, each wearing its current look.
    virtual Vesk::Common::ObservableCollection<VariantCharacterPtr>& Characters() = 0;

    // The speaker of the current dialog starts a new phrase.
    [[nodiscard]] virtual Engine::Subscription PhraseUpdated(SpeakerHandler handler) = 0;
    // The speaker's talking animation must stop.
    [[nodiscard]] virtual Engine::Subscription PhraseStopped(SpeakerHandler handler) = 0;

    // Raise PhraseUpdated / PhraseStopped for the current dialog's speaker. Throw
    // std::invalid_argument when the speaker is not among the node's characters.
    virtual void NextDialogPhrase() = 0;
    virtual void StopSpeechAnimation() = 0;

    // Publishes a node's stage data: its animation, its dialog (or null) and its
    // characters, which are shown as copies wearing the looks the player has now.
    virtual void Fill(GameAnimationPtr animation, const GameDialogData* dialog,
                      const std::vector<VariantCharacterPtr>& characters) = 0;
};

using GameSceneDataPtr = std::shared_ptr<IGameSceneData>;

}  // namespace Stories::Gameplay::Data
