#pragma once

// The window of the pop-up messages (template kind "MessageScreen"): each message
// the model raises is a copy of the template of its kind in the container, shown
// for a while, then faded out and removed. One queue holds the messages of both
// kinds, oldest first; when a new message makes it longer than the limit of the
// new message's kind, the oldest message goes at once.
//
//   {"type": "MessageScreen", "singleMessage": "UI/Message/TextMessage",
//    "imageMessage": "UI/Message/ImageMessage", "container": {"ref": "Container"},
//    "maxTextMessages": 4, "maxImageMessages": 1, "timeShow": 3, "timeHide": 1}
//
// The message templates carry a "SingleTextMessage" or "ImageMessage":
//   {"type": "SingleTextMessage", "message": {"ref": "Message"}, "canvasGroup": {"ref": "."}}
//   {"type": "ImageMessage", "message": {"ref": "Message"}, "title": {"ref": "Title"},
//    "image": {"ref": "Image"}, "canvasGroup": {"ref": "."}}

#include <deque>
#include <memory>
#include <vector>

#include "platform/core/Event.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Template.h"
#include "platform/ui/Text.h"
#include "resources/UIResources.h"
#include "ui/viewmodels/MessageScreenModel.h"
#include "ui/views/BasicWindow.h"

namespace Engine {
class ComponentRegistry;
}

namespace Stories::UI::Views {

// The base of a shown message: its text and the transparency of the whole.
class Message : public Engine::Component {
public:
    static Engine::Color DefaultColor() { return Engine::Color::White(); }

    void SetParts(Engine::Text* message, Engine::CanvasGroup* canvasGroup);
    virtual void Init(const ViewModels::MessageData& data, Resources::UIResources* resources) = 0;
    void SetAlpha(float alpha);
    float Alpha() const;
    Engine::Text* Label() const { return _message.Get(); }

protected:
    Engine::Handle<Engine::Text> _message;
    Engine::Handle<Engine::CanvasGroup> _canvasGroup;
};

// A line of text in the message's colour.
class SingleTextMessage final : public Message {
public:
    void Init(const ViewModels::MessageData& data, Resources::UIResources* resources) override;
};

// A picture of the UI resources' message table at its own size, with a title and
// a line of text.
class ImageMessage final : public Message {
public:
    void SetPictureParts(Engine::Text* title, Engine::Image* image);
    void Init(const ViewModels::MessageData& data, Resources::UIResources* resources) override;

private:
    Engine::Handle<Engine::Text> _title;
    Engine::Handle<Engine::Image> _image;
};

class MessageScreen final : public BasicWindow<ViewModels::MessageScreenModel> {
public:
    struct Parts {
        std::shared_ptr<Engine::Template> singleMessage;
        std::shared_ptr<Engine::Template> imageMessage;
        Engine::GameObject* container = nullptr;
        int maxTextMessages = 4;
        int maxImageMessages = 1;
        float timeShow = 3;
        float timeHide = 1;
    };
    void SetParts(Parts parts);

    // The messages shown now, oldest first.
    std::vector<Message*> Shown() const;
    // How long the next messages stay and fade out, in seconds.
    void SetTimes(float timeShow, float timeHide) {
        _parts.timeShow = timeShow > 0 ? timeShow : 0;
        _parts.timeHide = timeHide > 0 ? timeHide : 0;
    }

protected:
    void OnIniting(std::shared_ptr<ViewModels::MessageScreenModel> viewModel) override;
    void OnDisposing() override;
    // A hidden window takes its messages with it.
    void OnDisable() override;

private:
    void Add(const ViewModels::MessageData& data);
    Engine::Routine Hiding(Engine::Handle<Message> message);
    void Remove(const Engine::Handle<Message>& message);
    void Clear();

    Parts _parts;
    std::deque<Engine::Handle<Message>> _queue;
    Engine::Subscription _addMessage;
};

void RegisterMessageViews(Engine::ComponentRegistry& registry);

}  // namespace Stories::UI::Views
