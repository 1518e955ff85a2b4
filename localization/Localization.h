#pragma once

#include <map>

#include "localization/Language.h"

namespace Vesk::Localization {

// The process-wide language state: the supported languages (filled by the locale
// start-up task) and the current language. There is no switching of language while
// the game runs; the translation table is loaded once for the current language.
class Localization {
public:
    Localization() = default;

    static std::map<Language, LanguageInfo>& SupportedLanguages();
    static Language CurrentLanguage();
    static void SetCurrentLanguage(Language language);
    static Language DefaultLanguage() { return Language::En; }

    void SetCurrentLocaleShortcut(Language shortcut) { SetCurrentLanguage(shortcut); }
};

}  // namespace Vesk::Localization
