#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "localization/CompositeFormat.h"

namespace Vesk::Localization {

// Locale key -> translated text.
using TranslationData = std::unordered_map<std::string, std::string>;

// The translation table. It works on the very map it is given (shared with whoever
// filled it), which only grows: AddTranslationData never overwrites a translation.
class LocalesStorage {
public:
    explicit LocalesStorage(std::shared_ptr<TranslationData> translationData);

    // Adds the pairs whose keys are not in the table yet.
    void AddTranslationData(const TranslationData& data);

    // The translation of `id`: empty text for an empty id; the id itself when the
    // table lacks it or maps it to empty text. With arguments, a translation whose
    // distinct placeholders are no more than the arguments is composite-formatted;
    // one with more is returned as it is. A formatting failure raises
    // std::invalid_argument "String \"<translation>\" can not be formatted", with the
    // FormatError nested as its cause.
    std::string TryGet(std::string_view id, std::span<const FormatArgument> args = {}) const;

    // Whether `argsCount` covers the distinct "{...}" placeholders of the text
    // (matched texts compared exactly, braces included: "{0}" twice counts once,
    // "{0}" and "{0:N2}" count twice). A placeholder runs from a '{' to the first
    // '}' after it and holds no line break. Linear in the length of the text.
    static bool IsArgsMatches(const std::string& localizedString, std::size_t argsCount);

    const TranslationData& Data() const { return *_data; }

private:
    std::shared_ptr<TranslationData> _data;
};

}  // namespace Vesk::Localization
