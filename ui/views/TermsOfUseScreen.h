#pragma once

// The window of the terms of use (template kind "TermsOfUseScreen"): the accept
// button lets start-up go on; each document opens in the system's browser from
// its link label (a web address, or a <link="..."> label's target), and slides in
// as a panel over the window, which the back key or the panel's own back button
// slides out again. Showing and hiding take one frame each.
//
//   {"type": "TermsOfUseScreen", "button": {"ref": "Card/Accept"},
//    "termsOfUseLink": {"ref": "Card/TermsRow/Link"},
//    "privacyPolicyLink": {"ref": "Card/PolicyRow/Link"},
//    "termsOfUseButton": {"ref": "Card/TermsRow/Open"},
//    "privacyPolicyButton": {"ref": "Card/PolicyRow/Open"},
//    "termsIn": {"ref": "Card/TermsRow"}, "termsOut": {"ref": "TermsPanel/Header/Back"},
//    "policyIn": {"ref": "Card/PolicyRow"}, "policyOut": {"ref": "PolicyPanel/Header/Back"},
//    "anim": {"ref": "."}, "texts": [{"ref": "TermsPanel/..."}]}

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Event.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Text.h"
#include "ui/viewmodels/TermsOfUseScreenModel.h"
#include "ui/views/BasicWindow.h"

namespace Engine {
class ComponentRegistry;
}

namespace Stories::UI::Views {

// The address a link label stands for: the target of its first <link="...">, or
// the whole label when it has no link tag. None when it is no http(s) address.
std::optional<std::string> LinkAddress(std::string_view label);

class TermsOfUseScreen final : public BasicWindow<ViewModels::ITermsOfUseScreenModel> {
public:
    struct Parts {
        Engine::Button* button = nullptr;
        Engine::Text* termsOfUseLink = nullptr;
        Engine::Text* privacyPolicyLink = nullptr;
        Engine::Button* termsOfUseButton = nullptr;
        Engine::Button* privacyPolicyButton = nullptr;
        Engine::Button* termsIn = nullptr;
        Engine::Button* termsOut = nullptr;
        Engine::Button* policyIn = nullptr;
        Engine::Button* policyOut = nullptr;
        Engine::Animator* anim = nullptr;
        // Rich texts whose clicked links open in the browser.
        std::vector<Engine::Text*> texts;
    };
    void SetParts(const Parts& parts);

    // The document panel open now: "Terms", "Policy" or "".
    const std::string& OpenPanel() const { return _openPanel; }
    void OpenTerms() { SlideIn("Terms"); }
    void OpenPolicy() { SlideIn("Policy"); }
    void ClosePanel();
    // Opens the terms' or the policy's address in the browser, as its button does.
    void OpenTermsLink() { OpenLink(_parts.termsOfUseLink); }
    void OpenPolicyLink() { OpenLink(_parts.privacyPolicyLink); }

protected:
    void Awake() override;
    void Update() override;
    Engine::Routine OnShowing() override;
    Engine::Routine OnShowingWithoutAnimation() override;
    Engine::Routine OnHiding() override;
    void OnDisposing() override;

private:
    void SlideIn(const std::string& panel);
    void OpenLink(Engine::Text* label);

    Parts _parts;
    std::vector<Engine::Subscription> _subscriptions;
    Engine::Subscription _panelBack;
    std::string _openPanel;
};

void RegisterTermsOfUseScreen(Engine::ComponentRegistry& registry);

}  // namespace Stories::UI::Views
