/*
 * Moves, turns, animates and tints one stage figure on orders from outside; it decides nothing by
 * itself except its default saturation at Start. GameScene calls Init after making the copy, then
 * SetPosition, ApplyLook, Show and PlayAnimations on an update. Animation works through named
 * animator layers, and whatever the figure lacks (animator, layer, state, combiner) is passed over
 * quietly. Once Desaturate has been called, the figure no longer resets its own saturation.
 */
#include "gameplay/entity/Character.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "gameplay/entity/AvatarCombiner.h"
#include "platform/core/Log.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Template.h"

namespace Stories::Gameplay::Entity {

using Logic::Settings::AnimationPlayType;
using Logic::Settings::Direction;

void Character::Init(const Logic::Data::CharacterId& id, Vesk::Common::IRoutineProvider* routines) {
    _id = id;
    _routines = routines;
}

bool Character::Show(bool force) {
    if (!force) {
        // A figure at the root, or under a hidden parent, would not become visible by being
        // activated, so the caller is told false and the figure is left as it was.
        auto* parent = GetGameObject().Parent();
        if (!parent || !parent->ActiveInHierarchy()) {
            return false;
        }
    }
    GetGameObject().SetActive(true);
    return true;
}

void Character::Hide() {
    GetGameObject().SetActive(false);
}

bool Character::IsShown() const {
    return GetGameObject().ActiveInHierarchy();
}

void Character::SetPosition(const Stories::Data::CharacterContainer& container, Direction direction,
                            bool /*reinit*/) {
    SetDirection(direction);
    if (container._container) {
        SetPosition(*container._container, false);
    }
    if (_renderer) {
        // A place without a sorting layer leaves the renderer's order as it is, so an order taken
        // from an earlier place stays in force.
        if (container._sortingLayer != Stories::Data::CharacterContainer::kNoSortingLayer) {
            _renderer->SetSortingOrder(container._sortingLayer);
        }
        return;
    }
    // Figures meant to have no picture carry "null" in their name in any letter case, as
    // "NullHero" would, and are spared the error below.
    std::string name = GetGameObject().Name();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (name.find("null") == std::string::npos) {
        Engine::Log::Error("Renderer isn't defined in character " + GetGameObject().Name());
    }
}

void Character::SetPosition(Engine::GameObject& placeHolder, bool /*remainOnPos*/) {
    // Skipping the call when the parent is already right leaves the figure's place among its
    // siblings alone.
    if (GetGameObject().Parent() != &placeHolder) {
        GetGameObject().SetParent(&placeHolder);
    }
}

void Character::SetDirection(Direction direction) {
    _direction = direction;
    // Authored facing left; a character facing right is mirrored.
    if (direction != Direction::Left && direction != Direction::Right) {
        return;
    }
    auto& rect = Engine::RectTransform::Of(GetGameObject());
    auto scale = rect.LocalScale();
    const float sign = direction == Direction::Right ? -1.0f : 1.0f;
    // The sign is put on the magnitude, so repeated calls do not flip the figure back: with x at
    // -1.2, Right gives -1.2 again and Left gives 1.2.
    scale.x = std::fabs(scale.x) * sign;
    rect.SetLocalScale(scale);
}

void Character::DetachCharacterFromView() {
    while (GetGameObject().Parent()) {
        GetGameObject().SetParent(nullptr);
    }
}

// Gives -1 when there is no animator, no controller or no layer of that name; callers have to test
// for it before using the index.
int Character::LayerOf(const std::string& name) const {
    auto* animator = GetGameObject().GetComponent<Engine::Animator>();
    if (!animator || !animator->Controller()) {
        return -1;
    }
    const auto& layers = animator->Controller()->Layers();
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (layers[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void Character::PlayAnimations(const Logic::Settings::CharacterAnimations& animations) {
    auto* animator = GetGameObject().GetComponent<Engine::Animator>();
    if (!animator) {
        return;
    }
    // The order has to match kPartLayers, as both are read with the same index: entry 0 is Lids()
    // on "lids", entry 4 is MouthEmotion() on "mouth_emotion".
    const Logic::Settings::AnimParameters* parts[6] = {
        animations.Lids(), animations.Eyes(),         animations.Mouth(),
        animations.Pose(), animations.MouthEmotion(), animations.EyesEmotion()};
    for (int i = 0; i < 6; ++i) {
        const auto* part = parts[i];
        const int layer = LayerOf(kPartLayers[i]);
        // A skipped part leaves its layer doing what it did before; it is not stopped.
        if (!part || layer < 0 || !animator->HasState(layer, part->Name())) {
            continue;
        }
        switch (part->PlayType()) {
            case AnimationPlayType::FreezeInLastFrame:
                // The last argument is a position within the state from 0 to 1, so 1 holds the end
                // and 0 below holds the start.
                animator->Freeze(part->Name(), layer, 1);
                break;
            case AnimationPlayType::FreezeInFirstFrame:
                animator->Freeze(part->Name(), layer, 0);
                break;
            case AnimationPlayType::Partial:
                // The range is in hundredths of the state: it holds at its start.
                animator->Freeze(part->Name(), layer,
                                 std::clamp(static_cast<float>(part->Min()) / 100.0f, 0.0f, 1.0f));
                break;
            case AnimationPlayType::Unlooped:
            case AnimationPlayType::Looped:
            default: {
                // A part already playing goes on, so that a character staying
                // from node to node does not restart its idle.
                auto current = animator->CurrentState(layer);
                // A frozen layer is started again even when the state's name matches, since
                // otherwise it would go on standing still.
                if (animator->IsFrozen(layer) || !current || current->name != part->Name()) {
                    animator->Play(part->Name(), layer, 0.0f);
                }
                break;
            }
        }
    }
}

void Character::StopSpeech() {
    auto* animator = GetGameObject().GetComponent<Engine::Animator>();
    const int layer = LayerOf("mouth");
    // A null animator also makes LayerOf return -1, so either test stops here before HasState is
    // asked.
    if (animator && layer >= 0 && animator->HasState(layer, "Empty")) {
        animator->Play("Empty", layer, 0.0f);
    }
}

void Character::ApplyLook(const Logic::Settings::LookSkin& skin) {
    if (auto* combiner = GetGameObject().GetComponent<AvatarCombiner>()) {
        combiner->ChangeAvatar(skin);
    }
}

void Character::Desaturate(const std::string& paramName, float desaturation) {
    // Set before anything is applied and not cleared in this class. If a controller greys the
    // figure before its Start, ApplyDefaultSaturation then leaves that value alone.
    _isSaturationManagedOutSide = true;
    Apply(paramName, desaturation);
}

void Character::ApplyDefaultSaturation() {
    if (!_isSaturationManagedOutSide) {
        Apply(kDesaturationKey, 0);
    }
}

void Character::Apply(const std::string& paramName, float value) {
    // Every picture of the character greys together, the hidden ones too, so
    // that a look or emotion shown later matches.
    for (auto* renderer : GetGameObject().GetComponentsInChildren<Engine::SpriteRenderer>(true)) {
        for (auto* material : renderer->SharedMaterials()) {
            // DesaturatorController repeats its value every frame, so materials that already have
            // it are not written again.
            if (material->GetFloat(paramName) != value) {
                material->SetFloat(paramName, value);
            }
        }
    }
}

void Character::RegisterKind(Engine::ComponentRegistry& registry) {
    registry.Register<Character>("Character", [](Character& c, const Engine::TemplateSettings& s) {
        c.SetRenderer(s.Component<Engine::SpriteRenderer>("renderer"));
    });
}

}  // namespace Stories::Gameplay::Entity
