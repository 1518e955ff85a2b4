// Raycasts, pointer event dispatch and the interactive elements driven by input.

#include <gtest/gtest.h>

#include "platform/ui/Controls.h"
#include "platform/ui/Events.h"
#include "platform/ui/Graphics.h"
#include "tests/ui/UiTestSupport.h"

namespace {

using Engine::GameObject;
using Engine::PointerEventData;
using Engine::Vector2;

// Records every pointer event it gets.
struct Recorder : Engine::Component,
                  Engine::IPointerDownHandler,
                  Engine::IPointerUpHandler,
                  Engine::IPointerClickHandler,
                  Engine::IPointerEnterHandler,
                  Engine::IPointerExitHandler,
                  Engine::IBeginDragHandler,
                  Engine::IDragHandler,
                  Engine::IEndDragHandler,
                  Engine::IDropHandler {
    // Not owned and null until set: Note dereferences it without a check, so a Recorder needs its
    // log before the first event reaches it. Box sets it as soon as it adds the component.
    std::vector<std::string>* log = nullptr;
    // An entry is the object's name and the event, so a press on the box "a" is logged as
    // "a:down".
    void Note(const char* what) { log->push_back(Name() + ":" + what); }
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    // The click count is kept apart from the log, and a later click overwrites it.
    void OnPointerClick(PointerEventData& e) override {
        Note("click");
        clicks = e.clickCount;
    }
    void OnPointerEnter(PointerEventData&) override { Note("enter"); }
    void OnPointerExit(PointerEventData&) override { Note("exit"); }
    void OnBeginDrag(PointerEventData&) override { Note("begin"); }
    void OnDrag(PointerEventData&) override { Note("drag"); }
    void OnEndDrag(PointerEventData&) override { Note("end"); }
    void OnDrop(PointerEventData&) override { Note("drop"); }
    int clicks = 0;
};

// Screen 1080 × 1920: canvas units are pixels.
class Pointer : public UiTest::Screen {
protected:
    // The event system is made before a test body runs, so tests can add boxes and send input at
    // once.
    Pointer() { system = &Engine::CreateEventSystem(world); }
    // A box with an image at (x, y) bottom-left of the canvas.
    GameObject& Box(const std::string& name, Engine::Rect r, GameObject* parent = nullptr,
                    bool record = true) {
        GameObject& o = world.CreateObject(name, parent ? parent : root.object);
        auto& rt = Engine::RectTransform::Of(o);
        // The rectangle is given in canvas units even for a child, so the parent's own corner is
        // taken off. A child at (100, 100) in a parent at (100, 100) gets the anchored position
        // (0, 0).
        Engine::Rect p = parent ? Engine::RectTransform::Of(*parent).RootRect() : Engine::Rect{};
        // With both anchors and the pivot at the bottom-left corner, the size delta is the size
        // itself and the anchored position is the offset between the two bottom-left corners.
        rt.SetAnchors({0, 0}, {0, 0});
        rt.SetPivot({0, 0});
        rt.SetSizeDelta(r.Size());
        rt.SetAnchoredPosition({r.x - p.x, r.y - p.y});
        // The image is what a raycast hits. A box made with record false is still hit, but logs
        // nothing.
        o.AddComponent<Engine::Image>();
        if (record) {
            o.AddComponent<Recorder>().log = &log;
        }
        return o;
    }
    // The move and the press are queued before one frame, so that frame handles both: an object
    // newly under the pointer logs its enter ahead of its down.
    void Press(Vector2 p) {
        world.Input().PointerMoved(p);
        world.Input().PointerPressed(p);
        world.Frame();
    }
    void Move(Vector2 p) {
        world.Input().PointerMoved(p);
        world.Frame();
    }
    // This sends no move of its own. A test that releases away from the last position calls Move
    // or PointerMoved first.
    void Release(Vector2 p) {
        world.Input().PointerReleased(p);
        world.Frame();
    }
    // Hands over the log and leaves it empty, so an expectation lists just the events since the
    // previous call. Tests also call it to drop events they do not care about.
    std::vector<std::string> Take() { return std::exchange(log, {}); }
    // The recorders made by Box all write here, which keeps the order of events between different
    // objects.
    std::vector<std::string> log;
    Engine::EventSystem* system;
};

using Log = std::vector<std::string>;

TEST_F(Pointer, RaycastListsHitsFrontToBackInSiblingOrder) {
    GameObject& back = Box("back", {0, 0, 500, 500});
    GameObject& front = Box("front", {100, 100, 100, 100});
    GameObject& child = Box("child", {120, 120, 20, 20}, &back);
    // The point lies in all three boxes: back spans 0 to 500, front 100 to 200 and child 120 to
    // 140 on both axes.
    auto hits = Engine::RaycastAll(world, {130, 130});
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].gameObject, &front);  // a later sibling draws over the earlier one's subtree
    EXPECT_EQ(hits[1].gameObject, &child);
    EXPECT_EQ(hits[2].gameObject, &back);
    EXPECT_TRUE(hits[0].IsUI());
    front.SetAsFirstSibling();
    // With front moved below back, back's subtree is on top, and within it the child comes before
    // its parent.
    EXPECT_EQ(Engine::RaycastAll(world, {130, 130})[0].gameObject, &child);
}

TEST_F(Pointer, TransparencyGroupsMasksAndTargetsLimitHits) {
    GameObject& panel = Box("panel", {0, 0, 200, 200});
    GameObject& inside = Box("inside", {150, 150, 200, 200}, &panel);
    panel.AddComponent<Engine::RectMask2D>();
    // The point is within inside, which spans 150 to 350, but beyond the panel's mask, which ends
    // at 200.
    EXPECT_EQ(Engine::RaycastAll(world, {250, 250}).size(), 0u);  // clipped by the mask
    EXPECT_EQ(Engine::RaycastAll(world, {180, 180})[0].gameObject, &inside);
    inside.GetComponent<Engine::Image>()->SetRaycastTarget(false);
    // An image that is no raycast target lets the ray through to what lies behind it, here its own
    // parent.
    EXPECT_EQ(Engine::RaycastAll(world, {180, 180})[0].gameObject, &panel);
    panel.AddComponent<Engine::CanvasGroup>().SetBlocksRaycasts(false);
    // The group takes the panel itself out of the raycast, and inside was already no target, so
    // nothing is left to hit.
    EXPECT_TRUE(Engine::RaycastAll(world, {180, 180}).empty());
}

TEST_F(Pointer, StageObjectsAreHitBehindTheUIOnTheirLayers) {
    GameObject& ui = Box("ui", {0, 0, 300, 300});
    // No parent is given, so the actor stands outside the canvas and is reached through the scene
    // camera and its collider.
    GameObject& actor = world.CreateObject("actor");
    actor.SetLayer(Engine::Layers::Active);
    Engine::RectTransform::Of(actor).SetAnchoredPosition(
        {-400, -800});  // stage units around the camera
    actor.AddComponent<Engine::Collider2D>().SetCircle(60);
    Vector2 onActor = root.sceneCamera->WorldToScreen().Apply(Vector2{-400, -800});
    // The camera looks at the stage's origin at one unit a pixel, so the screen's middle is added:
    // -400 + 540 = 140 and -800 + 960 = 160. That point is also inside the ui box.
    EXPECT_EQ(onActor, (Vector2{140, 160}));
    auto hits = Engine::RaycastAll(world, onActor);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject, &ui);
    EXPECT_EQ(hits[1].gameObject, &actor);
    EXPECT_FALSE(hits[1].IsUI());
    // A stage hit reports its place in stage units, not in screen pixels.
    EXPECT_EQ(hits[1].worldPosition, (Vector2{-400, -800}));
    // A camera that does not see the layer does not hit it.
    root.sceneCamera->SetCullingMask(Engine::LayerBit(Engine::Layers::Default));
    // The hit that remains is the ui box, which does not depend on the scene camera's mask.
    EXPECT_EQ(Engine::RaycastAll(world, onActor).size(), 1u);
}

TEST_F(Pointer, PressAndReleaseOnTheSameObjectClick) {
    Box("a", {0, 0, 100, 100});
    Press({50, 50});
    Release({50, 50});
    EXPECT_EQ(Take(), (Log{"a:enter", "a:down", "a:up", "a:click"}));
}

// A world that draws nothing does not follow a still pointer: what comes under
// it gets no enter, and it is over nothing, while a press, a release and a move
// are cast and handled as always.
TEST_F(Pointer, AStillPointerIsNotFollowedWhenTheWorldSaysSo) {
    system->SetFollowsStillPointer(false);
    Box("a", {0, 0, 100, 100});
    Press({50, 50});
    Release({50, 50});
    EXPECT_EQ(Take(), (Log{"a:enter", "a:down", "a:up", "a:click"}));
    world.Frame();  // still: over nothing now
    EXPECT_EQ(Take(), (Log{"a:exit"}));
    // The module forgets its last hit too, so a caller asking what is under the pointer gets null.
    EXPECT_EQ(system->CurrentInputModule()->GetRaycasted(), nullptr);
    Box("b", {0, 0, 100, 100});  // comes under the still pointer, over a
    world.RunFrames(2);
    EXPECT_EQ(Take(), Log{}) << "no ray for a still pointer";
    Move({60, 50});
    // Only b enters, although a is under the same point: b is the later sibling and covers it.
    EXPECT_EQ(Take(), (Log{"b:enter"}));
    Press({60, 50});
    Release({60, 50});
    EXPECT_EQ(Take(), (Log{"b:down", "b:up", "b:click"}));

    // Followed (as by default), the still pointer meets what comes under it.
    system->SetFollowsStillPointer(true);
    world.Frame();
    Take();
    Box("c", {0, 0, 100, 100});
    world.Frame();
    // The hover moves on without any input: c is made over b, and the next frame ends one hover
    // and starts the other.
    EXPECT_EQ(Take(), (Log{"b:exit", "c:enter"}));
}

TEST_F(Pointer, ReleaseElsewhereIsNoClick) {
    Box("a", {0, 0, 100, 100});
    Box("b", {200, 0, 100, 100});
    Press({50, 50});
    Take();
    // The move waits for the frame run by Release, so one frame sees both the move and the
    // release. The up still goes to the pressed object, before the hover changes, and no drag is
    // logged although the pointer went 200 pixels.
    world.Input().PointerMoved({250, 50});
    Release({250, 50});
    EXPECT_EQ(Take(), (Log{"a:up", "a:exit", "b:enter"}));
}

TEST_F(Pointer, EventsGoToTheFirstHandlerUpTheHierarchy) {
    GameObject& parent = Box("parent", {0, 0, 400, 400});
    GameObject& plain = Box("plain", {10, 10, 100, 100}, &parent, false);
    Press({50, 50});
    Release({50, 50});
    EXPECT_EQ(Take(), (Log{"parent:enter", "parent:down", "parent:up", "parent:click"}));
    // The module reports the object the ray hit, not the ancestor that handled the events.
    EXPECT_EQ(system->CurrentInputModule()->GetRaycasted(), &plain);
}

TEST_F(Pointer, DragPastTheThresholdBeginsOnce) {
    Box("a", {0, 0, 400, 400});
    Press({50, 50});
    Move({55, 50});  // within 10 pixels: no drag yet
    // At 30 pixels from the press the drag starts, and this one frame logs both the begin and the
    // first drag. The next move adds just a drag.
    Move({80, 50});
    Move({120, 50});
    Release({120, 50});
    // The object took both the press and the drag, so the release still clicks it.
    EXPECT_EQ(Take(), (Log{"a:enter", "a:down", "a:begin", "a:drag", "a:drag", "a:up", "a:click",
                           "a:end"}));
}

// Handles clicks and nothing else, so a drag that starts on it has to find its handler further up.
struct ClickOnly : Engine::Component, Engine::IPointerClickHandler {
    int clicks = 0;
    void OnPointerClick(PointerEventData&) override { ++clicks; }
};

struct DragOnly : Engine::Component,
                  Engine::IBeginDragHandler,
                  Engine::IDragHandler,
                  Engine::IEndDragHandler {
    // One letter for each event in order: "bde" is a begin, one drag and an end.
    std::string seen;
    void OnBeginDrag(PointerEventData&) override { seen += "b"; }
    void OnDrag(PointerEventData&) override { seen += "d"; }
    void OnEndDrag(PointerEventData&) override { seen += "e"; }
};

// The press belongs to the button and the drag to its parent. Once the 30-pixel move starts the
// list's drag, the release no longer clicks, even though the pointer is still over the button.
TEST_F(Pointer, DraggingAParentCancelsTheClickOfTheButtonPressed) {
    GameObject& list = Box("list", {0, 0, 400, 400}, nullptr, false);
    auto& drags = list.AddComponent<DragOnly>();
    GameObject& button = Box("button", {0, 0, 100, 100}, &list, false);
    auto& clicks = button.AddComponent<ClickOnly>();
    Press({50, 50});
    Move({50, 80});
    Release({50, 80});
    EXPECT_EQ(clicks.clicks, 0);
    EXPECT_EQ(drags.seen, "bde");
    // A press without movement afterwards clicks as usual: the cancelled click leaves nothing
    // behind.
    Press({50, 50});
    Release({50, 50});
    EXPECT_EQ(clicks.clicks, 1);
}

TEST_F(Pointer, DropGoesToTheObjectUnderTheReleasedDrag) {
    Box("source", {0, 0, 100, 100});
    Box("target", {300, 0, 100, 100});
    Press({50, 50});
    Move({200, 50});
    Move({350, 50});
    // Drops the enters, exits, down and drags so far, leaving the order of the release to be
    // checked: up, drop, then end. There is no click, as the release is not over the source.
    Take();
    Release({350, 50});
    EXPECT_EQ(Take(), (Log{"source:up", "target:drop", "source:end"}));
}

TEST_F(Pointer, QuickSecondPressCountsADoubleClick) {
    auto& r = *Box("a", {0, 0, 100, 100}).GetComponent<Recorder>();
    Press({50, 50});
    Release({50, 50});
    EXPECT_EQ(r.clicks, 1);
    Press({50, 50});
    Release({50, 50});
    EXPECT_EQ(r.clicks, 2);  // two frames of 1/60 s apart: within 0.3 s
}

// Going into a child does not leave its parent, so outer gets no exit at (150, 150) and no second
// enter at (350, 350). It exits when the pointer leaves both.
TEST_F(Pointer, EnterAndExitFollowTheHoveredHierarchy) {
    GameObject& outer = Box("outer", {0, 0, 400, 400});
    Box("inner", {100, 100, 100, 100}, &outer);
    Move({50, 50});
    Move({150, 150});
    Move({350, 350});
    Move({700, 700});
    EXPECT_EQ(Take(), (Log{"outer:enter", "inner:enter", "inner:exit", "outer:exit"}));
}

class Touch : public Pointer {
protected:
    Touch() {
        // The mouse module goes before the touch module comes, so pointer events in these tests
        // have a single source.
        system->GetGameObject().DestroyComponent(
            *system->GetGameObject().GetComponent<Engine::MouseInputModule>());
        system->GetGameObject().AddComponent<Engine::TouchInputModule>();
    }
};

// The second finger goes down and up while the first stays down, and neither disturbs the other's
// press. Lifting a finger also ends its hover, hence the exit after each click.
TEST_F(Touch, EachFingerIsItsOwnPointer) {
    Box("a", {0, 0, 100, 100});
    Box("b", {500, 0, 100, 100});
    world.Input().TouchEvent(1, Engine::TouchPhase::Began, {50, 50});
    world.Input().TouchEvent(2, Engine::TouchPhase::Began, {550, 50});
    world.Frame();
    world.Input().TouchEvent(2, Engine::TouchPhase::Ended, {550, 50});
    world.Frame();
    world.Input().TouchEvent(1, Engine::TouchPhase::Ended, {50, 50});
    world.Frame();
    EXPECT_EQ(Take(), (Log{"a:enter", "a:down", "b:enter", "b:down", "b:up", "b:click", "b:exit",
                           "a:up", "a:click", "a:exit"}));
}

TEST_F(Pointer, ToggleGroupKeepsAtMostOneOn) {
    GameObject& groupObject = Box("group", {0, 0, 600, 100}, nullptr, false);
    auto& group = groupObject.AddComponent<Engine::ToggleGroup>();
    std::vector<Engine::Toggle*> toggles;
    std::vector<std::string> changes;
    for (int i = 0; i < 3; ++i) {
        // Not `"t" + std::to_string(i)`: g++ 12 at -O3 reports a false -Wrestrict
        // overlap inside that operator+ (its inlined insert at position 0).
        auto& o = Box(std::string("t").append(std::to_string(i)), {i * 200.0f, 0, 100, 100},
                      &groupObject, false);
        auto& t = o.AddComponent<Engine::Toggle>();
        t.SetGroup(&group);
        toggles.push_back(&t);
    }
    std::vector<Engine::Subscription> subs;
    for (int i = 0; i < 3; ++i) {
        // The index is captured by value, as the loop variable is gone when the callback runs.
        // Subscribing before the first frame is what gets the group's own "0+" into the list.
        subs.push_back(toggles[i]->OnValueChanged().Subscribe(
            [&changes, i](bool on) { changes.push_back(std::to_string(i) + (on ? "+" : "-")); }));
    }
    world.Frame();  // the group starts with its first toggle on
    EXPECT_TRUE(toggles[0]->IsOn());
    Press({250, 50});
    Release({250, 50});
    EXPECT_FALSE(toggles[0]->IsOn());
    EXPECT_TRUE(toggles[1]->IsOn());
    Press({250, 50});  // clicking the toggle that is on leaves it on
    Release({250, 50});
    EXPECT_TRUE(toggles[1]->IsOn());
    EXPECT_EQ(group.ActiveToggles().size(), 1u);
    // The old toggle reports off before the new one reports on, and the click on the toggle
    // already on reports nothing.
    EXPECT_EQ(changes, (std::vector<std::string>{"0+", "0-", "1+"}));
    group.SetAllowSwitchOff(true);
    Press({250, 50});
    Release({250, 50});
    // Once switching off is allowed, the same click that did nothing before turns the last toggle
    // off.
    EXPECT_FALSE(group.AnyTogglesOn());
}

TEST_F(Pointer, SliderFollowsThePointer) {
    GameObject& s = Box("slider", {100, 100, 400, 40}, nullptr, false);
    auto& slider = s.AddComponent<Engine::Slider>();
    GameObject& fill = Box("fill", {100, 100, 400, 40}, &s, false);
    Engine::RectTransform::Of(fill).Stretch();
    slider.SetFillRect(&Engine::RectTransform::Of(fill));
    slider.SetRange(0, 10);
    slider.SetWholeNumbers(true);
    std::vector<float> values;
    // Subscribed after the range and rounding are set, so the list holds changes made by the
    // pointer alone.
    auto sub = slider.OnValueChanged().Subscribe([&](float v) { values.push_back(v); });
    Press({200, 120});
    EXPECT_FLOAT_EQ(slider.Value(), 3);  // a quarter of the way, rounded
    // (460 - 100) / 400 is 0.9 of the way, so 9. The next move goes past the right end at 500 and
    // is held at 10.
    Move({460, 120});
    Move({900, 120});
    Release({900, 120});
    EXPECT_FLOAT_EQ(slider.Value(), 10);
    // The release at the same place adds no fourth entry: the event is raised when the value
    // changes.
    EXPECT_EQ(values, (std::vector<float>{3, 9, 10}));
    // The fill shows the value through its right anchor, which is 1 at the top of the range.
    EXPECT_FLOAT_EQ(Engine::RectTransform::Of(fill).AnchorMax().x, 1);
}

TEST_F(Pointer, InputFieldTakesTypedTextUpToItsLimit) {
    GameObject& f = Box("field", {0, 0, 400, 80}, nullptr, false);
    GameObject& label = Box("label", {0, 0, 400, 80}, &f, false);
    // Box gives its objects an image, and this one is meant to show text alone.
    label.DestroyComponent(*label.GetComponent<Engine::Image>());
    auto& text = label.AddComponent<Engine::Text>();
    auto& field = f.AddComponent<Engine::InputField>();
    field.SetTextComponent(&text);
    field.SetCharacterLimit(5);
    std::vector<std::string> ended;
    auto sub = field.OnEndEdit().Subscribe([&](const std::string& t) { ended.push_back(t); });
    EXPECT_FALSE(world.Input().TextInputWanted());
    Press({50, 40});
    Release({50, 40});
    EXPECT_TRUE(field.IsFocused());
    EXPECT_TRUE(world.Input().TextInputWanted());
    world.Input().TextTyped("Мар");
    world.Frame();
    // Seven characters in all would be typed, so the input is cut at the limit rather than refused
    // whole: two of these four are kept.
    world.Input().TextTyped("ина!");
    world.Frame();
    EXPECT_EQ(field.GetText(), "Марин");  // five characters, not five bytes
    world.Input().KeyPressed(Engine::InputField::kBackspace);
    world.Frame();
    // Backspace takes off a whole character, which is two bytes in UTF-8 here.
    EXPECT_EQ(field.GetText(), "Мари");
    // A test for the beginning only, which allows the label to show something after the text
    // during editing. Once focus has ended the label is compared whole.
    EXPECT_EQ(text.GetText().rfind("Мари", 0), 0u);
    world.Input().KeyPressed(Engine::InputField::kReturn);
    world.Frame();
    EXPECT_FALSE(field.IsFocused());
    EXPECT_FALSE(world.Input().TextInputWanted());
    EXPECT_EQ(ended, (std::vector<std::string>{"Мари"}));
    EXPECT_EQ(text.GetText(), "Мари");
    // Focus ends, with its event, when the player presses elsewhere.
    Press({50, 40});
    Release({50, 40});
    // The press alone ends the editing, with no release needed.
    Press({900, 900});
    EXPECT_FALSE(field.IsFocused());
    EXPECT_EQ(ended.size(), 2u);
}

TEST_F(Pointer, ScrollRectIsElasticAtItsEdges) {
    GameObject& view = Box("view", {0, 0, 300, 300}, nullptr, false);
    view.AddComponent<Engine::RectMask2D>();
    auto& scroll = view.AddComponent<Engine::ScrollRect>();
    // The content is 600 high in a view of 300 and reaches from -300 to 300, so its top edge meets
    // the view's and there is nothing more to scroll to above.
    GameObject& content = Box("content", {0, -300, 300, 600}, &view, false);
    scroll.SetContent(&Engine::RectTransform::Of(content));
    scroll.SetHorizontal(false);
    float start = Engine::RectTransform::Of(content).AnchoredPosition().y;
    // Dragging down from the top edge pulls the content less than the pointer moves.
    Press({150, 150});
    // The pointer goes down 200 pixels in ten steps, from 150 to -50. It leaves the view on the
    // way, and the drag goes on.
    for (int i = 1; i <= 10; ++i) {
        Move({150, 150.0f - 20 * i});
    }
    float pulled = start - Engine::RectTransform::Of(content).AnchoredPosition().y;
    EXPECT_GT(pulled, 0);
    EXPECT_LT(pulled, 190);
    Release({150, -50});
    // Two seconds at 60 frames a second, time for the spring to settle.
    world.RunFrames(120);
    EXPECT_NEAR(Engine::RectTransform::Of(content).AnchoredPosition().y, start,
                1);  // it springs back
    // Vertically 1 is the top of the content and 0 its bottom.
    EXPECT_NEAR(scroll.NormalizedPosition().y, 1, 0.01f);
    scroll.SetNormalizedPosition({0, 0});
    EXPECT_NEAR(scroll.NormalizedPosition().y, 0, 0.01f);
    // Between the two ends the content moves up by what does not fit in the view: 600 - 300 = 300.
    EXPECT_NEAR(Engine::RectTransform::Of(content).AnchoredPosition().y, start + 300, 0.5f);
}

}  // namespace

namespace {

class Trigger : public UiTest::Screen {};

TEST_F(Trigger, ForwardsPointerEventsByKind) {
    // This fixture is built on the plain screen, not on Pointer, so the test makes its own event
    // system.
    Engine::CreateEventSystem(world);
    auto& o = Show(R"({"name": "Field", "components": [
        {"type": "RectTransform", "size": [200, 200]}, {"type": "Image"}, {"type": "EventTrigger"}]})");
    auto* trigger = o.GetComponent<Engine::EventTrigger>();
    ASSERT_NE(trigger, nullptr);
    std::vector<std::string> seen;
    // Each kind has an event of its own to subscribe to. The callbacks refer to seen, which is
    // declared before the subscriptions and so outlives them.
    auto a = trigger->On(Engine::EventTriggerType::PointerDown).Subscribe([&](PointerEventData&) {
        seen.push_back("down");
    });
    auto b = trigger->On(Engine::EventTriggerType::PointerClick).Subscribe([&](PointerEventData&) {
        seen.push_back("click");
    });
    Vector2 p = ScreenPoint(o);
    world.Input().PointerMoved(p);
    world.Input().PointerPressed(p);
    world.Frame();
    world.Input().PointerReleased(p);
    world.Frame();
    // The enter and the up happen as well, but nobody subscribed to those kinds, so they leave no
    // entry.
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "click"}));
}

}  // namespace
