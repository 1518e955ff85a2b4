/*
 * Resolves localized pictures through one image source shared by the whole process. An image holds
 * only its key and asks the source on each call, so replacing the source also affects images
 * created earlier.
 */
#include "localization/LocaleImage.h"

#include <utility>

namespace Vesk::Localization {
namespace {
// A function-local static is built on first use, whatever the initialization order of other
// globals. The reference lets callers replace the pointer itself.
std::shared_ptr<const IImageGettable>& SharedSource() {
    static std::shared_ptr<const IImageGettable> source;
    return source;
}
}  // namespace

SpriteHandle LocaleImageBase::TryGet() const {
    const auto& source = SharedSource();
    if (!source) {
        return nullptr;
    }
    return source->GetLocalizedSprite(_key);
}

void LocaleImageBase::UpdateImageObject(std::shared_ptr<const IImageGettable> data,
                                        bool forceRecreate) {
    auto& source = SharedSource();
    if (!source || forceRecreate) {
        source = std::move(data);
    }
}

const IImageGettable* LocaleImageBase::ImageSource() {
    return SharedSource().get();
}

void LocaleImageBase::ClearImageSource() {
    SharedSource().reset();
}

std::shared_ptr<const ILocaleImage> LocalesImagesDictionary::Create(std::string key) {
    return std::make_shared<LocaleImage>(std::move(key));
}

}  // namespace Vesk::Localization
