#include "localization/game/LocalizedText.h"

#include "localization/LocaleString.h"
#include "platform/ui/Template.h"
#include "platform/ui/Text.h"

namespace Stories::Localization {

void LocalizedText::SetKey(std::string key) {
    _key = std::move(key);
    _appliedVersion = std::numeric_limits<std::uint64_t>::max();
    if (IsActiveAndEnabled()) {
        Apply();
    }
}

void LocalizedText::Apply() {
    _appliedVersion = Vesk::Localization::LocaleStringBase::TranslationsVersion();
    auto* label = GetComponent<Engine::Text>();
    if (label == nullptr || _key.empty()) {
        return;
    }
    label->SetText(Vesk::Localization::LocaleString(_key).Translation());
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
        });
}

}  // namespace Stories::Localization
