/*
 * Gathers the locale keys of a document together with where each is written, then looks them up in
 * the English and Russian locale files. CollectLocaleKeys builds the list of uses,
 * FindMissingLocaleKeys turns the failed lookups into errors that carry only a pointer, and
 * MissingLocaleKeys places those errors in the document's text and renders them as lines. The
 * pointers are built by hand here, so they must follow the document's layout exactly.
 */
#include "locale_keys.h"

#include "localization/game/LocaleFiles.h"
#include "platform/core/Files.h"
#include "platform/core/JsonReader.h"
#include "scheme/SchemeError.h"
#include "scheme/StoryBinder.h"

namespace StoriesTool {

using namespace Stories::Logic::Settings;
using Engine::EscapePointerSegment;

namespace {

// A template because the look groups are maps of different types; each needs only ids with Value()
// and items held by pointer with NameKey(). The group becomes a segment of the JSON pointer as it
// stands, unescaped.
template <class Map>
void AddLooks(std::vector<LocaleKeyUse>& out, const Map& items, const std::string& base,
              std::string_view group, const std::string& where) {
    for (const auto& [id, item] : items) {
        out.push_back({item->NameKey(),
                       base + "/player/look/" + std::string(group) + "/" +
                           EscapePointerSegment(id.Value()) + "/name",
                       where});
    }
}

}  // namespace

std::vector<LocaleKeyUse> CollectLocaleKeys(const GameSettings& settings) {
    std::vector<LocaleKeyUse> out;
    for (const auto& [id, story] : settings.StoriesData()) {
        // Ids are escaped before they join a pointer, since a slash inside one would otherwise
        // read as a further segment.
        const std::string base = "/stories/" + EscapePointerSegment(id.Value());
        const std::string where = "story \"" + id.Value() + "\": ";
        const auto& info = story->StoryInfo();
        out.push_back({info.StoryNameKey(), base + "/storydata/storyName", where});
        out.push_back({info.StoryDescriptionKey(), base + "/storydata/storyDescription", where});
        out.push_back({info.GenreKey(), base + "/storydata/genre", where});
        for (const auto& [characterId, character] : story->CharactersRecord().Characters()) {
            out.push_back({character.CharacterNameKey(),
                           base + "/characters/characters/" +
                               EscapePointerSegment(characterId.Value()) + "/name",
                           where});
        }
        const auto& look = story->PlayerRecord().Look();
        // The group strings are the document's spelling, which can differ from the accessor's:
        // Frame() is written under "frames".
        AddLooks(out, look.BodyColors(), base, "bodyColors", where);
        AddLooks(out, look.Hairs(), base, "hairs", where);
        AddLooks(out, look.HairColors(), base, "hairColors", where);
        AddLooks(out, look.EyeColors(), base, "eyeColors", where);
        AddLooks(out, look.EmotionCircle(), base, "emotionCircle", where);
        AddLooks(out, look.Frame(), base, "frames", where);
        for (const auto& [sceneKey, scene] : story->StoryRecord().Graph().Scenes()) {
            for (const GameNode& node : scene.Nodes()) {
                const GameNodeActionData* action = node.Action();
                if (action == nullptr) {
                    continue;
                }
                const std::string at = node.DocumentPointer() + "/action/";
                const std::string nodeWhere = Stories::Scheme::StoryBinder::Where(node);
                if (const auto* dialog = action->Dialog()) {
                    // The phrase key is itself the member name in the document, so the pointer
                    // ends in the escaped key and not in an index. The emotion paired with it
                    // plays no part here.
                    for (const auto& [phrase, emotion] : dialog->PhraseKeys()) {
                        out.push_back({std::string(phrase),
                                       at + "dialog/phrase/" + EscapePointerSegment(phrase),
                                       nodeWhere});
                    }
                }
                if (const auto* narration = action->Narration()) {
                    const auto keys = narration->TextKeys();
                    // Narration texts are addressed by position, counted from zero: the second one
                    // ends in "narration/text/1".
                    for (std::size_t i = 0; i < keys.size(); ++i) {
                        out.push_back({std::string(keys[i]),
                                       at + "narration/text/" + std::to_string(i), nodeWhere});
                    }
                }
                if (const auto* choices = action->Choices()) {
                    for (const auto& [phrase, emotion] : choices->PhraseKeys()) {
                        out.push_back({std::string(phrase),
                                       at + "choices/phrase/" + EscapePointerSegment(phrase),
                                       nodeWhere});
                    }
                    const auto& options = choices->ChoiceData();
                    // Options are an array of objects, so the index is followed by the member that
                    // holds the key: the first option gives "choices/choices/0/phrase".
                    for (std::size_t i = 0; i < options.size(); ++i) {
                        out.push_back({std::string(options[i].PhraseKey()),
                                       at + "choices/choices/" + std::to_string(i) + "/phrase",
                                       nodeWhere});
                    }
                }
            }
        }
    }
    return out;
}

LocaleKeyMisses FindMissingLocaleKeys(const std::vector<LocaleKeyUse>& uses,
                                      const std::filesystem::path& localesFolder) {
    using Stories::Localization::Language;
    LocaleKeyMisses result;
    // Each language is checked on its own, so a key absent from both files is reported twice, once
    // per file. A file that cannot be read or parsed adds one problem line and the loop goes on to
    // the next language.
    for (Language language : {Language::En, Language::Ru}) {
        const std::string name = std::string(Stories::Localization::LanguageName(language));
        const auto file = localesFolder / (name + ".json");
        auto text = Engine::ReadFile(file);
        if (!text) {
            result.fileProblems.push_back(file.string() + ": the locale file of " + name +
                                          " cannot be read");
            continue;
        }
        std::shared_ptr<Stories::Localization::TranslationData> locales;
        try {
            locales = Stories::Localization::ReadLocaleFile(*text, file.string());
        } catch (const Engine::JsonError& e) {
            result.fileProblems.push_back(e.what());
            continue;
        }
        // Uses are not merged by key: a key written in three places and missing gives three
        // errors, each with its own pointer.
        for (const auto& use : uses) {
            auto it = locales->find(use.key);
            // A key that is present with an empty text counts as missing too.
            if (it == locales->end() || it->second.empty()) {
                result.missing.emplace_back(use.where + "the locale key \"" + use.key +
                                                "\" has no text in " + file.filename().string(),
                                            use.pointer);
            }
        }
    }
    return result;
}

std::vector<std::string> MissingLocaleKeys(const std::vector<LocaleKeyUse>& uses,
                                           const std::filesystem::path& localesFolder,
                                           const std::function<std::string_view()>& documentText,
                                           const std::string& sourceName) {
    auto found = FindMissingLocaleKeys(uses, localesFolder);
    // Only fileProblems is moved out; found.missing stays intact for the reference below. File
    // problems therefore come first in the result.
    std::vector<std::string> lines = std::move(found.fileProblems);
    auto& errors = found.missing;
    // The document's text is asked for only when there is something to locate. The whole list is
    // placed in one call, so the text is fetched once however many keys are missing.
    if (!errors.empty()) {
        Stories::Scheme::SchemeError::LocateAll(errors, documentText());
    }
    for (auto& error : errors) {
        // The source must be set before what() is read, so that the line names the document.
        error.SetSource(sourceName);
        lines.push_back(error.what());
    }
    return lines;
}

}  // namespace StoriesTool
