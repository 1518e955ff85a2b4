/*
 * Turns each message from the model into a copy of a template, shows it for a while, fades it out
 * and destroys it. Adding a message puts it at the back of one queue shared by both kinds and
 * starts a routine that later removes that same message. The queue holds handles, so a message
 * destroyed early reads as null, and its routine ends when it notices. Disabling or initialising
 * the window again clears what is on display.
 */
#include "ui/views/MessageScreen.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "resources/SceneObjects.h"
#include "resources/UIResources.h"

namespace Stories::UI::Views {

// --- the messages -------------------------------------------------------------------

void Message::SetParts(Engine::Text* message, Engine::CanvasGroup* canvasGroup) {
    // A missing part becomes an empty handle, so later calls skip it and need no separate flag.
    _message =
        message != nullptr ? Engine::Object::HandleTo(*message) : Engine::Handle<Engine::Text>();
    _canvasGroup = canvasGroup != nullptr ? Engine::Object::HandleTo(*canvasGroup)
                                          : Engine::Handle<Engine::CanvasGroup>();
}

void Message::SetAlpha(float alpha) {
    if (auto* group = _canvasGroup.Get()) {
        group->SetAlpha(alpha);
    }
}

float Message::Alpha() const {
    auto* group = _canvasGroup.Get();
    // Without a canvas group SetAlpha does nothing, so the message counts as fully opaque.
    return group != nullptr ? group->Alpha() : 1;
}

void SingleTextMessage::Init(const ViewModels::MessageData& data, Resources::UIResources*) {
    if (auto* label = _message.Get()) {
        // Here the message's colour goes to the body text. An ImageMessage gives it to the title
        // instead and leaves the body in its template colour.
        label->SetColor(data.Color);
        label->SetText(data.Message);
    }
}

void ImageMessage::SetPictureParts(Engine::Text* title, Engine::Image* image) {
    _title = title != nullptr ? Engine::Object::HandleTo(*title) : Engine::Handle<Engine::Text>();
    _image = image != nullptr ? Engine::Object::HandleTo(*image) : Engine::Handle<Engine::Image>();
}

void ImageMessage::Init(const ViewModels::MessageData& data, Resources::UIResources* resources) {
    if (auto* title = _title.Get()) {
        title->SetColor(data.Color);
        title->SetText(data.Title);
    }
    if (auto* label = _message.Get()) {
        label->SetText(data.Message);
    }
    if (auto* image = _image.Get(); image != nullptr && resources != nullptr) {
        image->SetSprite(resources->GetMessageSprite(data.Image));
        // Has to follow SetSprite, since the native size is taken from the sprite now set.
        image->SetNativeSize();
    }
}

// --- the window ---------------------------------------------------------------------

void MessageScreen::SetParts(Parts parts) {
    _parts = std::move(parts);
}

// Gives the messages oldest first. Handles whose message is gone are skipped, so the list can be
// shorter than the queue.
std::vector<Message*> MessageScreen::Shown() const {
    std::vector<Message*> shown;
    for (const auto& m : _queue) {
        if (auto* message = m.Get()) {
            shown.push_back(message);
        }
    }
    return shown;
}

void MessageScreen::OnIniting(std::shared_ptr<ViewModels::MessageScreenModel> viewModel) {
    // The base call comes first because ViewModel() is read below, after the model has been handed
    // over.
    BasicWindow::OnIniting(std::move(viewModel));
    Clear();
    // Drops the subscription to the previous model even if there is no new one, so the old model
    // can't go on adding messages.
    _addMessage = {};
    if (const auto& model = ViewModel()) {
        _addMessage = model->AddMessage([this](const ViewModels::MessageData& data) { Add(data); });
    }
    if (_parts.container != nullptr) {
        _parts.container->SetActive(true);
    }
}

void MessageScreen::OnDisposing() {
    // The subscription goes before the routines are stopped; otherwise a message arriving in
    // between could start a new one.
    _addMessage = {};
    StopAllRoutines();
    BasicWindow::OnDisposing();
}

void MessageScreen::OnDisable() {
    // Fading depends on routines, which don't run in a hidden window, so the messages are removed
    // now rather than left standing when it is shown again.
    Clear();
}

void MessageScreen::Add(const ViewModels::MessageData& data) {
    const bool image = data.Type == ViewModels::MessageType::Image;
    const auto& source = image ? _parts.imageMessage : _parts.singleMessage;
    const int limit = image ? _parts.maxImageMessages : _parts.maxTextMessages;
    if (!source || _parts.container == nullptr || !GetGameObject().ActiveInHierarchy()) {
        return;  // a hidden window shows nothing; its routines could not run
    }
    auto& copy = Resources::SceneObjects::Instantiate(GetWorld(), *source, _parts.container, true);
    // Switched on explicitly, so a template kept inactive still gives a visible message.
    copy.SetActive(true);
    // Looked up by the shared base type, so text and image templates both pass through the same
    // code from here on.
    auto* message = copy.GetComponent<Message>();
    if (message == nullptr) {
        Engine::Log::Error("The message template " + source->Origin() + " has no message view");
        // The copy is already in the container and not yet in the queue, so nothing else would
        // remove it.
        copy.Destroy();
        return;
    }
    // The resources may be null; an image message then leaves its picture as the template has it.
    message->Init(data, Environment != nullptr ? &Environment->UIResources() : nullptr);
    auto handle = Engine::Object::HandleTo(*message);
    _queue.push_back(handle);
    // The new message is counted too: with a limit of 4, the fifth text in a row makes the size 5
    // and the first one goes. A negative limit acts as 0, and then a message added to an empty
    // queue is itself the oldest and is removed at once.
    if (static_cast<int>(_queue.size()) > std::max(limit, 0)) {
        auto oldest = _queue.front();
        _queue.pop_front();
        if (auto* gone = oldest.Get()) {
            gone->GetGameObject().Destroy();
        }
    }
    if (handle) {
        StartRoutine(Hiding(handle));
    }
}

// The handle is taken by value because the routine outlives the call in Add that starts it; a
// reference to that local would dangle after the first wait.
Engine::Routine MessageScreen::Hiding(Engine::Handle<Message> message) {
    // The times of the moment the message came.
    const float show = _parts.timeShow;
    const double length = _parts.timeHide;
    co_await Engine::WaitSeconds{show};
    // Read after the wait, so the fade is timed from its own beginning and not from the message's
    // arrival.
    const double start = GetWorld().GetTime().time;
    while (true) {
        // Fetched again on each pass, because the message may have been destroyed while the
        // routine was suspended.
        auto* shown = message.Get();
        if (shown == nullptr) {
            co_return;  // removed meanwhile (pushed out by newer ones)
        }
        const double passed = GetWorld().GetTime().time - start;
        // A fade time of 0 leaves here, before the division below. With a fade time of 1, a
        // quarter of a second gives an alpha of 0.75.
        if (length <= 0 || passed >= length) {
            break;
        }
        shown->SetAlpha(static_cast<float>(1 - passed / length));
        co_await Engine::NextFrame{};
    }
    // This message goes, wherever it stands in the queue now.
    Remove(message);
}

void MessageScreen::Remove(const Engine::Handle<Message>& message) {
    auto* shown = message.Get();
    // Takes out this message and, in the same sweep, any handles that have gone empty. Only
    // handles are erased, so `shown` still points to a living message when it is destroyed below.
    _queue.erase(std::remove_if(_queue.begin(), _queue.end(),
                                [shown](const Engine::Handle<Message>& m) {
                                    return m.Get() == nullptr || m.Get() == shown;
                                }),
                 _queue.end());
    if (shown != nullptr) {
        shown->GetGameObject().Destroy();
    }
}

void MessageScreen::Clear() {
    for (const auto& m : _queue) {
        if (auto* message = m.Get()) {
            message->GetGameObject().Destroy();
        }
    }
    // Routines of the cleared messages need no stopping here: each finds its handle empty when it
    // resumes and ends.
    _queue.clear();
}

void RegisterMessageViews(Engine::ComponentRegistry& registry) {
    registry.Register<SingleTextMessage>(
        "SingleTextMessage", [](SingleTextMessage& m, const Engine::TemplateSettings& s) {
            m.SetParts(s.Component<Engine::Text>("message"),
                       s.Component<Engine::CanvasGroup>("canvasGroup"));
        });
    registry.Register<ImageMessage>("ImageMessage", [](ImageMessage& m,
                                                       const Engine::TemplateSettings& s) {
        m.SetParts(s.Component<Engine::Text>("message"),
                   s.Component<Engine::CanvasGroup>("canvasGroup"));
        m.SetPictureParts(s.Component<Engine::Text>("title"), s.Component<Engine::Image>("image"));
    });
    registry.Register<MessageScreen>("MessageScreen",
                                     [](MessageScreen& view, const Engine::TemplateSettings& s) {
                                         MessageScreen::Parts parts;
                                         parts.singleMessage = s.GetTemplate("singleMessage");
                                         parts.imageMessage = s.GetTemplate("imageMessage");
                                         parts.container = s.Object("container");
                                         // Unless the template says otherwise, the limits are four
                                         // texts and one image, with three seconds on display and
                                         // one second of fading.
                                         parts.maxTextMessages = s.Int("maxTextMessages", 4);
                                         parts.maxImageMessages = s.Int("maxImageMessages", 1);
                                         // Negative times become 0: no display time starts the
                                         // fade without delay, and no fade time removes the
                                         // message in one step.
                                         parts.timeShow = std::max(0.0f, s.Float("timeShow", 3));
                                         parts.timeHide = std::max(0.0f, s.Float("timeHide", 1));
                                         view.SetParts(std::move(parts));
                                     });
}

}  // namespace Stories::UI::Views
