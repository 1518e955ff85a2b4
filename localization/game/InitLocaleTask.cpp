/*
 * Brings localization up in one pass: supported languages, the language of the run, its locale
 * file and the pictures, then both tables. The start-up task and LoadLocalization share Install,
 * so both leave the same process-wide state. The task also keeps the translation map, and calls
 * Done() only after Install has returned.
 */
#include "localization/game/InitLocaleTask.h"

#include "platform/core/JsonReader.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/Resources.h"

namespace Stories::Localization {

using Vesk::Localization::Localization;

TextLoader BundledTextLoader(Engine::World& world) {
    // The loader holds a bare pointer, so the world must outlive every copy of it.
    Engine::World* w = &world;
    return [w](std::string_view path) -> std::optional<std::string> {
        auto asset =
            Engine::Resources::Read<Engine::TextAsset>(Engine::ResourceCache::Of(*w).Root(), path);
        if (!asset) {
            return std::nullopt;
        }
        return asset->Text();
    };
}

namespace {

void ReadLanguages(const TextLoader& load) {
    // FillSupportedLanguages throws on a language already in the map, so without this a second
    // load would fail on its first known language.
    Localization::SupportedLanguages().clear();
    std::optional<std::string> text = load(kLanguagesPath);
    if (!text) {
        Engine::Log::Error("No languages file at path: " + std::string(kLanguagesPath) +
                           "; the game goes on with no language descriptions");
        return;
    }
    try {
        FillSupportedLanguages(ReadLanguagesFile(*text, kLanguagesPath));
    } catch (const Engine::JsonError& e) {
        throw std::invalid_argument(std::string("The languages file does not read: ") + e.what());
    }
}

// The task's steps: languages, the language of the run, the locale file and
// the pictures, both tables installed afresh.
std::shared_ptr<TranslationData> Install(const TextLoader& load, const ImageSourceLoader& images,
                                         Localization& localization,
                                         const Vesk::Localization::LocalizationUpdater& updater) {
    ReadLanguages(load);
    // Must precede Deserialize below, which is given the current language.
    localization.SetCurrentLocaleShortcut(StartLanguage());
    auto deserializer = LocaleDeserializer::Create(load);
    std::shared_ptr<const Vesk::Localization::IImageGettable> resources;
    if (images) {
        resources = images();
    }
    deserializer->Deserialize(Localization::CurrentLanguage());
    // Both tables are installed after all loading, so an exception from a loader leaves the
    // earlier ones in place. Passing true matters: adding to an old table would keep the old
    // language's text for every key it already has.
    updater.UpdateLocalizedImages(resources, true);
    updater.UpdateTranslations(deserializer->Locales(), true);
    return deserializer->Locales();
}

}  // namespace

Language LoadLocalization(const TextLoader& load, const ImageSourceLoader& images) {
    Localization localization;
    Install(load, images, localization, Vesk::Localization::LocalizationUpdater());
    return Localization::CurrentLanguage();
}

InitLocaleTask::InitLocaleTask(TextLoader load, ImageSourceLoader images)
    : _load(std::move(load)), _images(std::move(images)) {}

void InitLocaleTask::DoStart() {
    _translationData = Install(_load, _images, _localization, _updater);
    Done();
}

}  // namespace Stories::Localization
