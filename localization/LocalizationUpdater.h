#pragma once

#include <memory>

#include "localization/LocaleImage.h"
#include "localization/LocaleString.h"

namespace Vesk::Localization {

// What the locale start-up task calls to install the tables it has read.
class LocalizationUpdater {
public:
    void UpdateTranslations(std::shared_ptr<TranslationData> data, bool forceRecreate) const {
        LocaleStringBase::UpdateTranslations(std::move(data), forceRecreate);
    }
    void UpdateLocalizedImages(std::shared_ptr<const IImageGettable> uiRes,
                               bool forceRecreate) const {
        LocaleImageBase::UpdateImageObject(std::move(uiRes), forceRecreate);
    }
};

}  // namespace Vesk::Localization
