/*
 * Feeds a speech bubble with the phrases of one dialog, one at a time, through the observable
 * _phrase. OnIniting publishes the first phrase and looks up the speaker, and each Next publishes
 * the following one until a null phrase marks the end. With three phrases, OnIniting shows index
 * 0, two calls of Next show 1 and 2, and the third publishes null. Where scene data is present and
 * the speaker is among its characters, the scene is told of each advance and of the end.
 */
#include "ui/viewmodels/DialogViewModel.h"

#include "localization/game/SubstitutionLocale.h"
#include "platform/core/Log.h"

namespace Stories::UI::ViewModels {

namespace {

// The translation of `text` with the player's name put in.
std::shared_ptr<Localization::SubstitutionLocale> Substituted(
    const Vesk::Localization::ILocaleString& text, Startup::ILogicServices* services) {
    auto locale = std::make_shared<Localization::SubstitutionLocale>(text.Translation());
    // Without services the translation is returned with no replacement made.
    if (services) {
        locale->Replace(*services);
    }
    return locale;
}

}  // namespace

// Keeps plain pointers to both arguments, so they must outlive this object.
ChoicesDialogData::ChoicesDialogData(const Logic::Settings::GameDialogData& data,
                                     Startup::ILogicServices* services)
    : _data(&data), _services(services) {}

const std::vector<Logic::Settings::LocaleStringPtr>& ChoicesDialogData::Phrases() const {
    // Built on the first call and kept, so later calls return the same objects and the returned
    // reference stays valid as long as this object lives.
    if (!_phrases) {
        std::vector<Logic::Settings::LocaleStringPtr> phrases;
        phrases.reserve(_data->Phrases().size());
        for (const auto& phrase : _data->Phrases()) {
            phrases.push_back(Substituted(*phrase, _services));
        }
        _phrases = std::move(phrases);
    }
    return *_phrases;
}

DialogViewModel::DialogViewModel(Logic::Data::StoryId storyId, Logic::Data::SceneId sceneId,
                                 Gameplay::Data::GameSceneDataPtr sceneData,
                                 const Logic::Settings::GameDialogData& data)
    : _characterId(data.Character()),
      _storyId(std::move(storyId)),
      _sceneId(std::move(sceneId)),
      _sceneData(std::move(sceneData)),
      _gameDialogData(&data) {}

// Without an environment there is no delay at all.
float DialogViewModel::InputAvailabilityDelay() const {
    return Environment ? Environment->Config().SpeechBubbleClickDelay : 0.0f;
}

float DialogViewModel::TextChangeTime() const {
    return Environment ? Environment->Config().TextChangeTime : 0.0f;
}

void DialogViewModel::OnIniting() {
    if (!_gameDialogData) {
        return;  // a bubble whose phrases its maker sets
    }
    _data = std::make_shared<ChoicesDialogData>(*_gameDialogData, Environment);
    _phraseIndex = 0;
    _phrase.SetValue(MakePhrase(0));
    ReportShown(0);
    if (const auto* character = Environment->Logic().Query().GetCharacterData(_characterId)) {
        _name = Substituted(*character->CharacterName(), Environment);
        _sex = character->Sex();
    } else {
        Engine::Log::Warning("The speaker " + _characterId.ToString() + " of a dialog in scene " +
                             _sceneId.ToString() + " is not a character of the story");
    }
    // _phraseIndex is the phrase that Next will show, not the one on screen; index 0 has just been
    // shown.
    _phraseIndex = 1;
}

// Needs _data to be set. Past the last phrase it returns null, so a dialog without phrases starts
// with the null that marks the end.
PhrasePtr DialogViewModel::MakePhrase(std::size_t index) const {
    const auto& phrases = _data->Phrases();
    if (index >= phrases.size()) {
        return nullptr;
    }
    auto phrase = std::make_shared<PhraseData>();
    phrase->Phrase = phrases[index]->Translation();
    // The three lists are parallel; a shorter one leaves its part empty.
    if (index < _data->VoiceActing().size()) {
        phrase->Audio = _data->VoiceActing()[index];
    }
    if (index < _data->Emotion().size()) {
        phrase->Emotion = _data->Emotion()[index];
    }
    return phrase;
}

void DialogViewModel::Next() {
    // A bubble whose phrases are set from outside has no _data and counts as 0 phrases, so its
    // first Next already ends it. The index does not move at the end, and further calls publish
    // null again.
    const std::size_t count = _data ? _data->Phrases().size() : 0;
    if (_phraseIndex < 0 || static_cast<std::size_t>(_phraseIndex) >= count) {
        _phrase.SetValue(nullptr);
        StopAnimation();
        return;
    }
    if (_sceneData && SpeakerOnStage()) {
        _sceneData->NextDialogPhrase();
    }
    _phrase.SetValue(MakePhrase(static_cast<std::size_t>(_phraseIndex)));
    ReportShown(static_cast<std::size_t>(_phraseIndex));
    ++_phraseIndex;
}

void DialogViewModel::ReportShown(std::size_t index) {
    // The phrase's own key, as written in the story, not its translation.
    const auto keys = _gameDialogData->PhraseKeys();
    // The bounds check matters for an empty dialog, where OnIniting still reports index 0.
    if (Environment && index < keys.size()) {
        Environment->Statistics().DialogPhraseShown(_storyId, _sceneId,
                                                    std::string(keys[index].first));
    }
}

void DialogViewModel::StopAnimation() {
    if (_sceneData && SpeakerOnStage()) {
        _sceneData->StopSpeechAnimation();
    }
}

// Reads _sceneData without a check, so callers test it first, as Next and StopAnimation do.
bool DialogViewModel::SpeakerOnStage() {
    for (const auto& character : _sceneData->Characters()) {
        if (character && character->Id() == _characterId) {
            return true;
        }
    }
    // The flag limits the warning to one per model, although the check runs again on each Next.
    if (!_offStageWarned) {
        _offStageWarned = true;
        Engine::Log::Warning("The speaker " + _characterId.ToString() + " in scene " +
                             _sceneId.ToString() +
                             " is not among the node's characters: the phrase is shown without "
                             "the speaking animation");
    }
    return false;
}

}  // namespace Stories::UI::ViewModels
