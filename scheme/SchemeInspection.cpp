/*
 * Walks the graph of each story, gathers what is wrong with it as text and as error objects, and
 * can also write a reached node out as JSON. Validation runs from ValidateGameSettings through
 * Validate to CheckStory, once per story. Errors flow into one ErrorList shared by the stories,
 * warnings into a plain vector beside it, and summaries of stories without errors straight into
 * the result. Errors get their place in the text only in Finish(), which has to run after the last
 * story. DescribeNode and FormatSummary stand apart from this and only format what they are given.
 */
#include "scheme/SchemeInspection.h"

#include <functional>
#include <set>
#include <stdexcept>
#include <unordered_set>

#include "platform/core/JsonWriter.h"
#include "scheme/SchemeError.h"
#include "scheme/StoryBinder.h"

namespace Stories::Scheme {

using namespace Logic::Settings;

namespace {

// Collects the problems of a document (each once) and gives them their places at
// the end, all in one walk over the text: a document with many problems would
// otherwise be walked once per problem.
class ErrorList {
public:
    // `text` gives the document's text, asked for only when there are problems.
    ErrorList(std::vector<std::string>& out, std::vector<SchemeError>& placed,
              std::function<std::string_view()> text, const std::string& source)
        : _out(out), _placed(placed), _text(std::move(text)), _source(source) {}

    void Add(SchemeError error) {
        // The same reason at the same pointer is the same line once placed.
        if (_seen.insert(error.Pointer() + '\n' + error.Reason()).second) {
            // Moved only after the key was built from it. A repeat is dropped and leaves Count()
            // unchanged.
            _errors.push_back(std::move(error));
        }
    }
    std::size_t Count() const { return _errors.size(); }

    void Finish() {
        if (_errors.empty()) {
            return;  // the text is not walked for nothing
        }
        SchemeError::LocateAll(_errors, _text());
        for (SchemeError& error : _errors) {
            // SetSource() rebuilds the message, so it comes before what() is copied out; the move
            // into _placed comes last because it takes the error's contents away.
            error.SetSource(_source);
            _out.push_back(error.what());
            _placed.push_back(std::move(error));
        }
        // The errors left here are moved-from shells, so they must not be placed again. _seen is
        // kept, and a problem already reported stays refused.
        _errors.clear();
    }

private:
    // The two output lists and the source name belong to the caller and must outlive this object.
    std::vector<std::string>& _out;
    std::vector<SchemeError>& _placed;
    std::function<std::string_view()> _text;
    const std::string& _source;
    std::unordered_set<std::string> _seen;
    std::vector<SchemeError> _errors;
};

// What a node's action asks that the game can only step over: a narration with
// nothing to tell (an error: the node passes at once, with an error logged), and a
// speaker who does not stand on the node's stage (a warning: the phrase shows
// without the speaking animation, as an off-stage voice may).
void CheckAction(const GameNode& node, ErrorList& errors, std::vector<SchemeError>& warnings) {
    const GameNodeActionData* action = node.Action();
    if (action == nullptr) {
        return;
    }
    const std::string at = node.DocumentPointer() + "/action/";
    if (const auto* narration = action->Narration()) {
        if (narration->TextKeys().empty()) {
            errors.Add(SchemeError(StoryBinder::Where(node) +
                                       "the narration has no texts: the game would pass the "
                                       "node without showing anything",
                                   at + "narration"));
        }
        // A narration names no speaker, so the stage check below does not concern it.
        return;
    }
    const Logic::Data::CharacterId* speaker = nullptr;
    std::string speakerAt = at;
    if (const auto* dialog = action->Dialog()) {
        speaker = &dialog->Character();
        speakerAt += "dialog/character";
    } else if (const auto* choices = action->Choices()) {
        speaker = &choices->Character();
        speakerAt += "choices/character";
    }
    // Neither a dialog nor choices, or one whose character is left empty: nobody has to stand on
    // the stage.
    if (speaker == nullptr || speaker->Value().empty()) {
        return;
    }
    // Resolving the characters can itself throw. That becomes an error of the document, and the
    // checks go on with the next node.
    try {
        if (!StoryBinder::ResolveCharacters(node, false, true).Contains(*speaker)) {
            warnings.emplace_back(StoryBinder::Where(node) + "the speaker \"" + speaker->Value() +
                                      "\" is not among the node's characters: the phrase would "
                                      "be shown without the speaking animation",
                                  speakerAt);
        }
    } catch (SchemeError& e) {
        errors.Add(std::move(e));
    }
}

void CheckStory(StoryGameSettings& story, const GameNodeTransitionCreator& transitions,
                ErrorList& errors, std::vector<SchemeError>& warnings, ValidationResult& result) {
    // The list already holds the errors of earlier stories, so only growth counts: 3 before and 3
    // after means this story added none.
    const std::size_t before = errors.Count();
    Story& graph = story.StoryRecord().Graph();
    try {
        // Called for what it throws. Without an entry the story gets no further checks and no
        // summary.
        graph.GetEntry();
    } catch (SchemeError& e) {
        errors.Add(std::move(e));
        return;
    }

    StorySummary summary;
    summary.id = story.Id();
    summary.scenes = graph.Scenes().Size();
    summary.characters = story.Characters().Characters().Size();
    std::set<std::string> unboundLinks;  // pointers of links reported already
    // Nodes with a scene of their own. GetAllCharacters() does not step into such a node from
    // another one, so each needs a walk of its own below.
    std::vector<const GameNode*> sceneStarts;
    for (const auto& [key, scene] : graph.Scenes()) {
        for (const GameNode& node : scene.Nodes()) {
            ++summary.nodes;
            summary.links += node.Links().size();
            if (!node.Scene().IsUndefined()) {
                sceneStarts.push_back(&node);
            }
            CheckAction(node, errors, warnings);
            for (std::size_t i = 0; i < node.Links().size(); ++i) {
                const GameNodeLink& link = node.Links()[i];
                // Made only for a problem: most links have none.
                auto linkPointer = [&] {
                    return node.DocumentPointer() + "/links/" + std::to_string(i);
                };
                if (!link.Node()) {
                    // Has to be spelt just as GetAllCharacters() spells the pointer of a link
                    // without a target, since the two are compared as strings below. The second
                    // link of a node gives "<node pointer>/links/1/node".
                    unboundLinks.insert(linkPointer() + "/node");
                    errors.Add(SchemeError(StoryBinder::Where(node) + "the link to \"" +
                                               link.NodeId() + "\" names no node of the story",
                                           linkPointer() + "/node"));
                }
                // The transition is created only to learn whether its type and value are accepted,
                // then dropped. Catching std::exception also turns failures other than SchemeError
                // into a reported problem instead of ending the validation.
                try {
                    (void)transitions.Create(link.TransitionType(), link.TransitionValue());
                } catch (const std::exception& e) {
                    // The pointer goes as deep as the document allows: a type "fade" ends in
                    // "/transition/fade", while an empty type has no key to name and ends in
                    // "/transition".
                    errors.Add(SchemeError(StoryBinder::Where(node) +
                                               "the transition of the link to \"" + link.NodeId() +
                                               "\": " + e.what(),
                                           link.TransitionType().empty()
                                               ? linkPointer() + "/transition"
                                               : linkPointer() + "/transition/" +
                                                     EscapePointerSegment(link.TransitionType())));
                }
            }
        }
    }
    // The characters each scene will show, as scene loading collects them. A link
    // without a target stops that walk; those links are reported above already.
    for (const GameNode* start : sceneStarts) {
        // The collected set is thrown away; the walk is run for its errors. It ends at the first
        // throw, so one start adds at most one error.
        try {
            (void)start->GetAllCharacters();
        } catch (SchemeError& e) {
            // The walk words its error differently from the one added above, so ErrorList would
            // not take it for a repeat. Comparing pointers keeps one bad link from being reported
            // twice.
            if (!unboundLinks.contains(e.Pointer())) {
                errors.Add(std::move(e));
            }
        }
    }
    // Warnings do not count here: a story that has only warnings is still listed as valid.
    if (errors.Count() == before) {
        result.valid.push_back(std::move(summary));
    }
}

void WriteAnimParameters(Engine::JsonWriter& w, const AnimParameters& part) {
    w.BeginObject();
    w.Key("name").String(part.Name());
    w.Key("playType").String(EnumText(part.PlayType()));
    w.Key("mixTime").Double(part.MixTime());
    w.Key("start").Int(part.Min());
    w.Key("finish").Int(part.Max());
    w.EndObject();
}

// Writes the same keys for each variant, with null where there are no animations or a part is not
// set, so a reader need not test whether a key exists.
void WriteVariant(Engine::JsonWriter& w, const VariantCharacterData& variant) {
    w.BeginObject();
    w.Key("position").String(EnumText(variant.Position()));
    w.Key("direction").String(EnumText(variant.Direction()));
    w.Key("animations");
    if (const auto* animations = variant.Animations()) {
        w.BeginObject();
        for (std::string_view key : CharacterAnimations::PartKeys) {
            w.Key(key);
            // Part() has to know each key in PartKeys, because its result is dereferenced at once.
            // The part found there may still be empty and is then written as null.
            const auto& part = *animations->Part(key);
            if (part) {
                WriteAnimParameters(w, *part);
            } else {
                w.Null();
            }
        }
        w.EndObject();
    } else {
        w.Null();
    }
    w.EndObject();
}

}  // namespace

namespace {

// Shared by both public overloads, which differ only in how they supply the text. The function is
// handed on to ErrorList and called from Finish() alone, so the text is not asked for until an
// error needs a place.
ValidationResult Validate(GameSettings& settings, std::function<std::string_view()> documentText,
                          const std::string& sourceName,
                          const GameNodeTransitionCreator& transitions) {
    ValidationResult result;
    ErrorList errors(result.errors, result.problems, std::move(documentText), sourceName);
    std::vector<SchemeError> warnings;
    for (auto& [id, story] : settings.StoriesData()) {
        CheckStory(*story, transitions, errors, warnings, result);
    }
    // One call after the loop lets a single walk over the text place the errors of all stories.
    // Before it, result.errors and result.problems are still empty.
    errors.Finish();
    // Placed by their pointer only: a valid document's text is not read again.
    for (const SchemeError& warning : warnings) {
        // Built by hand rather than with what(), so that "warning:" can stand between source and
        // reason. Warnings reach the result as text only, not as entries in result.problems.
        result.warnings.push_back(sourceName + ": warning: " + warning.Reason() + " (at " +
                                  warning.Pointer() + ")");
    }
    return result;
}

}  // namespace

// The function only returns the view it captured, so the characters behind it must stay valid
// until this call returns.
ValidationResult ValidateGameSettings(GameSettings& settings, std::string_view documentText,
                                      const std::string& sourceName,
                                      const GameNodeTransitionCreator& transitions) {
    return Validate(
        settings, [documentText] { return documentText; }, sourceName, transitions);
}

ValidationResult ValidateGameSettings(GameSettings& settings, StoryDocumentFile& document,
                                      const std::string& sourceName,
                                      const GameNodeTransitionCreator& transitions) {
    return Validate(
        settings,
        [&document] {
            // Reached only when there is an error to place; a document without errors is not
            // restored here. Capturing the document by reference is enough, as the function is
            // used up before Validate() returns.
            document.Restore();
            return std::string_view(document.Text().data(), document.Text().size());
        },
        sourceName, transitions);
}

// Gives one line such as "story main: 2 scenes, 40 nodes, 55 links, 6 characters".
std::string FormatSummary(const StorySummary& summary) {
    return "story " + summary.id.Value() + ": " + std::to_string(summary.scenes) + " scenes, " +
           std::to_string(summary.nodes) + " nodes, " + std::to_string(summary.links) + " links, " +
           std::to_string(summary.characters) + " characters";
}

// Scene, animation and audio are taken from the resume point, which may have inherited them from
// nodes on the path to this one. Flags, action, characters and links come from the node itself.
std::string DescribeNode(const ResumePoint& point, GameNodeFlags saveFlags) {
    const GameNode& node = point.Node();
    Engine::JsonWriter w;
    w.BeginObject();
    w.Key("id").String(node.Id());
    w.Key("scene");
    if (point.Scene().IsUndefined()) {
        w.Null();
    } else {
        w.String(point.Scene().Value());
    }
    w.Key("flags").Int(static_cast<std::int64_t>(node.Flags()));
    w.Key("storable").Bool(node.IsStorable(saveFlags));

    w.Key("animation");
    if (const auto& animation = point.Animation()) {
        w.BeginObject();
        w.Key("name").String(animation->Name());
        w.Key("offset").Double(animation->Offset());
        w.EndObject();
    } else {
        w.Null();
    }

    w.Key("audio");
    // The text goes in unquoted as raw JSON and so must be a complete JSON value. An empty text
    // would leave the key without a value, hence the null.
    if (point.Audio() && !point.Audio()->ActionsText().empty()) {
        w.Raw(point.Audio()->ActionsText());
    } else {
        w.Null();
    }

    w.Key("action");
    if (const auto* action = node.Action()) {
        w.BeginObject();
        w.Key("type").String(EnumText(action->Type()));
        std::string_view payloadKey = GameNodeActionData::PayloadKey(action->Type());
        // An action type without a payload key is written with its type alone. When there is a key
        // but no payload text, the key still appears, with null.
        if (!payloadKey.empty()) {
            w.Key(payloadKey);
            if (action->PayloadText().empty()) {
                w.Null();
            } else {
                w.Raw(action->PayloadText());
            }
        }
        w.EndObject();
    } else {
        w.Null();
    }

    w.Key("characters").BeginObject();
    for (const auto& [id, variant] : node.Characters()) {
        w.Key(id.Value());
        WriteVariant(w, *variant);
    }
    w.EndObject();

    w.Key("links").BeginArray();
    for (const GameNodeLink& link : node.Links()) {
        w.BeginObject();
        w.Key("node").String(link.NodeId());
        w.Key("transition").BeginObject();
        // A link without a transition type keeps an empty object here; otherwise the object has
        // one entry, with the type as its key, as in {"fade": ...}.
        if (!link.TransitionType().empty()) {
            w.Key(link.TransitionType());
            link.TransitionValue().Write(w);
        }
        w.EndObject();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return w.Take();
}

}  // namespace Stories::Scheme
