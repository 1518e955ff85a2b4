/*
 * Turns the two JSON texts into data: the languages array into raw elements with their places,
 * those elements into the map of supported languages, and a locale object into a translation map.
 * Reading the languages and filling the map are separate steps, so a fault in the JSON surfaces as
 * JsonError before the map is touched. Repeated languages and unreadable input ranges surface
 * later, from the fill, as std::invalid_argument. That is why each raw element carries its place:
 * the parsed document is gone by then.
 */
#include "localization/game/LocaleFiles.h"

#include <cctype>
#include <stdexcept>

#include "localization/Localization.h"
#include "platform/core/JsonReader.h"
#include "platform/core/Log.h"

namespace Stories::Localization {

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // Equal lengths are also what lets the loop index b by the size of a.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// "file:line:column (at /i)" of each element of the array at the root, found in
// one walk over the text.
std::vector<std::string> PlacesOfItems(const Engine::JsonDocument& document, std::size_t count) {
    std::vector<std::string> pointers;
    pointers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        pointers.push_back("/" + std::to_string(i));
    }
    // The views borrow the characters of `pointers`, so they are taken only once that vector is
    // full; moving its short strings afterwards could leave them dangling.
    std::vector<std::string_view> views(pointers.begin(), pointers.end());
    auto offsets = Engine::FindPointerOffsets(document.text, views);
    auto positions = Engine::PositionsOfOffsets(document.text, offsets);
    std::vector<std::string> places;
    places.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string place = document.name;
        if (offsets[i] != std::string_view::npos) {
            place +=
                ":" + std::to_string(positions[i].line) + ":" + std::to_string(positions[i].column);
        }
        places.push_back(place + " (at " + pointers[i] + ")");
    }
    return places;
}

Engine::JsonDocument ParseDocument(std::string_view text, std::string_view source) {
    Engine::JsonLimits limits;
    // The size limit, 16,777,216 bytes, is handed to the parser; the other limits keep the
    // defaults of JsonLimits.
    limits.maxBytes = LocaleFileLimits::kMaxFileBytes;
    return Engine::JsonDocument::Parse(text, std::string(source), limits);
}

const std::string& BoundedText(const Engine::JsonCursor& at, std::size_t maxBytes,
                               std::string_view what) {
    const std::string& value = at.String();
    // The limit counts bytes, not characters, and a text of exactly maxBytes passes. A Cyrillic
    // letter takes two bytes in UTF-8, so 4096 bytes hold 2048 of them.
    if (value.size() > maxBytes) {
        at.Fail(std::string(what) + " is longer than " + std::to_string(maxBytes) + " bytes");
    }
    return value;
}

}  // namespace

std::optional<Language> ParseLanguage(std::string_view text) {
    if (EqualsIgnoringCase(text, "En")) {
        return Language::En;
    }
    if (EqualsIgnoringCase(text, "Ru")) {
        return Language::Ru;
    }
    return std::nullopt;
}

std::string_view LanguageName(Language language) {
    switch (language) {
        case Language::En:
            return "En";
        case Language::Ru:
            return "Ru";
    }
    // Reached by a value with no case above, such as one cast from a number. It gets En's name, so
    // LocalePath still yields the path of an En file.
    return "En";
}

std::string LocalePath(Language language) {
    return std::string(kLocalesPrefix) + std::string(LanguageName(language));
}

std::vector<RawLangInfo> ReadLanguagesFile(std::string_view text, std::string_view source) {
    Engine::JsonDocument document = ParseDocument(text, source);
    Engine::JsonCursor root(document.root, document.Source());
    std::vector<RawLangInfo> out;
    const auto& items = root.Array();
    // Checked before any element is visited, so an overlong array is refused without building its
    // entries: 256 languages pass, 257 fail.
    if (items.size() > LocaleFileLimits::kMaxLanguages) {
        root.Fail("more than " + std::to_string(LocaleFileLimits::kMaxLanguages) + " languages");
    }
    root.ForEachItem([&](const Engine::JsonCursor& item) {
        RawLangInfo info;
        item.ForEachMember(
            [&](const Engine::JsonCursor& member) {
                std::string_view key = member.Key();
                constexpr std::size_t kMax = LocaleFileLimits::kMaxKeyBytes;
                if (key == "name") {
                    info.Name = BoundedText(member, kMax, "the name");
                } else if (key == "shortcut") {
                    info.Shortcut = BoundedText(member, kMax, "the shortcut");
                } else if (key == "native") {
                    info.Native = BoundedText(member, kMax, "the native name");
                } else if (key == "inputRanges") {
                    info.InputRanges = BoundedText(member, kMax, "the input ranges");
                }
            },
            {"name", "shortcut", "native", "inputRanges"});
        out.push_back(std::move(info));
    });
    // Each array element has added one entry to `out`, in order, so out[i] is the element at "/i".
    // The places are found together after the loop because a search per element would walk the
    // text again each time.
    auto places = PlacesOfItems(document, out.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i].Place = std::move(places[i]);
    }
    return out;
}

void FillSupportedLanguages(const std::vector<RawLangInfo>& languages) {
    using Vesk::Localization::LanguageInfo;
    // This is the process-wide map, and the fill adds to what it already holds, so a caller that
    // reloads must clear it first. An exception below leaves the elements before the faulty one in
    // the map.
    auto& supported = Vesk::Localization::Localization::SupportedLanguages();
    for (const auto& raw : languages) {
        auto shortcut = ParseLanguage(raw.Shortcut);
        if (!shortcut) {
            Engine::Log::Warning(raw.Place + ": the language \"" + raw.Shortcut +
                                 "\" is not one the game knows (En, Ru); it is skipped");
            continue;
        }
        // The parsed language is compared, not the text, so "ru" and "RU" clash. Without this
        // check emplace would silently keep the first element.
        if (supported.count(*shortcut) != 0) {
            throw std::invalid_argument(raw.Place + ": the language " +
                                        std::string(LanguageName(*shortcut)) +
                                        " is given a second time");
        }
        // Whatever std::exception building the LanguageInfo raises is rethrown with the element's
        // place in front and its own reason at the end.
        try {
            supported.emplace(*shortcut,
                              LanguageInfo(*shortcut, raw.Name, raw.Native, raw.InputRanges));
        } catch (const std::exception& e) {
            throw std::invalid_argument(raw.Place + ": the input ranges \"" + raw.InputRanges +
                                        "\" do not read: " + e.what());
        }
    }
}

std::shared_ptr<TranslationData> ReadLocaleFile(std::string_view text, std::string_view source) {
    Engine::JsonDocument document = ParseDocument(text, source);
    Engine::JsonCursor root(document.root, document.Source());
    auto out = std::make_shared<TranslationData>();
    // Room for every member is set aside at once, which spares the map from rehashing as it fills.
    out->reserve(root.Object().size());
    // The map is written through operator[] and assignment, so a repeated key takes the later
    // text; emplace would keep the earlier one.
    root.ForEachMember([&](const Engine::JsonCursor& member) {
        std::string_view key = member.Key();
        // Keys need their own check because BoundedText measures only the member's value.
        if (key.size() > LocaleFileLimits::kMaxKeyBytes) {
            member.Fail("the key is longer than " + std::to_string(LocaleFileLimits::kMaxKeyBytes) +
                        " bytes");
        }
        (*out)[std::string(key)] =
            BoundedText(member, LocaleFileLimits::kMaxTranslationBytes, "the translation");
    });
    return out;
}

}  // namespace Stories::Localization
