// What a new version of a story does to saved games, between the bundled story
// and copies of it changed as an author might change them.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "apps/stories/lint/StoryDiff.h"
#include "platform/core/Files.h"
#include "platform/core/JsonValue.h"
#include "platform/core/JsonWriter.h"
#include "scheme/StoryScheme.h"

namespace {

using namespace StoriesTool::Lint;
using namespace Stories::Logic::Settings;
using Engine::JsonValue;

const std::string kBundled = std::string(STORIES_DATA_DIR) + "/Stories/stories.json";

// Returns a reference into the tree, so assigning through it edits the document itself. A missing
// key throws instead of being added, which makes a test fail at once when the story's layout
// changes. The reference is good only until the object or array around it gains or loses elements.
JsonValue& Member(JsonValue& object, std::string_view key) {
    for (auto& [k, v] : object.AsObject()) {
        if (k == key) {
            return v;
        }
    }
    throw std::runtime_error("no member " + std::string(key));
}

std::string Text(const JsonValue& value) {
    return value.ToJson();
}

class Diff : public ::testing::Test {
protected:
    // Keeps the text and its parsed tree side by side: tests edit _document only, while
    // _bundledText stays as read and serves as the old version in Run.
    void SetUp() override {
        auto text = Engine::ReadFile(kBundled);
        ASSERT_TRUE(text);
        _bundledText = *text;
        _document = JsonValue::Parse(_bundledText, kBundled);
    }

    JsonValue& Story() { return Member(Member(_document, "stories"), "last_train"); }
    JsonValue& Scenes() { return Member(Member(Member(Story(), "story"), "story"), "scenes"); }

    // The first node a save records that neither is the entry nor starts a scene,
    // by the configuration's save flags.
    std::string StorableNode() {
        // Reads the untouched text, not _document, so the answer is the same before and after a
        // test's edits. The id is returned by value because the settings end with this call.
        auto settings = ParseGameSettings(_bundledText, kBundled);
        auto& story = *settings->FindStory(StoryId("last_train"));
        story.StoryRecord().Graph().GetEntry();
        for (const auto& [key, scene] : story.StoryRecord().Graph().Scenes()) {
            for (const GameNode& node : scene.Nodes()) {
                if (node.IsStorable(GameNodeFlags::SavePoint) && node.Scene().IsUndefined()) {
                    return node.Id();
                }
            }
        }
        ADD_FAILURE() << "the bundled story has no storable node inside a scene";
        return {};
    }

    // Removes the node `id`; links to it go where its first link went.
    void RemoveNode(const std::string& id) {
        // Works in two passes because the target of the removed node's first link must be known
        // before links can be rewritten: with A to X and X to B, removing X leaves A to B. The
        // node therefore needs at least one link.
        std::string next;
        for (auto& [key, scene] : Scenes().AsObject()) {
            auto& nodes = Member(scene, "nodes").AsArray();
            for (auto it = nodes.begin(); it != nodes.end(); ++it) {
                if (it->Find("id")->AsString() == id) {
                    next = it->Find("links")->Items().at(0).Find("node")->AsString();
                    nodes.erase(it);
                    // The erase makes the iterator invalid, so the loop over this scene's nodes
                    // must end here.
                    break;
                }
            }
        }
        // Stops when the id was not found. ASSERT returns from this helper only; the calling test
        // is marked failed but goes on.
        ASSERT_FALSE(next.empty());
        for (auto& [key, scene] : Scenes().AsObject()) {
            for (auto& node : Member(scene, "nodes").AsArray()) {
                for (auto& link : Member(node, "links").AsArray()) {
                    if (link.Find("node")->AsString() == id) {
                        Member(link, "node") = JsonValue(next);
                    }
                }
            }
        }
    }

    // Compares the bundled text with the edited _document and returns the findings of both sides,
    // those about the old version first. If sendsBack is given, it is set to whether at least one
    // finding is an Error, the severity that stands for players losing their place.
    std::vector<Finding> Run(bool* sendsBack = nullptr) {
        auto before = ParseGameSettings(_bundledText, kBundled);
        // The edited tree is written out and parsed again, so the new version goes through the
        // same reader as a real file. The string must stay alive until Place is done, since the
        // lambda below hands out a view of it.
        const std::string changed = Text(_document);
        auto after = ParseGameSettings(changed, "new.json");
        FindingList inBefore;
        FindingList inAfter;
        DiffGameSettings(*before, *after, GameNodeFlags::SavePoint, inBefore, inAfter);
        // Each list is placed against the text it speaks of: a removed node can be found only in
        // the old file, a moved one is shown in the new.
        inBefore.Place(
            before.get(), [&] { return std::string_view(_bundledText); }, kBundled);
        inAfter.Place(
            after.get(), [&] { return std::string_view(changed); }, "new.json");
        std::vector<Finding> all = inBefore.Findings();
        all.insert(all.end(), inAfter.Findings().begin(), inAfter.Findings().end());
        if (sendsBack) {
            *sendsBack = std::any_of(all.begin(), all.end(), [](const Finding& f) {
                return f.severity == Severity::Error;
            });
        }
        return all;
    }

    static std::string Describe(const std::vector<Finding>& findings) {
        std::string text;
        for (const auto& f : findings) {
            text += "  " + FormatText(f) + "\n";
        }
        return text.empty() ? "  (none)\n" : text;
    }

    std::string _bundledText;
    JsonValue _document;
};

TEST_F(Diff, TheSameStoryChangesNothing) {
    // Starts as the opposite of the expected value, so the check below passes only if Run really
    // wrote it.
    bool sendsBack = true;
    auto findings = Run(&sendsBack);
    EXPECT_TRUE(findings.empty()) << Describe(findings);
    EXPECT_FALSE(sendsBack);
}

TEST_F(Diff, AStorableNodeRemovedSendsItsSavedGamesBack) {
    const std::string removed = StorableNode();
    RemoveNode(removed);
    bool sendsBack = false;
    auto findings = Run(&sendsBack);
    EXPECT_TRUE(sendsBack);
    // Exactly one finding: RemoveNode has joined the links round the gap, so no dangling link adds
    // another. The ASSERT also guards the findings[0] that follows.
    ASSERT_EQ(findings.size(), 1u) << Describe(findings);
    const Finding& f = findings[0];
    EXPECT_EQ(f.check, "dropped");
    EXPECT_EQ(f.node, removed);
    EXPECT_EQ(f.story, "last_train");
    EXPECT_EQ(f.file, kBundled);  // placed where it was
    EXPECT_GT(f.line, 0);
    EXPECT_NE(f.message.find("a player saved here resumes at the start of the story"),
              std::string::npos)
        << f.message;
}

TEST_F(Diff, AStorableNodeMovedToAnotherSceneResumesOnThatStage) {
    // The first scene's last node moves to the start of the second scene's list.
    auto& scenes = Scenes().AsObject();
    // Guards the scenes[1] used below.
    ASSERT_GE(scenes.size(), 2u);
    auto& first = Member(scenes[0].second, "nodes").AsArray();
    auto& second = Member(scenes[1].second, "nodes").AsArray();
    const std::string storable = StorableNode();
    auto it = std::find_if(first.begin(), first.end(), [&](const JsonValue& n) {
        return n.Find("id")->AsString() == storable;
    });
    // StorableNode searches all scenes, so its node might lie in a later one; the erase below
    // needs an iterator into the first scene's list.
    ASSERT_NE(it, first.end()) << storable << " is not in the first scene";
    // The copy is made before the erase destroys the original. Growing the second list leaves the
    // iterator valid, as it points into the first.
    second.push_back(*it);
    first.erase(it);
    bool sendsBack = true;
    auto findings = Run(&sendsBack);
    EXPECT_FALSE(sendsBack) << Describe(findings);
    // Searches by check name instead of counting, because the move may bring other findings with
    // it.
    auto moved = std::find_if(findings.begin(), findings.end(),
                              [](const Finding& f) { return f.check == "moved"; });
    ASSERT_NE(moved, findings.end()) << Describe(findings);
    EXPECT_EQ(moved->node, storable);
    EXPECT_EQ(moved->file, "new.json");
    EXPECT_NE(
        moved->message.find("on the stage of scene \"" + scenes[1].second.Find("id")->AsString()),
        std::string::npos)
        << moved->message;
}

TEST_F(Diff, ALookItemRemovedIsLostToWhoeverChoseIt) {
    auto& hairs = Member(Member(Member(Story(), "player"), "look"), "hairs").AsObject();
    ASSERT_FALSE(hairs.empty());
    // Copied before pop_back destroys the entry the name lives in.
    const std::string hair = hairs.back().first;
    hairs.pop_back();
    bool sendsBack = true;
    auto findings = Run(&sendsBack);
    // Losing a look is reported, but not as an Error: the saved place in the story is kept.
    EXPECT_FALSE(sendsBack);
    auto lost = std::find_if(findings.begin(), findings.end(),
                             [](const Finding& f) { return f.check == "look-removed"; });
    ASSERT_NE(lost, findings.end()) << Describe(findings);
    EXPECT_NE(lost->message.find("\"" + hair + "\" (hairs) is removed"), std::string::npos)
        << lost->message;
    EXPECT_NE(lost->message.find("loses that look"), std::string::npos);
}

TEST_F(Diff, ANewFirstNodeOfASceneIsNeverSeenByWhoeverSavedAtTheOldOne) {
    // A new node is put before the second scene's first node and takes its place
    // as the target of the links into the scene.
    auto& scenes = Scenes().AsObject();
    auto& nodes = Member(scenes[1].second, "nodes").AsArray();
    // A copy, needed after the insert below shifts the nodes.
    const std::string oldFirst = nodes.at(0).Find("id")->AsString();
    // The id is spliced between two raw strings, giving the new node a single link that passes
    // straight on to the old first node.
    JsonValue intro = JsonValue::Parse(R"({"id": "new_intro", "flags": 6, "action": {"type":
        "Narration", "narration": {"direction": "Middle", "text": ["x"]}}, "links": [{"node": ")" +
                                       oldFirst + R"(", "transition": {"Passthrough": null}}]})");
    // Links are redirected before the new node goes in. The other way round, its own link to the
    // old first node would be rewritten too and it would point at itself.
    for (auto& [key, scene] : scenes) {
        for (auto& node : Member(scene, "nodes").AsArray()) {
            for (auto& link : Member(node, "links").AsArray()) {
                if (link.Find("node")->AsString() == oldFirst) {
                    Member(link, "node") = JsonValue("new_intro");
                }
            }
        }
    }
    nodes.insert(nodes.begin(), intro);
    auto findings = Run();
    auto first = std::find_if(findings.begin(), findings.end(),
                              [](const Finding& f) { return f.check == "first-node"; });
    ASSERT_NE(first, findings.end()) << Describe(findings);
    EXPECT_NE(first->message.find("changes from \"" + oldFirst + "\" to \"new_intro\""),
              std::string::npos)
        << first->message;
}

TEST_F(Diff, AStoryRemovedLosesItsProgress) {
    // Run is not used here because the extra story must be on the old side. The pair copies the
    // bundled story before push_back, so the two entries have the same content and "other" is the
    // only thing the new version lacks.
    Member(_document, "stories").AsObject().push_back({"other", Story()});
    const std::string withTwo = Text(_document);
    const std::string withOne = _bundledText;
    auto before = ParseGameSettings(withTwo, "old.json");
    auto after = ParseGameSettings(withOne, "new.json");
    FindingList inBefore;
    FindingList inAfter;
    DiffGameSettings(*before, *after, GameNodeFlags::SavePoint, inBefore, inAfter);
    inBefore.Place(
        before.get(), [&] { return std::string_view(withTwo); }, "old.json");
    // Only errors are counted, and just the old side's list is placed and read, since a removed
    // story has a position only there.
    ASSERT_EQ(inBefore.Count(Severity::Error), 1u) << Describe(inBefore.Findings());
    EXPECT_EQ(inBefore.Findings()[0].check, "story-removed");
    EXPECT_EQ(inBefore.Findings()[0].story, "other");
}

}  // namespace
