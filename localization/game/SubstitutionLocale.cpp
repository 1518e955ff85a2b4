/*
 * Builds the text of a phrase that may hold the player's name. Create picks the replacer once,
 * from the phrase alone, and SubstitutionLocale keeps it. Each Replace call works from that
 * original phrase, so calling it again picks up a changed name.
 */
#include "localization/game/SubstitutionLocale.h"

#include "framework/startup/ServiceViews.h"

namespace Stories::Localization {

std::unique_ptr<LocaleSubstitionReplacer> LocaleSubstitionReplacer::Create(std::string locale) {
    // Passed as a copy, since the default replacer below still needs the text when there is no
    // placeholder.
    auto byName = std::make_unique<LocaleNameReplacer>(locale);
    if (byName->IsMatch()) {
        return byName;
    }
    return std::make_unique<LocaleDefaultReplacer>(std::move(locale));
}

bool LocaleNameReplacer::IsMatch() const {
    return _phrase.find(kPlaceholder) != std::string::npos;
}

// With "Hi {name}!" and "Ann", the placeholder is found at 3, "Hi " and "Ann" are appended, and
// the search resumes at 3 + 6 = 9, leaving "!". Only the phrase is searched, so a name that itself
// contains {name} is not expanded again.
std::string ReplaceNamePlaceholders(std::string_view phrase, std::string_view name) {
    constexpr auto placeholder = LocaleNameReplacer::kPlaceholder;
    std::string out;
    out.reserve(phrase.size() + name.size());
    std::size_t from = 0;
    for (;;) {
        std::size_t at = phrase.find(placeholder, from);
        if (at == std::string_view::npos) {
            out.append(phrase.substr(from));
            return out;
        }
        out.append(phrase.substr(from, at - from));
        out.append(name);
        from = at + placeholder.size();
    }
}

std::optional<std::string> LocaleNameReplacer::Replace(Startup::ILogicServices& logic) const {
    const auto& name = logic.Logic().Data().Name.Value();
    std::string shown;
    if (name && !name->empty()) {
        shown = NameLocalizer(*name).Name()->Translation();
    } else {
        // A player who has not chosen a name yet still reads the phrase; the
        // configured name stands in, or nothing.
        const std::string& predefined = logic.Config().PredefinedName;
        if (!predefined.empty()) {
            shown = NameLocalizer(predefined).Name()->Translation();
        }
    }
    return ReplaceNamePlaceholders(_phrase, shown);
}

SubstitutionLocale::SubstitutionLocale(std::string locale)
    : _replacer(LocaleSubstitionReplacer::Create(std::move(locale))) {}

void SubstitutionLocale::Replace(Startup::ILogicServices& logic) {
    _translation = _replacer->Replace(logic);
}

}  // namespace Stories::Localization
