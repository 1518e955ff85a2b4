/*
 * Completes the start-up step at once when the hashes of the current terms and policy texts are
 * both among those stored in the preferences; otherwise shows the terms window and waits. The
 * window's callback leads to Done(), which adds both hashes to the sets DoStart loaded, writes
 * them back and completes the step. DoStart must therefore run before Done().
 */
#include "ui/startup/InitTermsOfUseTask.h"

#include <charconv>
#include <memory>
#include <stdexcept>

#include "framework/startup/Services.h"
#include "localization/game/TranslationsDictionary.h"
#include "platform/core/Log.h"
#include "platform/core/Preferences.h"
#include "platform/core/World.h"
#include "ui/viewmodels/TermsOfUseScreenModel.h"

namespace Stories::Startup {

std::int32_t TextHash(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (char c : text) {
        // Without the cast, a platform with signed char would sign-extend bytes above 0x7F and
        // give another hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return static_cast<std::int32_t>(hash);
}

std::set<std::int32_t> ParseAcceptedHashes(std::string_view text) {
    std::set<std::int32_t> hashes;
    std::size_t read = 0;
    while (!text.empty() && read < kMaxAcceptedHashes) {
        std::size_t comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        while (!item.empty() && item.front() == ' ') {
            item.remove_prefix(1);
        }
        while (!item.empty() && item.back() == ' ') {
            item.remove_suffix(1);
        }
        if (item.empty()) {
            continue;
        }
        // Counted before parsing, so malformed items use up the limit too, while blank ones do
        // not.
        ++read;
        std::int32_t value = 0;
        auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
        // Requiring the parse to reach the item's end rejects "12x", which from_chars would
        // otherwise read as 12.
        if (error == std::errc() && end == item.data() + item.size()) {
            hashes.insert(value);
        }
    }
    return hashes;
}

// The set yields ascending order without duplicates, so {678, -45, 123} becomes "-45,123,678"; an
// empty set gives an empty string.
std::string FormatAcceptedHashes(const std::set<std::int32_t>& hashes) {
    std::string text;
    for (std::int32_t hash : hashes) {
        if (!text.empty()) {
            text += ',';
        }
        text += std::to_string(hash);
    }
    return text;
}

Engine::Preferences& InitTermsOfUseTask::Preferences() {
    auto* hub = dynamic_cast<Engine::Component*>(&Container().UpdateProvider());
    if (hub == nullptr) {
        throw std::logic_error("InitTermsOfUseTask: the update provider is no scene component");
    }
    return hub->GetWorld().PlayerPrefs();
}

void InitTermsOfUseTask::DoStart() {
    auto& services = Container();
    const auto& ui = Localization::TranslationsDictionary::UI::Get();
    _termsHash = TextHash(ui.TermsOfUseLabel->Translation());
    _policyHash = TextHash(ui.PrivacyPolicyLabel->Translation());
    auto& preferences = Preferences();
    _terms = ParseAcceptedHashes(preferences.GetString(kTermsKey));
    _policy = ParseAcceptedHashes(preferences.GetString(kPolicyKey));
    // Both texts must be known; one changed text is enough to ask again. The base Done() is called
    // directly, as there is nothing new to store.
    if (_terms.contains(_termsHash) && _policy.contains(_policyHash)) {
        InitTask::Done();
        return;
    }
    auto model = services.UI().GetUIViewModel<UI::ViewModels::TermsOfUseScreenModel>();
    if (!model) {
        throw std::logic_error("InitTermsOfUseTask: the window table made no terms-of-use model");
    }
    // The model's callback holds the task weakly, so it neither keeps the task alive nor touches
    // it once destroyed.
    std::weak_ptr<Vesk::Initialize::IInitTask> weak = weak_from_this();
    model->Init([weak] {
        if (auto self = std::static_pointer_cast<InitTermsOfUseTask>(weak.lock())) {
            self->Done();
        }
    });
    _asked = true;
    services.UI().Interface().ShowWindow(model);
}

void InitTermsOfUseTask::Done() {
    // A repeated acceptance does nothing, so the step completes once.
    if (IsDone()) {
        return;
    }
    // Earlier hashes stay in the sets, so returning to a language already accepted does not ask
    // again.
    _terms.insert(_termsHash);
    _policy.insert(_policyHash);
    auto& preferences = Preferences();
    preferences.SetString(kTermsKey, FormatAcceptedHashes(_terms));
    preferences.SetString(kPolicyKey, FormatAcceptedHashes(_policy));
    try {
        preferences.Save();
    } catch (const std::exception& e) {
        // The player accepted: start-up goes on, and the terms are asked again at
        // the next start if they could not be remembered.
        Engine::Log::Error(std::string("The accepted terms could not be saved: ") + e.what());
    }
    InitTask::Done();
}

}  // namespace Stories::Startup
