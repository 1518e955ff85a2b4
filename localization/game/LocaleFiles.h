#pragma once

// The two data files of localization: the languages file (which languages the
// game knows, with their names and input ranges) and one locale file per
// language (locale key -> translated text). Both are JSON; a fault names its
// file, line, column and JSON pointer.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "localization/Language.h"
#include "localization/LocalesStorage.h"

namespace Stories::Localization {

using Vesk::Localization::Language;
using Vesk::Localization::TranslationData;

// The resource paths: "Locales/languages", and "Locales/" + the language's name.
inline constexpr std::string_view kLanguagesPath = "Locales/languages";
inline constexpr std::string_view kLocalesPrefix = "Locales/";

// Bounds no honest file reaches. Either file is read in time and memory in
// proportion to its size; these keep a damaged one from costing more than that.
struct LocaleFileLimits {
    static constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;
    static constexpr std::size_t kMaxKeyBytes = 4096;
    static constexpr std::size_t kMaxTranslationBytes = 64 * 1024;
    static constexpr std::size_t kMaxLanguages = 256;
};

// One element of the languages file.
struct RawLangInfo {
    std::string Name;         // "name": as the platform names system languages
    std::string Shortcut;     // "shortcut": "En", "Ru" (any case)
    std::string Native;       // "native"
    std::string InputRanges;  // "inputRanges"
    std::string Place;        // "file:line:column (at /pointer)" of the element, for messages
};

// "En" and "Ru" in any letter case; nothing for any other text.
std::optional<Language> ParseLanguage(std::string_view text);
// "En", "Ru".
std::string_view LanguageName(Language language);
// The path of a language's locale file: "Locales/En".
std::string LocalePath(Language language);

// Reads the languages file: a JSON array of objects with the four text keys.
// Throws Engine::JsonError ("file:line:col: reason (at /pointer)") for a text
// that is not JSON, not an array of such objects, or past the limits.
std::vector<RawLangInfo> ReadLanguagesFile(std::string_view text, std::string_view source);

// Fills the supported languages from the file's elements, in order. An element
// whose shortcut names no language is skipped with a warning naming its place.
// Two elements of one language, or input ranges that do not read, throw
// std::invalid_argument naming the element's place.
void FillSupportedLanguages(const std::vector<RawLangInfo>& languages);

// Reads a locale file: one JSON object of text members. A key given twice keeps
// its last translation. Throws Engine::JsonError with the place for a text that
// is not JSON, a member that is no text, or a value past the limits.
std::shared_ptr<TranslationData> ReadLocaleFile(std::string_view text, std::string_view source);

}  // namespace Stories::Localization
