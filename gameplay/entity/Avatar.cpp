/*
 * Shows a character's portrait and adapts it to emotion, placement and the customization screen.
 * Init and SetCharacterData store what later calls rely on: the resources used for tinting, and
 * the skin that Customize passes to the AvatarCombiner on the same game object. Placement works by
 * reparenting the object, while size and mirroring share its local scale, where a negative x means
 * mirrored.
 */
#include "gameplay/entity/Avatar.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "gameplay/entity/AvatarCombiner.h"
#include "platform/core/Log.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Template.h"
#include "resources/UIResources.h"

namespace Stories::Gameplay::Entity {

namespace {
constexpr float kCustomSize = 1.45f;
}

void Avatar::Init(const Logic::Data::CharacterId& id, Vesk::Common::IRoutineProvider* routines,
                  const Resources::UIResources* uiResources) {
    _id = id;
    _uiResources = uiResources;
    if (auto* combiner = Combiner()) {
        combiner->Initialize(routines, uiResources);
    }
}

AvatarCombiner* Avatar::Combiner() const {
    return GetGameObject().GetComponent<AvatarCombiner>();
}

void Avatar::SetCharacterData(std::shared_ptr<const Logic::Settings::VariantCharacterData> data,
                              std::optional<Logic::Data::CharacterGroupId> groupId) {
    // Only stores the data; the visible look changes when Customize is called afterwards.
    _data = std::move(data);
    _groupId = std::move(groupId);
}

void Avatar::Customize() {
    // Characters outside the customizable group, or without a group, keep their current look, and
    // the call ends silently.
    if (!_data || !_groupId || _groupId->Value() != customizableGroup) {
        return;
    }
    const auto* skin = _data->Skin();
    auto* combiner = Combiner();
    if (skin && combiner) {
        combiner->Reskin(*skin);
    }
}

bool Avatar::Show(bool force) {
    // Without force, a missing or inactive parent leaves the object's own active state untouched
    // and returns false. With force it is activated even when it has no parent.
    if (!force) {
        auto* parent = GetGameObject().Parent();
        if (!parent || !parent->ActiveInHierarchy()) {
            return false;
        }
    }
    GetGameObject().SetActive(true);
    return true;
}

void Avatar::Hide() {
    GetGameObject().SetActive(false);
}

void Avatar::SetEmotion(Emotion emotion) {
    _emotion = emotion;
    bool found = false;
    // The loop runs on after a match because the other emotions' objects must be switched off.
    // Neutral stays on along with the chosen one, so an emotion with no entry leaves just Neutral
    // showing. An entry without an object still counts as found.
    for (auto& [key, object] : _emotions) {
        found = found || key == emotion;
        if (object) {
            object->SetActive(key == Emotion::Neutral || key == emotion);
        }
    }
    if (!found) {
        Engine::Log::Error("Undefined Emotion: " + Logic::Settings::EnumText(emotion));
    }
}

void Avatar::ConverEmotionToBGColor(Emotion emotion) {
    if (!_avatarBgColor || !_uiResources) {
        return;
    }
    // The emotion colours are keyed by the emotion's name in lower case, as
    // the bubbles' tint asks for them.
    std::string key(Logic::Settings::EnumName(emotion));
    // Turns "Neutral" into "neutral". The unsigned char parameter matters because std::tolower is
    // undefined for negative char values.
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    _avatarBgColor->SetColor(_uiResources->GetEmotionColor(Logic::Data::ColorId{std::move(key)}));
}

void Avatar::SetPosition(const Stories::Data::CharacterContainer& container,
                         Logic::Settings::Direction direction, bool /*reinit*/) {
    // The direction is kept even when the container holds no object to move to; it does not mirror
    // the portrait here.
    _direction = direction;
    if (container._container) {
        SetPosition(*container._container, false);
    }
}

void Avatar::SetPosition(Engine::GameObject& placeHolder, bool /*remainOnPos*/) {
    if (GetGameObject().Parent() != &placeHolder) {
        GetGameObject().SetParent(&placeHolder);
    }
}

void Avatar::DetachCharacterFromView() {
    // Once: an object already being destroyed keeps its parent.
    if (GetGameObject().Parent()) {
        GetGameObject().SetParent(nullptr);
    }
}

void Avatar::Flip() {
    auto& rect = Engine::RectTransform::Of(GetGameObject());
    auto scale = rect.LocalScale();
    // Negates x alone, so 1.45 becomes -1.45 and a second call restores it.
    scale.x = -scale.x;
    rect.SetLocalScale(scale);
}

void Avatar::SetScale(float size) {
    auto& rect = Engine::RectTransform::Of(GetGameObject());
    // Sets both axes to the given size, which also wipes out any mirroring: an x of -1 becomes 1
    // for size 1. A caller that wants the portrait mirrored has to flip it after scaling.
    rect.SetLocalScale({size, size});
}

void Avatar::IncreaseAvatarSize() {
    SetScale(kCustomSize);
}
void Avatar::SetAvatarSizeNormal() {
    SetScale(1);
}

void Avatar::PrepareForCustom() {
    ConverEmotionToBGColor(Emotion::Neutral);
    IncreaseAvatarSize();
    // SetScale has just made x 1.45, so Flip turns it into -1.45. Repeating the whole call ends at
    // the same value, as the scale is reset first.
    if (Engine::RectTransform::Of(GetGameObject()).LocalScale().x > 0) {
        Flip();
    }
}

void Avatar::BackToNormalFromCustom() {
    // This alone undoes the mirroring of PrepareForCustom, taking x from -1.45 to 1.
    SetAvatarSizeNormal();
    if (Engine::RectTransform::Of(GetGameObject()).LocalScale().x < 0) {
        Flip();
    }
}

void Avatar::RegisterKind(Engine::ComponentRegistry& registry) {
    registry.Register<Avatar>("Avatar", [](Avatar& a, const Engine::TemplateSettings& s) {
        a.customizableGroup = s.String("customizableGroup", kMainCharacterGroup);
        for (auto& [name, object] : s.ObjectMap("emotions")) {
            auto emotion = Logic::Settings::EnumFromName<Emotion>(name);
            // An unknown emotion name in the template is reported through Fail, and the
            // dereference after it relies on Fail not returning.
            if (!emotion) {
                s.Fail("emotions", "names no emotion: '" + name + "'");
            }
            a._emotions.emplace_back(*emotion, object);
        }
        a._avatarBgColor = s.Component<Engine::Image>("avatarBgColor");
    });
}

}  // namespace Stories::Gameplay::Entity
