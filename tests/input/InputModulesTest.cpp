// The game's pointer modules: the hit rule, clicks suppressed while several
// fingers touch or a drag runs, two-finger zoom, clicked outside, PointerDown and
// which module a platform gets.

#include "input/InputModules.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Graphics.h"
#include "tests/CaseNames.h"
#include "tests/ui/UiTestSupport.h"

namespace {

using Engine::GameObject;
using Engine::PointerEventData;
using Engine::TouchPhase;
using Engine::Vector2;
using Vesk::Input::InputModuleKind;
using Log = std::vector<std::string>;

// Records the pointer events that matter here, by object name.
struct Recorder : Engine::Component,
                  Engine::IPointerDownHandler,
                  Engine::IPointerUpHandler,
                  Engine::IPointerClickHandler,
                  Vesk::Input::IOutsideClickHandler {
    // Borrowed from the fixture and null until set. It has to be set before the first event
    // arrives, as Note follows it unchecked.
    Log* log = nullptr;
    // Builds lines such as "button:click" from the object's name, the form that Take and Count are
    // compared against. Objects in one test therefore need different names.
    void Note(const char* what) { log->push_back(Name() + ":" + what); }
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerClick(PointerEventData&) override { Note("click"); }
    void OnClickedOutside(PointerEventData&) override { Note("outside"); }
};

// A drag handler (a scroll area, say) around the pressed button.
struct DragRecorder : Engine::Component, Engine::IBeginDragHandler, Engine::IDragHandler {
    Log* log = nullptr;
    void OnBeginDrag(PointerEventData&) override { log->push_back(Name() + ":begin"); }
    // Left empty because the tests care about a drag starting, not about each step; the interface
    // still demands the method.
    void OnDrag(PointerEventData&) override {}
};

struct ZoomRecorder : Engine::Component, Vesk::Input::IZoomHandler {
    // Keeps a copy of each event, so the values can be read after the frame that delivered them.
    std::vector<Vesk::Input::ZoomEventData> zooms;
    void OnZoom(Vesk::Input::ZoomEventData& e) override { zooms.push_back(e); }
};

// A 1000 x 1800 screen, so that zoom works in round numbers.
class InputWorld : public UiTest::Screen {
protected:
    // Puts the engine's module in first and then installs the game's, so every test on this
    // fixture also starts from a replacement. Derived fixtures pass the kind they need.
    explicit InputWorld(InputModuleKind kind = InputModuleKind::Desktop) : Screen(1000, 1800) {
        GameObject& o = world.CreateObject("EventSystem");
        system = &o.AddComponent<Engine::EventSystem>();
        o.AddComponent<Engine::MouseInputModule>();  // the engine's, to be replaced
        // Holds the module from this installation. A test that installs again has to work with the
        // pointer it gets back then, as this member is not updated.
        module = Vesk::Input::InstallInputModule(*system, kind);
    }

    // A UI box in screen pixels (bottom left x, y).
    GameObject& Box(const std::string& name, Engine::Rect r, bool record = true) {
        GameObject& o = world.CreateObject(name, root.object);
        o.SetLayer(Engine::Layers::UI);  // as a template's UI objects are
        auto& rt = Engine::RectTransform::Of(o);
        // With anchors and pivot all at the bottom left, the anchored position is simply the box's
        // lower left corner.
        rt.SetAnchors({0, 0}, {0, 0});
        rt.SetPivot({0, 0});
        // Sizes are set in canvas units, so pixels are divided by the scale factor: at a factor of
        // 2, a box 200 pixels wide gets a size of 100.
        const float scale = 1.0f / root.canvas->ScaleFactor();  // canvas units per pixel
        rt.SetSizeDelta({r.width * scale, r.height * scale});
        rt.SetAnchoredPosition({r.x * scale, r.y * scale});
        o.AddComponent<Engine::Image>();
        // Without a recorder the box can still be hit but writes nothing, which suits backgrounds
        // and second targets.
        if (record) {
            o.AddComponent<Recorder>().log = &log;
        }
        return o;
    }
    // A stage object with a round collider at a screen point.
    GameObject& Actor(const std::string& name, Vector2 screen,
                      int layer = Engine::Layers::Default) {
        GameObject& o = world.CreateObject(name);
        o.SetLayer(layer);
        // Stage objects live in world space, so the screen point goes through the scene camera;
        // afterwards the same point can be clicked to hit the object.
        Vector2 at = root.sceneCamera->ScreenToWorld(screen);
        Engine::RectTransform::Of(o).SetAnchoredPosition(at);
        o.AddComponent<Engine::Collider2D>().SetCircle(60);
        o.AddComponent<Recorder>().log = &log;
        return o;
    }

    void Frame() { world.Frame(); }
    // Press and release get a frame each, so the module sees them as two separate changes.
    void Click(Vector2 p) {
        world.Input().PointerMoved(p);
        world.Input().PointerPressed(p);
        Frame();
        world.Input().PointerReleased(p);
        Frame();
    }
    // Only hands the change over and runs no frame, which lets a test put several fingers into the
    // same frame.
    void Touch(std::int64_t finger, TouchPhase phase, Vector2 p) {
        world.Input().TouchEvent(finger, phase, p);
    }
    void Tap(Vector2 p, std::int64_t finger = 1) {
        Touch(finger, TouchPhase::Began, p);
        Frame();
        Touch(finger, TouchPhase::Ended, p);
        Frame();
        Frame();  // no finger: taps count again
    }
    // Hands out the log and leaves it empty, so each check sees just what happened since the last
    // one.
    Log Take() { return std::exchange(log, {}); }
    // Counts whole lines that are equal to the text and leaves the log as it is, so it can be
    // asked repeatedly.
    int Count(const std::string& what) const {
        int n = 0;
        for (const auto& line : log) {
            n += line == what ? 1 : 0;
        }
        return n;
    }

    Engine::EventSystem* system = nullptr;
    Engine::BaseInputModule* module = nullptr;
    Log log;
};

// ---- The hit rule ---------------------------------------------------------------

// Layers of the raycast results, front to back; -1 is a result without an object.
struct HitCase {
    const char* name;
    std::vector<int> layers;
    // An index into the full list, empty results included: in {-1, D} the plain object wins with
    // index 1, not 0.
    int hit;  // index of the result that wins, -1 for none
};

constexpr int D = Engine::Layers::Default;
constexpr int U = Engine::Layers::UI;
constexpr int A = Engine::Layers::Active;

// Needs no screen or camera, because the results are built by hand and the rule works on the list
// alone.
class HitRule : public UiTest::BundledData, public ::testing::WithParamInterface<HitCase> {
protected:
    Engine::World world;
};

TEST_P(HitRule, ChoosesTheHit) {
    std::vector<Engine::RaycastResult> results;
    for (int layer : GetParam().layers) {
        Engine::RaycastResult r;
        // For -1 the result stays as constructed, without an object.
        if (layer >= 0) {
            r.gameObject = &world.CreateObject("o");
            r.gameObject->SetLayer(layer);
        }
        results.push_back(r);
    }
    auto hit = Vesk::Input::InputHelper::FindFirstRaycast(results);
    if (GetParam().hit < 0) {
        EXPECT_EQ(hit.gameObject, nullptr);
    } else {
        // Compares addresses, not names: all the objects are called "o", so only the address tells
        // two results on the same layer apart.
        EXPECT_EQ(hit.gameObject, results[static_cast<std::size_t>(GetParam().hit)].gameObject);
    }
}

// The first result that has an object decides. If it is on the UI layer, it wins, as in {U, A}.
// Otherwise the first active object in the list wins, and failing that the first object itself. In
// {D, U, A} the front one is D, so the UI in the middle is passed over and index 2 is taken.
INSTANTIATE_TEST_SUITE_P(
    Cases, HitRule,
    ::testing::Values(HitCase{"nothing under the pointer", {}, -1},
                      HitCase{"only results without objects", {-1, -1}, -1},
                      HitCase{"the frontmost of plain objects", {D, D}, 0},
                      HitCase{"active behind a stage object", {D, A}, 1},
                      HitCase{"the first of two active objects", {D, A, A}, 1},
                      HitCase{"active in front", {A, D}, 0},
                      HitCase{"active behind the UI is not hit", {U, A}, 0},
                      HitCase{"UI behind a stage object does not shield", {D, U, A}, 2},
                      HitCase{"an empty result in front is skipped", {-1, D, A}, 2},
                      HitCase{"an empty result before plain ones", {-1, D}, 1}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

TEST_F(InputWorld, AnActiveStageObjectBehindAnotherIsClicked) {
    const Vector2 p{300, 400};
    // The stage lists the later collider first.
    Actor("active", p, Engine::Layers::Active);
    // Placed at the same point but made later, so it lies in front of the active one.
    Actor("front", p);
    // Confirms the starting position first: both are hit, and the front one comes first. Otherwise
    // the click below could succeed without the rule being used.
    auto hits = Engine::RaycastAll(world, p);
    ASSERT_EQ(hits.size(), 2u);
    ASSERT_EQ(hits[0].gameObject->Name(), "front");  // the plain rule would take the front one
    Click(p);
    EXPECT_EQ(Take(), (Log{"active:down", "active:up", "active:click"}));
    // The module's own account of what is under the pointer has to agree with the object that got
    // the events.
    EXPECT_EQ(module->GetRaycasted()->Name(), "active");
}

TEST_F(InputWorld, AnActiveStageObjectBehindTheUIIsNotClicked) {
    const Vector2 p{300, 400};
    // Spans 200 to 400 across and 300 to 500 up, so the clicked point is its centre and the active
    // object lies right behind it.
    Box("panel", {200, 300, 200, 200});
    Actor("active", p, Engine::Layers::Active);
    Click(p);
    EXPECT_EQ(Take(), (Log{"panel:down", "panel:up", "panel:click"}));
}

// ---- Which module a platform gets --------------------------------------------------

struct PlatformCase {
    Engine::RuntimePlatform platform;
    InputModuleKind kind;
};

class ModuleSelection : public ::testing::TestWithParam<PlatformCase> {};

// Asks the selection function alone; no world or event system is involved.
TEST_P(ModuleSelection, EveryDesktopGetsTheMouseAndPhonesTouch) {
    EXPECT_EQ(Vesk::Input::InputModuleFor(GetParam().platform), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Platforms, ModuleSelection,
    ::testing::Values(PlatformCase{Engine::RuntimePlatform::LinuxPlayer, InputModuleKind::Desktop},
                      PlatformCase{Engine::RuntimePlatform::WindowsPlayer,
                                   InputModuleKind::Desktop},
                      PlatformCase{Engine::RuntimePlatform::OSXPlayer, InputModuleKind::Desktop},
                      PlatformCase{Engine::RuntimePlatform::Android, InputModuleKind::Touch},
                      PlatformCase{Engine::RuntimePlatform::IPhonePlayer, InputModuleKind::Touch}),
    [](const auto& info) { return std::string(Engine::ToString(info.param.platform)); });

// Goes through the three kinds in turn on one event system: the desktop module from the fixture,
// then touch, then none.
TEST_F(InputWorld, InstallingReplacesTheEnginesModuleAndTakesOverTheClicks) {
    auto& object = system->GetGameObject();
    // The PC module is itself a mouse module, so this lookup finds it. That it finds this very one
    // shows the engine's module no longer comes first.
    EXPECT_EQ(object.GetComponent<Engine::MouseInputModule>(), module);
    EXPECT_NE(dynamic_cast<Vesk::Input::PcInputModule*>(module), nullptr);
    auto* touch = Vesk::Input::InstallInputModule(*system, InputModuleKind::Touch);
    EXPECT_NE(dynamic_cast<Vesk::Input::MobileInputModule*>(touch), nullptr);
    // The mobile module is not found as a mouse module, so null means that the desktop one has
    // been removed.
    EXPECT_EQ(object.GetComponent<Engine::MouseInputModule>(), nullptr);
    Box("button", {0, 0, 100, 100});
    Tap({50, 50});
    EXPECT_EQ(Take(), (Log{"button:down", "button:up", "button:click"}));
    // None takes the old module away without a successor. The tap and the click that follow must
    // then both leave the log empty.
    EXPECT_EQ(Vesk::Input::InstallInputModule(*system, InputModuleKind::None), nullptr);
    Tap({50, 50});
    Click({50, 50});
    EXPECT_EQ(Take(), Log{});
}

// ---- Clicks while several fingers touch --------------------------------------------

class Fingers : public InputWorld {
protected:
    Fingers() : InputWorld(InputModuleKind::Touch) {}
};

// One frame of finger changes: (finger, phase, x); every finger stays at y = 50.
struct FingerChange {
    std::int64_t finger;
    TouchPhase phase;
    float x;
};
struct FingersCase {
    const char* name;
    // The outer list is one entry per frame, the inner one the changes within it. An empty inner
    // list is a frame in which nothing changes.
    std::vector<std::vector<FingerChange>> frames;
    int clicks;  // on the button at x 0..100
};

class FingerClicks : public Fingers, public ::testing::WithParamInterface<FingersCase> {};

TEST_P(FingerClicks, CountClicks) {
    Box("button", {0, 0, 100, 100});
    // A target for the second finger at x 550, away from the button. It has no recorder, so it
    // adds nothing to the log.
    Box("other", {500, 0, 100, 100}, false);
    for (const auto& frame : GetParam().frames) {
        for (const auto& change : frame) {
            Touch(change.finger, change.phase, {change.x, 50});
        }
        // Runs once per entry, after all its changes are in. Changes in one inner list therefore
        // reach the module together.
        Frame();
    }
    EXPECT_EQ(Count("button:click"), GetParam().clicks);
}

constexpr auto Began = TouchPhase::Began;
constexpr auto Ended = TouchPhase::Ended;

// Two fingers spoil the click until all are up. In "the second finger lifted first", finger 1 is
// alone again when it leaves the button it pressed, and still the count is 0. With {{1, Ended,
// 50}, {2, Ended, 550}} in one frame, the next frame's tap by finger 3 already counts, so the
// result is 1 without an idle frame.
INSTANTIATE_TEST_SUITE_P(
    Cases, FingerClicks,
    ::testing::Values(
        FingersCase{"one finger taps", {{{1, Began, 50}}, {{1, Ended, 50}}}, 1},
        FingersCase{"down and up within one frame", {{}, {{1, Began, 50}, {1, Ended, 50}}}, 1},
        FingersCase{"released while a second finger is down",
                    {{{1, Began, 50}}, {{2, Began, 550}}, {{1, Ended, 50}}, {{2, Ended, 550}}},
                    0},
        FingersCase{"the second finger lifted first",
                    {{{1, Began, 50}}, {{2, Began, 550}}, {{2, Ended, 550}}, {{1, Ended, 50}}},
                    0},
        FingersCase{"after both fingers are up the next tap clicks",
                    {{{1, Began, 50}},
                     {{2, Began, 550}},
                     {{1, Ended, 50}},
                     {{2, Ended, 550}},
                     {},
                     {{3, Began, 50}},
                     {{3, Ended, 50}}},
                    1},
        FingersCase{"a tap right after the last finger left, no frame between",
                    {{{1, Began, 50}},
                     {{2, Began, 550}},
                     {{1, Ended, 50}, {2, Ended, 550}},
                     {{3, Began, 50}},
                     {{3, Ended, 50}}},
                    1},
        FingersCase{"two fingers on the button together",
                    {{{1, Began, 40}, {2, Began, 60}}, {{1, Ended, 40}, {2, Ended, 60}}},
                    0}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

// Follows one finger from press to release in small steps, checking the log before and after the
// drag starts.
TEST_F(Fingers, ADragBeyondTheThresholdCancelsTheClickAndBeginsOnce) {
    GameObject& list = Box("list", {0, 0, 400, 400}, false);
    // The drag handler sits on the parent while the button has none, so the press goes to the
    // button and the drag to the list.
    list.AddComponent<DragRecorder>().log = &log;
    GameObject& button = world.CreateObject("button", &list);
    auto& rt = Engine::RectTransform::Of(button);
    // Anchors at opposite corners and no extra size make the button fill the list. The finger is
    // then still on the button at its release, and the missing click is due to the drag alone.
    rt.SetAnchors({0, 0}, {1, 1});
    rt.SetSizeDelta({0, 0});
    button.AddComponent<Engine::Image>();
    button.AddComponent<Recorder>().log = &log;
    // Set to a known value for the steps below: 105 is 5 away from the press at 100 and stays
    // under it, 120 is 20 away and goes over.
    system->SetDragThreshold(10);

    Touch(1, Began, {100, 100});
    Frame();
    Touch(1, TouchPhase::Moved, {105, 100});  // within the threshold: no drag yet
    Frame();
    EXPECT_EQ(Take(), (Log{"button:down"}));
    // Three moves, each past the threshold, so a begin sent per move would show up as three lines.
    for (float x : {120.0f, 140.0f, 160.0f}) {
        Touch(1, TouchPhase::Moved, {x, 100});
        Frame();
    }
    Touch(1, Ended, {160, 100});
    Frame();
    // The button still gets its release, after the drag has begun, but no click.
    EXPECT_EQ(Take(), (Log{"list:begin", "button:up"}));
    // The drag over, taps click again.
    Frame();
    Tap({100, 100});
    EXPECT_EQ(Take(), (Log{"button:down", "button:up", "button:click"}));
}

TEST_F(Fingers, EveryPressRaisesPointerDown) {
    int downs = 0;
    auto* touch = dynamic_cast<Vesk::Input::InputModule*>(module);
    ASSERT_NE(touch, nullptr);
    auto token = touch->AddPointerDown([&] { ++downs; });
    // The tap adds one press and the two fingers below, going down in the same frame, add one
    // each: 1 + 2 = 3.
    Tap({50, 50});
    Touch(1, Began, {50, 50});
    Touch(2, Began, {500, 50});
    Frame();
    EXPECT_EQ(downs, 3);  // on nothing too: a press is a press
}

TEST_F(InputWorld, TheMouseRaisesPointerDownOnPressOnly) {
    int downs = 0;
    auto* mouse = dynamic_cast<Vesk::Input::InputModule*>(module);
    ASSERT_NE(mouse, nullptr);
    auto token = mouse->AddPointerDown([&] { ++downs; });
    Click({50, 50});
    // The click took a frame for the press and one for the release; only the first raised the
    // event.
    EXPECT_EQ(downs, 1);
    world.Input().PointerPressed({50, 50});
    world.Input().PointerReleased({50, 50});
    Frame();  // pressed and released in one frame
    // The count is still 1, so a mouse press that is already over when the frame runs raises
    // nothing.
    EXPECT_EQ(downs, 1);
}

// ---- Zoom -----------------------------------------------------------------------------

struct ZoomCase {
    const char* name;
    // Where each finger starts and ends; the number in the name is the finger, from0 to to0 being
    // the first one's way.
    Vector2 from0, from1, to0, to1;
    // When false the expected values after it are not looked at.
    bool zooms;
    float deltaZoom;
    // The midpoint of the two fingers after the move, and how far that midpoint travelled.
    Vector2 position, deltaPosition;
};

class Zoom : public Fingers, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(Zoom, TwoFingersZoom) {
    const auto& c = GetParam();
    // Covers the whole screen, so both fingers are on it in all the cases.
    GameObject& stage = Box("stage", {0, 0, 1000, 1800}, false);
    auto& zoom = stage.AddComponent<ZoomRecorder>();
    Touch(1, Began, c.from0);
    Touch(2, Began, c.from1);
    Frame();
    EXPECT_TRUE(zoom.zooms.empty());  // pressing is no move
    Touch(1, TouchPhase::Moved, c.to0);
    Touch(2, TouchPhase::Moved, c.to1);
    Frame();
    if (!c.zooms) {
        EXPECT_TRUE(zoom.zooms.empty());
        // No event was recorded, so there is nothing to read; the checks below would fail on the
        // empty list.
        return;
    }
    // Both fingers moved in one frame, yet exactly one event may come of it. The check is fatal
    // because the next line reads the first element.
    ASSERT_EQ(zoom.zooms.size(), 1u);
    const auto& e = zoom.zooms[0];
    EXPECT_NEAR(e.DeltaZoom, c.deltaZoom, 1e-6);
    EXPECT_EQ(e.Position, (Vesk::Input::Vector3{c.position.x, c.position.y, 0}));
    EXPECT_EQ(e.DeltaPosition, (Vesk::Input::Vector3{c.deltaPosition.x, c.deltaPosition.y, 0}));
}

// The sign follows the distance: from 200 to 300 pixels gives -0.12, from 400 to 300 gives 0.12.
// In "one finger moves apart" the midpoint goes from 500 to 550, hence a position of 550 and a
// delta of 50. Moving both the same way keeps the distance, so the zoom is 0, but the event is
// still sent for the shift of 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, Zoom,
    ::testing::Values(
        ZoomCase{"apart by 100 pixels",
                 {400, 900},
                 {600, 900},
                 {350, 900},
                 {650, 900},
                 true,
                 -0.12f,
                 {500, 900},
                 {0, 0}},
        ZoomCase{"together by 100 pixels",
                 {300, 900},
                 {700, 900},
                 {350, 900},
                 {650, 900},
                 true,
                 0.12f,
                 {500, 900},
                 {0, 0}},
        ZoomCase{"one finger moves apart",
                 {400, 900},
                 {600, 900},
                 {400, 900},
                 {700, 900},
                 true,
                 -0.12f,
                 {550, 900},
                 {50, 0}},
        ZoomCase{"both move the same way",
                 {400, 900},
                 {600, 900},
                 {400, 1000},
                 {600, 1000},
                 true,
                 0,
                 {500, 1000},
                 {0, 100}},
        ZoomCase{
            "neither moves", {400, 900}, {600, 900}, {400, 900}, {600, 900}, false, 0, {}, {}}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

TEST_F(Fingers, ZoomGoesToTheHandlerAboveTheFirstFingersHitAndNotForALiftedFinger) {
    // Only reaches up to 900, so the second finger at 1400 misses it and the first finger's hit
    // has to be what counts.
    GameObject& stage = Box("stage", {0, 0, 1000, 900}, false);
    auto& zoom = stage.AddComponent<ZoomRecorder>();
    // Fills the stage and lies over it, but has no zoom handler of its own, so the event has to
    // climb to the parent.
    GameObject& child = world.CreateObject("child", &stage);
    Engine::RectTransform::Of(child).SetAnchors({0, 0}, {1, 1});
    Engine::RectTransform::Of(child).SetSizeDelta({0, 0});
    child.AddComponent<Engine::Image>();
    Touch(1, Began, {400, 400});
    Touch(2, Began, {600, 1400});  // outside the stage
    Frame();
    Touch(1, TouchPhase::Moved, {350, 400});
    Touch(2, TouchPhase::Moved, {650, 1400});
    Frame();
    EXPECT_EQ(zoom.zooms.size(), 1u);  // through the child, up to the stage
    // One finger lifting while the other moves: no pair, no zoom.
    Touch(1, Ended, {350, 400});
    Touch(2, TouchPhase::Moved, {700, 1400});
    Frame();
    // Still the one event from before, although the second finger went on moving by 50 pixels.
    EXPECT_EQ(zoom.zooms.size(), 1u);
}

TEST(ZoomEventData, ReadsAsText) {
    // The values are given in the order position, shift, zoom, and the text has the same order.
    // Whole numbers are included to show that two decimals are printed for them too.
    Vesk::Input::ZoomEventData e{{500, 900, 0}, {1.5f, -2, 0}, -0.12f};
    EXPECT_EQ(e.ToString(),
              "Pos: (500.00, 900.00, 0.00), DeltaPos: (1.50, -2.00, 0.00), DeltaZoom: -0.12");
}

// ---- Clicked outside -----------------------------------------------------------------

// Taps in order on the stage objects "A" and "B", the UI box "ui" or "nothing".
struct OutsideCase {
    const char* name;
    std::vector<std::string> taps;
    // The expected lines in order, one for each object told that the click went elsewhere.
    Log outside;
};

// Joins a case with a module kind, so that mouse and touch are held to the same expectations.
struct OutsideParam {
    OutsideCase c;
    InputModuleKind kind;
};

class ClickedOutside : public InputWorld, public ::testing::WithParamInterface<OutsideParam> {
protected:
    // gtest sets the parameter before it builds the fixture, so it can already choose the module
    // here.
    ClickedOutside() : InputWorld(GetParam().kind) {}
};

TEST_P(ClickedOutside, TellsTheLastClickedStageObject) {
    // The points lie far apart, and "nothing" at (500, 900) is on neither object nor on the box.
    const std::map<std::string, Vector2> at{
        {"A", {200, 400}}, {"B", {700, 400}}, {"ui", {500, 1500}}, {"nothing", {500, 900}}};
    Actor("A", at.at("A"));
    Actor("B", at.at("B"));
    Box("ui", {400, 1400, 200, 200});
    for (const auto& name : GetParam().c.taps) {
        // The gesture has to match the installed module: fingers for touch, the mouse for desktop.
        if (GetParam().kind == InputModuleKind::Touch) {
            Tap(at.at(name));
        } else {
            Click(at.at(name));
        }
    }
    Log outside;
    for (const auto& line : log) {
        // The same log also holds the down, up and click lines of each tap, which are of no
        // interest here.
        if (line.ends_with(":outside")) {
            outside.push_back(line);
        }
    }
    EXPECT_EQ(outside, GetParam().c.outside);
}

// A mark stays on the last stage object clicked, and its owner is told when a different one is
// clicked. For A, B, A the mark goes to A, then to B, which tells A, then back to A, which tells
// B. Taps on the UI or on nothing leave it in place: A, "nothing", B still tells A.
const OutsideCase kOutsideCases[] = {
    {"A then B tells A", {"A", "B"}, {"A:outside"}},
    {"B again tells nothing", {"A", "B", "B"}, {"A:outside"}},
    {"back to A tells B", {"A", "B", "A"}, {"A:outside", "B:outside"}},
    {"the first tap tells nobody", {"A"}, {}},
    {"taps on the UI do not count", {"A", "ui", "A"}, {}},
    {"taps on nothing do not count", {"A", "nothing", "B"}, {"A:outside"}},
    {"a UI tap between two objects", {"A", "ui", "B"}, {"A:outside"}},
};

// Pairs the seven cases with both kinds, desktop first, which makes 14 parameters.
std::vector<OutsideParam> OutsideParams() {
    std::vector<OutsideParam> out;
    for (auto kind : {InputModuleKind::Desktop, InputModuleKind::Touch}) {
        for (const auto& c : kOutsideCases) {
            out.push_back({c, kind});
        }
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Cases, ClickedOutside, ::testing::ValuesIn(OutsideParams()),
                         [](const auto& info) {
                             // Each case text occurs twice, once per kind, so the kind is put in
                             // front to show which module failed.
                             return TestCases::Name(
                                 info.index,
                                 std::string(ToString(info.param.kind)) + " " + info.param.c.name);
                         });

// The mark is set on A with a proper tap first; then B is touched in a way that must not count as
// a click.
TEST_F(Fingers, ATapWithASecondFingerDownMovesNoOutsideMark) {
    GameObject& a = Actor("A", {200, 400});
    Actor("B", {700, 400});
    Tap({200, 400});
    Touch(1, Began, {700, 400});
    Touch(2, Began, {500, 1500});
    Frame();
    // Finger 1 leaves B, where it went down, while finger 2 is still on the screen, so no click
    // results and A is not told.
    Touch(1, Ended, {700, 400});
    Frame();
    Touch(2, Ended, {500, 1500});
    Frame();
    EXPECT_EQ(Count("A:outside"), 0);
    // The mark is kept by the helper that belongs to the world, not by the module, so it is read
    // from there.
    EXPECT_EQ(world.Service<Vesk::Input::InputHelper>().LastClicked(), &a);
}

TEST_F(InputWorld, ADraggedReleaseOnAnotherObjectTellsNothing) {
    GameObject& a = Actor("A", {200, 400});
    // Gives the pressed object something to drag, so that the movement below becomes a drag.
    a.AddComponent<DragRecorder>().log = &log;
    Actor("B", {700, 400});
    Click({700, 400});  // B is the last clicked
    world.Input().PointerMoved({200, 400});
    world.Input().PointerPressed({200, 400});
    Frame();
    // The way to B is made in two steps with a frame each, 200 pixels and then 300, so the drag is
    // under way before the pointer reaches B.
    world.Input().PointerMoved({400, 400});
    Frame();
    world.Input().PointerMoved({700, 400});
    Frame();
    world.Input().PointerReleased({700, 400});
    Frame();
    // B carries the mark. Neither the press on A nor the release over B was a click, so B is not
    // told.
    EXPECT_EQ(Count("B:outside"), 0);
    // Proves that the drag really took place; without it the zero above could also come from input
    // that went nowhere.
    EXPECT_EQ(Count("A:begin"), 1);
}

}  // namespace
