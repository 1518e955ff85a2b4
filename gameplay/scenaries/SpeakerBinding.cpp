/*
 * Waits for one particular window and hands it the portrait of the character who speaks. Start()
 * subscribes, OnShown() filters by view model, and Bind() looks up the window's view, the active
 * scene and the avatar in turn, giving up at the first that is absent. There is a single attempt:
 * listening has ended by the time Bind() runs.
 */
#include "gameplay/scenaries/SpeakerBinding.h"

#include "framework/common/Interfaces.h"
#include "platform/core/Log.h"

namespace Stories::Scenaries {

using Gameplay::Entity::IAvatar;

SpeakerBinding::SpeakerBinding(Resources::ISceneInitializer& scenes,
                               Vesk::UI::WindowViewModelPtr viewModel,
                               Gameplay::Entity::CharacterId speaker, bool emotionTheSame)
    : _scenes(&scenes),
      _viewModel(std::move(viewModel)),
      _speaker(std::move(speaker)),
      _emotionTheSame(emotionTheSame) {}

std::shared_ptr<SpeakerBinding> SpeakerBinding::Start(UI::IUIService& ui,
                                                      Resources::ISceneInitializer& scenes,
                                                      Vesk::UI::WindowViewModelPtr viewModel,
                                                      Gameplay::Entity::CharacterId speaker,
                                                      bool emotionTheSame) {
    // The constructor is private, which rules out std::make_shared here.
    std::shared_ptr<SpeakerBinding> binding(
        new SpeakerBinding(scenes, std::move(viewModel), std::move(speaker), emotionTheSame));
    // The handler holds the binding weakly: whoever started it decides how long it
    // listens, and a binding that is gone hears nothing.
    std::weak_ptr<SpeakerBinding> weak = binding;
    binding->_shown = ui.AddViewShown([weak](const UI::UIDisplayableData& data, UI::UIViewType) {
        // The locked pointer keeps the binding alive through OnShown(), even if its owner lets go
        // meanwhile.
        if (auto self = weak.lock()) {
            self->OnShown(data);
        }
    });
    return binding;
}

void SpeakerBinding::Stop() {
    _shown = {};
}

void SpeakerBinding::OnShown(const UI::UIDisplayableData& data) {
    // Compares the model itself, not the window's kind, so another dialog's bubble does not match.
    if (data.ViewModel != _viewModel) {
        return;  // another window showed first: keep waiting for the bubble itself
    }
    Stop();
    Bind(data);
}

void SpeakerBinding::Bind(const UI::UIDisplayableData& data) {
    // An empty handle ends in the same warning as a window without such a view.
    Engine::GameObject* window = data.ViewObject.Get();
    auto* bindable = window ? window->GetComponent<Vesk::Common::IBindable<IAvatar>>() : nullptr;
    if (!bindable) {
        Engine::Log::Warning("The window of " + data.ViewModelId.Name() +
                             " has no view that binds to a speaker");
        return;
    }
    Gameplay::Entity::IGameScene* scene = Gameplay::Entity::ActiveGameScene(*_scenes);
    if (!scene) {
        return;  // the scene initializer has said so
    }
    IAvatar* avatar = scene->GetAvatar(_speaker);
    if (!avatar) {
        Engine::Log::Warning("The stage has no avatar of " + _speaker.ToString() +
                             " for the bubble of " + data.ViewModelId.Name());
        return;
    }
    // Set before BindTo(), so the flag is in place when the view receives the avatar.
    avatar->SetEmotionTheSame(_emotionTheSame);
    bindable->BindTo(*avatar);
    _bound = true;
}

}  // namespace Stories::Scenaries
