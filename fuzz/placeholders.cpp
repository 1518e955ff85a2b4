// The placeholder check of a translation, against the rule written as a regular
// expression (on short texts, where the expression's matcher has stack enough).

#include <regex>
#include <set>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "localization/LocalesStorage.h"

namespace {

std::size_t DistinctByRegex(const std::string& text) {
    static const std::regex placeholder("\\{(.*?)\\}");
    std::set<std::string> distinct;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder);
         it != std::sregex_iterator(); ++it) {
        distinct.insert(it->str());
    }
    return distinct.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Vesk::Localization::LocalesStorage;
    std::string text(StoriesFuzz::Text(data, size));
    if (text.size() > 512) {
        LocalesStorage::IsArgsMatches(text, 0);
        LocalesStorage::IsArgsMatches(text, 3);
        return 0;
    }
    std::size_t expected = DistinctByRegex(text);
    if (!LocalesStorage::IsArgsMatches(text, expected) ||
        (expected > 0 && LocalesStorage::IsArgsMatches(text, expected - 1))) {
        StoriesFuzz::Broken("the placeholder count differs from the rule's");
    }
    return 0;
}
