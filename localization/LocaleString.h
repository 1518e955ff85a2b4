#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "localization/CompositeFormat.h"
#include "localization/LocalesStorage.h"

namespace Vesk::Localization {

// A text shown to the player: a locale key, translated each time it is read.
class ILocaleString {
public:
    virtual ~ILocaleString() = default;
    virtual std::string Translation() const = 0;
};

// Base of localized strings: the key, and the one translation table shared by all.
class LocaleStringBase {
public:
    explicit LocaleStringBase(std::string key) : _key(std::move(key)) {}
    virtual ~LocaleStringBase() = default;

    const std::string& Key() const { return _key; }

    // The key itself while no table is installed; otherwise the table's answer
    // (LocalesStorage::TryGet).
    std::string TryGet(std::span<const FormatArgument> args = {}) const;

    // With a table installed and `forceRecreate` false, adds the new keys of `data`
    // to it; otherwise installs a new table over `data`.
    static void UpdateTranslations(std::shared_ptr<TranslationData> data, bool forceRecreate);
    // The installed table, or null.
    static const LocalesStorage* Storage();
    // Removes the table (tools and tests that start from a clean state).
    static void ClearTranslations();
    // Counts the changes of the table (installed, added to, removed), so that a label
    // showing a translation can tell cheaply whether to translate again.
    static std::uint64_t TranslationsVersion();

protected:
    std::string _key;
};

class LocaleString final : public LocaleStringBase, public ILocaleString {
public:
    using LocaleStringBase::LocaleStringBase;
    std::string Translation() const override { return TryGet(); }
};

// Base of the classes that hold fixed sets of keys; makes localized strings.
class LocalesDictionary {
public:
    static std::shared_ptr<const ILocaleString> Create(std::string key);

protected:
    LocalesDictionary() = default;
};

}  // namespace Vesk::Localization
