#pragma once

#include <memory>
#include <string>

#include "framework/common/Observable.h"
#include "framework/startup/ServiceViews.h"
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
// showing. What the window shows comes with the screen itself.
class DialogViewModel : public Vesk::UI::CreatingWindowModel<Startup::ILogicServices>,
                        public virtual IDialogViewModel {
public:
    DialogViewModel() = default;
    explicit DialogViewModel(Logic::Data::CharacterId speaker) : _characterId(std::move(speaker)) {}
    const Logic::Data::CharacterId& CharacterID() const override { return _characterId; }
    Vesk::Common::ObservableProperty<PhrasePtr>& Phrase() override { return _phrase; }
    // The stage's talking animation is stopped through the scene data, which the
    // dialog's own screen brings.
    void StopAnimation() override {}

private:
    Logic::Data::CharacterId _characterId;
    Vesk::Common::ObservableProperty<PhrasePtr> _phrase;
};

}  // namespace Stories::UI::ViewModels
