#pragma once

#include <string_view>

#include "framework/common/LocalStorageProvider.h"
#include "framework/common/Serializer.h"
#include "localization/Language.h"
#include "platform/core/Preferences.h"

namespace Stories::Localization {

// The stored language preference ("locale_key"). Nothing reads it to choose the
// language at start (the system language does); it is kept for a settings
// screen to offer.
class LanguageChanger {
public:
    using JsonSerializer = Vesk::Common::JsonSerializer;
    static constexpr std::string_view kLocaleKey = "locale_key";

    // `systemLanguageName` as the platform names it ("Russian").
    LanguageChanger(Engine::Preferences& preferences, std::string systemLanguageName);

    // When nothing is stored yet, stores the first supported language whose
    // universal name is the system language's (ignoring case), else En, and
    // flushes the preferences; then gives what is stored.
    Vesk::Localization::Language CurrentLanguage();
    // Stores `language` and flushes the preferences.
    void SetCurrentLanguage(Vesk::Localization::Language language);

private:
    void Store(Vesk::Localization::Language language);

    Engine::Preferences* _preferences;
    std::string _systemLanguage;
    JsonSerializer _serializer;
};

}  // namespace Stories::Localization
