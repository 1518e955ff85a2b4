/*
 * Reports faults in a story document that would make a running story stop, skip a link or show the
 * wrong thing. LintFile reads one document and hands it to LintGameSettings, which runs the
 * general validation, then the checks of locale keys, resources and audio against the files named
 * in LintData, then one StoryChecks for each bound story. All of them write into one shared
 * FindingList, which LintFile places in the document at the end. Inside StoryChecks the order
 * matters: Run numbers the nodes first, CheckLinks then fills the table of links that can be
 * followed, and the walks over the graph read that table last.
 */
#include "apps/stories/lint/StoryLint.h"

#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "apps/stories/lint/MinigameFile.h"
#include "apps/stories/lint/StoryNodes.h"
#include "apps/stories/locale_keys.h"
#include "apps/stories/resource_ids.h"
#include "audio/AudioLibrary.h"
#include "gameplay/transitions/ChoicesGameNodeTransitionCreator.h"
#include "localization/game/LocaleFiles.h"
#include "platform/core/Files.h"
#include "platform/core/JsonReader.h"
#include "platform/ui/Resources.h"
#include "scheme/SchemeInspection.h"
#include "scheme/SchemeReader.h"
#include "scheme/StoryBinder.h"
#include "scheme/StoryDocumentFile.h"

namespace StoriesTool::Lint {

using namespace Stories::Logic::Settings;
using Engine::EscapePointerSegment;
using Stories::Scheme::StoryBinder;

// Only joins paths and never looks at the disk, so a file that is absent shows up later, as a
// finding of the check that reads it. An empty path in LintData turns the matching check off, but
// an empty `assets` given here still yields relative paths such as "Locales", which leave those
// checks on.
LintData LintData::InAssets(const std::filesystem::path& assets) {
    LintData data;
    data.assets = assets;
    data.locales = assets / "Locales";
    data.resources = assets / "Resources" / "manifest.json";
    data.audioManifest = assets / "Audio" / "manifest.json";
    return data;
}

namespace {

// The index is the link's position in the node's own list, so link 2 of a node gives the node's
// pointer followed by "/links/2".
std::string LinkPointer(const GameNode& node, std::size_t i) {
    return node.DocumentPointer() + "/links/" + std::to_string(i);
}

// The transition's type is a key in the document, so it is escaped as a pointer segment: a slash
// inside it would otherwise read as one more level. With an empty type the pointer stops at
// "/transition" and does not end in an empty segment.
std::string TransitionPointer(const GameNode& node, std::size_t i) {
    const GameNodeLink& link = node.Links()[i];
    return LinkPointer(node, i) + "/transition" +
           (link.TransitionType().empty() ? "" : "/" + EscapePointerSegment(link.TransitionType()));
}

// The translations of the game's two languages, for the texts' {name}.
struct Translations {
    // Holds at most two tables. A language whose file could not be read or parsed has no entry, so
    // an index here does not tell the language.
    std::vector<std::shared_ptr<Stories::Localization::TranslationData>> languages;

    // One language with {name} in the text is enough, since the player may be using that one. A
    // key absent from a table counts as not showing the name, and with no tables the answer is
    // false.
    bool ShowsName(std::string_view key) const {
        for (const auto& language : languages) {
            auto it = language->find(std::string(key));
            if (it != language->end() && it->second.find("{name}") != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

Translations ReadTranslations(const std::filesystem::path& folder) {
    Translations translations;
    // An empty folder means the locale checks are off. The empty result also ends
    // CheckNameBeforeInput at once.
    if (folder.empty()) {
        return translations;
    }
    for (auto language :
         {Stories::Localization::Language::En, Stories::Localization::Language::Ru}) {
        const auto file =
            folder / (std::string(Stories::Localization::LanguageName(language)) + ".json");
        // A file that cannot be read is passed over without a finding, and the other language is
        // still used.
        if (auto text = Engine::ReadFile(file)) {
            try {
                translations.languages.push_back(
                    Stories::Localization::ReadLocaleFile(*text, file.string()));
            } catch (const Engine::JsonError&) {
                // the locale key check reports the file
            }
        }
    }
    return translations;
}

// The checks of one bound story.
class StoryChecks {
public:
    // Keeps references and a raw pointer and copies nothing, so the story, the data, the
    // translations, the audio library and the findings must all outlive the object.
    StoryChecks(StoryGameSettings& story, const LintData& data, const Translations& translations,
                const Stories::Audio::AudioLibrary* audio, FindingList& findings)
        : _story(story),
          _data(data),
          _translations(translations),
          _audio(audio),
          _findings(findings) {}

    // Numbers the nodes scene by scene, and every table below is indexed by these numbers. The
    // checks of single nodes run before the walks because CheckReach and CheckNameBeforeInput need
    // _follow filled for all nodes, not just for those already visited.
    void Run() {
        Story& graph = _story.StoryRecord().Graph();
        for (const auto& [key, scene] : graph.Scenes()) {
            for (const GameNode& node : scene.Nodes()) {
                // The size before the push is the number the node is about to get, so this line
                // must stay ahead of push_back. Nodes are keyed by address, which means they must
                // not move while the checks run.
                _index.emplace(&node, _nodes.size());
                _nodes.push_back(&node);
            }
        }
        // Both walks start from the entry, so without one nothing of this story is checked, not
        // even its single nodes.
        const GameNode* entry = graph.FindNode(graph.Entry());
        if (entry == nullptr) {
            return;
        }
        _entry = _index.at(entry);
        // Sized in one go before the loop: CheckLinks holds a reference to its own row while it
        // fills it.
        _follow.resize(_nodes.size());
        for (std::size_t i = 0; i < _nodes.size(); ++i) {
            CheckLinks(i);
            CheckSpeaker(*_nodes[i]);
            CheckAudio(*_nodes[i]);
            CheckAction(*_nodes[i]);
        }
        CheckScenes();
        CheckReach();
        CheckNameBeforeInput();
    }

private:
    // Puts the node's place in front of the message, so callers write only what is wrong, starting
    // in lower case.
    void Add(Severity severity, const char* check, const GameNode& node, const std::string& what,
             std::string pointer) {
        _findings.Add(severity, check, StoryBinder::Where(node) + what, std::move(pointer));
    }

    // Which links of node i can ever be followed (kept for the walks below), and
    // the links that do not fit the node's action.
    void CheckLinks(std::size_t i) {
        const GameNode& node = *_nodes[i];
        const auto links = node.Links();
        const Activator activator = ActivatorOf(node);
        const GameNodeActionData* action = node.Action();
        // Dialog is only a filler for a node without an action. That is why the tests below ask
        // for `action` before they trust `type`.
        const auto type = action ? action->Type() : GameNodeActionType::Dialog;
        std::vector<bool> answered;
        std::size_t answers = 0;
        if (action && type == GameNodeActionType::Choices && action->Choices()) {
            answers = action->Choices()->ChoiceData().size();
        } else if (action && type == GameNodeActionType::Customize) {
            // The number of links decides whether back is offered: one link gives one answer, two
            // give two. Three links also give two here, and the wrong count is reported after the
            // loop.
            answers = links.size() > 1 ? 2 : 1;  // accept, and back when it is offered
        } else if (action && type == GameNodeActionType::Minigame) {
            answers = 3;  // bad, normal, good
        }
        // One flag for each answer the node can give, and none for nodes that ask nothing. The
        // loop sets the flags, and the checks after it look for those still unset.
        answered.assign(answers, false);

        std::vector<std::size_t>& follow = _follow[i];
        for (std::size_t l = 0; l < links.size(); ++l) {
            const GameNodeLink& link = links[l];
            auto kind = KindOf(link);
            // Such a link is left out of `follow` without a finding here. A node whose links are
            // all of this sort therefore ends up with an empty row and is reported below as a dead
            // end.
            if (!kind || link.Node() == nullptr) {
                continue;  // validate reports it; the link leads nowhere
            }
            bool followed = true;
            const std::string to = "the link to \"" + link.NodeId() + "\"";
            if (*kind == GameNodeTransitionType::Choice) {
                auto index = ChoiceIndex(link);
                // The activator is tested before the index, so a node that asks nothing gets the
                // message about that and not one about a range of answers it does not have.
                if (activator != Activator::Matcher) {
                    followed = false;
                    Add(Severity::Error, "link-never-followed", node,
                        to + " waits for an answer, but the node asks nothing: it is never "
                             "followed",
                        TransitionPointer(node, l));
                } else if (!index || *index < 0 || static_cast<std::size_t>(*index) >= answers) {
                    // A question with 2 answers takes the indexes 0 and 1. A link waiting for 2,
                    // for -1 or for something that is no number is reported and kept out of
                    // `follow`, so the walks do not go through it.
                    followed = false;
                    const char* check = type == GameNodeActionType::Choices     ? "question-links"
                                        : type == GameNodeActionType::Customize ? "customize-links"
                                                                                : "minigame";
                    // The count is made signed before 1 is taken off, so a question without
                    // answers reads "0 to -1" and not as a huge wrapped number.
                    std::string range =
                        type == GameNodeActionType::Choices
                            ? "the question has " + std::to_string(answers) + " answer" +
                                  (answers == 1 ? "" : "s") + ", 0 to " +
                                  std::to_string(static_cast<std::int64_t>(answers) - 1)
                        : type == GameNodeActionType::Customize
                            ? (answers == 2 ? "the screen gives 0 (accept) or 1 (back)"
                                            : "the screen gives 0 (accept) only; 1 (back) needs "
                                              "a second link")
                            : "the minigame's result is 0, 1 or 2";
                    Add(Severity::Error, check, node,
                        to + " waits for answer " +
                            (index ? std::to_string(*index) : std::string("(not a number)")) +
                            ", but " + range + ": it is never followed",
                        TransitionPointer(node, l));
                } else {
                    // Two links for the same answer set the same flag and are not reported here.
                    // Both also enter `follow`, so the walks go on to both targets.
                    answered[static_cast<std::size_t>(*index)] = true;
                }
            } else if (*kind == GameNodeTransitionType::Passthrough &&
                       activator != Activator::Passable) {
                // A passthrough link fires when a window finishes, so on any node that is not
                // Passable it is dropped from `follow` just like a choice link on a node that asks
                // nothing.
                followed = false;
                Add(Severity::Error, "link-never-followed", node,
                    to + " waits for the node's window to finish, but the node " +
                        (action ? "shows no window that finishes (" + EnumText(type) + ")"
                                : std::string("has no action")) +
                        ": it is never followed",
                    TransitionPointer(node, l));
            } else if (activator == Activator::Matcher && *kind != GameNodeTransitionType::Choice) {
                // Only a warning, and `followed` stays true: the link does work, though it can cut
                // in ahead of the player's answer. The walks must therefore still go through it.
                const char* check = type == GameNodeActionType::Choices     ? "question-links"
                                    : type == GameNodeActionType::Customize ? "customize-links"
                                                                            : "minigame";
                Add(Severity::Warning, check, node,
                    to + " (" + EnumText(*kind) +
                        ") does not wait for an answer: it may be followed before one is taken",
                    TransitionPointer(node, l));
            }
            if (followed) {
                // The same target can be entered more than once when several links lead to it. The
                // walks mark the nodes they have seen, so repeats do no harm. The lookup throws if
                // the target is not among the numbered nodes.
                follow.push_back(_index.at(link.Node()));
            }
        }

        if (action && type == GameNodeActionType::Choices && action->Choices()) {
            const auto& options = action->Choices()->ChoiceData();
            // The loop below has nothing to go through for an empty question, so this case needs a
            // finding of its own.
            if (options.empty()) {
                Add(Severity::Error, "question-links", node, "the question has no answers",
                    node.DocumentPointer() + "/action/choices/choices");
            }
            // `answered` was sized from this same list, so the index fits both.
            for (std::size_t a = 0; a < options.size(); ++a) {
                if (!answered[a]) {
                    Add(Severity::Error, "question-links", node,
                        "answer " + std::to_string(a) + " (\"" +
                            std::string(options[a].PhraseKey()) +
                            "\") has no Choice link: taking it stops the story",
                        node.DocumentPointer() + "/action/choices/choices/" + std::to_string(a));
                }
            }
        } else if (action && type == GameNodeActionType::Customize) {
            // With a wrong number of links it is unclear which answers the screen is meant to
            // have, so only the count is reported and the checks of single answers are left out.
            if (links.empty() || links.size() > 2) {
                Add(Severity::Error, "customize-links", node,
                    "a customization screen has one link (Choice 0, accept) or two (Choice 0 "
                    "and Choice 1, back); this one has " +
                        std::to_string(links.size()),
                    node.DocumentPointer() + "/links");
            } else {
                if (!answered[0]) {
                    Add(Severity::Error, "customize-links", node,
                        "no link is Choice 0: accepting the look stops the story",
                        node.DocumentPointer() + "/links");
                }
                // Tested only when there are two links, because with one link the screen has no
                // back button and needs no Choice 1.
                if (answers == 2 && !answered[1]) {
                    Add(Severity::Error, "customize-links", node,
                        "the back button is offered (two links), but no link is Choice 1: "
                        "going back stops the story",
                        node.DocumentPointer() + "/links");
                }
            }
        } else if (action && type == GameNodeActionType::Minigame) {
            // Each result without a link is a warning of its own: a minigame with only Choice 2
            // gives two, for bad and for normal.
            for (std::size_t r = 0; r < answered.size(); ++r) {
                if (!answered[r]) {
                    static constexpr const char* kResults[] = {"bad", "normal", "good"};
                    Add(Severity::Warning, "minigame", node,
                        "no Choice " + std::to_string(r) + " link: a " + kResults[r] +
                            " result stops the story",
                        node.DocumentPointer() + "/links");
                }
            }
        }

        // Finish is one bit among the node's flags, so it is masked out and not compared with the
        // whole value. A node with no links that carries the bit is a proper episode end and gets
        // no finding.
        if (links.empty() && static_cast<std::int32_t>(node.Flags() & GameNodeFlags::Finish) == 0) {
            Add(Severity::Warning, "dead-end", node,
                "the node has no links, so the episode ends here, but it is not marked Finish: "
                "is a link missing?",
                node.DocumentPointer() + "/links");
        } else if (!links.empty() && follow.empty()) {
            // The node has links but none made it into `follow`. CheckReach counts it as an end
            // for the walk backwards, so the nodes that lead to it are not reported as well.
            Add(Severity::Error, "dead-end", node,
                "no link of the node can be followed: the story stops here for good",
                node.DocumentPointer() + "/links");
        }
    }

    // Looks at dialogs and questions, the two actions here that name a speaker. `at` is built
    // alongside, so a finding points at the field the speaker was read from.
    void CheckSpeaker(const GameNode& node) {
        const GameNodeActionData* action = node.Action();
        if (action == nullptr) {
            return;
        }
        const CharacterId* speaker = nullptr;
        std::string at = node.DocumentPointer() + "/action/";
        if (const auto* dialog = action->Dialog()) {
            speaker = &dialog->Character();
            at += "dialog/character";
        } else if (const auto* choices = action->Choices()) {
            speaker = &choices->Character();
            at += "choices/character";
        }
        // An empty speaker is allowed and means nobody is named.
        if (speaker == nullptr || speaker->Value().empty()) {
            return;
        }
        // A speaker unknown to the story is an error and ends the check. Without the return the
        // same id could be reported again as not being among the node's characters.
        if (!_story.CharactersRecord().Characters().Contains(*speaker)) {
            Add(Severity::Error, "speaker", node,
                "the speaker \"" + speaker->Value() + "\" is no character of the story", at);
            return;
        }
        try {
            auto present = StoryBinder::ResolveCharacters(node, false, true);
            if (!present.Contains(*speaker)) {
                Add(Severity::Warning, "speaker", node,
                    "the speaker \"" + speaker->Value() +
                        "\" is not among the node's characters: the phrase is shown without "
                        "the speaking animation",
                    at);
            }
        } catch (const Stories::Scheme::SchemeError&) {
            // binding reported it
        }
    }

    // Without a library nothing can be looked up. That the manifest could not be read was already
    // reported once for the whole document.
    void CheckAudio(const GameNode& node) {
        if (_audio == nullptr || !node.Audio()) {
            return;
        }
        const auto& actions = node.Audio()->Actions();
        for (std::size_t a = 0; a < actions.size(); ++a) {
            const AudioAction& action = actions[a];
            // These two types stop everything of their kind, so ids written beside them are not
            // looked up.
            if (action.Type() == AudioActionType::StopAll ||
                action.Type() == AudioActionType::StopAllMusic) {
                continue;
            }
            const auto& ids = action.Id();
            for (std::size_t k = 0; k < ids.size(); ++k) {
                // Empty ids are passed over, and each remaining id is reported at its own index,
                // so one action can give several findings.
                if (ids[k].Value().empty() || _audio->Find(ids[k]) != nullptr) {
                    continue;
                }
                Add(Severity::Error, "audio-id", node,
                    "the audio \"" + ids[k].Value() + "\" is not in " +
                        _data.audioManifest.filename().string() + ": nothing plays",
                    node.DocumentPointer() + "/audio/actions/" + std::to_string(a) + "/id/" +
                        std::to_string(k));
            }
        }
    }

    void CheckAction(const GameNode& node) {
        const GameNodeActionData* action = node.Action();
        if (action == nullptr) {
            return;
        }
        const std::string at = node.DocumentPointer() + "/action/";
        if (const auto* fade = action->FadeScreen()) {
            // The reader can hand over a number that matches no named fade type, so the value is
            // tested here against the members of the enum.
            if (!IsEnumMember(fade->FadeType())) {
                Add(Severity::Error, "fade-type", node,
                    "the fade type " + EnumText(fade->FadeType()) + " is none of " +
                        EnumMemberList<FadeType>() + ": the fade does nothing",
                    at + "fade_screen/fade_type");
            }
        }
        if (const auto* minigame = action->Minigame()) {
            CheckMinigame(node, *minigame, at + "minigame/");
        }
    }

    void CheckMinigame(const GameNode& node, const MinigameData& minigame, const std::string& at) {
        // The case of the letters does not matter. There is no return after this finding: the data
        // file is checked all the same, so both problems show in one run.
        if (!Detail::EqualsIgnoringCase(minigame.Type(), "Guitar")) {
            Add(Severity::Error, "minigame", node,
                "the minigame type \"" + minigame.Type() + "\" is no kind of minigame (Guitar)",
                at + "type");
        }
        // Without a data folder the path cannot be resolved, so only the type has been checked by
        // now.
        if (_data.assets.empty()) {
            return;
        }
        const std::string& path = minigame.LogicPath();
        // Tested before the path is joined to the folder, so a path with ".." in it never leads to
        // a look outside `assets`.
        if (path.empty() || !Engine::Resources::IsSafePath(path)) {
            Add(Severity::Error, "minigame", node,
                "the minigame data path \"" + path +
                    "\" is not a path inside the data folder (relative, without \"..\")",
                at + "logic_path");
            return;
        }
        auto file = Engine::Resources::Resolve(_data.assets, path, {".json", ".txt", ".bytes"});
        if (!file) {
            Add(Severity::Error, "minigame", node,
                "the minigame data file \"" + path + "\" is not in the data folder",
                at + "logic_path");
            return;
        }
        // The error code keeps a failed size query from throwing. The size is asked first so that
        // a huge file is never loaded: files up to one byte over the limit are read, and larger
        // ones leave `text` empty and are reported as unreadable.
        std::error_code ec;
        auto size = std::filesystem::file_size(*file, ec);
        std::optional<std::string> text;
        if (!ec && size <= kMaxMinigameFileBytes + 1) {
            text = Engine::ReadFile(*file);
        }
        if (!text) {
            Add(Severity::Error, "minigame", node,
                "the minigame data file " + file->string() + " cannot be read", at + "logic_path");
            return;
        }
        try {
            auto summary = ReadGuitarData(*text, file->string());
            if (_audio != nullptr) {
                for (const auto& track : summary.tracks) {
                    // The manifest knows a track by the last part of its path, so
                    // "music/intro/theme" is looked up as "theme". A track without a slash is used
                    // whole, and an empty one is skipped.
                    auto slash = track.rfind('/');
                    Stories::Audio::AudioId id(
                        slash == std::string::npos ? track : track.substr(slash + 1));
                    if (!track.empty() && _audio->Find(id) == nullptr) {
                        Add(Severity::Error, "audio-id", node,
                            "the minigame's track \"" + track + "\" is not in " +
                                _data.audioManifest.filename().string(),
                            at + "logic_path");
                    }
                }
            }
        } catch (const Engine::JsonError& e) {
            // The fault lies in the minigame's data file, not in the story document, so file, line
            // and column come from the exception and the finding is added as already placed.
            // Story, scene and node are filled in by hand to show which node uses the file, and
            // the scene stays empty when the node has no owner.
            Finding finding;
            finding.severity = Severity::Error;
            finding.check = "minigame";
            finding.message = StoryBinder::Where(node) + "the minigame data file: " + e.Reason();
            finding.file = e.Source();
            finding.line = e.Line();
            finding.column = e.Column();
            finding.pointer = e.Pointer();
            finding.story = _story.Id().Value();
            finding.scene = node.Owner() ? node.Owner()->Id().Value() : std::string();
            finding.node = node.Id();
            _findings.AddPlaced(std::move(finding));
        }
    }

    // Scenes have a fade of their own, apart from the fade actions that CheckAction sees. A scene
    // is not a node, so Add does not fit and both the message and the pointer are put together
    // here.
    void CheckScenes() {
        const std::string base = "/stories/" + EscapePointerSegment(_story.Id().Value());
        for (const auto& [id, scene] : _story.ScenesRecord().Scenes()) {
            if (!IsEnumMember(scene->FadeScreen().FadeType())) {
                _findings.Add(Severity::Error, "fade-type",
                              "story \"" + _story.Id().Value() + "\", scene \"" + id.Value() +
                                  "\": the fade type " + EnumText(scene->FadeScreen().FadeType()) +
                                  " is none of " + EnumMemberList<FadeType>() +
                                  ": the fade does nothing",
                              base + "/scenes/scenes/" + EscapePointerSegment(id.Value()) +
                                  "/fade_screen/fade_type");
            }
        }
    }

    // Nodes no path from the entry reaches, and reached nodes from which no path
    // leads to an episode end or a node that stops (a loop that never lets the
    // player out), reported where the way into the loop begins.
    void CheckReach() {
        // Two walks with different links. The one forwards takes every link that has a target,
        // even one that is never followed, so a node behind such a link is not also called
        // unreachable. The one backwards takes only `_follow`.
        const std::size_t n = _nodes.size();
        std::vector<bool> reached(n, false);
        std::vector<std::size_t> stack{_entry};
        reached[_entry] = true;
        while (!stack.empty()) {
            std::size_t i = stack.back();
            stack.pop_back();
            for (const GameNodeLink& link : _nodes[i]->Links()) {
                if (link.Node() != nullptr) {
                    std::size_t t = _index.at(link.Node());
                    if (!reached[t]) {
                        // Marked when pushed and not when popped, so a node enters the stack at
                        // most once and a loop in the story cannot keep the walk going.
                        reached[t] = true;
                        stack.push_back(t);
                    }
                }
            }
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (!reached[i]) {
                Add(Severity::Warning, "unreachable", *_nodes[i],
                    "no path from the entry \"" + _nodes[_entry]->Id() + "\" reaches this node",
                    _nodes[i]->DocumentPointer());
            }
        }
        // Backwards from the episode ends over the links that can be followed.
        std::vector<std::vector<std::size_t>> into(n);
        // Turns `_follow` round: `into[t]` lists the nodes that can go on to t, which lets the
        // walk start at the ends and work back to whatever leads there.
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t t : _follow[i]) {
                into[t].push_back(i);
            }
        }
        // A node that stops the story is reported as such: the ways into it are
        // not reported again as ways that never end.
        std::vector<bool> ends(n, false);
        for (std::size_t i = 0; i < n; ++i) {
            // The starting points are nodes without links and nodes whose links can never be
            // followed. The stack is empty again after the first walk, so it is used a second
            // time.
            if (_nodes[i]->Links().empty() || _follow[i].empty()) {
                ends[i] = true;
                stack.push_back(i);
            }
        }
        while (!stack.empty()) {
            std::size_t i = stack.back();
            stack.pop_back();
            for (std::size_t s : into[i]) {
                if (!ends[s]) {
                    ends[s] = true;
                    stack.push_back(s);
                }
            }
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (!reached[i] || ends[i] || _follow[i].empty()) {
                continue;  // unreachable, finishing, or reported as stopping already
            }
            // Reports a loop where it is entered and not at each of its nodes. Say A goes to B and
            // to an end, B goes to C, and C back to B. A can still finish, so B is reported, while
            // C is entered only from B and stays silent. The entry counts as entered from outside,
            // since no link need lead to it.
            bool fromOutside = i == _entry;
            for (std::size_t s : into[i]) {
                fromOutside = fromOutside || (reached[s] && ends[s]);
            }
            if (fromOutside) {
                Add(Severity::Error, "dead-end", *_nodes[i],
                    "no path from this node leads to an episode end: the player goes round "
                    "for good",
                    _nodes[i]->DocumentPointer());
            }
        }
    }

    // {name} in a text a player can be shown before any name input has run.
    void CheckNameBeforeInput() {
        // With no table read, no text can be looked up, so the walk would find nothing.
        if (_translations.languages.empty()) {
            return;
        }
        const std::size_t n = _nodes.size();
        // Marks nodes the player can get to without having passed a name input. If X leads both to
        // an input and straight to Y, then Y is marked through X, even though the other way round
        // to it asks for the name.
        std::vector<bool> nameless(n, false);
        std::vector<std::size_t> stack{_entry};
        nameless[_entry] = true;
        while (!stack.empty()) {
            std::size_t i = stack.back();
            stack.pop_back();
            const GameNode& node = *_nodes[i];
            // The walk stops here, so nodes behind the input are visited only if another way leads
            // to them. The input node's own texts are not checked either.
            if (node.Action() && node.Action()->Type() == GameNodeActionType::InputName) {
                continue;  // the name is given here
            }
            // Each node is popped at most once, so a text is reported once for each place that
            // uses it, however many paths lead there.
            CheckNameUse(node);
            for (std::size_t t : _follow[i]) {
                if (!nameless[t]) {
                    nameless[t] = true;
                    stack.push_back(t);
                }
            }
        }
    }

    // Goes through the texts the action shows and gives each one the pointer of its own place.
    // Actions other than dialog, narration and choices are passed over.
    void CheckNameUse(const GameNode& node) {
        const GameNodeActionData* action = node.Action();
        if (action == nullptr) {
            return;
        }
        const std::string at = node.DocumentPointer() + "/action/";
        auto check = [&](std::string_view key, const std::string& pointer) {
            if (_translations.ShowsName(key)) {
                Add(Severity::Error, "name-before-input", node,
                    "\"" + std::string(key) +
                        "\" shows {name}, but on a path from the entry to here no name has been "
                        "asked yet: a new player sees an empty text",
                    pointer);
            }
        };
        // The name shown for a speaker is a translated text too and may hold {name}, as a main
        // character's would. An id the story does not know is skipped, since CheckSpeaker reports
        // it.
        auto speakerName = [&](const CharacterId& id, const std::string& pointer) {
            if (const auto* character = _story.CharactersRecord().Characters().Find(id)) {
                check(character->CharacterNameKey(), pointer);
            }
        };
        if (const auto* dialog = action->Dialog()) {
            speakerName(dialog->Character(), at + "dialog/character");
            // The phrase key is itself the key in the document, so the pointer ends in the escaped
            // phrase. Narration texts below are a list and are pointed at by index.
            for (const auto& [phrase, emotion] : dialog->PhraseKeys()) {
                check(phrase, at + "dialog/phrase/" + EscapePointerSegment(phrase));
            }
        } else if (const auto* narration = action->Narration()) {
            const auto keys = narration->TextKeys();
            for (std::size_t k = 0; k < keys.size(); ++k) {
                check(keys[k], at + "narration/text/" + std::to_string(k));
            }
        } else if (const auto* choices = action->Choices()) {
            speakerName(choices->Character(), at + "choices/character");
            for (const auto& [phrase, emotion] : choices->PhraseKeys()) {
                check(phrase, at + "choices/phrase/" + EscapePointerSegment(phrase));
            }
            // Answers are checked apart from the question's phrases, because their texts are on
            // screen before the player has chosen anything.
            const auto& options = choices->ChoiceData();
            for (std::size_t k = 0; k < options.size(); ++k) {
                check(options[k].PhraseKey(),
                      at + "choices/choices/" + std::to_string(k) + "/phrase");
            }
        }
    }

    StoryGameSettings& _story;
    const LintData& _data;
    const Translations& _translations;
    // Null when no manifest was given or it could not be read, and the audio checks are then
    // skipped.
    const Stories::Audio::AudioLibrary* _audio;
    FindingList& _findings;
    // A node's place in this list is its number, and _index is the way back from node to number.
    // The two are filled together in Run and must stay in step.
    std::vector<const GameNode*> _nodes;
    std::unordered_map<const GameNode*, std::size_t> _index;
    std::vector<std::vector<std::size_t>> _follow;  // per node, the targets it can go on to
    std::size_t _entry = 0;
};

// For problems of a whole file, which belong to no node and have no pointer into the document.
// They go in as already placed, with the file named in the message itself.
void AddFileProblem(FindingList& findings, const char* check, const std::string& line) {
    Finding finding;
    finding.severity = Severity::Error;
    finding.check = check;
    finding.message = line;
    findings.AddPlaced(std::move(finding));
}

}  // namespace

// Validation comes first because what follows leans on it: stories that did not bind are skipped
// on the strength of its report, and the places it names decide which later findings are dropped
// at the end.
void LintGameSettings(GameSettings& settings, const std::function<std::string_view()>& documentText,
                      const std::string& documentName, const GameNodeTransitionCreator& transitions,
                      const LintData& data, FindingList& findings) {
    auto validation =
        Stories::Scheme::ValidateGameSettings(settings, documentText(), documentName, transitions);
    std::unordered_set<std::string> validated;  // where validate has said what is wrong
    for (const auto& problem : validation.problems) {
        findings.Add(Severity::Error, "validate", problem.Reason(), problem.Pointer());
        validated.insert(problem.Pointer());
    }
    // Without stories the loop further down would do nothing, and an empty document would pass
    // without a word.
    if (settings.StoriesData().Empty()) {
        AddFileProblem(findings, "validate", documentName + ": the document has no stories");
    }
    if (!data.locales.empty()) {
        // Problems with the locale files themselves are kept apart from keys that are not in them:
        // the first have no place in the document, the second carry a pointer to where the key is
        // used.
        auto misses = FindMissingLocaleKeys(CollectLocaleKeys(settings), data.locales);
        for (const auto& line : misses.fileProblems) {
            AddFileProblem(findings, "locale-key", line);
        }
        for (const auto& miss : misses.missing) {
            findings.Add(Severity::Error, "locale-key", miss.Reason(), miss.Pointer());
        }
    }
    if (!data.resources.empty()) {
        auto misses = FindMissingResourceIds(CollectResourceIds(settings), data.resources);
        for (const auto& line : misses.fileProblems) {
            AddFileProblem(findings, "resource", line);
        }
        for (const auto& miss : misses.missing) {
            findings.Add(Severity::Error, "resource", miss.Reason(), miss.Pointer());
        }
    }
    // Stays empty when no manifest is named, or when it cannot be read or parsed. The stories then
    // get a null library, so a broken manifest gives one finding and not one for every audio id.
    std::optional<Stories::Audio::AudioLibrary> audio;
    if (!data.audioManifest.empty()) {
        if (auto text = Engine::ReadFile(data.audioManifest)) {
            try {
                audio = Stories::Audio::AudioLibrary::FromJson(*text, data.audioManifest.string());
            } catch (const Engine::JsonError& e) {
                AddFileProblem(findings, "audio-id", e.what());
            }
        } else {
            AddFileProblem(findings, "audio-id",
                           data.audioManifest.string() + ": the audio manifest cannot be read");
        }
    }
    const Translations translations = ReadTranslations(data.locales);
    for (auto& [id, story] : settings.StoriesData()) {
        if (!story->StoryRecord().Graph().IsBound()) {
            continue;  // it does not bind: validate has said why
        }
        // The object lives only for this statement, which is long enough for the references it
        // holds. A new one for each story keeps node numbers and tables from mixing.
        StoryChecks(*story, data, translations, audio ? &*audio : nullptr, findings).Run();
    }
    // What validate reports at a place is said once, in validate's words.
    if (!validated.empty()) {
        // The whole pointer must match. A problem from validate at a node's "/links/0/transition"
        // hides another check's finding at that very place, but not one at the node's "/links".
        // Validate's own findings are always kept.
        findings.DropUnplaced([&](const Finding& f) {
            return f.check != "validate" && validated.contains(f.pointer);
        });
    }
}

// False means only that the document could not be opened. One that opens but cannot be read as a
// scheme returns true, with the reason among the findings, so callers must look at the findings
// and not just at the result.
bool LintFile(const std::string& file, const LintData& data, FindingList& findings) {
    auto document = Stories::Scheme::StoryDocumentFile::Open(
        file, Stories::Scheme::SchemeReader::kMaxDocumentBytes + 1);
    if (!document) {
        return false;
    }
    std::unique_ptr<GameSettings> settings;
    try {
        settings = Stories::Scheme::SchemeReader::Read(*document, file);
    } catch (const Stories::Scheme::SchemeError& e) {
        Finding finding;
        finding.severity = Severity::Error;
        finding.check = "document";
        finding.message = e.Reason();
        finding.file = file;
        finding.line = e.Line();
        finding.column = e.Column();
        finding.pointer = e.Pointer();
        findings.AddPlaced(std::move(finding));
        // No settings came out of the failed read, so there is no story to look places up in, and
        // null and an empty text function are passed.
        findings.Place(nullptr, {}, file);
        return true;
    }
    // Restores the document each time before handing out its text, so every caller sees it in its
    // restored state. The view borrows from `document`, which must stay alive as long as the view
    // is used.
    auto text = [&]() -> std::string_view {
        document->Restore();
        auto t = document->Text();
        return {t.data(), t.size()};
    };
    const Stories::Gameplay::Data::Transitions::ChoicesGameNodeTransitionCreator transitions;
    LintGameSettings(*settings, text, file, transitions, data, findings);
    // Runs after all checks, so that it covers everything LintGameSettings added, and needs the
    // settings and the text still in memory.
    findings.Place(settings.get(), text, file);
    return true;
}

}  // namespace StoriesTool::Lint
