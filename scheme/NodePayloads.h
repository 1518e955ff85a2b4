#pragma once

// What a node carries besides its characters and links: at most one action (a
// dialog phrase, narration, a customization screen, an interactive object, a
// minigame, choices, the name window or a fade) and at most one list of audio
// actions.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "scheme/CharacterRecords.h"
#include "scheme/Enums.h"
#include "scheme/Ids.h"
#include "scheme/JsonValue.h"
#include "scheme/OrderedMap.h"

namespace Stories::Logic::Data {

// Something that may be "undefined" (an empty id, an animation without a name,
// audio without actions). The node search only carries defined values along its path.
class IUndefinedable {
public:
    virtual ~IUndefinedable() = default;
    virtual bool IsUndefined() const = 0;
};

}  // namespace Stories::Logic::Data

namespace Stories::Logic::Settings {

using Audio::AudioId;
using Data::ColorId;

// A phrase's localization key and the speaker's emotion.
using PhraseEntry = std::pair<std::string_view, Settings::Emotion>;

class IGameDialogData {
public:
    virtual ~IGameDialogData() = default;
    virtual const CharacterId& Character() const = 0;
    virtual const std::vector<LocaleStringPtr>& Phrases() const = 0;
    virtual const std::vector<AudioId>& VoiceActing() const = 0;
    virtual const std::vector<Settings::Emotion>& Emotion() const = 0;
};

// A dialog phrase (or several, said in turn) of one speaker.
class GameDialogData final : public IGameDialogData {
public:
    const CharacterId& Character() const override { return _character; }
    // One per phrase, in document order (made once, kept).
    const std::vector<LocaleStringPtr>& Phrases() const override;
    // A phrase's voice clip has the phrase's key as its audio id.
    const std::vector<AudioId>& VoiceActing() const override;
    const std::vector<Settings::Emotion>& Emotion() const override;
    // Phrase key -> the speaker's emotion, in document order (the keys are unique).
    // Kept by the scene the node belongs to.
    std::span<const PhraseEntry> PhraseKeys() const { return _phrases; }

private:
    friend class Scheme::SchemeReader;
    struct Derived {
        std::optional<std::vector<LocaleStringPtr>> phrases;
        std::optional<std::vector<AudioId>> voice;
        std::optional<std::vector<Settings::Emotion>> emotions;
    };
    Derived& Made() const;

    CharacterId _character;
    std::span<const PhraseEntry> _phrases;
    mutable std::unique_ptr<Derived> _derived;  // made on first use
};

class NarrationData {
public:
    Settings::Direction Direction() const { return _direction; }
    // The texts' localization keys (kept by the scene the node belongs to).
    std::span<const std::string_view> TextKeys() const { return _narrations; }
    const std::vector<LocaleStringPtr>& Narrations() const;
    const std::vector<AudioId>& VoiceActing() const;

private:
    friend class Scheme::SchemeReader;
    Settings::Direction _direction = Settings::Direction::Up;
    std::span<const std::string_view> _narrations;
    mutable std::optional<std::vector<LocaleStringPtr>> _localized;
    mutable std::optional<std::vector<AudioId>> _voice;
};

class CustomizeData {
public:
    const CharacterId& Character() const { return _character; }
    CustomizeMode Mode() const { return _mode; }
    // Set when the story is bound: the node has more than one link.
    bool CanBack() const { return _canBack; }
    void SetCanBack(bool canBack) { _canBack = canBack; }

private:
    friend class Scheme::SchemeReader;
    CharacterId _character;
    CustomizeMode _mode = CustomizeMode::BodyColor;
    bool _canBack = false;
};

// One option of a question.
class ChoiceData {
public:
    // The option's localization key (kept by the scene the node belongs to).
    std::string_view PhraseKey() const { return _phrase; }
    const LocaleStringPtr& Phrase() const;
    // The first "cost" entry (an amount below 1 makes the option free). Throw
    // std::runtime_error when the option has no cost entry.
    const Data::ResourceId& ResourceId() const;
    int Cost() const;
    const OrderedMap<Data::ResourceId, int>& CostData() const;

private:
    friend class Scheme::SchemeReader;
    std::string_view _phrase;
    OrderedMap<Data::ResourceId, int> _costData;
    mutable LocaleStringPtr _localized;
    mutable std::optional<OrderedMap<Data::ResourceId, int>> _cost;
};

class ChoicesData {
public:
    const CharacterId& Character() const { return _character; }
    // The question: the first "phrase" entry's key, localized (kept), and the
    // asker's emotion. Throw std::runtime_error when "phrase" is empty.
    const LocaleStringPtr& Phrase() const;
    Settings::Emotion Emotion() const;
    // The question's key -> the asker's emotion, in document order (the keys are
    // unique). Kept by the scene the node belongs to.
    std::span<const PhraseEntry> PhraseKeys() const { return _phrase; }
    // The options in the order shown; an option's index is its position.
    const std::vector<Settings::ChoiceData>& ChoiceData() const { return _choices; }

private:
    friend class Scheme::SchemeReader;
    CharacterId _character;
    std::span<const PhraseEntry> _phrase;
    std::vector<Settings::ChoiceData> _choices;
    mutable LocaleStringPtr _localized;
};

class MinigameData {
public:
    const std::string& Type() const { return _type; }
    const std::string& LogicPath() const { return _logicPath; }

private:
    friend class Scheme::SchemeReader;
    std::string _type;
    std::string _logicPath;
};

class FadeScreenData {
public:
    const ColorId& Color() const { return _colorId; }
    Settings::FadeType FadeType() const { return _fadeType; }
    // Seconds; 0.75 when not given or negative.
    float Time() const { return _time < 0 ? 0.75f : static_cast<float>(_time); }

private:
    friend class Scheme::SchemeReader;
    ColorId _colorId;
    Settings::FadeType _fadeType = Settings::FadeType::Open;
    double _time = 0.75;
};

// The node's action: its type and exactly the payload of that type.
class GameNodeActionData {
public:
    GameNodeActionType Type() const { return _type; }
    // The payload of the type, or null when the document does not give it.
    const GameDialogData* Dialog() const { return std::get_if<1>(&_payload); }
    const CustomizeData* Customize() const { return std::get_if<2>(&_payload); }
    CustomizeData* Customize() { return std::get_if<2>(&_payload); }
    const NarrationData* Narration() const { return std::get_if<3>(&_payload); }
    const std::string* Interactive() const { return std::get_if<4>(&_payload); }
    const MinigameData* Minigame() const { return std::get_if<5>(&_payload); }
    const ChoicesData* Choices() const { return std::get_if<6>(&_payload); }
    const std::string* InputName() const { return std::get_if<7>(&_payload); }
    const FadeScreenData* FadeScreen() const { return std::get_if<8>(&_payload); }

    // The document key of the type's payload ("dialog", "fade_screen", ...); empty
    // for a type that is no member.
    static std::string_view PayloadKey(GameNodeActionType type);
    // The payload as written in the document, as compact JSON text (empty when
    // absent), and read back into a value (null when absent).
    const std::string& PayloadText() const { return _payloadText; }
    Scheme::JsonValue PayloadJson() const;

private:
    friend class Scheme::SchemeReader;
    GameNodeActionType _type = GameNodeActionType::Dialog;
    // Held in place: alternative 1 + the type's value is that type's payload.
    std::variant<std::monostate, GameDialogData, CustomizeData, NarrationData, std::string,
                 MinigameData, ChoicesData, std::string, FadeScreenData>
        _payload;
    std::string _payloadText;
};

// One music or sound action.
class AudioAction {
public:
    // One id for Play and Stop, the whole list for PlayCollection.
    const std::vector<AudioId>& Id() const { return _id; }
    AudioActionType Type() const { return _audioActionType; }
    // -1 means "not given" and is passed on as it is.
    float Delay() const { return static_cast<float>(_delay); }
    float FadeIn() const { return static_cast<float>(_fadeIn); }
    float FadeOut() const { return static_cast<float>(_fadeOut); }
    bool Looped() const { return _looped; }
    bool Shuffle() const { return _shuffle; }

private:
    friend class Scheme::SchemeReader;
    std::vector<AudioId> _id;
    AudioActionType _audioActionType = AudioActionType::Play;
    double _delay = -1;
    double _fadeIn = -1;
    double _fadeOut = -1;
    bool _looped = false;
    bool _shuffle = false;
};

// A node's audio: the actions run in order when the node is entered. Shared: the
// node search hands a music collection found on the path to the node it resumes.
class AudioData final : public Data::IUndefinedable {
public:
    // Undefined when "actions" is absent.
    bool IsUndefined() const override { return !_hasActions; }
    const std::vector<AudioAction>& Actions() const { return _audioActions; }
    // The "actions" array as written in the document, as compact JSON text (empty
    // when absent), and read back into a value (null when absent).
    const std::string& ActionsText() const { return _actionsText; }
    Scheme::JsonValue ActionsJson() const;

private:
    friend class Scheme::SchemeReader;
    bool _hasActions = false;
    std::vector<AudioAction> _audioActions;
    std::string _actionsText;
};

using AudioDataPtr = std::shared_ptr<const AudioData>;

}  // namespace Stories::Logic::Settings
