#include "ui/views/NarrationView.h"

#include "platform/core/Log.h"
#include "platform/ui/Template.h"

namespace Stories::UI::Views {

using Logic::Settings::Direction;

void NarrationView::SetParts(const Parts& parts) {
    _body = HandleOf(parts.body);
    _back = HandleOf(parts.back);
    _button = HandleOf(parts.button);
    _layout = HandleOf(parts.layout);
    _contentSizeFitter = HandleOf(parts.contentSizeFitter);
    _shade = HandleOf(parts.shade);
    _nextMark = HandleOf(parts.nextMark);
    _topInset = parts.topInset;
    SetTextParts(parts.text, parts.anim, parts.invisibleColor, parts.targetColor);
    SetPassable(false);
}

void NarrationView::Awake() {
    BubbleWindow::Awake();
    // As authored: every part of the copy has its settings by now.
    if (_layout) {
        _padding = _layout->GetPadding();
    }
    if (_button) {
        _click = _button->OnClick().Subscribe([this] { OnClick(); });
    }
}

void NarrationView::OnIniting(std::shared_ptr<ViewModels::NarrationModel> viewModel) {
    _viewModel = std::move(viewModel);
    Place(_viewModel->Direction());
    // The current text arrives at once and is shown whole until its typing starts.
    _narration = _viewModel->Narration().Subscribe(
        [this](const ViewModels::PhrasePtr& text) { OnNarration(text); });
    SetLabel(_message);
}

void NarrationView::Place(Direction direction) {
    if (direction != Direction::Up && direction != Direction::Down &&
        direction != Direction::Middle) {
        Engine::Log::Error("Invalid direction. Down will be used.");
        direction = Direction::Down;
    }
    _placed = direction;
    Engine::Padding padding = _padding;
    Engine::Vector2 scale{1, 1};
    Engine::Vector2 anchorMin{0, 0}, anchorMax{1, 0}, pivot{0, 0};
    Engine::Vector2 position{0, 0};
    switch (direction) {
        case Direction::Middle:
            anchorMin = {0, 0.5f};
            anchorMax = {1, 0.5f};
            pivot = {0.5f, 0.5f};
            break;
        case Direction::Up:
            // The panel hangs from the top: its background upside down, so what
            // faced the screen's edge still does, and the text keeps its room.
            scale = {1, -1};
            anchorMin = {0, 1};
            anchorMax = {1, 1};
            pivot = {1, 1};
            position = {0, -_topInset};
            std::swap(padding.top, padding.bottom);
            break;
        default:
            break;
    }
    if (_back) {
        _back->SetLocalScale(scale);
    }
    if (_nextMark) {
        // Inside the background: turned back upright.
        if (auto* mark = Engine::RectTransform::Find(*_nextMark)) {
            mark->SetLocalScale(scale);
        }
    }
    if (_body) {
        _body->SetAnchors(anchorMin, anchorMax);
        _body->SetPivot(pivot);
        _body->SetAnchoredPosition(position);
    }
    if (_layout) {
        _layout->SetPadding(padding);
    }
    if (_shade) {
        // The screen's edge behind the panel goes darker; a panel in the middle
        // stands on its own.
        _shade->GetGameObject().SetActive(direction != Direction::Middle);
        const float edge = direction == Direction::Up ? 1.0f : 0.0f;
        _shade->SetAnchors({0, edge}, {1, edge});
        _shade->SetPivot({0.5f, edge});
        _shade->SetLocalScale(scale);
    }
}

void NarrationView::OnNarration(const ViewModels::PhrasePtr& text) {
    if (!text) {
        // Every text was shown: the panel leaves, then the node may be passed.
        SetPassable(false);
        StopRoutine(_typing);
        if (GetGameObject().ActiveInHierarchy()) {
            StartRoutine(Leave());
        } else if (_viewModel) {
            _viewModel->Accept();
        }
        return;
    }
    _message = text->Phrase;
    _textToPrint = SplitWords(_message);
    if (_canPrint) {
        StartTyping(TypeText(kTextPause));
    }
}

void NarrationView::PrepareBoxAndStartPrinting() {
    StartTyping(TypeText(kTextPause));
}

Engine::Routine NarrationView::TypeText(float pause) {
    // The whole text, unseen, gives the panel its size first.
    return TypeFitted(pause, _viewModel ? _viewModel->InputAvailabilityDelay() : 0.0f,
                      _contentSizeFitter.Get());
}

void NarrationView::OnClick() {
    // Typing cannot be skipped: a tap counts once the text is typed and the
    // delay has passed.
    if (!_canPass || !_viewModel) {
        return;
    }
    SetPassable(false);
    _viewModel->GetNextNarration();
}

void NarrationView::OnPassableChanged(bool canPass) {
    if (_nextMark) {
        _nextMark->SetActive(canPass);
    }
}

Engine::Routine NarrationView::Leave() {
    auto self = GetHandle();
    Engine::Routine out = PlayOut(1.0f, true);
    co_await std::move(out);
    if (self && _viewModel) {
        _viewModel->Accept();
    }
}

Engine::Routine NarrationView::OnHiding() {
    // The exit has played before the node went on.
    return Window::OnHiding();
}

void NarrationView::OnDisposing() {
    _narration = {};
    BubbleWindow::OnDisposing();
}

void RegisterNarrationView(Engine::ComponentRegistry& registry) {
    registry.Register<NarrationView>(
        "NarrationView", [](NarrationView& view, const Engine::TemplateSettings& s) {
            NarrationView::Parts parts;
            parts.body = s.Component<Engine::RectTransform>("body");
            parts.back = s.Component<Engine::RectTransform>("back");
            parts.text = s.Component<Engine::Text>("text");
            parts.button = s.Component<Engine::Button>("button");
            parts.layout = s.Component<Engine::LayoutGroup>("layout");
            parts.contentSizeFitter = s.Component<Engine::ContentSizeFitter>("contentSizeFitter");
            parts.anim = s.Component<Engine::Animator>("anim");
            parts.shade = s.Component<Engine::RectTransform>("shade");
            parts.nextMark = s.Object("nextMark");
            parts.invisibleColor = s.GetColor("invisibleColor", Engine::Color::Black());
            parts.targetColor = s.GetColor("targetColor", Engine::Color::Black());
            parts.topInset = s.Float("topInset");
            view.SetParts(parts);
        });
}

}  // namespace Stories::UI::Views
