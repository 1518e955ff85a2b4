/*
 * Wires the buttons of a terms window to its model, its two sliding panels and the browser. Awake
 * subscribes the buttons. SlideIn and ClosePanel share _openPanel, which says which panel is out,
 * and _panelBack, which listens for the back key just while one is. Every address, from a row's
 * label or from a link clicked inside a text, passes through LinkAddress before it is opened.
 */
#include "ui/views/TermsOfUseScreen.h"

#include "platform/core/Input.h"
#include "platform/core/Platform.h"
#include "platform/core/UrlOpener.h"
#include "platform/ui/Template.h"
#include "ui/components/Links.h"

namespace Stories::UI::Views {

// Cuts the address out of the label as a view, trims it, then checks it. For a tag with link='abc'
// the opening quote is dropped and the search for the same quote stops at 3, leaving abc, which
// the last check then turns down as no web address. Without a quote the target runs up to the
// closing angle bracket.
std::optional<std::string> LinkAddress(std::string_view label) {
    std::string_view address = label;
    constexpr std::string_view kTag = "<link=";
    if (auto at = label.find(kTag); at != std::string_view::npos) {
        std::string_view rest = label.substr(at + kTag.size());
        const bool quoted = !rest.empty() && (rest.front() == '"' || rest.front() == '\'');
        const char end = quoted ? rest.front() : '>';
        if (quoted) {
            rest.remove_prefix(1);
        }
        auto stop = rest.find(end);
        // A target that is never closed gives no address; the whole label is not tried in its
        // place.
        if (stop == std::string_view::npos) {
            return std::nullopt;
        }
        address = rest.substr(0, stop);
    }
    // Trimming comes before the address check, so a label padded with spaces or line breaks still
    // opens. A label of nothing but blanks ends up empty, which stops both loops.
    while (!address.empty() && (address.front() == ' ' || address.front() == '\n')) {
        address.remove_prefix(1);
    }
    while (!address.empty() && (address.back() == ' ' || address.back() == '\n')) {
        address.remove_suffix(1);
    }
    if (!Engine::IsOpenableURL(address)) {
        return std::nullopt;
    }
    // Copied into a string because the view points into the caller's label.
    return std::string(address);
}

void TermsOfUseScreen::SetParts(const Parts& parts) {
    _parts = parts;
}

void TermsOfUseScreen::Awake() {
    BasicWindow::Awake();
    // Dropping the old subscriptions first keeps a repeated Awake from making one tap act twice.
    _subscriptions.clear();
    // The buttons are read here, once, so SetParts has to come before Awake. A button that is null
    // is skipped. The link labels, by contrast, are looked up in _parts at the time of the tap.
    auto on = [this](Engine::Button* button, std::function<void()> call) {
        if (button != nullptr) {
            _subscriptions.push_back(button->OnClick().Subscribe(std::move(call)));
        }
    };
    on(_parts.button, [this] {
        if (const auto& model = ViewModel()) {
            auto keep = model;
            keep->Accept();
        }
    });
    on(_parts.termsOfUseButton, [this] { OpenLink(_parts.termsOfUseLink); });
    on(_parts.privacyPolicyButton, [this] { OpenLink(_parts.privacyPolicyLink); });
    on(_parts.termsIn, [this] { SlideIn("Terms"); });
    on(_parts.policyIn, [this] { SlideIn("Policy"); });
    on(_parts.termsOut, [this] { ClosePanel(); });
    on(_parts.policyOut, [this] { ClosePanel(); });
}

// At most one panel counts as open: asking for the open one again does nothing, and asking for the
// other closes the first before its own animation plays.
void TermsOfUseScreen::SlideIn(const std::string& panel) {
    if (_openPanel == panel) {
        return;
    }
    if (!_openPanel.empty()) {
        ClosePanel();
    }
    _openPanel = panel;
    if (auto* anim = _parts.anim) {
        anim->Play(panel == "Terms" ? "TermsIn" : "PolicyIn", 0, 0.0f);
    }
    if (const auto& model = ViewModel()) {
        // Replaced at each opening, so the back key closes the panel that is open now.
        _panelBack = model->AddNotifyOnBack([this] { ClosePanel(); });
    }
}

// The animation is picked from _openPanel, so the name is cleared only after Play. Once it is
// empty, a second call, say from the back key after the back button, returns at the top.
void TermsOfUseScreen::ClosePanel() {
    if (_openPanel.empty()) {
        return;
    }
    if (auto* anim = _parts.anim) {
        anim->Play(_openPanel == "Terms" ? "TermsOut" : "PolicyOut", 0, 0.0f);
    }
    _openPanel.clear();
    _panelBack = {};
}

void TermsOfUseScreen::OpenLink(Engine::Text* label) {
    if (label == nullptr) {
        return;
    }
    if (auto address = LinkAddress(label->GetText())) {
        Components::OpenLink(GetWorld().Service<Engine::UrlOpener>(), *address);
    }
}

void TermsOfUseScreen::Update() {
    // A link clicked inside a document's text opens as well.
    auto& input = GetWorld().Input();
    if (!input.PointerWentUp()) {
        return;
    }
    for (auto* text : _parts.texts) {
        if (text == nullptr || !text->IsActiveAndEnabled()) {
            continue;
        }
        // The first visible text with a link under the pointer ends the search, even when its
        // target is no openable address, so one tap opens at most one link.
        if (auto target = text->LinkAtScreen(input.PointerPosition())) {
            if (auto address = LinkAddress(*target)) {
                Components::OpenLink(GetWorld().Service<Engine::UrlOpener>(), *address);
            }
            return;
        }
    }
}

Engine::Routine TermsOfUseScreen::OnShowing() {
    co_await Engine::NextFrame{};
}
Engine::Routine TermsOfUseScreen::OnShowingWithoutAnimation() {
    co_await Engine::NextFrame{};
}

Engine::Routine TermsOfUseScreen::OnHiding() {
    // The window may be destroyed during the frame waited for, so a handle is taken beforehand and
    // tested before any member is touched again.
    auto self = GetHandle();
    co_await Engine::NextFrame{};
    if (self) {
        GetGameObject().SetActive(false);
    }
}

void TermsOfUseScreen::OnDisposing() {
    // The callbacks capture this window, so they are released before the base class disposes of
    // the rest.
    _panelBack = {};
    _subscriptions.clear();
    BasicWindow::OnDisposing();
}

void RegisterTermsOfUseScreen(Engine::ComponentRegistry& registry) {
    registry.Register<TermsOfUseScreen>(
        "TermsOfUseScreen", [](TermsOfUseScreen& view, const Engine::TemplateSettings& s) {
            TermsOfUseScreen::Parts parts;
            parts.button = s.Component<Engine::Button>("button");
            parts.termsOfUseLink = s.Component<Engine::Text>("termsOfUseLink");
            parts.privacyPolicyLink = s.Component<Engine::Text>("privacyPolicyLink");
            parts.termsOfUseButton = s.Component<Engine::Button>("termsOfUseButton");
            parts.privacyPolicyButton = s.Component<Engine::Button>("privacyPolicyButton");
            parts.termsIn = s.Component<Engine::Button>("termsIn");
            parts.termsOut = s.Component<Engine::Button>("termsOut");
            parts.policyIn = s.Component<Engine::Button>("policyIn");
            parts.policyOut = s.Component<Engine::Button>("policyOut");
            parts.anim = s.Component<Engine::Animator>("anim");
            if (s.Has("texts")) {
                for (const auto& item : s.List("texts")) {
                    // Null entries may stay in the list, since Update passes over them.
                    parts.texts.push_back(item.Component<Engine::Text>("text"));
                }
            }
            view.SetParts(parts);
        });
}

}  // namespace Stories::UI::Views
