/*
 * Dresses a template in one of two ways: body colours and eyes are objects switched on and off,
 * while hair, circle and frames are single objects whose sprite is swapped. Configure fills the
 * lookup tables from the template, Initialize hands in the routine provider and UI resources, and
 * ChangeAvatar reads both. Reskin is the deferred way to ChangeAvatar and keeps at most one
 * routine waiting; Character calls ChangeAvatar directly.
 */
#include "gameplay/entity/AvatarCombiner.h"

#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Template.h"
#include "resources/UIResources.h"

namespace Stories::Gameplay::Entity {

// The image is tried first, so an object with both components only has its image changed.
// `nativeSize` has no effect on a sprite renderer, and a null sprite is passed on as it is.
bool SetObjectSprite(Engine::GameObject& object, std::shared_ptr<Engine::Sprite> sprite,
                     bool nativeSize) {
    if (auto* image = object.GetComponent<Engine::Image>()) {
        image->SetSprite(std::move(sprite));
        // A picture stretched over its frame already has the frame's size.
        auto* rect = Engine::RectTransform::Find(object);
        // Differing anchors tie the frame to its parent's size: (0,0) with (1,1) counts as
        // stretched, while (0.5,0.5) for both is a frame that may take the sprite's size.
        const bool stretched = rect && !(rect->AnchorMin() == rect->AnchorMax());
        // `sprite` has been moved from by now, so the null check has to ask the image.
        if (nativeSize && image->GetSprite() && !stretched) {
            image->SetNativeSize();
        }
        return true;
    }
    if (auto* renderer = object.GetComponent<Engine::SpriteRenderer>()) {
        renderer->SetSprite(std::move(sprite));
        return true;
    }
    return false;
}

void AvatarCombiner::Initialize(Vesk::Common::IRoutineProvider* routines,
                                const Resources::UIResources* uiResources) {
    _routines = routines;
    _uiResources = uiResources;
}

void AvatarCombiner::Reskin(const Logic::Settings::LookSkin& skin) {
    if (!_routines) {
        ChangeAvatar(skin);
        return;
    }
    // `_pending` holds a single handle; an older routine left running would still put its look on
    // and could no longer be stopped.
    StopPending();
    // The lambda captures nothing because captures live in the lambda object, which is gone once
    // Reskin returns, while parameters are kept in the coroutine's own frame. The look is taken by
    // value since the caller's reference may not last until the end of the frame.
    auto routine = [](AvatarCombiner* self, Logic::Settings::LookSkin look) -> Engine::Routine {
        co_await Engine::EndOfFrame{};
        self->ChangeAvatar(look);
    };
    _pending = _routines->StartRoutine(routine(this, skin));
}

void AvatarCombiner::StopPending() {
    if (_pending && !_pending.IsDone() && _routines) {
        _routines->StopRoutine(_pending);
    }
    _pending = {};
}

void AvatarCombiner::OnDestroy() {
    // The waiting routine holds a bare pointer to this component, so it must not run after the
    // component is gone.
    StopPending();
}

void AvatarCombiner::ChangeAvatar(const Logic::Settings::LookSkin& skin) {
    for (auto& [id, parts] : _bodyColors) {
        // Testing every entry switches the previous colour off in the same pass. An id that is not
        // in the table hides all the parts.
        const bool wear = id == skin.BodyColorSkin();
        for (auto* part : parts) {
            if (part) {
                part->SetActive(wear);
            }
        }
    }
    for (auto& [id, eyes] : _eyes) {
        if (eyes) {
            eyes->SetActive(id == skin.EyesColorSkin());
        }
    }
    if (_hairColor) {
        // Looked up by style, then by colour within that style. If either is missing, the log
        // names that id and the hair picture worn so far stays.
        auto style = _hairs.find(skin.HairSkin());
        if (style == _hairs.end()) {
            Engine::Log::Error("No sprite dictionary for icon " + skin.HairSkin());
        } else if (auto colour = style->second.find(skin.HairColorSkin());
                   colour == style->second.end()) {
            Engine::Log::Error("No sprite dictionary for icon " + skin.HairColorSkin());
        } else {
            SetObjectSprite(*_hairColor, colour->second, true);
        }
    }
    auto pick = [](const std::map<std::string, SpritePtr, std::less<>>& own,
                   const std::string& id) -> SpritePtr {
        auto it = own.find(id);
        return it == own.end() ? nullptr : it->second;
    };
    const Logic::Data::SkinId circle{skin.EmotionCircle()};
    const Logic::Data::SkinId frame{skin.Frame()};
    if (_fillType) {
        // The shared UI picture goes first; the template's own one steps in when there are no UI
        // resources or they give no sprite for this id. The two frame halves below follow the same
        // order.
        auto sprite = _uiResources ? _uiResources->GetFillWeave(circle) : nullptr;
        SetObjectSprite(*_fillType, sprite ? sprite : pick(_circles, skin.EmotionCircle()), false);
    }
    if (_topFrame) {
        auto sprite = _uiResources ? _uiResources->GetFrameTop(frame) : nullptr;
        SetObjectSprite(*_topFrame, sprite ? sprite : pick(_topFrames, skin.Frame()), false);
    }
    if (_botFrame) {
        auto sprite = _uiResources ? _uiResources->GetFrameBot(frame) : nullptr;
        SetObjectSprite(*_botFrame, sprite ? sprite : pick(_bottomFrames, skin.Frame()), false);
    }
}

void AvatarCombiner::Configure(const Engine::TemplateSettings& s) {
    if (s.Has("bodyColors")) {
        auto colours = s.Child("bodyColors");
        for (const auto& [id, value] : colours.Json().Members()) {
            (void)value;
            // Parts are appended to the entry, so configuring the same component twice would list
            // them twice.
            auto& parts = _bodyColors[id];
            for (const auto& part : colours.List(id)) {
                const std::string path = part.String("ref");
                // Searched from the root of the copy being set up, so the parts belong to this
                // copy and not to another one of the same template.
                auto* object = s.Context().root ? s.Context().root->Find(path) : nullptr;
                if (!object) {
                    part.Fail("ref", "names no object of the copy: '" + path + "'");
                }
                parts.push_back(object);
            }
        }
    }
    _eyes = s.ObjectMap("eyes");
    _hairColor = s.Object("hair");
    if (s.Has("hairs")) {
        auto hairs = s.Child("hairs");
        for (const auto& [style, value] : hairs.Json().Members()) {
            (void)value;
            for (auto& [colour, sprite] : hairs.SpriteMap(style)) {
                _hairs[style][colour] = sprite;
            }
        }
    }
    _fillType = s.Object("fillType");
    _topFrame = s.Object("topFrame");
    _botFrame = s.Object("botFrame");
    for (auto& [id, sprite] : s.SpriteMap("emotionCircles")) {
        _circles[id] = sprite;
    }
    for (auto& [id, sprite] : s.SpriteMap("topFrames")) {
        _topFrames[id] = sprite;
    }
    for (auto& [id, sprite] : s.SpriteMap("bottomFrames")) {
        _bottomFrames[id] = sprite;
    }
}

void AvatarCombiner::RegisterKind(Engine::ComponentRegistry& registry) {
    registry.Register<AvatarCombiner>(
        "AvatarCombiner",
        [](AvatarCombiner& c, const Engine::TemplateSettings& s) { c.Configure(s); });
}

}  // namespace Stories::Gameplay::Entity
