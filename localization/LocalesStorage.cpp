#include "localization/LocalesStorage.h"

#include <exception>
#include <regex>
#include <set>
#include <stdexcept>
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
    static const std::regex placeholder("\\{(.*?)\\}");
    std::set<std::string> distinct;
    for (auto it =
             std::sregex_iterator(localizedString.begin(), localizedString.end(), placeholder);
         it != std::sregex_iterator(); ++it) {
        distinct.insert(it->str());
    }
    return argsCount >= distinct.size();
}

}  // namespace Vesk::Localization
