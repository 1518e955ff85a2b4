#include "localization/LocalesStorage.h"

#include <exception>
#include <set>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace Vesk::Localization {

LocalesStorage::LocalesStorage(std::shared_ptr<TranslationData> translationData)
    : _data(translationData ? std::move(translationData) : std::make_shared<TranslationData>()) {}

void LocalesStorage::AddTranslationData(const TranslationData& data) {
    for (const auto& [key, text] : data) {
        _data->try_emplace(key, text);
    }
}

std::string LocalesStorage::TryGet(std::string_view id,
                                   std::span<const FormatArgument> args) const {
    if (id.empty()) {
        return {};
    }
    auto found = _data->find(std::string(id));
    if (found == _data->end() || found->second.empty()) {
        return std::string(id);
    }
    const std::string& translation = found->second;
    if (!args.empty() && IsArgsMatches(translation, args.size())) {
        try {
            return FormatComposite(translation, args);
        } catch (const FormatError&) {
            std::throw_with_nested(
                std::invalid_argument("String \"" + translation + "\" can not be formatted"));
        }
    }
    return translation;
}

bool LocalesStorage::IsArgsMatches(const std::string& localizedString, std::size_t argsCount) {
    // The placeholders are the leftmost-shortest matches of "{(.*?)}" with '.' as in
    // ECMAScript (any character but a line break), found left to right without
    // overlap. A single scan finds the same ones: from a '{', the match ends at the
    // first '}'; a line break before it fails this '{' and every '{' up to the break
    // alike, so the search goes on after the break.
    std::set<std::string_view> distinct;
    const std::string_view text = localizedString;
    std::size_t i = text.find('{');
    while (i != std::string_view::npos) {
        std::size_t stop = text.find_first_of("}\n\r", i + 1);
        if (stop == std::string_view::npos) {
            break;
        }
        if (text[stop] == '}') {
            distinct.insert(text.substr(i, stop - i + 1));
        }
        i = text.find('{', stop + 1);
    }
    return argsCount >= distinct.size();
}

}  // namespace Vesk::Localization
