/*
 * Reads logo pictures for each language from a JSON text and looks them up by key. Parse accepts a
 * single table, "logos", that leads from key to language name to picture path; a malformed
 * structure raises, while an unknown language or a missing picture is logged and skipped.
 * GetLocalizedSprite asks for the current language on every call, so a change of language takes
 * effect at the next lookup without parsing again.
 */
#include "resources/UIResourcesLocalized.h"

#include "localization/Localization.h"
#include "platform/core/JsonReader.h"
#include "platform/core/Log.h"

namespace Stories::Resources {

using Engine::JsonCursor;
using Vesk::Localization::Language;

// These names are also the keys expected in the JSON, so changing one changes which files can be
// read.
const char* LanguageName(Language language) {
    switch (language) {
        case Language::En:
            return "En";
        case Language::Ru:
            return "Ru";
    }
    return "Unknown";
}

namespace {
// The match is exact, so "En" is found but "en" is not. A new language has to join this list as
// well as the switch in LanguageName.
std::optional<Language> LanguageFromName(std::string_view name) {
    for (Language l : {Language::En, Language::Ru}) {
        if (name == LanguageName(l)) {
            return l;
        }
    }
    return std::nullopt;
}

// Logs a fault at `at` and goes on.
void Report(const JsonCursor& at, const std::string& reason) {
    try {
        at.Fail(reason);
    } catch (const std::exception& e) {
        Engine::Log::Error(e.what());
    }
}
}  // namespace

std::shared_ptr<UIResourcesLocalized> UIResourcesLocalized::Parse(std::string_view text,
                                                                  const std::string& origin,
                                                                  const SpriteLoader& sprites) {
    Engine::JsonLimits limits;
    limits.maxBytes = UIResourceLimits::MaxBytes;
    limits.maxDepth = 8;
    Engine::JsonDocument document = Engine::JsonDocument::Parse(text, origin, limits);
    JsonCursor root(document.root, document.Source());
    auto out = std::make_shared<UIResourcesLocalized>();
    root.ForEachMember([&](const JsonCursor& member) {
        if (member.Key() != "logos") {
            member.Fail("unknown table \"" + std::string(member.Key()) + "\"");
        }
        if (member.Object().size() > UIResourceLimits::MaxEntries) {
            member.Fail("more than " + std::to_string(UIResourceLimits::MaxEntries) + " entries");
        }
        member.ForEachMember([&](const JsonCursor& logo) {
            std::string key(logo.Key());
            if (key.empty() || key.size() > UIResourceLimits::MaxKeyBytes) {
                logo.Fail("a key of 1 to " + std::to_string(UIResourceLimits::MaxKeyBytes) +
                          " bytes");
            }
            // The entry is created before its pictures are read. A key whose pictures all fail
            // therefore stays as an empty dictionary, and its lookup logs a missing language, not
            // a missing key.
            LocalizedSpriteDictionary& pictures = out->_logos[key];
            logo.ForEachMember([&](const JsonCursor& entry) {
                const std::string& path = entry.String();
                // The language is settled first, so no picture is loaded for an entry that will be
                // skipped.
                auto language = LanguageFromName(entry.Key());
                if (!language) {
                    Report(entry, "unknown language \"" + std::string(entry.Key()) +
                                      "\" (expected En or Ru)");
                    return;
                }
                SpritePtr sprite = sprites ? sprites(path) : nullptr;
                if (!sprite) {
                    Report(entry, "no picture \"" + path + "\" in the bundled data");
                    return;
                }
                pictures[*language] = std::move(sprite);
            });
        });
    });
    return out;
}

Vesk::Localization::SpriteHandle UIResourcesLocalized::GetLocalizedSprite(
    const std::string& key) const {
    auto it = _logos.find(key);
    if (it == _logos.end()) {
        Engine::Log::Error("No sprite dictionary for icon " + key);
        return nullptr;
    }
    Language language = Vesk::Localization::Localization::CurrentLanguage();
    auto picture = it->second.find(language);
    // There is no fallback to another language: a logo given only for "Ru" yields null while "En"
    // is current.
    if (picture == it->second.end()) {
        Engine::Log::Error(std::string("No sprite for icon ") + LanguageName(language));
        return nullptr;
    }
    return picture->second;
}

}  // namespace Stories::Resources
