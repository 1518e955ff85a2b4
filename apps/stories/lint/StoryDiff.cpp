/*
 * Pairs the stories of two documents by id and reports what the change does to saves made in the
 * old one. For a pair that binds, DiffStory makes three passes: over the storable nodes, over the
 * first node of each scene, and over the look items. A story found only in the new document gives
 * no finding. What is gone is reported at its place in the old text, what has changed at its place
 * in the new text, so the two lists must not be mixed.
 */
#include "apps/stories/lint/StoryDiff.h"

#include "scheme/SchemeError.h"
#include "scheme/StoryBinder.h"

namespace StoriesTool::Lint {

using namespace Stories::Logic::Settings;
using Engine::EscapePointerSegment;
using Stories::Scheme::StoryBinder;

namespace {

// The node a scene is entered at: the first of its nodes that starts it, or its
// first node when none does (a scene no link enters).
const GameNode* FirstNode(const SceneContentData& scene) {
    for (const GameNode& node : scene.Nodes()) {
        if (!node.Scene().IsUndefined()) {
            return &node;
        }
    }
    return scene.Nodes().empty() ? nullptr : &scene.Nodes().front();
}

// Compares each scene's own id and pays no attention to the map's key. Gives null when the new
// version has no such scene.
const SceneContentData* SceneById(const Story& graph, const SceneId& id) {
    for (const auto& [key, scene] : graph.Scenes()) {
        if (scene.Id().Value() == id.Value()) {
            return &scene;
        }
    }
    return nullptr;
}

// A node without an owner gives an empty id, so two such nodes compare as not moved.
std::string SceneOf(const GameNode& node) {
    return node.Owner() != nullptr ? node.Owner()->Id().Value() : std::string();
}

// Looks one way only: items added in `after` are not reported. `group` also becomes a segment of
// the pointer, so it must be spelled as the document spells the member: item "red" of "hairs" is
// placed at "<storyPointer>/player/look/hairs/red".
template <class Map>
void DiffLooks(const Map& before, const Map& after, std::string_view group,
               const std::string& storyPointer, const std::string& where, FindingList& out) {
    for (const auto& [id, item] : before) {
        if (!after.Contains(id)) {
            out.Add(Severity::Warning, "look-removed",
                    where + "the look item \"" + id.Value() + "\" (" + std::string(group) +
                        ") is removed: a player who chose or bought it loses that look",
                    storyPointer + "/player/look/" + std::string(group) + "/" +
                        EscapePointerSegment(id.Value()));
        }
    }
}

void DiffStory(StoryGameSettings& before, StoryGameSettings& after, GameNodeFlags saveFlags,
               FindingList& inBefore, FindingList& inAfter) {
    // An id may hold characters that a JSON pointer reserves: "a/b" has to become "a~1b", or it
    // would read as two segments.
    const std::string storyPointer = "/stories/" + EscapePointerSegment(before.Id().Value());
    const std::string story = "story \"" + before.Id().Value() + "\": ";
    Story& old = before.StoryRecord().Graph();
    Story& now = after.StoryRecord().Graph();
    try {
        old.GetEntry();
    } catch (const Stories::Scheme::SchemeError&) {
        return;  // nothing was ever saved in a story the game could not play
    }
    const GameNode* entry = nullptr;
    try {
        // Kept for the first pass, where the search for every saved node starts from the new
        // version's entry.
        entry = &now.GetEntry();
    } catch (const Stories::Scheme::SchemeError& e) {
        inAfter.Add(Severity::Error, "does-not-bind",
                    story + "the new version does not bind (" + e.Reason() +
                        "): every saved game of the story resumes at its start, if at all",
                    e.Pointer());
        // Nothing else can be compared without a bound graph, so the look items are skipped as
        // well.
        return;
    }

    for (const auto& [key, scene] : old.Scenes()) {
        for (const GameNode& node : scene.Nodes()) {
            if (!node.IsStorable(saveFlags)) {
                continue;
            }
            // The search covers the whole story and not just the scene of the same id, so a node
            // that changed scenes is found here and reported as moved rather than dropped.
            const GameNode* found = now.FindNode(node.Id());
            if (found == nullptr) {
                inBefore.Add(Severity::Error, "dropped",
                             StoryBinder::Where(node) +
                                 "the storable node is dropped: a player saved here resumes at "
                                 "the start of the story",
                             node.DocumentPointer());
                continue;
            }
            // That the node exists is not enough: it must also be found from the entry. Only the
            // exception matters, so the result is thrown away. Each `continue` in this loop keeps
            // a node to one finding at most: dropped, not found again, or moved.
            try {
                (void)entry->GetFurther(node.Id());
            } catch (const Stories::Scheme::SchemeError& e) {
                inAfter.Add(Severity::Error, "not-found-again",
                            StoryBinder::Where(*found) +
                                "a player saved here resumes at the start of the story: the "
                                "game cannot find the node again (" +
                                e.Reason() + ")",
                            found->DocumentPointer());
                continue;
            }
            if (SceneOf(*found) != SceneOf(node)) {
                inAfter.Add(Severity::Warning, "moved",
                            StoryBinder::Where(*found) + "the storable node moves from scene \"" +
                                SceneOf(node) +
                                "\": a player saved here resumes at it, on the stage of "
                                "scene \"" +
                                SceneOf(*found) + "\"",
                            found->DocumentPointer());
            }
        }
    }

    // The second pass is about scenes that exist in both versions but are entered at another node.
    for (const auto& [key, scene] : old.Scenes()) {
        const SceneContentData* newScene = SceneById(now, scene.Id());
        const GameNode* first = FirstNode(scene);
        if (newScene == nullptr || first == nullptr) {
            continue;  // its storable nodes are reported above
        }
        const GameNode* newFirst = FirstNode(*newScene);
        // A scene left without nodes in the new version has no first node to compare.
        if (newFirst == nullptr || newFirst->Id() == first->Id()) {
            continue;
        }
        std::string what = story + "scene \"" + scene.Id().Value() +
                           "\": the first node changes from \"" + first->Id() + "\" to \"" +
                           newFirst->Id() + "\"";
        // Searched in the whole story again, so an old first node that now sits in another scene
        // still counts as present.
        const GameNode* oldFirstNow = now.FindNode(first->Id());
        // Say the first node changes from "a" to "b". If "a" is storable and still exists, a save
        // there skips "b". If it is storable but gone, this warning joins the "dropped" error of
        // the first pass. If it is not storable, no save can rest on it and a note is enough.
        if (first->IsStorable(saveFlags) && oldFirstNow != nullptr) {
            inAfter.Add(Severity::Warning, "first-node",
                        what + ": a player saved at \"" + first->Id() +
                            "\" resumes there and "
                            "never sees \"" +
                            newFirst->Id() + "\"",
                        newFirst->DocumentPointer());
        } else if (first->IsStorable(saveFlags)) {
            inAfter.Add(Severity::Warning, "first-node",
                        what + ": a player saved at \"" + first->Id() +
                            "\" resumes at the start of the story (see the dropped node)",
                        newFirst->DocumentPointer());
        } else {
            inAfter.Add(Severity::Note, "first-node",
                        what +
                            ": no save points at the old first node; players entering the "
                            "scene start at the new one",
                        newFirst->DocumentPointer());
        }
    }

    // A removed item has a place only in the old text, hence `inBefore` for all the groups.
    const auto& a = before.PlayerRecord().Look();
    const auto& b = after.PlayerRecord().Look();
    DiffLooks(a.BodyColors(), b.BodyColors(), "bodyColors", storyPointer, story, inBefore);
    DiffLooks(a.Hairs(), b.Hairs(), "hairs", storyPointer, story, inBefore);
    DiffLooks(a.HairColors(), b.HairColors(), "hairColors", storyPointer, story, inBefore);
    DiffLooks(a.EyeColors(), b.EyeColors(), "eyeColors", storyPointer, story, inBefore);
    DiffLooks(a.EmotionCircle(), b.EmotionCircle(), "emotionCircle", storyPointer, story, inBefore);
    DiffLooks(a.Frame(), b.Frame(), "frames", storyPointer, story, inBefore);
}

}  // namespace

void DiffGameSettings(GameSettings& before, GameSettings& after, GameNodeFlags saveFlags,
                      FindingList& inBefore, FindingList& inAfter) {
    for (auto& [id, story] : before.StoriesData()) {
        StoryGameSettings* now = after.FindStory(id);
        if (now == nullptr) {
            inBefore.Add(Severity::Error, "story-removed",
                         "story \"" + id.Value() +
                             "\": the story is removed: a player's progress in it is lost",
                         "/stories/" + EscapePointerSegment(id.Value()));
            continue;
        }
        DiffStory(*story, *now, saveFlags, inBefore, inAfter);
    }
}

}  // namespace StoriesTool::Lint
