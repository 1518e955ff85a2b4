#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/common/Observable.h"
#include "framework/startup/ServiceViews.h"
#include "gameplay/core/IGameSceneData.h"
#include "gameplay/transitions/Activators.h"
#include "localization/LocaleString.h"
#include "scheme/Enums.h"
#include "scheme/Ids.h"
#include "scheme/NodePayloads.h"
#include "ui/framework/WindowModels.h"

namespace Stories::UI::ViewModels {

using LocaleStringPtr = std::shared_ptr<const Vesk::Localization::ILocaleString>;

// The phrase a bubble shows now: its text (translated, with the player's name put
// in), its voice clip (may be empty) and the speaker's emotion.
struct PhraseData {
    std::string Phrase;
    Audio::AudioId Audio;
    Logic::Settings::Emotion Emotion = Logic::Settings::Emotion::Neutral;
};

// None after the last phrase.
using PhrasePtr = std::shared_ptr<const PhraseData>;

// A node's dialog as the player reads it: the phrases translated, with the
// player's name put in, made on first request and then kept.
class ChoicesDialogData final : public Logic::Settings::IGameDialogData {
public:
    ChoicesDialogData(const Logic::Settings::GameDialogData& data,
                      Startup::ILogicServices* services);

    const Logic::Data::CharacterId& Character() const override { return _data->Character(); }
    const std::vector<Logic::Settings::LocaleStringPtr>& Phrases() const override;
    const std::vector<Audio::AudioId>& VoiceActing() const override { return _data->VoiceActing(); }
    const std::vector<Logic::Settings::Emotion>& Emotion() const override {
        return _data->Emotion();
    }

private:
    const Logic::Settings::GameDialogData* _data;
    Startup::ILogicServices* _services;
    mutable std::optional<std::vector<Logic::Settings::LocaleStringPtr>> _phrases;
};

// The interface a dialog phrase in a bubble beside the speaker is addressed by.
class IDialogViewModel : public virtual Vesk::UI::IWindowViewModel {
public:
    // The speaker's name with the player's name put in; null for a dialog without one.
    virtual LocaleStringPtr Name() const = 0;
    virtual Logic::Settings::Sex Sex() const = 0;
    // Seconds after a phrase is typed before a tap passes it.
    virtual float InputAvailabilityDelay() const = 0;
    virtual float TextChangeTime() const = 0;
    virtual Vesk::Common::ObservableProperty<PhrasePtr>& Phrase() = 0;
    // The speaker, whose portrait the bubble is bound to.
    virtual const Logic::Data::CharacterId& CharacterID() const = 0;
    // Shows the next phrase; after the last one the phrase becomes none.
    virtual void Next() = 0;
    // Stops the speaker's talking animation.
    virtual void StopAnimation() = 0;
    // The node may be passed.
    virtual void Accept() = 0;
};

// The view model of a dialog node: its phrases one after the other, then done.
// Made by the dialog node action for one visit of the node.
class DialogViewModel : public Vesk::UI::CreatingWindowModel<Startup::ILogicServices>,
                        public virtual IDialogViewModel,
                        public virtual Gameplay::Data::IPassable {
public:
    DialogViewModel() = default;
    // A bubble of `speaker` whose phrases are set by whoever made it.
    explicit DialogViewModel(Logic::Data::CharacterId speaker) : _characterId(std::move(speaker)) {}
    // The node's dialog; the payload is the story graph's and outlives the model.
    DialogViewModel(Logic::Data::StoryId storyId, Logic::Data::SceneId sceneId,
                    Gameplay::Data::GameSceneDataPtr sceneData,
                    const Logic::Settings::GameDialogData& data);

    LocaleStringPtr Name() const override { return _name; }
    Logic::Settings::Sex Sex() const override { return _sex; }
    float InputAvailabilityDelay() const override;
    float TextChangeTime() const override;
    Vesk::Common::ObservableProperty<PhrasePtr>& Phrase() override { return _phrase; }
    const Logic::Data::CharacterId& CharacterID() const override { return _characterId; }
    void Next() override;
    void StopAnimation() override;
    void Accept() override { _done = true; }

    bool CanBePassed() const override { return _done; }
    void Passthrough() { _done = true; }

    // The translated dialog; null until the model is bound.
    const std::shared_ptr<ChoicesDialogData>& Data() const { return _data; }
    const Logic::Data::StoryId& StoryId() const { return _storyId; }
    const Logic::Data::SceneId& SceneId() const { return _sceneId; }
    const Logic::Settings::GameDialogData* Dialog() const { return _gameDialogData; }

protected:
    void OnIniting() override;

private:
    PhrasePtr MakePhrase(std::size_t index) const;
    void ReportShown(std::size_t index);
    // The speaker stands on the stage of the node; a speaker who does not talks
    // without the animation, and that is said once.
    bool SpeakerOnStage();

    Logic::Data::CharacterId _characterId;
    Logic::Data::StoryId _storyId;
    Logic::Data::SceneId _sceneId;
    Gameplay::Data::GameSceneDataPtr _sceneData;
    const Logic::Settings::GameDialogData* _gameDialogData = nullptr;
    std::shared_ptr<ChoicesDialogData> _data;
    LocaleStringPtr _name;
    Logic::Settings::Sex _sex = Logic::Settings::Sex::Male;
    std::int32_t _phraseIndex = 0;
    bool _done = false;
    bool _offStageWarned = false;
    Vesk::Common::ObservableProperty<PhrasePtr> _phrase;
};

}  // namespace Stories::UI::ViewModels
