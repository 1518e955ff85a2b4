// Finding a saved node again from the story's entry: the node found, its amendments
// (scene, animation at its end, the nearest music collection) carried by the resume
// point while the graph stays as written, the failures, and the same result as the
// depth-first search over every path on graphs without cycles.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>

#include "SchemeTestSupport.h"
#include "scheme/SchemeError.h"
#include "scheme/StoryGenerator.h"

namespace {

using namespace Stories::Logic::Settings;
using namespace SchemeTest;
using Stories::Logic::Data::SceneId;
using Stories::Scheme::SchemeError;

// Gives a bare member without braces or a trailing comma, so it can stand alone as a node's extra
// text or be combined through Join. The name is inserted unescaped and must not hold quotes or
// backslashes.
std::string Anim(std::string_view name) {
    return "\"animation\":\"" + std::string(name) + "\"";
}

// The one action has the type PlayCollection, the type a node without audio can inherit from the
// path. Compare Sound, whose Play action is passed over.
std::string Music(std::string_view id) {
    return R"("audio":{"actions":[{"id":[")" + std::string(id) + R"("],"type":"PlayCollection"}]})";
}

// Differs from Music only in the action type. A record with just a Play action stays with its own
// node and is not handed on to later ones.
std::string Sound(std::string_view id) {
    return R"("audio":{"actions":[{"id":[")" + std::string(id) + R"("],"type":"Play"}]})";
}

// Empty parts add no comma, so {"x", "", "y"} gives "x,y" and a leading empty part leaves no stray
// separator that would break the JSON.
std::string Join(std::initializer_list<std::string> parts) {
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty() && !p.empty()) {
            out += ",";
        }
        out += p;
    }
    return out;
}

// A point without audio is told apart by its null pointer before the actions are read, so the text
// "none" stands for no record at all.
std::string AudioText(const ResumePoint& point) {
    return point.Audio() ? point.Audio()->ActionsJson().ToJson() : "none";
}

TEST(NodeSearchTest, TheEntryItselfIsReturnedUnchanged) {
    // Neither node has an animation. For a target further on that would be an error, but the entry
    // is returned before any amendment is looked for, so null animation and audio are accepted.
    auto settings = Parse(Document(Scene("a", "", Node("a1", Link("a2")) + "," + Node("a2", ""))));
    const GameNode& entry = GraphOf(*settings).GetEntry();
    ResumePoint point = entry.GetFurther("a1");
    // Compares addresses: the resume point must refer to the graph's own node, not to a copy with
    // the same id.
    EXPECT_EQ(&point.Node(), &entry);
    EXPECT_EQ(point.Animation(), nullptr);
    EXPECT_EQ(point.Audio(), nullptr);
    EXPECT_TRUE(point.Scene().Equals(SceneId("a")));
}

TEST(NodeSearchTest, DirectLinksAreComparedBeforeAnyDescent) {
    // a1 links to a2 first and to t second; a2 also links to t. The search finds t
    // as a direct target of a1, so t takes a1's animation, not a2's.
    auto settings =
        Parse(Document(Scene("a", "",
                             Join({Node("a1", Link("a2") + "," + Link("t"), Anim("FromA1")),
                                   Node("a2", Link("t"), Anim("FromA2")), Node("t", "")}))));
    ResumePoint found = GraphOf(*settings).GetEntry().GetFurther("t");
    EXPECT_EQ(found.Node().Id(), "t");
    ASSERT_TRUE(found.Animation());
    EXPECT_EQ(found.Animation()->Name(), "FromA1");
    // An inherited animation is shown at its end, hence offset 1. A node's own animation keeps
    // offset 0, as ANodeKeepsItsOwnSceneAnimationAndAudio checks.
    EXPECT_FLOAT_EQ(found.Animation()->Offset(), 1.0f);
}

TEST(NodeSearchTest, TheFoundNodeTakesTheNearestSceneAnimationAndMusicOfThePath) {
    // The path is a1, b1, c1, c2, c3, c4. Going back from c4, the audio records are steps, door,
    // music_b and music_a, with c2's empty audio left out. The first two are plain sounds, so
    // music_b is taken. For the animation, Dusk on c1 is nearer than Rain on a1.
    auto settings = Parse(Document(
        Join({Scene("a", "", Node("a1", Link("b1"), Join({Anim("Rain"), Music("music_a")}))),
              Scene("b", "",
                    Join({
                        Node("b1", Link("c1"), Music("music_b")),
                    })),
              Scene("c", "",
                    Join({Node("c1", Link("c2"), Join({Anim("Dusk"), Sound("door")})),
                          Node("c2", Link("c3"), R"("audio":{})"),
                          Node("c3", Link("c4"), Sound("steps")), Node("c4", "")}))})));
    Story& story = GraphOf(*settings);
    ResumePoint found = story.GetEntry().GetFurther("c4");
    EXPECT_TRUE(found.Scene().Equals(SceneId("c")));  // the nearer scene, not the entry's
    EXPECT_EQ(found.Animation()->Name(), "Dusk");
    EXPECT_FLOAT_EQ(found.Animation()->Offset(), 1.0f);
    // The sounds above the nearest collection are dropped; audio without actions is
    // not carried at all.
    EXPECT_EQ(AudioText(found), R"([{"id":["music_b"],"type":"PlayCollection"}])");
    EXPECT_EQ(found.Audio(), story.FindNode("b1")->Audio());  // the path's own record

    // The graph is left as written: c4 starts no scene, has no animation and no
    // audio of its own; searching again gives the same point.
    const GameNode& c4 = *story.FindNode("c4");
    EXPECT_EQ(&found.Node(), &c4);
    EXPECT_TRUE(c4.Scene().IsUndefined());
    EXPECT_EQ(c4.Animation(), nullptr);
    EXPECT_EQ(c4.Audio(), nullptr);
    ResumePoint again = story.GetEntry().GetFurther("c4");
    EXPECT_EQ(&again.Node(), &c4);
    EXPECT_TRUE(again.Scene().Equals(SceneId("c")));
    EXPECT_EQ(again.Animation()->Name(), "Dusk");
    EXPECT_FLOAT_EQ(again.Animation()->Offset(), 1.0f);
    EXPECT_EQ(again.Audio(), found.Audio());
}

TEST(NodeSearchTest, ANodeKeepsItsOwnSceneAnimationAndAudio) {
    // b1 has a value of its own for everything the path could supply. Its audio is only a Play
    // sound, yet music_a must not replace it: inheriting depends on the record being absent, not
    // on its type.
    auto settings = Parse(Document(
        Join({Scene("a", "", Node("a1", Link("b1"), Join({Anim("Rain"), Music("music_a")}))),
              Scene("b", "", Node("b1", "", Join({Anim("Own"), Sound("own_sound")})))})));
    ResumePoint found = GraphOf(*settings).GetEntry().GetFurther("b1");
    EXPECT_TRUE(found.Scene().Equals(SceneId("b")));
    EXPECT_EQ(found.Animation()->Name(), "Own");
    EXPECT_FLOAT_EQ(found.Animation()->Offset(), 0.0f);
    EXPECT_EQ(AudioText(found), R"([{"id":["own_sound"],"type":"Play"}])");
}

TEST(NodeSearchTest, WithoutACollectionOnThePathTheNodeGetsNoAudio) {
    // a1's animation is needed for the search to succeed, since a2 has none. The only audio on the
    // path is a Play sound, so nothing may be carried over.
    auto settings = Parse(Document(Scene(
        "a", "",
        Join({Node("a1", Link("a2"), Join({Anim("Rain"), Sound("door")})), Node("a2", "")}))));
    ResumePoint found = GraphOf(*settings).GetEntry().GetFurther("a2");
    EXPECT_EQ(found.Audio(), nullptr);
    EXPECT_TRUE(found.Scene().Equals(SceneId("a")));
}

TEST(NodeSearchTest, CyclesAreSearchedThroughAndTheNodeIsFound) {
    // The links back stand before the links forward, so each must be turned down before the search
    // gets on. From a2 the link to a1 is refused and a3 entered; a3 refuses a2 and itself and
    // enters a4, which has t as a direct link. Late on a3 is then nearer than Start on a1.
    auto settings = Parse(Document(Scene(
        "a", "",
        Join({Node("a1", Link("a2"), Anim("Start")), Node("a2", Link("a1") + "," + Link("a3")),
              Node("a3", Link("a2") + "," + Link("a3") + "," + Link("a4"), Anim("Late")),
              Node("a4", Link("a1") + "," + Link("t")), Node("t", Link("a1"))}))));
    ResumePoint found = GraphOf(*settings).GetEntry().GetFurther("t");
    EXPECT_EQ(found.Node().Id(), "t");
    EXPECT_EQ(found.Animation()->Name(), "Late");
}

// The scenes are the text put inside Document, the target is the id searched for from the entry,
// and the message is compared with the whole reason, not a part of it. The name becomes the test's
// suffix, so it must be unique and hold only letters, digits and underscores.
struct SearchFailure {
    const char* name;
    std::string scenes;
    const char* target;
    const char* message;
};

class SearchFailures : public ::testing::TestWithParam<SearchFailure> {};

TEST_P(SearchFailures, AreRaisedWithTheirMessage) {
    auto settings = Parse(Document(GetParam().scenes));
    const GameNode& entry = GraphOf(*settings).GetEntry();
    try {
        entry.GetFurther(GetParam().target);
        // FAIL records the failure and returns from the test body. It throws nothing by default,
        // so the handler below does not see it.
        FAIL() << "found";
    } catch (const SchemeError& e) {
        EXPECT_EQ(e.Reason(), GetParam().message);
    }
}

// In NotReachable, lonely links to a1 but nothing links to lonely: links count in their written
// direction only, and the cycle between a1 and a2 must still come to an end. In
// UnboundLinkToTheTarget a link carries the wanted id but no node stands behind it, so a matching
// id alone is not a find. In the last case a3 is reached, but neither a1 nor a2 has an animation
// to give it.
INSTANTIATE_TEST_SUITE_P(
    Graphs, SearchFailures,
    ::testing::Values(
        SearchFailure{"NotReachable",
                      Scene("a", "",
                            Join({Node("a1", Link("a2"), Anim("A")), Node("a2", Link("a1")),
                                  Node("lonely", Link("a1"))})),
                      "lonely", "Node lonely is unreachable from node a1"},
        SearchFailure{"NotInTheStory", Scene("a", "", Node("a1", Link("gone"), Anim("A"))),
                      "nowhere", "Node nowhere is unreachable from node a1"},
        SearchFailure{"UnboundLinkToTheTarget", Scene("a", "", Node("a1", Link("gone"), Anim("A"))),
                      "gone", "Node gone is unreachable from node a1"},
        SearchFailure{
            "NoAnimationOnThePath",
            Scene("a", "", Join({Node("a1", Link("a2")), Node("a2", Link("a3")), Node("a3", "")})),
            "a3",
            "Node a3 has no animation, and no node on the path to it from node a1 has "
            "one"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NodeSearchTest, TheStepLimitStopsASearchWithInfiniteLoopAndCountsEachSearchAlone) {
    auto settings = Parse(
        Document(Scene("a", "",
                       Join({Node("a1", Link("a2"), Anim("A")), Node("a2", Link("a3")),
                             Node("a3", Link("a4")), Node("a4", Link("a5")), Node("a5", "")}))));
    const GameNode& entry = GraphOf(*settings).GetEntry();
    NodeSearchOptions three;
    // Entering a1, a2 and a3 uses up the three steps. Being compared as a direct link costs none,
    // so a4 is still found, while a5 would need a4 to be entered as well.
    three.stepLimit = 3;
    // a4 is a direct target of a3, the third node entered.
    for (int i = 0; i < 3; ++i) {
        // Repeated with the same options object: if steps were added up across searches, the
        // second round would already go past three.
        EXPECT_EQ(entry.GetFurther("a4", three).Node().Id(), "a4");
    }
    try {
        entry.GetFurther("a5", three);  // needs a fourth node
        // ADD_FAILURE lets the test go on, unlike FAIL, so the search with the default limit at
        // the end is still checked.
        ADD_FAILURE() << "found";
    } catch (const SchemeError& e) {
        EXPECT_EQ(e.Reason(), "INFINITE LOOP");
    }
    // The limit belongs to the one search: the next one has the default.
    EXPECT_EQ(entry.GetFurther("a5").Node().Id(), "a5");
}

TEST(NodeSearchTest, ALongStoryWhoseBranchesMergeIsSearchedInFull) {
    // 100 questions whose answers merge again. n13 is the second node of the second
    // question's longer answer: before reaching it a search that guards only its
    // current path walks everything after the first answer once per path, about
    // 2^98 times. Repeated searches from the same entry all succeed.
    Stories::Scheme::StoryGeneratorOptions options;
    options.nodes = 1000;
    // As large as the node count, so the whole story falls into one scene and scene0 is the
    // expected scene for each target below.
    options.sceneSize = 1000;
    options.seed = 7;
    auto settings = Parse(Stories::Scheme::GenerateStoryDocument(options));
    Story& story = GraphOf(*settings, "generated");
    const GameNode& entry = story.GetEntry();
    // These two checks pin the shape of the generated story that the test relies on. If the
    // generator's output changes, the test stops here instead of quietly searching a graph where
    // n13 is no longer the costly target.
    ASSERT_EQ(story.FindNode("n12")->Links()[0].NodeId(), "n13");
    ASSERT_EQ(story.FindNode("n13")->Links()[0].NodeId(), "n14");
    // n13 is searched again after the far n996, so marks left behind by an earlier search would
    // show up as a failure or a different point.
    for (const char* target : {"n13", "n996", "n13"}) {
        ResumePoint found = entry.GetFurther(target);
        EXPECT_EQ(found.Node().Id(), target);
        EXPECT_TRUE(found.Scene().Equals(SceneId("scene0")));
        ASSERT_TRUE(found.Animation());
        EXPECT_FLOAT_EQ(found.Animation()->Offset(), 1.0f);
        // Compares the record itself, not its text: the target must be handed the entry's own
        // audio record.
        EXPECT_EQ(found.Audio(), entry.Audio());  // the scene's music
    }
}

// ---- the same result as the search over every path --------------------------

// What the search over every path finds: depth-first, a node's direct links before
// any descent, only the current path guarded against revisiting.
struct Expected {
    std::string id;
    std::string scene;
    std::string animation;
    // 0 for a node's own animation as written, 1 for one taken over from the path.
    float offset = 0;
    // Borrowed from the parsed settings, which must stay alive as long as this result is used. The
    // comparing test keeps both parses until the end of the round for that target.
    const AudioData* audio = nullptr;
    // Empty when the node was found. Otherwise the other fields may be only partly filled and must
    // not be compared.
    std::string error;
};

// Keeps the current path and, beside it, stacks of the scenes, animations and audio records met on
// it, with the nearest at the back. A successful search leaves the stacks filled, so an object
// serves for one Run only.
class WrittenSearch {
public:
    explicit WrittenSearch(std::string target) : _target(std::move(target)) {}

    // The entry is compared before any step and described without amendment, so it needs no
    // animation. The unreachable message has the same wording as the one from GetFurther, because
    // the two are compared as whole strings.
    Expected Run(const GameNode& entry) {
        Expected result;
        if (entry.Id() == _target) {
            return Describe(entry, false);
        }
        if (!Step(&entry, result)) {
            result.error = "Node " + _target + " is unreachable from node " + entry.Id();
        }
        return result;
    }

private:
    // Starts from what the node itself has and, when amending, fills only the gaps from the backs
    // of the stacks. It has to run while the linking node's values are still on the stacks, since
    // that node is the nearest giver.
    Expected Describe(const GameNode& node, bool amend) {
        Expected e;
        e.id = node.Id();
        e.scene = node.Scene().Value();
        if (auto a = node.Animation()) {
            e.animation = a->Name();
            e.offset = a->Offset();
        }
        e.audio = node.Audio().get();
        if (!amend) {
            return e;
        }
        if (node.Scene().IsUndefined() && !_scenes.empty()) {
            e.scene = _scenes.back();
        }
        if (!node.Animation()) {
            // Ends with a short marker instead of the full message; the comparing test reduces the
            // real message to the same words.
            if (_animations.empty()) {
                e.error = "no animation";
                return e;
            }
            e.animation = _animations.back();
            e.offset = 1;
        }
        if (!node.Audio()) {
            // Pops from a copy, so _audio itself still matches the path. With a collection m1
            // below a sound s2, s2 is popped first and m1 is then taken.
            auto stack = _audio;
            while (!stack.empty()) {
                // The emptiness check must come first, as it guards the access to element 0. Only
                // the first action decides: a record whose collection comes second is passed over.
                if (!stack.back()->Actions().empty() &&
                    stack.back()->Actions()[0].Type() == AudioActionType::PlayCollection) {
                    e.audio = stack.back();
                    break;
                }
                stack.pop_back();
            }
        }
        return e;
    }

    // Returns true once the target is described in result. On false, the path and all stacks are
    // back as they were before the call, which lets the caller try its next link.
    bool Step(const GameNode* start, Expected& result) {
        // Only the nodes on the current path are refused. A node left after a dead end may be
        // entered again by another branch, which grows exponentially where branches merge, so this
        // search is meant for small graphs.
        for (auto* n : _path) {
            if (n == start) {
                return false;
            }
        }
        _path.push_back(start);
        // The three flags record what is pushed, so the clean-up below pops exactly those stacks.
        // Undefined animations and audio are not pushed and so can never be inherited.
        bool scene = !start->Scene().IsUndefined();
        bool animation = start->Animation() && !start->Animation()->IsUndefined();
        bool audio = start->Audio() && !start->Audio()->IsUndefined();
        if (scene) {
            _scenes.push_back(start->Scene().Value());
        }
        if (animation) {
            _animations.push_back(start->Animation()->Name());
        }
        if (audio) {
            _audio.push_back(start->Audio().get());
        }
        bool found = false;
        // All direct links are compared before the loop below enters any of them. Merging the two
        // loops would let an earlier link's subtree find the target first, with other amendments.
        for (const auto& link : start->Links()) {
            if (link.NodeId() == _target && link.Node()) {
                result = Describe(*link.Node(), true);
                found = true;
                break;
            }
        }
        for (std::size_t i = 0; !found && i < start->Links().size(); ++i) {
            if (start->Links()[i].Node()) {
                found = Step(start->Links()[i].Node(), result);
            }
        }
        // Undone only on failure. After a find the callers stop at once and the stacks are not
        // read again.
        if (!found) {
            if (scene) {
                _scenes.pop_back();
            }
            if (animation) {
                _animations.pop_back();
            }
            if (audio) {
                _audio.pop_back();
            }
            _path.pop_back();
        }
        return found;
    }

    std::string _target;
    std::vector<const GameNode*> _path;
    std::vector<std::string> _scenes;
    std::vector<std::string> _animations;
    std::vector<const AudioData*> _audio;
};

// A random graph without cycles over a few scenes (links only lead forward).
std::string RandomStory(std::mt19937& random, int count) {
    std::uniform_int_distribution<int> percent(0, 99);
    const int scenes = 1 + static_cast<int>(random() % 3);
    std::string content;
    for (int s = 0; s < scenes; ++s) {
        std::string nodes;
        // Integer division splits the nodes into adjoining ranges with no gap or overlap: 10 nodes
        // in 3 scenes give 0 to 2, 3 to 5 and 6 to 9. With at least 4 nodes and at most 3 scenes,
        // no range is empty.
        for (int i = s * count / scenes; i < (s + 1) * count / scenes; ++i) {
            std::string links;
            int linkCount = static_cast<int>(random() % 4);
            // The last node gets no links. Without the second condition the modulo below would
            // divide by zero for it.
            for (int l = 0; l < linkCount && i + 1 < count; ++l) {
                // Lands between i + 1 and count - 1, so links only lead forward and no cycle can
                // form. For i = 6 of 10 nodes that is 7 plus 0 to 2. The same target may be drawn
                // twice.
                int target = i + 1 + static_cast<int>(random() % (count - i - 1));
                links += Cat(links.empty() ? "" : ",", Link(Cat("n", std::to_string(target))));
            }
            std::string extra;
            // The entry is sure to get an animation, so every node reachable from it has one to
            // inherit and the comparison covers complete results.
            if (i == 0 || percent(random) < 30) {
                extra = Anim(Cat("anim", std::to_string(i)));
            }
            // Of 100 values, 25 give a collection, 20 a plain sound, 5 an empty audio object and
            // 50 no audio, so inherited, passed-over and uncarried records all turn up on the
            // paths.
            int audio = percent(random);
            if (audio < 25) {
                extra += Cat(extra.empty() ? "" : ",", Music(Cat("m", std::to_string(i))));
            } else if (audio < 45) {
                extra += Cat(extra.empty() ? "" : ",", Sound(Cat("s", std::to_string(i))));
            } else if (audio < 50) {
                extra += Cat(extra.empty() ? "" : ",", std::string(R"("audio":{})"));
            }
            nodes += Cat(nodes.empty() ? "" : ",", Node(Cat("n", std::to_string(i)), links, extra));
        }
        content += Cat(content.empty() ? "" : ",", Scene(Cat("sc", std::to_string(s)), "", nodes));
    }
    return Document(content, "n0");
}

TEST(NodeSearchTest, FindsWhatTheSearchOverEveryPathFindsOnGraphsWithoutCycles) {
    // The fixed seed makes a failing round repeatable. The distribution's results may still differ
    // between standard libraries, so nothing below relies on particular graphs.
    std::mt19937 random(2024);
    int compared = 0;
    for (int round = 0; round < 150; ++round) {
        const int count = 4 + static_cast<int>(random() % 10);
        const std::string text = RandomStory(random, count);
        for (int t = 0; t < count; ++t) {
            const std::string target = Cat("n", std::to_string(t));
            // The reference search gets a parse of its own, so nothing GetFurther does to its
            // graph could influence the expected result.
            auto reference = Parse(text);
            Expected expected = WrittenSearch(target).Run(GraphOf(*reference).GetEntry());

            auto settings = Parse(text);
            Story& story = GraphOf(*settings);
            Expected actual;
            try {
                ResumePoint found = story.GetEntry().GetFurther(target);
                actual.id = found.Node().Id();
                actual.scene = found.Scene().Value();
                if (auto a = found.Animation()) {
                    actual.animation = a->Name();
                    actual.offset = a->Offset();
                }
                actual.audio = found.Audio().get();
            } catch (const SchemeError& e) {
                // Cuts the long message down to the marker that Describe sets; any other reason is
                // compared word for word.
                actual.error = e.Reason().find("has no animation") != std::string::npos
                                   ? "no animation"
                                   : e.Reason();
            }
            // Prints the whole story text and the target with any failure below, which is enough
            // to reproduce the case by hand.
            SCOPED_TRACE(text + " target " + target);
            EXPECT_EQ(actual.error, expected.error);
            if (expected.error.empty()) {
                EXPECT_EQ(actual.id, expected.id);
                EXPECT_EQ(actual.scene, expected.scene);
                EXPECT_EQ(actual.animation, expected.animation);
                EXPECT_FLOAT_EQ(actual.offset, expected.offset);
                // Audio records of two parses differ; compare what they hold.
                auto text = [](const AudioData* a) {
                    return a ? a->ActionsJson().ToJson() : std::string("none");
                };
                EXPECT_EQ(text(actual.audio), text(expected.audio));
                ++compared;
            }
        }
    }
    // Guards against a test that passes by comparing next to nothing. The entry is found in each
    // of the 150 rounds, so going past 300 takes many targets that were really searched for.
    EXPECT_GT(compared, 300);
}

}  // namespace
