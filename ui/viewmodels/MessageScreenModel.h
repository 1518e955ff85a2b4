#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "framework/startup/ServiceViews.h"
#include "platform/core/Event.h"
#include "platform/ui/Geometry.h"
#include "ui/framework/WindowModels.h"

namespace Stories::UI::ViewModels {

enum class MessageType : std::int32_t { SingleText = 0, Image = 1 };

// One pop-up message: a coloured text, or a coloured title over a picture (an
// image key of the UI resources).
struct MessageData {
    MessageType Type = MessageType::SingleText;
    Engine::Color Color = Engine::Color::White();
    std::string Title;
    std::string Message;
    std::string Image;
};

// The view model of the pop-up message window, which is also the id its window is addressed by.
// Made at start by the window table and kept for the whole run. What the window shows comes with
// the screen itself.
class MessageScreenModel : public Vesk::UI::ExistingWindowModel<Startup::ILogicServices> {
public:
    // Heard by the window, which stacks the messages; nothing happens while no one listens.
    [[nodiscard]] Engine::Subscription AddMessage(std::function<void(const MessageData&)> handler) {
        return _addMessage.Subscribe(std::move(handler));
    }
    void ShowMessage(const MessageData& data) { _addMessage.Invoke(data); }

private:
    Engine::Event<const MessageData&> _addMessage;
};

}  // namespace Stories::UI::ViewModels
