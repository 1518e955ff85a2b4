#pragma once

#include <functional>
#include <memory>

#include "framework/initialize/InitTask.h"
#include "localization/LocaleImage.h"
#include "localization/Localization.h"
#include "localization/LocalizationUpdater.h"
#include "localization/game/LocaleDeserializer.h"

namespace Engine {
class World;
}

namespace Stories::Localization {

// The localized pictures ("UI/UIResourcesLocalized"), or none while there are none.
using ImageSourceLoader =
    std::function<std::shared_ptr<const Vesk::Localization::IImageGettable>()>;

// A TextLoader over the bundled data of `world` (its resource cache's folder).
TextLoader BundledTextLoader(Engine::World& world);

// Start-up: the supported languages from "Locales/languages", the language of the
// run (StartLanguage()), the locale file of that language (or the default's),
// and the localized pictures; installs both tables, replacing what was there.
// A languages file that is missing or lists no language the game knows is
// logged, and the game goes on; one that does not read, names a language twice
// or gives input ranges that do not read fails the task with the place.
class InitLocaleTask final : public Vesk::Initialize::InitTask {
public:
    InitLocaleTask(TextLoader load, ImageSourceLoader images = {});

    int Weight() override { return 2; }

    Vesk::Localization::Localization& Localization() { return _localization; }
    const Vesk::Localization::LocalizationUpdater& LocalizationUpdater() const { return _updater; }
    const std::shared_ptr<Vesk::Localization::TranslationData>& TranslationData() const {
        return _translationData;
    }

protected:
    void DoStart() override;

private:
    TextLoader _load;
    ImageSourceLoader _images;
    Vesk::Localization::Localization _localization;
    Vesk::Localization::LocalizationUpdater _updater;
    std::shared_ptr<Vesk::Localization::TranslationData> _translationData;
};

// What the task does, for tools that show localized texts without a start-up:
// the same steps, at once. Returns the language chosen.
Language LoadLocalization(const TextLoader& load, const ImageSourceLoader& images = {});

}  // namespace Stories::Localization
