#pragma once

#include <map>
#include <memory>
#include <string>

#include "framework/common/PlayHooks.h"
#include "platform/core/Event.h"
#include "platform/core/World.h"
#include "ui/framework/IUIService.h"

namespace Stories::Session {

// Reads what the story's windows show as they show it, and reports it through
// the play hooks: each phrase of a dialog bubble (speaker, shown name, text),
// each text of a narration with its position, each question with its answers.
// While a question shows and its window offers no input of its own, an answer
// can be taken as a tap on it would take it: once the question's click delay
// has passed since it showed (at once when fast-forwarding), and only when the
// balance pays for it.
class WindowWatch {
public:
    WindowWatch(UI::IUIService& ui, const Engine::World& world);
    ~WindowWatch();
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

private:
    class Question;

    void Shown(const Vesk::UI::UIDisplayableData& data);
    void Hidden(const Vesk::UI::TypeId& id);

    const Engine::World& _world;
    Engine::Subscription _shown;
    Engine::Subscription _hidden;
    // Per shown window (its view-model interface), what is watched in it.
    std::map<std::string, Engine::Subscription> _watching;
    std::unique_ptr<Question> _question;
    std::string _questionWindow;
    Engine::Subscription _questionOffer;
};

}  // namespace Stories::Session
