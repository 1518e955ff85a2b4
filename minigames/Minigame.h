#pragma once

// The base of a stage's minigame component: it holds the view services, and its
// typed form keeps the model of its own kind.

#include <memory>
#include <stdexcept>
#include <string>

#include "minigames/IMinigame.h"
#include "platform/core/World.h"

namespace Stories::Minigames {

class Minigame : public Engine::Component, public IMinigame {
public:
    void SetData(Startup::IViewServices& services) override { _viewServices = &services; }
    // Null until the start scenario hands them over.
    Startup::IViewServices* ViewServices() const { return _viewServices; }

protected:
    Startup::IViewServices* _viewServices = nullptr;
};

template <class TModel>
class TypedMinigame : public Minigame {
public:
    // Keeps the model as its kind; a model of another kind is refused.
    void Bind(MinigameModelPtr model) override {
        auto typed = std::dynamic_pointer_cast<TModel>(model);
        if (!typed) {
            throw std::invalid_argument("Specified cast is not valid: the minigame \"" +
                                        GetGameObject().Name() + "\" plays no model of that kind");
        }
        _model = std::move(typed);
        OnIniting(_model);
    }
    void Done() override {
        if (_model) {
            _model->End();
        }
    }
    const std::shared_ptr<TModel>& Model() const { return _model; }

protected:
    virtual void OnIniting(const std::shared_ptr<TModel>& model) = 0;

    std::shared_ptr<TModel> _model;
};

}  // namespace Stories::Minigames
