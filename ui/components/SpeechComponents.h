#pragma once

// The parts the speech and choice bubbles share: the speaker's name plate, the
// tail (spoken or thought), the portrait's emotion and its tint, and the hook on
// the opening animation that starts the typing.
//
//   {"type": "PhraseAuthorName", "name": {"ref": "NamePlate/Name"},
//    "nameBack": {"ref": "NamePlate"}, "element": {"ref": "NamePlate"},
//    "verticalLayoutGroup": {"ref": "."}, "maxWidth": 640, "minFontSize": 28}
//   {"type": "TailChanger", "tailImage": {"ref": "Tail"}}
//   {"type": "AvatarChanger"}
//   {"type": "AvatarBGColor", "bgColorImage": {"ref": "Back"}}
//   state behaviour {"type": "WaitForUnfoldMachineBeh"}

#include <string>
#include <string_view>

#include "gameplay/entity/IGameScene.h"
#include "localization/LocaleString.h"
#include "platform/core/Handle.h"
#include "platform/core/World.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"
#include "resources/UIResources.h"
#include "scheme/Enums.h"

namespace Engine {
class ComponentRegistry;
}

namespace Stories::UI::Components {

class IPrintable;

// The speaker's name on a plate coloured by the speaker's sex; no plate when the
// name is empty. The name stays on one line: the plate grows from its authored
// width to the name's (its margins kept) up to `maxWidth`, and a name too long
// even for that is set smaller, down to `minFontSize`.
class PhraseAuthorName final : public Engine::Component {
public:
    // A name wider than this widens the plate and moves the text below it down.
    static constexpr float kMaxNameWidth = 430;
    static constexpr float kWideNameWidth = 431;
    static constexpr float kWideNameTopOffset = 120;
    static constexpr float kDefaultMaxWidth = 640;
    static constexpr int kDefaultMinFontSize = 28;

    void SetParts(Engine::Text* name, Engine::Image* nameBack, Engine::LayoutElement* element,
                  Engine::LayoutGroup* verticalLayoutGroup);
    // The widest plate, and the smallest type a name is set in to stay within it.
    void SetFit(float maxWidth, int minFontSize) {
        _maxWidth = maxWidth;
        _minFontSize = minFontSize;
    }
    void SetResources(Resources::UIResources* uiResources) { _uiResources = uiResources; }
    void Initialize(const std::shared_ptr<const Vesk::Localization::ILocaleString>& name,
                    Logic::Settings::Sex sex);
    bool Shown() const { return _shown; }

private:
    Engine::Routine FitWidth();
    void FitPlate();

    Engine::Handle<Engine::Text> _name;
    Engine::Handle<Engine::Image> _nameBack;
    Engine::Handle<Engine::LayoutElement> _element;
    Engine::Handle<Engine::LayoutGroup> _verticalLayoutGroup;
    Resources::UIResources* _uiResources = nullptr;
    Engine::RoutineHandle _fitting;
    bool _shown = false;
    float _maxWidth = kDefaultMaxWidth;
    int _minFontSize = kDefaultMinFontSize;
    // The plate's width and the name's type size as authored (0: not read yet).
    float _authoredWidth = 0;
    int _authoredFontSize = 0;
};

// The bubble's tail: "outloud" for a phrase said aloud, "think" for a thought.
class TailChanger final : public Engine::Component {
public:
    static constexpr std::string_view kOutLoud = "outloud";
    static constexpr std::string_view kThink = "think";

    void SetTailImage(Engine::Image* image);
    void SetResources(Resources::UIResources* uiResources) { _uiResources = uiResources; }
    void SetTailType(bool speechIsOutLoud);
    static std::string_view GetSpeechType(bool speechIsOutLoud) {
        return speechIsOutLoud ? kOutLoud : kThink;
    }
    // The key of the tail shown now; empty before the first phrase.
    const std::string& TailType() const { return _type; }

private:
    Engine::Handle<Engine::Image> _tailImage;
    Resources::UIResources* _uiResources = nullptr;
    std::string _type;
};

// Gives the portrait the phrase's emotion, the player's look and the emotion tint.
class AvatarChanger final : public Engine::Component {
public:
    void SetAvatar(Logic::Settings::Emotion emotion, Gameplay::Entity::IAvatar& avatar);
};

// The emotion tint behind a portrait: it moves from where it was to the
// emotion's colour over the first half of two seconds, then stays.
class AvatarBGColor final : public Engine::Component {
public:
    static constexpr float kMaxTimeDelay = 2;

    void SetImage(Engine::Image* image);
    void Initialize(Resources::UIResources& uiResources) { _uiResources = &uiResources; }
    void ConvertEmotionToBGColor(Logic::Settings::Emotion emotion) {
        ConverEmotionToBGColor(emotion, false);
    }
    void ConverEmotionToBGColor(Logic::Settings::Emotion emotion, bool isEmotionTheSame);
    void LaunchColorChange() { _remainDelayTime = kMaxTimeDelay; }

protected:
    void Update() override;

private:
    Resources::UIResources* _uiResources = nullptr;
    float _remainDelayTime = 0;
    Engine::Color _tempColor = Engine::Color::White();
    Engine::Color _targetColor = Engine::Color::White();
    Engine::Handle<Engine::Image> _bgColorImage;
};

// On the unfold state of a bubble's animation: when the state is left, the
// bubble's text starts typing.
class WaitForUnfoldMachineBeh final : public Engine::StateMachineBehaviour {
public:
    void OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo& info,
                      int layer) override;
    void OnStateExit(Engine::Animator& animator, const Engine::AnimatorStateInfo& info,
                     int layer) override;

private:
    Engine::Handle<Engine::GameObject> _owner;
    IPrintable* _printable = nullptr;
    bool _looked = false;
};

// Lower-case name of an enumeration value, the key the UI tables use.
std::string LowerName(std::string_view name);

void RegisterSpeechComponents(Engine::World& world);
void RegisterSpeechComponents(Engine::ComponentRegistry& registry);

}  // namespace Stories::UI::Components
