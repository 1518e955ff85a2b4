/*
 * Keeps a language choice in the preferences and reads it back. The first read without a stored
 * value matches the system's language name against the supported languages and stores the outcome,
 * so those must be filled beforehand: with an empty map En is stored, and later reads find the key
 * and do not match again.
 */
#include "localization/game/LanguageChanger.h"

#include <cctype>

#include "localization/Localization.h"

namespace Stories::Localization {

using Vesk::Localization::Language;

namespace {
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The cast is needed because tolower is undefined for a negative char other than EOF,
        // which bytes above 127 can be where char is signed.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}
}  // namespace

LanguageChanger::LanguageChanger(Engine::Preferences& preferences, std::string systemLanguageName)
    : _preferences(&preferences), _systemLanguage(std::move(systemLanguageName)) {}

void LanguageChanger::Store(Language language) {
    Vesk::Common::LocalStorageProvider storage(_serializer, *_preferences);
    storage.SaveData(language, kLocaleKey);
    _preferences->Save();
}

Language LanguageChanger::CurrentLanguage() {
    if (!_preferences->HasKey(kLocaleKey)) {
        Language chosen = Vesk::Localization::Localization::DefaultLanguage();
        // The map is ordered by Language, so the first match follows that order and not the order
        // of the file. A system name "russian" matches an entry whose UniversalName() is "Russian"
        // and takes its Shortcut().
        for (const auto& [shortcut, info] :
             Vesk::Localization::Localization::SupportedLanguages()) {
            if (SameIgnoringCase(info.UniversalName(), _systemLanguage)) {
                chosen = info.Shortcut();
                break;
            }
        }
        Store(chosen);
    }
    Vesk::Common::LocalStorageProvider storage(_serializer, *_preferences);
    Language stored = storage.LoadData<Language>(kLocaleKey);
    // A number that is no language (a damaged preference) reads as the default.
    if (stored != Language::En && stored != Language::Ru) {
        return Vesk::Localization::Localization::DefaultLanguage();
    }
    return stored;
}

void LanguageChanger::SetCurrentLanguage(Language language) {
    Store(language);
}

}  // namespace Stories::Localization
