/*
 * Follows the windows the UI service shows and hides, and passes what they say on to the play
 * hooks. Shown tries the view model as a dialog, a narration and a question in turn; for the first
 * two it subscribes to the text, for a question it reports the answers and offers a Question
 * object as the way to take one. Hidden undoes this by the window's name. The hooks are given only
 * a reference to the Question, which WindowWatch owns, so the offer is withdrawn before the object
 * goes.
 */
#include "apps/session/WindowWatch.h"

#include <cctype>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "scheme/Enums.h"
#include "ui/viewmodels/ChoiceBubblesContainerModel.h"
#include "ui/viewmodels/DialogViewModel.h"
#include "ui/viewmodels/NarrationModel.h"

namespace Stories::Session {
namespace {

// The enum's own name in lower case. The cast to unsigned char is needed because tolower is
// undefined for negative values.
std::string Position(Logic::Settings::Direction direction) {
    std::string name(Logic::Settings::EnumName(direction));
    for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
}

}  // namespace

// The answers of the question shown, and taking one as a tap on it would.
class WindowWatch::Question final : public Play::IChoiceInput {
public:
    // The moment is fixed when the question shows: a delay of 0.5 s on a clock at 12 s makes it
    // ready at 12.5 s. The world is held by reference and must outlive this object.
    Question(std::shared_ptr<UI::ViewModels::ChoiceBubblesContainerModel> model,
             const Engine::World& world)
        : _model(std::move(model)),
          _world(world),
          _readyAt(world.GetTime().time + _model->InputAvailabilityDelay()) {}

    bool Ready() override {
        // The small tolerance covers rounding in a clock summed from frame steps, which could
        // otherwise end a hair short and cost another frame.
        return Play::Hooks::Get().FastForward() || _world.GetTime().time + 1e-9 >= _readyAt;
    }

    std::vector<Play::AnswerInfo> Answers() override {
        std::vector<Play::AnswerInfo> answers;
        if (const auto* choices = _model->Choices()) {
            for (const auto& choice : choices->ChoiceData()) {
                Play::AnswerInfo a;
                a.text = choice.Phrase() ? choice.Phrase()->Translation() : std::string();
                a.cost = choice.Cost();
                // Before the push the list's size is the index of this choice, counted from 0 as
                // the model counts.
                a.affordable = _model->CanPay(static_cast<int>(answers.size()));
                answers.push_back(std::move(a));
            }
        }
        return answers;
    }

    // The index counts from 1, so 2 reads answers[1] and selects 1 in the model. An index outside
    // the list is dropped without a report.
    void Choose(int index) override {
        const auto answers = Answers();
        if (index < 1 || index > static_cast<int>(answers.size())) {
            return;
        }
        const auto& answer = answers[static_cast<std::size_t>(index) - 1];
        // As a tap on the answer: taken and paid when the question takes answers
        // yet, the balance covers it and the question has not taken another.
        const bool accepted = Ready() && _model->Select(index - 1);
        // Refused attempts are reported too. While the question is not ready, Select is not called
        // at all.
        Play::Hooks::Get().Answer(index, answer.cost, accepted);
    }

private:
    std::shared_ptr<UI::ViewModels::ChoiceBubblesContainerModel> _model;
    const Engine::World& _world;
    double _readyAt;
};

WindowWatch::WindowWatch(UI::IUIService& ui, const Engine::World& world) : _world(world) {
    // Both handlers capture this object, so the subscriptions are kept as members and end with it.
    _shown = ui.AddViewShown(
        [this](const Vesk::UI::UIDisplayableData& data, Vesk::UI::UIViewType) { Shown(data); });
    _hidden = ui.AddViewHidden([this](const Vesk::UI::TypeId& id) { Hidden(id); });
}

WindowWatch::~WindowWatch() = default;

void WindowWatch::Shown(const Vesk::UI::UIDisplayableData& data) {
    const std::string window = data.ViewModelId.Name();
    if (auto dialog = std::dynamic_pointer_cast<UI::ViewModels::IDialogViewModel>(data.ViewModel)) {
        // A weak pointer, so that the subscription to the model's own phrase does not keep the
        // model alive.
        std::weak_ptr<UI::ViewModels::IDialogViewModel> weak = dialog;
        _watching[window] =
            dialog->Phrase().Subscribe([weak](const UI::ViewModels::PhrasePtr& phrase) {
                auto model = weak.lock();
                if (!model || !phrase) {
                    return;
                }
                const auto name = model->Name();
                Play::Hooks::Get().Phrase(model->CharacterID().ToString(),
                                          name ? name->Translation() : std::string(),
                                          phrase->Phrase);
            });
    } else if (auto narration =
                   std::dynamic_pointer_cast<UI::ViewModels::NarrationModel>(data.ViewModel)) {
        std::weak_ptr<UI::ViewModels::NarrationModel> weak = narration;
        _watching[window] =
            narration->Narration().Subscribe([weak](const UI::ViewModels::PhrasePtr& text) {
                auto model = weak.lock();
                if (!model || !text) {
                    return;
                }
                Play::Hooks::Get().Narration(text->Phrase, Position(model->Direction()));
            });
    } else if (auto question =
                   std::dynamic_pointer_cast<UI::ViewModels::ChoiceBubblesContainerModel>(
                       data.ViewModel)) {
        // A new question may show before the old one is hidden. The old offer refers to the object
        // replaced on the next line, so it goes first.
        _questionOffer.Reset();
        _question = std::make_unique<Question>(question, _world);
        _questionWindow = window;
        // Reported before it is offered, so that the question comes ahead of any answer to it.
        Play::Hooks::Get().Question(_question->Answers());
        _questionOffer = Play::Hooks::Get().OfferChoice(*_question);
    }
}

void WindowWatch::Hidden(const Vesk::UI::TypeId& id) {
    _watching.erase(id.Name());
    // Another window's hiding must not withdraw the question, hence the comparison of names.
    if (_question && id.Name() == _questionWindow) {
        _questionOffer.Reset();
        _question.reset();
    }
}

}  // namespace Stories::Session
