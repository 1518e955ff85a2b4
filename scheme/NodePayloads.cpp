/*
 * Derives what playback needs from the compact payloads the reader stored: localized strings,
 * voice ids, emotions and costs. Most of these are built on the first call and kept in mutable
 * members, so the getters are const yet write to the object, and later calls return a reference to
 * the same result. The JSON getters instead parse the stored text anew on each call.
 */
#include "scheme/NodePayloads.h"

#include <stdexcept>

namespace Stories::Logic::Settings {

using Vesk::Localization::LocalesDictionary;

// The three lists share one lazily allocated block, so a dialog that is never asked for them holds
// just a null pointer.
GameDialogData::Derived& GameDialogData::Made() const {
    if (!_derived) {
        _derived = std::make_unique<Derived>();
    }
    return *_derived;
}

const std::vector<LocaleStringPtr>& GameDialogData::Phrases() const {
    auto& made = Made().phrases;
    // Tests whether the list was made, not whether it has items: a dialog without phrases keeps
    // its empty vector and isn't rebuilt.
    if (!made) {
        std::vector<LocaleStringPtr> phrases;
        phrases.reserve(_phrases.size());
        for (const auto& [key, emotion] : _phrases) {
            phrases.push_back(LocalesDictionary::Create(std::string(key)));
        }
        // Stored only once complete; if creating a string throws, the optional stays unset and the
        // next call starts over.
        made = std::move(phrases);
    }
    return *made;
}

const std::vector<AudioId>& GameDialogData::VoiceActing() const {
    auto& made = Made().voice;
    if (!made) {
        std::vector<AudioId> voice;
        voice.reserve(_phrases.size());
        for (const auto& [key, emotion] : _phrases) {
            // Built in the same order as Phrases() and Emotion(), so one index addresses a phrase,
            // its clip and its emotion.
            voice.emplace_back(key);
        }
        made = std::move(voice);
    }
    return *made;
}

const std::vector<Emotion>& GameDialogData::Emotion() const {
    auto& made = Made().emotions;
    if (!made) {
        // Qualified because inside this class plain Emotion names the method, not the type.
        std::vector<Settings::Emotion> emotions;
        emotions.reserve(_phrases.size());
        for (const auto& [key, emotion] : _phrases) {
            emotions.push_back(emotion);
        }
        made = std::move(emotions);
    }
    return *made;
}

const std::vector<LocaleStringPtr>& NarrationData::Narrations() const {
    if (!_localized) {
        std::vector<LocaleStringPtr> texts;
        texts.reserve(_narrations.size());
        for (const auto& key : _narrations) {
            texts.push_back(LocalesDictionary::Create(std::string(key)));
        }
        _localized = std::move(texts);
    }
    return *_localized;
}

const std::vector<AudioId>& NarrationData::VoiceActing() const {
    if (!_voice) {
        std::vector<AudioId> voice;
        voice.reserve(_narrations.size());
        for (const auto& key : _narrations) {
            voice.emplace_back(key);
        }
        _voice = std::move(voice);
    }
    return *_voice;
}

const LocaleStringPtr& ChoiceData::Phrase() const {
    if (!_localized) {
        _localized = LocalesDictionary::Create(std::string(_phrase));
    }
    return _localized;
}

// Goes through CostData() as Cost() does, so both throw alike without a cost entry and otherwise
// describe the same one.
const Data::ResourceId& ChoiceData::ResourceId() const {
    return CostData().First().first;
}

int ChoiceData::Cost() const {
    return CostData().First().second;
}

const OrderedMap<Data::ResourceId, int>& ChoiceData::CostData() const {
    if (!_cost) {
        // Checked before First() is called, and nothing is stored on failure, so a repeated call
        // throws again.
        if (_costData.Empty()) {
            throw std::runtime_error("the choice \"" + std::string(_phrase) +
                                     "\" has no \"cost\" entry");
        }
        OrderedMap<Data::ResourceId, int> cost;
        // Only the first entry is carried over: costs a:5, b:10 give a map holding just a:5.
        cost.Append(_costData.First().first, _costData.First().second);
        _cost = std::move(cost);
    }
    return *_cost;
}

const LocaleStringPtr& ChoicesData::Phrase() const {
    if (!_localized) {
        if (_phrase.empty()) {
            throw std::runtime_error("the choices of \"" + _character.Value() +
                                     "\" have no \"phrase\"");
        }
        _localized = LocalesDictionary::Create(std::string(_phrase.front().first));
    }
    return _localized;
}

// Reads the same first entry as Phrase(), so question and emotion belong together.
Emotion ChoicesData::Emotion() const {
    if (_phrase.empty()) {
        throw std::runtime_error("the choices of \"" + _character.Value() +
                                 "\" have no \"phrase\"");
    }
    return _phrase.front().second;
}

// Empty text gives a default value without parsing, since an empty string is not valid JSON.
Scheme::JsonValue GameNodeActionData::PayloadJson() const {
    return _payloadText.empty() ? Scheme::JsonValue() : Scheme::JsonValue::Parse(_payloadText);
}

Scheme::JsonValue AudioData::ActionsJson() const {
    return _actionsText.empty() ? Scheme::JsonValue() : Scheme::JsonValue::Parse(_actionsText);
}

std::string_view GameNodeActionData::PayloadKey(GameNodeActionType type) {
    switch (type) {
        case GameNodeActionType::Dialog:
            return "dialog";
        case GameNodeActionType::Customize:
            return "customize";
        case GameNodeActionType::Narration:
            return "narration";
        case GameNodeActionType::Interactive:
            return "interactive";
        case GameNodeActionType::Minigame:
            return "minigame";
        case GameNodeActionType::Choices:
            return "choices";
        case GameNodeActionType::InputName:
            return "input_name";
        case GameNodeActionType::FadeScreen:
            return "fade_screen";
    }
    // Only a type outside the enumerators gets here.
    return {};
}

}  // namespace Stories::Logic::Settings
