/*
 * Keeps one translation table and one change counter for the whole process, and looks a string's
 * key up in that table at each read. Every call that installs, extends or removes the table also
 * raises the counter, so a holder of translated text can compare two numbers instead of two texts.
 */
#include "localization/LocaleString.h"

#include <utility>

namespace Vesk::Localization {
namespace {
// Built on first use, so a static initialiser in another source file can reach the table too.
std::unique_ptr<LocalesStorage>& SharedStorage() {
    static std::unique_ptr<LocalesStorage> storage;
    return storage;
}
std::uint64_t& Version() {
    static std::uint64_t version = 0;
    return version;
}
}  // namespace

std::string LocaleStringBase::TryGet(std::span<const FormatArgument> args) const {
    const auto& storage = SharedStorage();
    if (!storage) {
        return _key;
    }
    return storage->TryGet(_key, args);
}

void LocaleStringBase::UpdateTranslations(std::shared_ptr<TranslationData> data,
                                          bool forceRecreate) {
    auto& storage = SharedStorage();
    // Raised before the branch, so a call with null data counts as well.
    ++Version();
    if (storage && !forceRecreate) {
        if (data) {
            storage->AddTranslationData(*data);
        }
        return;
    }
    storage = std::make_unique<LocalesStorage>(std::move(data));
}

const LocalesStorage* LocaleStringBase::Storage() {
    return SharedStorage().get();
}

void LocaleStringBase::ClearTranslations() {
    SharedStorage().reset();
    ++Version();
}

std::uint64_t LocaleStringBase::TranslationsVersion() {
    return Version();
}

std::shared_ptr<const ILocaleString> LocalesDictionary::Create(std::string key) {
    return std::make_shared<LocaleString>(std::move(key));
}

}  // namespace Vesk::Localization
