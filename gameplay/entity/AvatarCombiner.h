#pragma once

// Puts a look (body colour, eyes, hair with its colour, emotion circle, frame) on
// a portrait or a stage character whose template holds one picture per look item.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/common/Interfaces.h"
#include "platform/core/World.h"
#include "platform/ui/Resources.h"
#include "scheme/CharacterRecords.h"

namespace Stories::Resources {
class UIResources;
}
namespace Engine {
class TemplateSettings;
class ComponentRegistry;
}  // namespace Engine

namespace Stories::Gameplay::Entity {

class AvatarCombiner final : public Engine::Component {
public:
    using SpritePtr = std::shared_ptr<Engine::Sprite>;

    // `routines` (may be null) hosts the deferred reskin; `uiResources` (may be
    // null) gives the emotion circle and frame pictures by skin, else the
    // template's own pictures serve.
    void Initialize(Vesk::Common::IRoutineProvider* routines,
                    const Resources::UIResources* uiResources);
    // Puts the look on at the end of this frame (at once without routines). A
    // reskin asked again before that replaces the pending one.
    void Reskin(const Logic::Settings::LookSkin& skin);
    // Puts the look on now.
    void ChangeAvatar(const Logic::Settings::LookSkin& skin);
    bool ReskinPending() const { return _pending && !_pending.IsDone(); }

    // Authored settings (see the character templates).
    void Configure(const Engine::TemplateSettings& settings);
    static void RegisterKind(Engine::ComponentRegistry& registry);

protected:
    void OnDestroy() override;

private:
    void StopPending();

    std::map<std::string, std::vector<Engine::GameObject*>, std::less<>> _bodyColors;
    std::vector<std::pair<std::string, Engine::GameObject*>> _eyes;
    // hair skin -> hair colour skin -> picture
    std::map<std::string, std::map<std::string, SpritePtr, std::less<>>, std::less<>> _hairs;
    Engine::GameObject* _hairColor = nullptr;
    Engine::GameObject* _fillType = nullptr;
    Engine::GameObject* _topFrame = nullptr;
    Engine::GameObject* _botFrame = nullptr;
    // The template's own circle and frame pictures, used without UI resources.
    std::map<std::string, SpritePtr, std::less<>> _circles;
    std::map<std::string, SpritePtr, std::less<>> _topFrames;
    std::map<std::string, SpritePtr, std::less<>> _bottomFrames;

    Vesk::Common::IRoutineProvider* _routines = nullptr;
    const Resources::UIResources* _uiResources = nullptr;
    Engine::RoutineHandle _pending;
};

// Gives the picture to the object's image or sprite renderer; with `nativeSize`
// an image takes the picture's size. False when the object has neither.
bool SetObjectSprite(Engine::GameObject& object, std::shared_ptr<Engine::Sprite> sprite,
                     bool nativeSize);

}  // namespace Stories::Gameplay::Entity
