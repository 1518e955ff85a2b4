/*
 * Labels text elements once from numbered translations. A template's settings become Entry pairs
 * handed to Setup, and Start later turns each number into a translation through
 * LocalesSetsMatching. Nothing here follows later changes of the translation table, unlike
 * LocalizedText, which is registered alongside.
 */
#include "localization/game/StaticLocalizer.h"

#include "localization/game/LocalizedText.h"
#include "localization/game/TranslationsDictionary.h"
#include "platform/ui/Template.h"
#include "platform/ui/Text.h"

namespace Stories::Localization {

void StaticLocalizer::Setup(std::string localesSetId, std::vector<Entry> textes) {
    _localesSetId = std::move(localesSetId);
    _textes = std::move(textes);
}

void StaticLocalizer::Start() {
    for (const auto& entry : _textes) {
        LocaleStringPtr locale = LocalesSetsMatching::GetLocale(_localesSetId, entry.id);
        Engine::Text* label = entry.label.Get();
        // A number without a member or a label that no longer resolves skips just this entry; an
        // unknown set name throws out of the loop instead.
        if (!locale || label == nullptr) {
            continue;
        }
        if (Rich()) {
            label->SetRich(true);
        }
        label->SetText(locale->Translation());
    }
}

namespace {

// One body serves both kinds; T selects the class, and with it the Rich() answer that Start uses.
template <class T>
void RegisterKind(Engine::ComponentRegistry& registry, const char* kind) {
    registry.Register<T>(kind, [](T& localizer, const Engine::TemplateSettings& s) {
        std::vector<StaticLocalizer::Entry> textes;
        for (const auto& item : s.List("texts")) {
            auto* text = item.Component<Engine::Text>("label");
            StaticLocalizer::Entry entry;
            if (text != nullptr) {
                entry.label = Engine::Object::HandleTo(*text);
            }
            entry.id = item.Int("id");
            textes.push_back(std::move(entry));
        }
        localizer.Setup(s.String("set"), std::move(textes));
    });
}

}  // namespace

void RegisterStaticLocalizers(Engine::World& world) {
    auto& registry = Engine::ComponentRegistry::Of(world);
    RegisterKind<StaticLocalizer>(registry, "StaticLocalizer");
    RegisterKind<StaticLocalizerRich>(registry, "StaticLocalizerRich");
    RegisterLocalizedText(world);
}

}  // namespace Stories::Localization
