#pragma once

// A phrase with the player's name put in place of each {name} placeholder.
// Dialog and choice view models translate a key, wrap the text in a
// SubstitutionLocale and call Replace once when they are set up.

#include <memory>
#include <optional>
#include <string>

#include "localization/LocaleString.h"

namespace Stories::Startup {
class ILogicServices;
}

namespace Stories::Localization {

class LocaleSubstitionReplacer {
public:
    virtual ~LocaleSubstitionReplacer() = default;
    virtual bool IsMatch() const = 0;
    // The phrase for the logic's current state; none when there is nothing to show.
    virtual std::optional<std::string> Replace(Startup::ILogicServices& logic) const = 0;

    // A name replacer when the phrase holds {name}, else one that leaves it as is.
    static std::unique_ptr<LocaleSubstitionReplacer> Create(std::string locale);

    // A player's name looked up as a locale key: a name that is a key shows its
    // translation, any other name shows itself.
    class NameLocalizer : public Vesk::Localization::LocalesDictionary {
    public:
        explicit NameLocalizer(std::string name) : _name(std::move(name)) {}
        std::shared_ptr<const Vesk::Localization::ILocaleString> Name() const {
            return Create(_name);
        }

    private:
        std::string _name;
    };

protected:
    explicit LocaleSubstitionReplacer(std::string phrase) : _phrase(std::move(phrase)) {}
    std::string _phrase;
};

// Puts the player's name in place of every {name}. When the player has no name
// the configuration's predefined name stands in, and when that is empty too the
// placeholder gives nothing; the rest of the phrase is kept either way.
class LocaleNameReplacer final : public LocaleSubstitionReplacer {
public:
    explicit LocaleNameReplacer(std::string phrase) : LocaleSubstitionReplacer(std::move(phrase)) {}
    bool IsMatch() const override;
    std::optional<std::string> Replace(Startup::ILogicServices& logic) const override;

    static constexpr std::string_view kPlaceholder = "{name}";
};

class LocaleDefaultReplacer final : public LocaleSubstitionReplacer {
public:
    explicit LocaleDefaultReplacer(std::string phrase)
        : LocaleSubstitionReplacer(std::move(phrase)) {}
    bool IsMatch() const override { return true; }
    std::optional<std::string> Replace(Startup::ILogicServices&) const override { return _phrase; }
};

// Every {name} of `phrase` replaced by `name` (one pass, linear).
std::string ReplaceNamePlaceholders(std::string_view phrase, std::string_view name);

class SubstitutionLocale final : public Vesk::Localization::ILocaleString {
public:
    // `locale` is an already translated text.
    explicit SubstitutionLocale(std::string locale);

    // Sets Translation for the logic's current state (the player's name).
    void Replace(Startup::ILogicServices& logic);
    // Empty until Replace has run.
    std::string Translation() const override { return _translation.value_or(std::string()); }
    // Whether the last Replace gave any text at all.
    bool HasTranslation() const { return _translation.has_value(); }

private:
    std::unique_ptr<LocaleSubstitionReplacer> _replacer;
    std::optional<std::string> _translation;
};

}  // namespace Stories::Localization
