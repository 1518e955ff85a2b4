#pragma once

#include <map>
#include <memory>
#include <string>

#include "framework/common/PlayHooks.h"
#include "platform/core/Event.h"
#include "ui/framework/IUIService.h"

namespace Stories::Session {

// Reads what the story's windows show as they show it, and reports it through
// the play hooks: each phrase of a dialog bubble (speaker, shown name, text),
// each text of a narration with its position, each question with its answers.
// While a question shows and its window offers no input of its own, a free
// answer can be taken as a tap on it would take it.
class WindowWatch {
public:
    explicit WindowWatch(UI::IUIService& ui);
    ~WindowWatch();
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

private:
    class Question;

    void Shown(const Vesk::UI::UIDisplayableData& data);
    void Hidden(const Vesk::UI::TypeId& id);

    Engine::Subscription _shown;
    Engine::Subscription _hidden;
    // Per shown window (its view-model interface), what is watched in it.
    std::map<std::string, Engine::Subscription> _watching;
    std::unique_ptr<Question> _question;
    std::string _questionWindow;
    Engine::Subscription _questionOffer;
};

}  // namespace Stories::Session
