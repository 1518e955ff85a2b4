#pragma once

#include <memory>
#include <string>

#include "framework/common/Observable.h"
#include "framework/startup/ServiceViews.h"
#include "gameplay/core/IGameSceneData.h"
#include "gameplay/transitions/Activators.h"
#include "scheme/Enums.h"
#include "scheme/Ids.h"
#include "ui/framework/WindowModels.h"

namespace Stories::UI::ViewModels {

// The phrase a bubble shows now: its text (translated, with the player's name put
// in), its voice clip (may be empty) and the speaker's emotion.
struct PhraseData {
    std::string Phrase;
    Audio::AudioId Audio;
    Logic::Settings::Emotion Emotion = Logic::Settings::Emotion::Neutral;
};

// None after the last phrase.
using PhrasePtr = std::shared_ptr<const PhraseData>;

// The interface a dialog phrase in a bubble beside the speaker is addressed by.
class IDialogViewModel : public virtual Vesk::UI::IWindowViewModel {
public:
    // The speaker, whose portrait the bubble is bound to.
    virtual const Logic::Data::CharacterId& CharacterID() const = 0;
    virtual Vesk::Common::ObservableProperty<PhrasePtr>& Phrase() = 0;
    // Stops the speaker's talking animation.
    virtual void StopAnimation() = 0;
};

// The view model of a dialog phrase in a bubble beside the speaker. Made by game code for one
// showing. It walks the node's phrases in turn and may be passed after the last one. What the
// window shows comes with the screen itself.
class DialogViewModel : public Vesk::UI::CreatingWindowModel<Startup::ILogicServices>,
                        public virtual IDialogViewModel,
                        public virtual Gameplay::Data::IPassable {
public:
    DialogViewModel() = default;
    explicit DialogViewModel(Logic::Data::CharacterId speaker) : _characterId(std::move(speaker)) {}
    // The node's phrases, the first one shown at once. The payload is the story
    // graph's and outlives the model.
    DialogViewModel(Logic::Data::StoryId storyId, Logic::Data::SceneId sceneId,
                    Gameplay::Data::GameSceneDataPtr sceneData,
                    const Logic::Settings::GameDialogData& dialog)
        : _characterId(dialog.Character()),
          _storyId(std::move(storyId)),
          _sceneId(std::move(sceneId)),
          _sceneData(std::move(sceneData)),
          _dialog(&dialog) {
        GetNextPhrase();
    }

    const Logic::Data::CharacterId& CharacterID() const override { return _characterId; }
    Vesk::Common::ObservableProperty<PhrasePtr>& Phrase() override { return _phrase; }
    // The stage's talking animation stops through the scene data.
    void StopAnimation() override {
        if (_sceneData) {
            _sceneData->StopSpeechAnimation();
        }
    }

    // Shows the next phrase; after the last one the phrase becomes none and the
    // model may be passed.
    void GetNextPhrase() {
        if (!_dialog || _next >= _dialog->Phrases().size()) {
            _done = true;
            _phrase.SetValue(nullptr);
            return;
        }
        auto phrase = std::make_shared<PhraseData>();
        phrase->Phrase = _dialog->Phrases()[_next]->Translation();
        if (_next < _dialog->VoiceActing().size()) {
            phrase->Audio = _dialog->VoiceActing()[_next];
        }
        if (_next < _dialog->Emotion().size()) {
            phrase->Emotion = _dialog->Emotion()[_next];
        }
        ++_next;
        _phrase.SetValue(std::move(phrase));
    }
    bool CanBePassed() const override { return _done; }

    const Logic::Data::StoryId& StoryId() const { return _storyId; }
    const Logic::Data::SceneId& SceneId() const { return _sceneId; }
    const Logic::Settings::GameDialogData* Dialog() const { return _dialog; }

private:
    Logic::Data::CharacterId _characterId;
    Logic::Data::StoryId _storyId;
    Logic::Data::SceneId _sceneId;
    Gameplay::Data::GameSceneDataPtr _sceneData;
    const Logic::Settings::GameDialogData* _dialog = nullptr;
    std::size_t _next = 0;
    bool _done = false;
    Vesk::Common::ObservableProperty<PhrasePtr> _phrase;
};

}  // namespace Stories::UI::ViewModels
