/*
 * Chooses the language a run starts in and reads a locale file into a translation map. Deserialize
 * builds the path, SetLanguageAsset decides which files are tried and in what order, and TryRead
 * handles one file, returning true only when it has replaced the map. The override is looked at on
 * each StartLanguage call, so it has to be set before the load it should affect.
 */
#include "localization/game/LocaleDeserializer.h"

#include "localization/Localization.h"
#include "platform/core/JsonReader.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"

namespace Stories::Localization {

namespace {
std::optional<Language> g_override;
}

bool LocaleDeserializer::SimpleDeserializer::TryRead(const std::string& langPath,
                                                     bool reportMissing) {
    std::optional<std::string> text = _load(langPath);
    if (!text) {
        if (reportMissing) {
            Engine::Log::Error(
                "No locale at path: " + langPath + ".\nDefine default " +
                std::string(LanguageName(Vesk::Localization::Localization::DefaultLanguage())));
        }
        return false;
    }
    try {
        // The new map is assigned only once the whole file has been read, so a failure halfway
        // leaves _locales as it was.
        _locales = ReadLocaleFile(*text, langPath);
        return true;
    } catch (const Engine::JsonError& e) {
        Engine::Log::Error(std::string("The locale file does not read: ") + e.what());
        return false;
    }
}

void LocaleDeserializer::SimpleDeserializer::SetLanguageAsset(const std::string& langPath) {
    const std::string defaultPath = LocalePath(Vesk::Localization::Localization::DefaultLanguage());
    // For En both paths are "Locales/En", so a failed first attempt ends here instead of reading
    // the same file again.
    if (TryRead(langPath, true) || langPath == defaultPath) {
        return;
    }
    // A missing file is not reported inside this call because the message below names it; a file
    // that does not parse is still logged there with its reason.
    if (!TryRead(defaultPath, false)) {
        Engine::Log::Error("No locale at path: " + defaultPath +
                           " either; every text shows its key");
        _locales = std::make_shared<TranslationData>();
    }
}

void LocaleDeserializer::SimpleDeserializer::Deserialize(Language language) {
    SetLanguageAsset(std::string(kPathPrefix) + std::string(LanguageName(language)));
}

std::unique_ptr<IDeserializer> LocaleDeserializer::Create(TextLoader load) {
    return std::make_unique<SimpleDeserializer>(std::move(load));
}

Language LanguageForSystem(std::string_view systemLanguageName) {
    // The comparison is exact, letter case included: "russian" gives En.
    return systemLanguageName == "Russian" ? Language::Ru : Language::En;
}

void SetLanguageOverride(std::optional<Language> language) {
    g_override = language;
}

std::optional<Language> LanguageOverride() {
    return g_override;
}

Language StartLanguage() {
    if (g_override) {
        return *g_override;
    }
    return LanguageForSystem(Engine::SystemLanguage());
}

std::optional<Language> ParseLanguageOption(std::string_view text) {
    return ParseLanguage(text);
}

}  // namespace Stories::Localization
