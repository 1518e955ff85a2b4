/*
 * Holds the current language, En until it is set, and the map of supported languages, which
 * callers fill and clear through the returned reference.
 */
#include "localization/Localization.h"

namespace Vesk::Localization {
namespace {
Language currentLanguage = Language::En;
}

std::map<Language, LanguageInfo>& Localization::SupportedLanguages() {
    static std::map<Language, LanguageInfo> languages;
    return languages;
}

Language Localization::CurrentLanguage() {
    return currentLanguage;
}

void Localization::SetCurrentLanguage(Language language) {
    currentLanguage = language;
}

}  // namespace Vesk::Localization
