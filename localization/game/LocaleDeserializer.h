#pragma once

// Reading the locale file of a language, with the fall-back to the default
// language's file when it is missing or does not read.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "localization/game/LocaleFiles.h"

namespace Stories::Localization {

// The text of a resource of the bundled data by its path without extension
// ("Locales/En"), or none when there is no such resource.
using TextLoader = std::function<std::optional<std::string>(std::string_view path)>;

class IDeserializer {
public:
    virtual ~IDeserializer() = default;
    // Reads the locale file of `language` into Locales().
    virtual void Deserialize(Language language) = 0;
    virtual const std::shared_ptr<TranslationData>& Locales() const = 0;
};

struct LocaleDeserializer {
    class SimpleDeserializer final : public IDeserializer {
    public:
        explicit SimpleDeserializer(TextLoader load) : _load(std::move(load)) {}

        // Reads "Locales/<language>". A file that is missing logs "No locale at
        // path: <path>.\nDefine default En" and the default language's file is
        // read in its place; one that does not read (a syntax error, a member that
        // is no text) logs the error with its place and falls back the same way.
        // When the default's file fails too, Locales stays empty (every text then
        // shows its key).
        void Deserialize(Language language) override;
        void SetLanguageAsset(const std::string& langPath);
        const std::shared_ptr<TranslationData>& Locales() const override { return _locales; }

        static constexpr std::string_view kPathPrefix = kLocalesPrefix;

    private:
        // True when the file was read.
        bool TryRead(const std::string& langPath, bool reportMissing);

        TextLoader _load;
        std::shared_ptr<TranslationData> _locales = std::make_shared<TranslationData>();
    };

    static std::unique_ptr<IDeserializer> Create(TextLoader load);
};

// The language of a run: Ru when the system language is Russian, En for every
// other one.
Language LanguageForSystem(std::string_view systemLanguageName);

// A language chosen for this run (the --lang option or STORIES_LANG), in place of
// the system's. Empty: the system decides again.
void SetLanguageOverride(std::optional<Language> language);
std::optional<Language> LanguageOverride();
// The language this run starts in: the override, else the system's.
Language StartLanguage();

// "en" and "ru" (any case) for the --lang option; none for anything else.
std::optional<Language> ParseLanguageOption(std::string_view text);

}  // namespace Stories::Localization
