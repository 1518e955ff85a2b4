/*
 * Drives the shared pieces of a speech bubble. Each component gets its scene objects from its
 * template, through the registration functions at the end, and its UI resources through a separate
 * setter; a step that lacks either is skipped. Setting a name sizes the plate at once, and the
 * layout element follows at the end of the frame. The tint's setter only picks the two colours and
 * restarts a timer, and Update does the blending. The state behaviour finds the printable view on
 * entering the unfold state and starts it on leaving.
 */
#include "ui/components/SpeechComponents.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/ui/Template.h"
#include "ui/components/IPrintable.h"

namespace Stories::UI::Components {

namespace {

// A null pointer becomes an empty handle, so a part the template leaves out is caught by the same
// test as one that has since been destroyed.
template <class T>
Engine::Handle<T> HandleOf(T* object) {
    return object ? Engine::Object::HandleTo(*object) : Engine::Handle<T>();
}

}  // namespace

std::string LowerName(std::string_view name) {
    std::string lower(name);
    // The character goes through unsigned char because std::tolower is undefined for negative
    // values other than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// --- name plate -------------------------------------------------------------------

void PhraseAuthorName::SetParts(Engine::Text* name, Engine::Image* nameBack,
                                Engine::LayoutElement* element,
                                Engine::LayoutGroup* verticalLayoutGroup) {
    _name = HandleOf(name);
    _nameBack = HandleOf(nameBack);
    _element = HandleOf(element);
    _verticalLayoutGroup = HandleOf(verticalLayoutGroup);
}

void PhraseAuthorName::Initialize(
    const std::shared_ptr<const Vesk::Localization::ILocaleString>& name,
    Logic::Settings::Sex sex) {
    // A null name and an empty translation are treated alike: both hide the plate and the label.
    const std::string text = name ? name->Translation() : std::string();
    _shown = !text.empty();
    if (_nameBack) {
        _nameBack->GetGameObject().SetActive(_shown);
    }
    if (_name) {
        _name->GetGameObject().SetActive(_shown);
    }
    if (_name) {
        _name->SetText(text);
    }
    if (!_shown) {
        return;
    }
    FitPlate();
    if (_nameBack && _uiResources) {
        if (auto sprite = _uiResources->GetUIsprite(LowerName(Logic::Settings::EnumName(sex)))) {
            _nameBack->SetSprite(std::move(sprite));
        }
    }
    // The routine is started only on an active object. The previous one is stopped first, so that
    // two calls in one frame do not leave two fittings pending.
    if (GetGameObject().ActiveInHierarchy()) {
        StopRoutine(_fitting);
        _fitting = StartRoutine(FitWidth());
    }
}

void PhraseAuthorName::FitPlate() {
    if (!_name || !_nameBack) {
        return;
    }
    Engine::Text& name = *_name;
    auto& plate = Engine::RectTransform::Of(_nameBack->GetGameObject());
    auto& label = Engine::RectTransform::Of(name.GetGameObject());
    // Read once, before the first change: this method alters both the plate's width and the type
    // size, so a later reading would take the previous name's fit for the authored one.
    if (_authoredFontSize == 0) {
        _authoredFontSize = name.FontSize();
        _authoredWidth = plate.LocalRect().width;
    }
    // What the plate has beside the label: the label's margins inside it.
    const float labelShare = label.AnchorMax().x - label.AnchorMin().x;
    // Inverts the anchor rule, label width = plate width * share + size delta. A stretched label
    // with share 1 and delta -40 needs a plate of 340 for a text 300 wide. With share 0 the delta
    // is the label's own width, so the authored difference is added instead: plate 200, label 160
    // and text 300 also give 340.
    auto plateFor = [&](float labelWidth) {
        return labelShare > 0 ? (labelWidth - label.SizeDelta().x) / labelShare
                              : labelWidth + _authoredWidth - label.SizeDelta().x;
    };
    // The limit is not allowed below the authored width. That keeps the bounds of the clamp below
    // in order, and a `maxWidth` of 0 simply means that the plate does not grow.
    const float widest = std::max(_maxWidth, _authoredWidth);
    name.SetWrap(false);
    name.SetFontSize(_authoredFontSize);
    // A label authored smaller than the minimum keeps its own size as the floor and is not shrunk
    // at all.
    const int floor = std::min(_minFontSize, _authoredFontSize);
    // Measures again after each one-point step. A name still too wide at the floor leaves the loop
    // and gets the widest plate.
    while (plateFor(name.PreferredWidth()) > widest && name.FontSize() > floor) {
        name.SetFontSize(name.FontSize() - 1);
    }
    // Rounded up, so that the plate does not come out a fraction narrower than the text needs.
    float width = std::clamp(std::ceil(plateFor(name.PreferredWidth())), _authoredWidth, widest);
    plate.SetSizeWithCurrentAnchors(0, width);
}

// Runs after FitPlate, so it measures the name at the type size chosen there. The handles are
// tested after the wait because the objects may be gone by then.
Engine::Routine PhraseAuthorName::FitWidth() {
    co_await Engine::EndOfFrame{};
    if (!_name || !_element) {
        co_return;
    }
    if (_name->PreferredWidth() > kMaxNameWidth) {
        _element->SetPreferredWidth(kWideNameWidth);
        if (_verticalLayoutGroup) {
            // The whole padding is read and written back so that the other three sides keep their
            // values.
            Engine::Padding padding = _verticalLayoutGroup->GetPadding();
            padding.top = kWideNameTopOffset;
            _verticalLayoutGroup->SetPadding(padding);
        }
    }
}

// --- tail ---------------------------------------------------------------------------

void TailChanger::SetTailImage(Engine::Image* image) {
    _tailImage = HandleOf(image);
}

void TailChanger::SetTailType(bool speechIsOutLoud) {
    // Recorded before the parts are checked, so TailType() reports the phrase's tail even when
    // there is no image to show it on.
    _type = std::string(GetSpeechType(speechIsOutLoud));
    if (!_tailImage || !_uiResources) {
        return;
    }
    if (auto sprite = _uiResources->GetTail(_type)) {
        _tailImage->SetSprite(std::move(sprite));
    }
}

// --- portrait -------------------------------------------------------------------------

void AvatarChanger::SetAvatar(Logic::Settings::Emotion emotion, Gameplay::Entity::IAvatar& avatar) {
    avatar.SetEmotion(emotion);
    avatar.Customize();
    avatar.ConverEmotionToBGColor(emotion);
}

void AvatarBGColor::SetImage(Engine::Image* image) {
    _bgColorImage = HandleOf(image);
}

// Picks the two ends of the blend and restarts the timer. For an unchanged emotion both ends are
// the target, so the colour holds still. Otherwise the blend starts from the colour the image has
// now, so a change made halfway through an earlier blend goes on without a jump.
void AvatarBGColor::ConverEmotionToBGColor(Logic::Settings::Emotion emotion,
                                           bool isEmotionTheSame) {
    if (_uiResources) {
        _targetColor = _uiResources->GetEmotionColor(
            Logic::Data::ColorId(LowerName(Logic::Settings::EnumName(emotion))));
    }
    if (isEmotionTheSame) {
        _tempColor = _targetColor;
    } else if (_bgColorImage) {
        _tempColor = _bgColorImage->GetColor();
    }
    _remainDelayTime = kMaxTimeDelay;
}

void AvatarBGColor::Update() {
    _remainDelayTime -= static_cast<float>(GetGameObject().GetWorld().GetTime().deltaTime);
    if (_remainDelayTime < kMaxTimeDelay && _bgColorImage) {
        // With a delay of 2 this is the remaining time minus 1: at 2 s left t is 1 (old colour),
        // at 1.5 s it is 0.5, and from 1 s down it is 0 (target). The timer runs on below zero,
        // and the clamp keeps t at 0.
        const float t = std::clamp(_remainDelayTime * 2 / kMaxTimeDelay - 1, 0.0f, 1.0f);
        _bgColorImage->SetColor(Engine::Color::Lerp(_targetColor, _tempColor, t));
    }
}

// --- unfold hook -----------------------------------------------------------------------

void WaitForUnfoldMachineBeh::OnStateEnter(Engine::Animator& animator,
                                           const Engine::AnimatorStateInfo&, int) {
    // The search is made once per behaviour and its outcome kept, so a missing view is logged once
    // and not on every entry.
    if (_looked) {
        return;
    }
    _looked = true;
    Engine::GameObject& object = animator.GetGameObject();
    // The raw _printable cannot tell that its object is gone, so this handle is kept beside it for
    // OnStateExit to test.
    _owner = object.GetHandle();
    _printable = object.GetComponent<IPrintable>();
    if (!_printable && object.Parent()) {
        _printable = object.Parent()->GetComponent<IPrintable>();
    }
    if (!_printable) {
        Engine::Log::Error("No IPrintable view component found on the state machine's object " +
                           object.Name());
    }
}

void WaitForUnfoldMachineBeh::OnStateExit(Engine::Animator&, const Engine::AnimatorStateInfo&,
                                          int) {
    // The printable lives on the animator's object or its parent, which outlive
    // the behaviour only while the object does.
    if (_printable && _owner) {
        _printable->PrepareBoxAndStartPrinting();
    }
}

// --- template kinds ----------------------------------------------------------------------

void RegisterSpeechComponents(Engine::ComponentRegistry& registry) {
    registry.Register<PhraseAuthorName>(
        "PhraseAuthorName", [](PhraseAuthorName& c, const Engine::TemplateSettings& s) {
            c.SetParts(s.Component<Engine::Text>("name"), s.Component<Engine::Image>("nameBack"),
                       s.Component<Engine::LayoutElement>("element"),
                       s.Component<Engine::LayoutGroup>("verticalLayoutGroup"));
            float maxWidth = s.Float("maxWidth", PhraseAuthorName::kDefaultMaxWidth);
            // Written as a negated range so that NaN, which fails every comparison, is rejected
            // too.
            if (!(maxWidth >= 0 && maxWidth <= 4096)) {
                s.Fail("maxWidth", "is not a width from 0 to 4096");
            }
            int minFontSize = s.Int("minFontSize", PhraseAuthorName::kDefaultMinFontSize);
            if (minFontSize < 1 || minFontSize > 400) {
                s.Fail("minFontSize", "is not a type size from 1 to 400");
            }
            c.SetFit(maxWidth, minFontSize);
        });
    registry.Register<TailChanger>("TailChanger",
                                   [](TailChanger& c, const Engine::TemplateSettings& s) {
                                       c.SetTailImage(s.Component<Engine::Image>("tailImage"));
                                   });
    registry.Register<AvatarChanger>("AvatarChanger");
    registry.Register<AvatarBGColor>("AvatarBGColor",
                                     [](AvatarBGColor& c, const Engine::TemplateSettings& s) {
                                         c.SetImage(s.Component<Engine::Image>("bgColorImage"));
                                     });
}

void RegisterSpeechComponents(Engine::World& world) {
    RegisterSpeechComponents(Engine::ComponentRegistry::Of(world));
    Engine::StateBehaviourRegistry::Of(world).Register(
        "WaitForUnfoldMachineBeh", [](const Engine::TemplateSettings&) {
            // A new instance for each request, because the behaviour stores the view it found for
            // one particular animator.
            return std::make_unique<WaitForUnfoldMachineBeh>();
        });
}

}  // namespace Stories::UI::Components
