#pragma once

// Binds a bubble window (speech or choices) to its speaker's portrait on the
// stage, on the first showing of that very window. Windows the player sees in
// between (a tap-to-continue prompt, a pop-up message) are let by.

#include <memory>

#include "gameplay/entity/IGameScene.h"
#include "platform/core/Event.h"
#include "resources/ISceneInitializer.h"
#include "ui/framework/IUIService.h"

namespace Stories::Scenaries {

class SpeakerBinding final : public std::enable_shared_from_this<SpeakerBinding> {
public:
    // Listens to the UI service's shown windows until the window of `viewModel`
    // shows (then binds it) or Stop() is called.
    static std::shared_ptr<SpeakerBinding> Start(UI::IUIService& ui,
                                                 Resources::ISceneInitializer& scenes,
                                                 Vesk::UI::WindowViewModelPtr viewModel,
                                                 Gameplay::Entity::CharacterId speaker,
                                                 bool emotionTheSame);

    // Stops listening; the window is left as it is.
    void Stop();
    bool Listening() const { return static_cast<bool>(_shown); }
    bool Bound() const { return _bound; }

private:
    SpeakerBinding(Resources::ISceneInitializer& scenes, Vesk::UI::WindowViewModelPtr viewModel,
                   Gameplay::Entity::CharacterId speaker, bool emotionTheSame);
    void OnShown(const UI::UIDisplayableData& data);
    void Bind(const UI::UIDisplayableData& data);

    Resources::ISceneInitializer* _scenes;
    Vesk::UI::WindowViewModelPtr _viewModel;
    Gameplay::Entity::CharacterId _speaker;
    bool _emotionTheSame;
    bool _bound = false;
    Engine::Subscription _shown;
};

}  // namespace Stories::Scenaries
