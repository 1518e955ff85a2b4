/*
 * Keeps a Text on the same object showing the translation of a key. SetKey and SetSample configure
 * it, and Apply does the writing. OnEnable and Update compare the version last applied with the
 * translation table's and call Apply only when they differ, so an unchanged table costs one
 * comparison per frame.
 */
#include "localization/game/LocalizedText.h"

#include "localization/LocaleString.h"
#include "platform/ui/Template.h"
#include "platform/ui/Text.h"

namespace Stories::Localization {

void LocalizedText::SetKey(std::string key) {
    _key = std::move(key);
    // The maximum value stands for "not applied yet", so an inactive component writes the new
    // key's text in its next OnEnable or Update.
    _appliedVersion = std::numeric_limits<std::uint64_t>::max();
    if (IsActiveAndEnabled()) {
        Apply();
    }
}

void LocalizedText::SetSample(bool sample) {
    _sample = sample;
    _yielded = false;
    _written.reset();
    auto* label = GetComponent<Engine::Text>();
    _authored = label ? label->GetText() : std::string();
}

// The label is compared with both texts because the first write replaces the authored one; without
// _written, the next table change would take this component's own translation for the window's
// text.
bool LocalizedText::StillOurs() const {
    const auto* label = GetComponent<Engine::Text>();
    if (label == nullptr) {
        return false;
    }
    const std::string& now = label->GetText();
    return now == _authored || (_written && now == *_written);
}

void LocalizedText::Apply() {
    // Recorded before the early returns, so a missing label, an empty key or a yielded sample is
    // not retried on each frame, only after the table's next change.
    _appliedVersion = Vesk::Localization::LocaleStringBase::TranslationsVersion();
    auto* label = GetComponent<Engine::Text>();
    if (label == nullptr || _key.empty() || _yielded) {
        return;
    }
    if (_sample && !StillOurs()) {
        // The window has written its own text: the sample is done with.
        _yielded = true;
        return;
    }
    std::string text = Vesk::Localization::LocaleString(_key).Translation();
    if (_sample) {
        _written = text;
    }
    label->SetText(std::move(text));
}

void LocalizedText::OnEnable() {
    if (_appliedVersion != Vesk::Localization::LocaleStringBase::TranslationsVersion()) {
        Apply();
    }
}

void LocalizedText::Update() {
    if (_appliedVersion != Vesk::Localization::LocaleStringBase::TranslationsVersion()) {
        Apply();
    }
}

void RegisterLocalizedText(Engine::World& world) {
    RegisterLocalizedText(Engine::ComponentRegistry::Of(world));
}

void RegisterLocalizedText(Engine::ComponentRegistry& registry) {
    registry.Register<LocalizedText>(
        "LocalizedText", [](LocalizedText& localized, const Engine::TemplateSettings& s) {
            std::string key = s.String("key");
            if (key.empty()) {
                s.Fail("key", "must name a locale key");
            }
            if (key.size() > kMaxLocalizedTextKey) {
                s.Fail("key", "is longer than " + std::to_string(kMaxLocalizedTextKey) + " bytes");
            }
            if (localized.GetComponent<Engine::Text>() == nullptr) {
                s.Fail("key", "labels no Text: the object has none");
            }
            localized.SetKey(std::move(key));
            // Read after the label's own text, which a sample stands in for.
            localized.SetSample(s.Bool("sample", false));
        });
}

}  // namespace Stories::Localization
