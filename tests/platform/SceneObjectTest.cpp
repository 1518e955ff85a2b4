// Scene objects and components: hierarchy, search, lifecycle callbacks, destruction.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/platform/Support.h"

namespace {

using Engine::GameObject;
using Engine::World;
using Lines = std::vector<std::string>;
using Testing::Journal;
using Testing::Other;
using Testing::Plain;
using Testing::Probe;

// Shared base of the fixtures below. GoogleTest builds a new fixture object for each TEST_F, so a
// test starts with an empty journal and its own world. Nothing moves unless the test calls Frame()
// or RunFrames(), which is why callbacks can be compared line by line.
class SceneObjectTest : public ::testing::Test {
protected:
    Journal journal;  // outlives the world: destructors of probes write to it
    World world{std::make_unique<Engine::FixedStepClock>(0.1)};

    // Hands the fixture's journal to the new probe, so that callbacks of different probes land in
    // one list and their relative order can be checked. The tag becomes the prefix of the probe's
    // lines: tag "a" gives "a.Awake".
    Probe& AddProbe(GameObject& object, std::string tag) {
        return object.AddComponent<Probe>(journal, std::move(tag));
    }
    // Turns objects into names in the order given, so a failed comparison prints readable text
    // instead of addresses. Same-named objects cannot be told apart this way; tests that need
    // identity compare pointers.
    std::vector<std::string> Names(const std::vector<GameObject*>& objects) {
        std::vector<std::string> names;
        for (auto* o : objects) {
            names.push_back(o->Name());
        }
        return names;
    }
    // Keeps the order of Children(), so comparing the result checks sibling order as well as
    // membership.
    std::vector<std::string> ChildNames(const GameObject& parent) {
        std::vector<std::string> names;
        for (auto& child : parent.Children()) {
            names.push_back(child->Name());
        }
        return names;
    }
};

// ---- creation and search --------------------------------------------------

TEST_F(SceneObjectTest, NewObjectsAreRootsOfTheActiveSceneOrLastChildrenOfTheirParent) {
    auto& a = world.CreateObject("a");
    auto& b = world.CreateObject("b");
    auto& a1 = world.CreateObject("a1", &a);
    auto& a2 = world.CreateObject("a2", &a);

    EXPECT_EQ(Names(world.ActiveScene().RootObjects()), (Lines{"a", "b"}));
    EXPECT_EQ(ChildNames(a), (Lines{"a1", "a2"}));
    EXPECT_EQ(a2.Parent(), &a);
    EXPECT_EQ(b.Parent(), nullptr);
    EXPECT_EQ(a2.GetScene(), &world.ActiveScene());
    // Sibling indexes count from 0, so the second child of "a" has index 1.
    EXPECT_EQ(a2.SiblingIndex(), 1u);
    EXPECT_TRUE(a1.ActiveSelf());
    EXPECT_TRUE(a1.ActiveInHierarchy());
    EXPECT_TRUE(a1.IsChildOf(a));
    EXPECT_FALSE(a.IsChildOf(a1));
    EXPECT_FALSE(a1.IsChildOf(b));
}

// root
// ├─ panel
// │  ├─ button
// │  │  └─ label
// │  └─ button
// │     └─ icon
// └─ footer (inactive)
//    └─ label
class SearchTest : public SceneObjectTest {
protected:
    // Members are initialized in declaration order, after the base class with its world. Each
    // parent must therefore stay declared above its children, and the order among children of one
    // parent is the sibling order the searches rely on.
    GameObject& root = world.CreateObject("root");
    GameObject& panel = world.CreateObject("panel", &root);
    GameObject& button1 = world.CreateObject("button", &panel);
    GameObject& label1 = world.CreateObject("label", &button1);
    GameObject& button2 = world.CreateObject("button", &panel);
    GameObject& icon = world.CreateObject("icon", &button2);
    GameObject& footer = world.CreateObject("footer", &root);
    GameObject& label2 = world.CreateObject("label", &footer);

    // Runs after the members are built, so "footer" goes inactive with "label" already beneath it.
    // That label is itself still switched on and is inactive through its parent alone.
    void SetUp() override { footer.SetActive(false); }
};

TEST_F(SearchTest, FindFollowsAPathOfDirectChildrenAcrossSameNamedSiblings) {
    // Paths are relative to "root" and do not name it. A null expectation means the search must
    // come back empty.
    struct Case {
        const char* path;
        GameObject* expected;
    };
    // "panel/button/icon" is the case that needs backtracking: the first "button" matches by name
    // but holds just "label", so the search has to go on to the second one.
    const Case cases[] = {
        {"panel", &panel},
        {"panel/button", &button1},
        {"panel/button/label", &label1},
        {"panel/button/icon", &icon},  // the second "button" holds it
        {"footer/label", &label2},     // inactive objects are found too
        {"label", nullptr},            // not a direct child
        {"panel/missing", nullptr},
        {"missing", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(root.Find(c.path), c.expected) << c.path;
    }
    // A search from a scene starts one level higher, so here the root's own name is the first
    // step, and "panel" fails because it is not a root.
    EXPECT_EQ(world.ActiveScene().Find("root/panel/button/icon"), &icon);
    EXPECT_EQ(world.ActiveScene().Find("panel"), nullptr);
}

// The two labels tell the search orders apart. Depth first goes root, panel, button, label and
// reaches label1; breadth first would meet label2 sooner, since it sits at depth two and label1 at
// depth three.
TEST_F(SearchTest, FindInChildrenSearchesDepthFirstFromTheObjectItself) {
    EXPECT_EQ(root.FindInChildren("root"), &root);
    EXPECT_EQ(root.FindInChildren("label"), &label1);
    EXPECT_EQ(root.FindInChildren("icon"), &icon);
    EXPECT_EQ(footer.FindInChildren("label"), &label2);
    EXPECT_EQ(root.FindInChildren("nothing"), nullptr);
}

// "footer" is switched off itself, while its label is off only through its parent; both must be
// missing here, although root.Find reaches that same label.
TEST_F(SearchTest, WorldFindReturnsActiveObjectsOnly) {
    EXPECT_EQ(world.Find("root"), &root);
    EXPECT_EQ(world.Find("root/panel/button/icon"), &icon);
    EXPECT_EQ(world.Find("root/footer"), nullptr);
    EXPECT_EQ(world.Find("root/footer/label"), nullptr);
    EXPECT_EQ(world.Find("panel"), nullptr);  // a path starts at a root
}

// The inactive "Canvas" is created first, so a search that stopped at the first matching name
// would give up there. The longer path checks that the same passing over happens at a step in the
// middle of a path, not just at its end.
TEST_F(SceneObjectTest, WorldFindPassesOverAnInactiveObjectToAnActiveOneOfTheSameName) {
    auto& hidden = world.CreateObject("Canvas");
    hidden.SetActive(false);
    auto& shown = world.CreateObject("Canvas");
    world.CreateObject("hidden", &hidden);
    auto& child = world.CreateObject("child", &shown);

    EXPECT_EQ(world.Find("Canvas"), &shown);
    EXPECT_EQ(world.Find("Canvas/child"), &child);
}

// top (Other)
// ├─ inactive (Plain)
// ├─ middle
// │  └─ deep (Plain)
// └─ last (Plain, Other)
class ComponentSearchTest : public SceneObjectTest {
protected:
    // Objects come before the components because the references below are initialized in this
    // order. On "last", Plain is added before Other, and the test of the first component added
    // depends on that.
    GameObject& top = world.CreateObject("top");
    GameObject& inactive = world.CreateObject("inactive", &top);
    GameObject& middle = world.CreateObject("middle", &top);
    GameObject& deep = world.CreateObject("deep", &middle);
    GameObject& last = world.CreateObject("last", &top);
    Other& topOther = top.AddComponent<Other>();
    Plain& inactivePlain = inactive.AddComponent<Plain>();
    Plain& deepPlain = deep.AddComponent<Plain>();
    Plain& lastPlain = last.AddComponent<Plain>();
    Other& lastOther = last.AddComponent<Other>();

    // Switched off after its Plain was added, so the component exists and can be found when
    // inactive objects are asked for.
    void SetUp() override { inactive.SetActive(false); }
};

// Passing true includes inactive objects, and the first Plain below "top" shows the difference:
// without it "inactive" is skipped, "middle" has none and "deep" answers; with it "inactive"
// answers first.
TEST_F(ComponentSearchTest, FirstComponentOfAKindIsTheObjectsOwnThenDepthFirstInSiblingOrder) {
    EXPECT_EQ(top.GetComponent<Plain>(), nullptr);
    EXPECT_EQ(top.GetComponent<Other>(), &topOther);
    EXPECT_EQ(top.GetComponentInChildren<Other>(), &topOther);
    EXPECT_EQ(top.GetComponentInChildren<Plain>(), &deepPlain);
    EXPECT_EQ(top.GetComponentInChildren<Plain>(true), &inactivePlain);
    // The object the search starts from is held to the same rule: being inactive, it does not even
    // report its own component without the flag.
    EXPECT_EQ(inactive.GetComponentInChildren<Plain>(), nullptr);
    EXPECT_EQ(inactive.GetComponentInChildren<Plain>(true), &inactivePlain);
    EXPECT_EQ(last.GetComponent<Engine::Component>(), &lastPlain);  // the first one added
    // Asking a component searches the object it sits on, so one component can find its neighbour.
    EXPECT_EQ(lastOther.GetComponent<Plain>(), &lastPlain);
    // The upward search begins at the object itself. From "deep" it passes "middle" and ends at
    // "top"; from "last" it stops at once, because that object has its own Other.
    EXPECT_EQ(deep.GetComponentInParent<Other>(), &topOther);
    EXPECT_EQ(last.GetComponentInParent<Other>(), &lastOther);

    EXPECT_EQ(top.GetComponentsInChildren<Plain>(), (std::vector<Plain*>{&deepPlain, &lastPlain}));
    EXPECT_EQ(top.GetComponentsInChildren<Plain>(true),
              (std::vector<Plain*>{&inactivePlain, &deepPlain, &lastPlain}));
}

// No frame runs in this test, so the searches must leave out destroyed components right after the
// call, before their memory is released. The first Plain found moves from "deep" to "last", and
// then to nothing but the inactive one.
TEST_F(ComponentSearchTest, DestroyedComponentsAreNotFound) {
    deep.DestroyComponent(deepPlain);
    EXPECT_EQ(deep.GetComponent<Plain>(), nullptr);
    EXPECT_EQ(top.GetComponentInChildren<Plain>(), &lastPlain);
    EXPECT_EQ(top.GetComponentsInChildren<Plain>(), (std::vector<Plain*>{&lastPlain}));
    last.Destroy();
    EXPECT_EQ(top.GetComponentInChildren<Plain>(), nullptr);
    EXPECT_EQ(top.GetComponentInChildren<Plain>(true), &inactivePlain);
}

// An object remembers what it was asked for; each change of its components
// must show in the next answer, a missing kind included.
TEST_F(ComponentSearchTest, AnswersFollowTheComponentsAsTheyComeAndGo) {
    // This first question matters: it gives the object a "none" to remember, which the
    // AddComponent that follows must overturn.
    EXPECT_EQ(middle.GetComponent<Plain>(), nullptr);
    Plain& added = middle.AddComponent<Plain>();
    EXPECT_EQ(middle.GetComponent<Plain>(), &added) << "a kind found missing, then added";
    // The base kind is a separate question with its own answer, so it is asked again after the
    // changes along with Plain.
    EXPECT_EQ(middle.GetComponent<Engine::Component>(), &added);

    Plain& second = middle.AddComponent<Plain>();
    EXPECT_EQ(middle.GetComponent<Plain>(), &added) << "still the first one added";
    middle.DestroyComponent(added);
    EXPECT_EQ(middle.GetComponent<Plain>(), &second) << "the next one once the first is gone";
    EXPECT_EQ(middle.GetComponent<Engine::Component>(), &second);
    middle.DestroyComponent(second);
    EXPECT_EQ(middle.GetComponent<Plain>(), nullptr);

    // Asked before the destruction so that a found answer is already remembered when the object
    // goes away.
    EXPECT_EQ(last.GetComponent<Other>(), &lastOther);
    last.Destroy();
    EXPECT_EQ(last.GetComponent<Other>(), nullptr) << "destroyed with its object";
    EXPECT_EQ(last.GetComponent<Plain>(), nullptr);
}

// Kinds that sit at different places inside their components: a lookup that
// remembers where a class keeps a kind must land on that very part of each
// object, for every class, however often it is asked.
struct Speaks {
    // The kind looked up in the cast tests. It does not derive from Component, so getting from a
    // component to its Speaks part is a cast across the object, which needs the run-time type.
    virtual ~Speaks() = default;
    virtual std::string Say() const = 0;
};
// The second interface. In the class that has both, it is listed between Component and Speaks, so
// a Speaks part is not simply the next base after Component.
struct Counts {
    virtual ~Counts() = default;
    virtual int Count() const = 0;
};
// The interface before the component base: it lies below the Component part.
struct SpeaksFirst : Speaks, Engine::Component {
    std::string Say() const override { return "first"; }
};
// After it, and beside a second interface.
struct SpeaksAndCounts : Engine::Component, Counts, Speaks {
    int Count() const override { return 2; }
    std::string Say() const override { return "both"; }
};
// A subclass of a component class: the same kinds, one level further down.
struct SpeaksLouder : SpeaksAndCounts {
    // Overrides Say alone and inherits Count, which still returns 2. Had the lookup landed on a
    // wrong part, the text or the number would give it away.
    std::string Say() const override { return "louder"; }
};
// Two Speaks parts: dynamic_cast finds none.
struct SpeaksTwice : Engine::Component, Counts {
    // Left derives from Speaks, but here it is the type of a data member. dynamic_cast looks
    // through base classes and not through members, so this component is no Speaks.
    struct Left : Speaks {
        std::string Say() const override { return "left"; }
    } left;
    int Count() const override { return 1; }
};
// Has two Speaks parts, both inside the member "both", so the expected answer is again null. A and
// B are also reused as direct bases by the class that follows.
struct TwoVoices : Engine::Component {
    struct A : Speaks {
        std::string Say() const override { return "a"; }
    };
    struct B : Speaks {
        std::string Say() const override { return "b"; }
    };
    struct Both : A, B {
    } both;
};
// Inherits Speaks twice, through A and through B, without virtual inheritance. A cast from
// Component to Speaks is then ambiguous and dynamic_cast returns null; picking either part would
// be a wrong answer.
struct AmbiguousSpeaker : Engine::Component, TwoVoices::A, TwoVoices::B {};

// One test parameter. The function hides which class it adds, so that differing component classes
// fit into a single list of values of one type.
struct CastCase {
    std::string name;
    std::function<Engine::Component&(GameObject&)> add;
};

class ComponentCastTest : public ::testing::TestWithParam<CastCase> {};

// Takes dynamic_cast as the reference and compares addresses. With several bases the parts of an
// object usually have different addresses, so equality means the right part was reached and not
// just the right object. Asking three times covers a first answer as well as repeated ones.
template <class Kind>
void ExpectSameAsDynamicCast(Engine::Component& c, const char* kind) {
    Kind* expected = dynamic_cast<Kind*>(&c);
    for (int ask = 0; ask < 3; ++ask) {
        EXPECT_EQ(Engine::ComponentCast<Kind>(&c), expected) << kind << ", ask " << ask;
    }
}

TEST_P(ComponentCastTest, LandsWhereDynamicCastLandsForEveryKindAndEveryAsk) {
    World world;
    // Two objects of the class: what was learnt from the first holds for the second.
    for (int copy = 0; copy < 2; ++copy) {
        // The objects "o0" and "o1" are separate roots with one component each, so the searches
        // from the second object cannot see the first one's component.
        GameObject& object = world.CreateObject("o" + std::to_string(copy));
        Engine::Component& c = GetParam().add(object);
        ExpectSameAsDynamicCast<Speaks>(c, "Speaks");
        ExpectSameAsDynamicCast<Counts>(c, "Counts");
        ExpectSameAsDynamicCast<SpeaksAndCounts>(c, "SpeaksAndCounts");
        ExpectSameAsDynamicCast<Plain>(c, "Plain");
        ExpectSameAsDynamicCast<Engine::Component>(c, "Component");
        // A const kind is a type of its own to the template, so it is checked apart from plain
        // Speaks.
        ExpectSameAsDynamicCast<const Speaks>(c, "const Speaks");
        // Beyond comparing addresses, this calls through the pointer that was found. SpeaksLouder,
        // for instance, must answer "louder" and not the "both" of its base class. Classes without
        // one clear Speaks part take the other branch and must yield null.
        if (auto* speaks = dynamic_cast<Speaks*>(&c)) {
            EXPECT_EQ(object.GetComponent<Speaks>()->Say(), speaks->Say());
        } else {
            EXPECT_EQ(object.GetComponent<Speaks>(), nullptr);
        }
        if (auto* counts = dynamic_cast<Counts*>(&c)) {
            EXPECT_EQ(object.GetComponent<Counts>()->Count(), counts->Count());
        }
        // The list search has to agree with the single lookup: one entry where the cast succeeds,
        // and an empty list where it fails.
        EXPECT_EQ(object.GetComponentsInChildren<Speaks>().size(),
                  dynamic_cast<Speaks*>(&c) ? 1u : 0u);
    }
}

// Builds the parameter for class T. The lambda spells out its return type because a deduced one
// would drop the reference and return a T by value, not the component that lives on the object.
template <class T>
CastCase Case(std::string name) {
    return {std::move(name),
            [](GameObject& o) -> Engine::Component& { return o.AddComponent<T>(); }};
}

// The last argument makes the case name the test's suffix. GoogleTest requires such names to be
// unique and to consist of letters and digits, hence the run-together words.
INSTANTIATE_TEST_SUITE_P(Classes, ComponentCastTest,
                         ::testing::Values(Case<SpeaksFirst>("InterfaceBeforeTheComponentBase"),
                                           Case<SpeaksAndCounts>("InterfaceAfterASecondOne"),
                                           Case<SpeaksLouder>("SubclassOfAComponentClass"),
                                           Case<SpeaksTwice>("MemberNotABase"),
                                           Case<TwoVoices>("OnlyInAMember"),
                                           Case<AmbiguousSpeaker>("TwoCopiesOfTheInterface"),
                                           Case<Plain>("NoInterface")),
                         [](const auto& info) { return info.param.name; });

// ---- lifecycle ------------------------------------------------------------

TEST_F(SceneObjectTest, ComponentOnAnActiveObjectWakesAtOnceStartsBeforeItsFirstUpdate) {
    auto& object = world.CreateObject("a");
    AddProbe(object, "a");
    // Both callbacks are expected before a frame has run; Start waits for the first frame.
    EXPECT_EQ(journal.Take(), (Lines{"a.Awake", "a.OnEnable"}));
    world.Frame();
    EXPECT_EQ(journal.Take(), (Lines{"a.Start", "a.Update", "a.LateUpdate"}));
    world.Frame();
    world.Frame();
    EXPECT_EQ(journal.Take(), (Lines{"a.Update", "a.LateUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(SceneObjectTest, DeactivatingAndActivatingCallsOnDisableAndOnEnableOnceEach) {
    auto& object = world.CreateObject("a");
    auto& probe = AddProbe(object, "a");
    world.Frame();
    // Empties the journal of the setup's lines, so the next comparison sees only what follows.
    // Other tests use the same step.
    journal.Take();

    object.SetActive(false);
    object.SetActive(false);
    EXPECT_EQ(journal.Take(), (Lines{"a.OnDisable"}));
    EXPECT_FALSE(probe.IsActiveAndEnabled());
    world.RunFrames(3);
    EXPECT_EQ(journal.Take(), Lines{});

    object.SetActive(true);
    object.SetActive(true);
    EXPECT_EQ(journal.Take(), (Lines{"a.OnEnable"}));  // no second Awake
    world.Frame();
    EXPECT_EQ(journal.Take(), (Lines{"a.Update", "a.LateUpdate"}));  // no second Start
    // One update from the frame before the deactivation and one from the frame after it; the three
    // frames in between must add none.
    EXPECT_EQ(probe.updates, 2);
}

TEST_F(SceneObjectTest, ComponentUnderAnInactiveParentWakesWhenTheParentIsActivated) {
    auto& parent = world.CreateObject("parent");
    parent.SetActive(false);
    auto& child = world.CreateObject("child", &parent);
    AddProbe(child, "c");
    // The child's own switch is on while its state in the hierarchy is off. Awake depends on the
    // latter, so the probe stays silent until the parent is activated.
    EXPECT_TRUE(child.ActiveSelf());
    EXPECT_FALSE(child.ActiveInHierarchy());
    world.Frame();
    EXPECT_EQ(journal.Take(), Lines{});

    parent.SetActive(true);
    EXPECT_TRUE(child.ActiveInHierarchy());
    EXPECT_EQ(journal.Take(), (Lines{"c.Awake", "c.OnEnable"}));
    world.Frame();
    EXPECT_EQ(journal.Take(), (Lines{"c.Start", "c.Update", "c.LateUpdate"}));
}

TEST_F(SceneObjectTest, OwnAndParentActivityCombine) {
    auto& parent = world.CreateObject("parent");
    auto& child = world.CreateObject("child", &parent);
    AddProbe(child, "c");
    journal.Take();

    parent.SetActive(false);
    EXPECT_EQ(journal.Take(), (Lines{"c.OnDisable"}));
    // From here the two switches change one after the other. The child's effective state remains
    // off until both are on, so OnEnable arrives with the last call and not when the parent comes
    // back.
    child.SetActive(false);  // already inactive in the hierarchy: no callback
    parent.SetActive(true);  // the child stays inactive by itself
    EXPECT_EQ(journal.Take(), Lines{});
    EXPECT_FALSE(child.ActiveInHierarchy());
    child.SetActive(true);
    EXPECT_EQ(journal.Take(), (Lines{"c.OnEnable"}));
    EXPECT_TRUE(child.ActiveInHierarchy());
}

TEST_F(SceneObjectTest, ComponentDeactivatedBeforeItsFirstFrameStartsOnlyOnceActiveAgain) {
    auto& object = world.CreateObject("a");
    AddProbe(object, "a");
    object.SetActive(false);
    world.RunFrames(2);
    // Drops Awake, OnEnable and OnDisable from before the frames. What follows then shows that
    // Start was held back through two inactive frames and that Awake is not repeated.
    journal.Take();
    object.SetActive(true);
    world.Frame();
    EXPECT_EQ(journal.Take(), (Lines{"a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(SceneObjectTest, DisabledComponentIsNeitherStartedNorUpdated) {
    auto& object = world.CreateObject("a");
    auto& probe = AddProbe(object, "a");
    probe.SetEnabled(false);
    // The probe starts out enabled, so OnEnable has already run inside AddProbe by the time
    // SetEnabled(false) takes effect.
    EXPECT_EQ(journal.Take(), (Lines{"a.Awake", "a.OnEnable", "a.OnDisable"}));
    EXPECT_FALSE(probe.IsActiveAndEnabled());
    world.RunFrames(2);
    EXPECT_EQ(journal.Take(), Lines{});

    probe.SetEnabled(true);
    probe.SetEnabled(true);
    world.Frame();
    EXPECT_EQ(journal.Take(), (Lines{"a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));

    // Enabling a component of an inactive object only marks it.
    object.SetActive(false);
    // With the object inactive the component is not running, so switching it off and on makes no
    // callbacks. The one OnDisable recorded below comes from SetActive(false).
    probe.SetEnabled(false);
    probe.SetEnabled(true);
    EXPECT_EQ(journal.Take(), (Lines{"a.OnDisable"}));
    object.SetActive(true);
    EXPECT_EQ(journal.Take(), (Lines{"a.OnEnable"}));
}

TEST_F(SceneObjectTest, ComponentAddedDuringUpdateStartsAndUpdatesFromTheNextFrame) {
    auto& object = world.CreateObject("a");
    auto& first = AddProbe(object, "a");
    first.onUpdate = [&](Probe& self) {
        // The count already stands at 1 in the hook's first call, so "b" is created in the first
        // frame alone. Without the condition the second frame would add another "b" and break the
        // expected lines.
        if (self.updates == 1) {
            AddProbe(world.CreateObject("b"), "b");
        }
    };
    world.Frame();
    // Awake and OnEnable of "b" run inside the update of "a", but "b" gets no LateUpdate in this
    // frame although that pass is still to come. In the next frame its Start precedes the update
    // of "a", so pending starts run before the updates.
    EXPECT_EQ(journal.Take(), (Lines{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "b.Awake",
                                     "b.OnEnable", "a.LateUpdate"}));
    world.Frame();
    EXPECT_EQ(journal.Take(),
              (Lines{"b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(SceneObjectTest, PauseAndFocusReachActiveAndEnabledComponents) {
    AddProbe(world.CreateObject("a"), "a");
    auto& off = AddProbe(world.CreateObject("b"), "b");
    // Its object stays active, which shows that the component's own switch is enough to keep these
    // callbacks away.
    off.SetEnabled(false);
    journal.Take();

    world.SetPaused(true);
    EXPECT_TRUE(world.Paused());
    world.SetFocused(false);
    world.SetPaused(false);
    EXPECT_EQ(journal.Take(), (Lines{"a.Pause(true)", "a.Focus(false)", "a.Pause(false)"}));
}

// ---- re-parenting and sibling order ----------------------------------------

TEST_F(SceneObjectTest, ReparentingMovesTheSubtreeLastAndFollowsTheNewParentsActivity) {
    auto& a = world.CreateObject("a");
    auto& b = world.CreateObject("b");
    auto& c = world.CreateObject("c", &a);
    auto& moved = world.CreateObject("moved");
    auto& inner = world.CreateObject("inner", &moved);
    AddProbe(inner, "i");
    b.SetActive(false);
    journal.Take();

    // Both the old and the new place are active, so this move makes no callback. That is checked
    // further down, where the journal holds nothing but the OnDisable of the second move.
    moved.SetParent(&a);
    EXPECT_EQ(ChildNames(a), (Lines{"c", "moved"}));
    EXPECT_EQ(Names(world.ActiveScene().RootObjects()), (Lines{"a", "b"}));
    EXPECT_TRUE(inner.IsChildOf(a));

    moved.SetParent(&b);  // inactive
    EXPECT_EQ(ChildNames(a), (Lines{"c"}));
    EXPECT_FALSE(inner.ActiveInHierarchy());
    EXPECT_EQ(journal.Take(), (Lines{"i.OnDisable"}));

    // A null parent makes the object a root, placed after the existing ones. It leaves the
    // inactive "b", so the probe two levels down is enabled again.
    moved.SetParent(nullptr);
    EXPECT_EQ(Names(world.ActiveScene().RootObjects()), (Lines{"a", "b", "moved"}));
    EXPECT_EQ(journal.Take(), (Lines{"i.OnEnable"}));

    c.SetParent(nullptr);
    EXPECT_EQ(Names(world.ActiveScene().RootObjects()), (Lines{"a", "b", "moved", "c"}));
}

TEST_F(SceneObjectTest, ReparentingRefusesToMoveAnObjectUnderItselfOrItsOwnChild) {
    auto& a = world.CreateObject("a");
    auto& child = world.CreateObject("child", &a);
    auto& grandchild = world.CreateObject("grandchild", &child);
    // Covers the object itself, its child and a deeper descendant. Any of them would close a loop
    // in the hierarchy, so the move must throw, and the checks after the loop confirm that the
    // tree is unchanged.
    for (GameObject* target : {&a, &child, &grandchild}) {
        try {
            a.SetParent(target);
            ADD_FAILURE() << "moved under " << target->Name();
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Cannot move 'a' under its own child");
        }
    }
    EXPECT_EQ(a.Parent(), nullptr);
    EXPECT_EQ(grandchild.Parent(), &child);
    EXPECT_EQ(Names(world.ActiveScene().RootObjects()), (Lines{"a"}));
}

TEST_F(SceneObjectTest, ReparentingIntoAnotherSceneMovesTheWholeSubtreeThere) {
    // The scene's content is built by this function, and "holder" is expected to belong to the
    // scene being loaded, not to the active one.
    world.RegisterScene("Other", [](World& w, Engine::Scene&) { w.CreateObject("holder"); });
    auto& other = world.LoadScene("Other", Engine::LoadSceneMode::Additive);
    // Additive loading leaves the first scene active, so this object is created there. The count
    // of 0 at the end means it has left that scene entirely.
    auto& moved = world.CreateObject("moved");
    auto& inner = world.CreateObject("inner", &moved);
    moved.SetParent(other.Find("holder"));
    EXPECT_EQ(moved.GetScene(), &other);
    EXPECT_EQ(inner.GetScene(), &other);
    EXPECT_EQ(world.ActiveScene().RootCount(), 0u);
}

TEST_F(SceneObjectTest, SiblingIndexReordersChildrenAndBumpsTheStructureVersion) {
    struct Case {
        const char* name;
        std::size_t index;
        Lines expected;
    };
    // The index is the position after the move. Moving "a" to 2 takes it out, leaving b, c, d, and
    // puts it back at position 2, which gives b, c, a, d.
    const Case cases[] = {
        {"d", 0, {"d", "a", "b", "c"}},
        {"a", 2, {"b", "c", "a", "d"}},
        {"b", 99, {"a", "c", "d", "b"}},  // past the end: last
        {"c", 2, {"a", "b", "c", "d"}},   // already there
    };
    for (const auto& c : cases) {
        // A new world for each case, so that an earlier move cannot change the starting order a,
        // b, c, d.
        World w;
        auto& parent = w.CreateObject("parent");
        for (const char* n : {"a", "b", "c", "d"}) {
            w.CreateObject(n, &parent);
        }
        auto version = parent.StructureVersion();
        parent.Find(c.name)->SetSiblingIndex(c.index);
        EXPECT_EQ(ChildNames(parent), c.expected) << c.name << " to " << c.index;
        // With four children the highest index is 3, so a request for 99 has to read back as 3.
        EXPECT_EQ(parent.Find(c.name)->SiblingIndex(), std::min<std::size_t>(c.index, 3));
        // The version must differ only where the order did. For "c", which is already in place,
        // the test leaves open whether the version changes.
        if (c.expected != Lines{"a", "b", "c", "d"}) {
            EXPECT_NE(parent.StructureVersion(), version) << c.name;
        }
    }
}

TEST_F(SceneObjectTest, FirstAndLastSiblingWorkForChildrenAndRoots) {
    auto& parent = world.CreateObject("parent");
    world.CreateObject("a", &parent);
    auto& b = world.CreateObject("b", &parent);
    auto& c = world.CreateObject("c", &parent);
    // The order goes from a, b, c to c, a, b. The two calls that follow then give a, b, c and a,
    // c, b, so the later call ends up last.
    c.SetAsFirstSibling();
    EXPECT_EQ(ChildNames(parent), (Lines{"c", "a", "b"}));
    c.SetAsLastSibling();
    b.SetAsLastSibling();
    EXPECT_EQ(ChildNames(parent), (Lines{"a", "c", "b"}));

    world.CreateObject("second");
    world.CreateObject("third").SetAsFirstSibling();
    EXPECT_EQ(Names(world.ActiveScene().RootObjects()), (Lines{"third", "parent", "second"}));
    parent.SetAsLastSibling();
    EXPECT_EQ(Names(world.ActiveScene().RootObjects()), (Lines{"third", "second", "parent"}));
}

// ---- destruction -------------------------------------------------------------

TEST_F(SceneObjectTest, DestroyDisablesTheSubtreeThenDestroysItAndHandlesReportGoneAtOnce) {
    auto& parent = world.CreateObject("parent");
    auto& a = world.CreateObject("a", &parent);
    auto& b = world.CreateObject("b", &a);
    auto& sibling = world.CreateObject("sibling", &parent);
    auto& pa = AddProbe(a, "a");
    AddProbe(b, "b");
    world.Frame();
    journal.Take();
    // Taken while the objects are alive. Afterwards they are asked in three ways, as a condition,
    // through IsAlive() and through Get(), and must report the loss without waiting for a frame.
    auto objectHandle = a.GetHandle();
    auto childHandle = b.GetHandle();
    auto componentHandle = pa.GetHandle();

    a.Destroy();
    // The whole subtree is disabled before the first OnDestroy, parent before child in both
    // passes. A handler in OnDestroy can therefore count on the subtree being switched off
    // already.
    EXPECT_EQ(journal.Take(), (Lines{"a.OnDisable", "b.OnDisable", "a.OnDestroy", "b.OnDestroy"}));
    EXPECT_FALSE(objectHandle);
    EXPECT_FALSE(childHandle.IsAlive());
    EXPECT_EQ(componentHandle.Get(), nullptr);
    // The reference can still be read because no frame has ended since the destruction; after the
    // next Frame() it must not be used.
    EXPECT_TRUE(pa.IsDestroyed());
    EXPECT_EQ(ChildNames(parent), (Lines{"sibling"}));
    EXPECT_EQ(parent.Find("a"), nullptr);
    EXPECT_EQ(sibling.SiblingIndex(), 0u);

    a.Destroy();  // a second time: nothing
    EXPECT_EQ(journal.Take(), Lines{});
    world.Frame();
    // Freed at the end of the frame, and never updated again.
    auto freed = journal.Take();
    // Sorted because the order in which the two probes are freed is not part of what this test
    // fixes.
    std::sort(freed.begin(), freed.end());
    EXPECT_EQ(freed, (Lines{"a.Freed", "b.Freed"}));
    world.Frame();
    EXPECT_EQ(journal.Take(), Lines{});
}

TEST_F(SceneObjectTest, ComponentDestroyingItsObjectFromUpdateKeepsRunningUntilItReturns) {
    auto& object = world.CreateObject("a");
    auto& probe = AddProbe(object, "a");
    // The function being run is itself stored in the probe. If destroying freed the probe at once,
    // the code would lose its own captures and "self" in the middle of the call.
    probe.onUpdate = [](Probe& self) {
        self.GetGameObject().Destroy();
        // Still safe: the memory goes at the end of the frame.
        self.updates += 100;
        self.GetJournal().Add(self.Tag() + " still here " +
                              (self.IsDestroyed() ? "destroyed" : "alive"));
    };
    world.Frame();
    // After its destruction the probe gets no LateUpdate, and its release is the last line of the
    // same frame.
    EXPECT_EQ(journal.Take(), (Lines{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.OnDisable",
                                     "a.OnDestroy", "a still here destroyed", "a.Freed"}));
}

TEST_F(SceneObjectTest, ObjectDestroyedDuringUpdateIsNotUpdatedLaterInThatFrame) {
    auto& first = AddProbe(world.CreateObject("a"), "a");
    auto& second = world.CreateObject("b");
    AddProbe(second, "b");
    world.Frame();
    journal.Take();
    // Set after the first frame, so both probes have already started. "a" updates before "b",
    // which means the destruction comes ahead of the turn of "b" in the same pass, and both its
    // Update and LateUpdate must be missing.
    first.onUpdate = [&](Probe&) { second.Destroy(); };
    world.Frame();
    EXPECT_EQ(journal.Take(),
              (Lines{"a.Update", "b.OnDisable", "b.OnDestroy", "a.LateUpdate", "b.Freed"}));
}

TEST_F(SceneObjectTest, DestroyComponentDisablesAndDestroysOnlyThatComponent) {
    auto& object = world.CreateObject("a");
    auto& gone = AddProbe(object, "gone");
    auto& stays = AddProbe(object, "stays");
    world.Frame();
    journal.Take();
    auto handle = gone.GetHandle();

    object.DestroyComponent(gone);
    EXPECT_EQ(journal.Take(), (Lines{"gone.OnDisable", "gone.OnDestroy"}));
    EXPECT_FALSE(handle);
    EXPECT_EQ(object.GetComponent<Probe>(), &stays);
    EXPECT_EQ(object.Components().size(), 1u);
    // The reference is still valid here because the component is freed at the end of the frame
    // that follows; "gone.Freed" therefore comes after the LateUpdate of the one that stays.
    object.DestroyComponent(gone);  // again: nothing
    world.Frame();
    EXPECT_EQ(journal.Take(), (Lines{"stays.Update", "stays.LateUpdate", "gone.Freed"}));
}

TEST_F(SceneObjectTest, ComponentThatNeverWokeGetsNoDisableOrDestroyCallbacks) {
    auto& object = world.CreateObject("a");
    object.SetActive(false);
    auto& first = AddProbe(object, "first");
    AddProbe(object, "second");
    // One component is destroyed by itself and the other along with its object. Neither was awake,
    // so there is no OnDisable or OnDestroy to match, and the destructors alone write to the
    // journal.
    object.DestroyComponent(first);
    object.Destroy();
    world.Frame();
    EXPECT_EQ(journal.Take(), (Lines{"first.Freed", "second.Freed"}));
}

TEST_F(SceneObjectTest, OnDestroyMayDestroyASiblingComponent) {
    auto& object = world.CreateObject("a");
    auto& first = AddProbe(object, "first");
    auto& second = AddProbe(object, "second");
    AddProbe(object, "third");
    // Removes a component while the object is in the middle of destroying its components. The
    // counts of exactly 1 below rule out both a component that is skipped and one that is handled
    // twice.
    first.onDestroy = [&](Probe&) { object.DestroyComponent(second); };
    journal.Take();

    object.Destroy();
    world.Frame();
    auto lines = journal.Take();
    for (const char* tag : {"first", "second", "third"}) {
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(tag) + ".OnDestroy"), 1)
            << tag;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(tag) + ".Freed"), 1) << tag;
    }
}

TEST_F(SceneObjectTest, OnDisableReactivatingTheObjectDoesNotKeepADestroyedComponentAlive) {
    auto& object = world.CreateObject("a");
    auto& probe = AddProbe(object, "a");
    world.Frame();
    // Tries to switch the object back on from inside its own destruction. The component must not
    // be enabled again or counted as live.
    probe.onDisable = [&](Probe&) { object.SetActive(true); };
    std::size_t live = world.LiveComponentCount();

    object.Destroy();
    // The live count drops with Destroy() itself, not when the memory is released at the end of
    // the frame.
    EXPECT_EQ(world.LiveComponentCount(), live - 1);
    EXPECT_FALSE(object.ActiveInHierarchy());
    journal.Take();
    world.Frame();
    EXPECT_EQ(journal.Take(), (Lines{"a.Freed"}));
}

TEST_F(SceneObjectTest, DestroyedObjectTakesNoNewChildrenComponentsOrPosition) {
    auto& parent = world.CreateObject("parent");
    auto& a = world.CreateObject("a", &parent);
    world.CreateObject("b", &parent);
    world.CreateObject("c", &parent);
    auto& loose = world.CreateObject("loose");
    // The test runs no frame after this, so the reference to "a" stays usable for the calls below.
    a.Destroy();

    // The calls that would attach something to the destroyed object must throw, with both names or
    // the object's name in the message. ADD_FAILURE is reached only if nothing was thrown.
    try {
        world.CreateObject("x", &a);
        ADD_FAILURE() << "created under a destroyed object";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Cannot create 'x' under the destroyed object 'a'");
    }
    try {
        a.AddComponent<Plain>();
        ADD_FAILURE() << "added to a destroyed object";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Cannot add a component to the destroyed object 'a'");
    }
    try {
        loose.SetParent(&a);
        ADD_FAILURE() << "moved under a destroyed object";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Cannot move 'loose' under the destroyed object 'a'");
    }
    EXPECT_EQ(loose.Parent(), nullptr);

    // Calls that would move or switch the destroyed object itself are ignored without an
    // exception. In particular, SetParent(nullptr) must not bring "a" back as a root.
    a.SetSiblingIndex(0);
    a.SetAsLastSibling();
    a.SetParent(nullptr);
    a.SetActive(false);
    EXPECT_EQ(ChildNames(parent), (Lines{"b", "c"}));
    EXPECT_EQ(Names(world.ActiveScene().RootObjects()), (Lines{"parent", "loose"}));
}

}  // namespace
