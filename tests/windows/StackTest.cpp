// The window stack: which windows may show together, which close by themselves,
// the drawing order under the UI root, the outside-click closer and back
// navigation.

#include "tests/windows/WindowsTestSupport.h"
#include "ui/viewmodels/TermsOfUseScreenModel.h"
#include "ui/viewmodels/ThankForPlayScreenModel.h"

namespace WindowsTest {
namespace {

// Exercises the rules for windows that are open together. Each test sets up templates of chosen
// kinds and flags, shows models one after another with frames in between, and reads the outcome
// from the drawing order, the displayer's lists and the counters in the models. Persistents,
// overlays, and the group of screens and dialogs are tracked separately, so a new window mostly
// affects its own group. Back navigation asks models through TryBack and removes windows by its
// own rules for each group, with exceptions for two particular screens.
class StackTest : public UIWorld {};

TEST_F(StackTest, DrawingOrderGroupsScreensPersistentsAndOverlaysAndSortsEachByOrder) {
    // The last value is the order. Within the groups it differs from the sequence in which the
    // windows are shown, so the expected result cannot come from the show sequence alone.
    AddWindow({"UI/Test/P1", 1, UIViewType::Persistent, false, false, false, 3});
    AddWindow({"UI/Test/P2", 2, UIViewType::Persistent, false, false, false, 1});
    AddWindow({"UI/Test/O1", 3, UIViewType::Overlay, false, false, false, 0});
    AddWindow({"UI/Test/O2", 4, UIViewType::Overlay, false, false, false, 5});
    AddWindow({"UI/Test/D", 5, UIViewType::Dialog, /*closedOutside*/ true, false, false, 2});
    AddWindow({"UI/Test/S1", 6, UIViewType::Screen, false, false, false, 1});
    AddWindow({"UI/Test/S2", 7, UIViewType::Screen, false, false, false, 5});
    Start({Row<ExistingModel<1>, ITest<1>>("UI/Test/P1", true),
           Row<ExistingModel<2>, ITest<2>>("UI/Test/P2", true),
           Row<ExistingModel<3>, ITest<3>>("UI/Test/O1", true),
           Row<ExistingModel<4>, ITest<4>>("UI/Test/O2", true),
           Row<CreatingModel<5>, ITest<5>>("UI/Test/D"),
           Row<CreatingModel<6>, ITest<6>>("UI/Test/S1"),
           Row<CreatingModel<7>, ITest<7>>("UI/Test/S2")},
          {TypeOf<ExistingModel<1>>(), TypeOf<ExistingModel<2>>(), TypeOf<ExistingModel<3>>(),
           TypeOf<ExistingModel<4>>()});
    auto d = std::make_shared<CreatingModel<5>>();
    auto s1 = std::make_shared<CreatingModel<6>>();
    auto s2 = std::make_shared<CreatingModel<7>>();
    // Shown as P1, P2, O1, O2, D, S1, S2. The last persistent and the last overlay shown become
    // the current ones of their groups.
    for (const Vesk::UI::WindowViewModelPtr& model : std::vector<Vesk::UI::WindowViewModelPtr>{
             Facade().GetViewModel<ExistingModel<1>>(), Facade().GetViewModel<ExistingModel<2>>(),
             Facade().GetViewModel<ExistingModel<3>>(), Facade().GetViewModel<ExistingModel<4>>(),
             d, s1, s2}) {
        Facade().BindViewModel(model);
        Show(model);
        world.RunFrames(1);
    }
    // Back to front: screens and dialogs by descending order (the closer just
    // behind the dialog closed by outside clicks), persistents by descending
    // order, the overlays, and the current overlay in front of everything.
    EXPECT_EQ(DrawingOrder(),
              (std::vector<std::string>{"S2", "Closer", "D", "S1", "P1", "P2", "O1", "O2"}));
    // The closer is active because D, still open, is closed by outside clicks.
    EXPECT_TRUE(closer->GetGameObject().ActiveSelf());
    // The persistent and the overlay that were replaced are still shown.
    EXPECT_TRUE(uiRoot.object->Find("P1")->ActiveSelf());
    EXPECT_TRUE(uiRoot.object->Find("O1")->ActiveSelf());
    // The total covers screens and dialogs only: D, S1 and S2. The two persistents and two
    // overlays are counted in their own lists below.
    EXPECT_EQ(ui->GetTotalUICount(), 3);
    EXPECT_EQ(ui->Displayer().GetPersistents().size(), 2u);
    EXPECT_EQ(ui->Displayer().GetOverlays().size(), 2u);
}

// The overlay's object is destroyed directly, so the displayer still holds it as current when the
// next show sorts the windows. The sort must warn and carry on, or one lost overlay would block
// every later window.
TEST_F(StackTest, MissingCurrentOverlayObjectIsReportedWhenSorting) {
    AddWindow({"UI/Test/O", 1, UIViewType::Overlay});
    AddWindow({"UI/Test/S", 2, UIViewType::Screen});
    Start({Row<ExistingModel<1>, ITest<1>>("UI/Test/O", true),
           Row<CreatingModel<2>, ITest<2>>("UI/Test/S")},
          {TypeOf<ExistingModel<1>>()});
    auto overlay = Facade().GetViewModel<ExistingModel<1>>();
    Show(overlay);
    world.RunFrames(1);
    uiRoot.object->Find("O")->Destroy();
    auto screen = std::make_shared<CreatingModel<2>>();
    Show(screen);
    EXPECT_TRUE(Logged("warning: No current loading screen found"));
    EXPECT_TRUE(uiRoot.object->Find("S")->ActiveSelf());  // the sort went on
}

// One case of a second show while a first window is up. With sameInstance the very same model is
// shown twice, otherwise a second object of the same class.
struct CanShowCase {
    const char* name;
    UIViewType type;
    bool sameInstance;
    bool allowed;
};

void PrintTo(const CanShowCase& c, std::ostream* out) {
    *out << c.name;
}

class CanShowTest : public UIWorld, public ::testing::WithParamInterface<CanShowCase> {};

// A second window of the same view class: two rows share one template.
TEST_P(CanShowTest, SecondWindowOfTheSameViewClass) {
    const auto& c = GetParam();
    AddWindow({"UI/Test/W", 1, c.type});
    Start({Row<CreatingModel<1>, ITest<1>>("UI/Test/W")});
    auto first = std::make_shared<CreatingModel<1>>();
    auto second = c.sameInstance ? first : std::make_shared<CreatingModel<1>>();
    Show(first);
    world.RunFrames(1);
    bool called = false;
    // Views under the root are counted before the second show; a larger count afterwards means a
    // new window was made.
    const std::size_t before = uiRoot.object->GetComponentsInChildren<TestView<1>>(true).size();
    Show(second, &called);
    // A new view is expected only when the show is allowed and the model is another instance. Of
    // the cases below that is true for PersistentOfAnotherInstanceShows alone.
    EXPECT_EQ(uiRoot.object->GetComponentsInChildren<TestView<1>>(true).size() > before,
              c.allowed && !c.sameInstance);
    if (!c.allowed) {
        EXPECT_TRUE(called);  // refused: called back at once
    }
}

// Dialogs, screens and overlays are refused by view class, even for another instance; persistents
// are refused only for the same instance. The names become test names, so they must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CanShowTest,
    ::testing::Values(
        CanShowCase{"DialogOfTheSameViewIsRefused", UIViewType::Dialog, false, false},
        CanShowCase{"ScreenOfTheSameViewIsRefused", UIViewType::Screen, false, false},
        CanShowCase{"OverlayOfTheSameViewIsRefused", UIViewType::Overlay, false, false},
        CanShowCase{"PersistentOfAnotherInstanceShows", UIViewType::Persistent, false, true},
        CanShowCase{"PersistentOfTheSameInstanceIsRefused", UIViewType::Persistent, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A new persistent closes its predecessor only if that one is marked autoClose. Otherwise the
// predecessor stays active on screen and merely stops being the current one.
TEST_F(StackTest, AutoClosingPersistentIsClosedByTheNextOneAndAnotherStaysVisible) {
    AddWindow({"UI/Test/Closing", 1, UIViewType::Persistent, false, false, /*autoClose*/ true});
    AddWindow({"UI/Test/Staying", 2, UIViewType::Persistent});
    AddWindow({"UI/Test/Next", 3, UIViewType::Persistent});
    Start({Row<CreatingModel<1>, ITest<1>>("UI/Test/Closing"),
           Row<CreatingModel<2>, ITest<2>>("UI/Test/Staying"),
           Row<CreatingModel<3>, ITest<3>>("UI/Test/Next")});
    auto closing = std::make_shared<CreatingModel<1>>();
    auto staying = std::make_shared<CreatingModel<2>>();
    auto next = std::make_shared<CreatingModel<3>>();
    for (auto model : std::vector<Vesk::UI::WindowViewModelPtr>{closing, staying, next}) {
        Facade().BindViewModel(model);
    }
    Show(closing);
    world.RunFrames(1);
    Show(staying);
    // The frames let the closed window finish hiding; it is not cached, so its view is gone
    // afterwards.
    world.RunFrames(2);
    EXPECT_EQ(closing->closings, 1);
    EXPECT_EQ(ViewOf<1>(closing), nullptr);
    Show(next);
    world.RunFrames(2);
    EXPECT_EQ(staying->closings, 0);
    ASSERT_NE(ViewOf<2>(staying), nullptr);
    EXPECT_TRUE(ViewOf<2>(staying)->GetGameObject().ActiveSelf());
    EXPECT_EQ(ui->Displayer().CurrentPersistent()->ViewModel, next);
}

// Every window but Kept is marked autoClose, so the survivors show what the kind decides. The
// persistent and the overlay outlive both screens, Kept stays for want of the flag, and the first
// screen is closed by the second.
TEST_F(StackTest, AScreenClosesAutoClosingDialogsAndScreensButNoPersistentOrOverlay) {
    AddWindow({"UI/Test/P", 1, UIViewType::Persistent, false, false, true});
    AddWindow({"UI/Test/O", 2, UIViewType::Overlay, false, false, true});
    AddWindow({"UI/Test/D", 3, UIViewType::Dialog, false, false, true});
    AddWindow({"UI/Test/Kept", 4, UIViewType::Dialog});
    AddWindow({"UI/Test/S", 5, UIViewType::Screen, false, false, true});
    AddWindow({"UI/Test/New", 6, UIViewType::Screen, false, false, true});
    Start({Row<CreatingModel<1>, ITest<1>>("UI/Test/P"),
           Row<CreatingModel<2>, ITest<2>>("UI/Test/O"),
           Row<CreatingModel<3>, ITest<3>>("UI/Test/D"),
           Row<CreatingModel<4>, ITest<4>>("UI/Test/Kept"),
           Row<CreatingModel<5>, ITest<5>>("UI/Test/S"),
           Row<CreatingModel<6>, ITest<6>>("UI/Test/New")});
    auto p = std::make_shared<CreatingModel<1>>();
    auto o = std::make_shared<CreatingModel<2>>();
    auto d = std::make_shared<CreatingModel<3>>();
    auto kept = std::make_shared<CreatingModel<4>>();
    auto s = std::make_shared<CreatingModel<5>>();
    auto fresh = std::make_shared<CreatingModel<6>>();
    for (auto model : std::vector<Vesk::UI::WindowViewModelPtr>{p, o, d, kept, s, fresh}) {
        Facade().BindViewModel(model);
        Show(model);
        world.RunFrames(2);
    }
    EXPECT_EQ(p->closings, 0);
    EXPECT_EQ(o->closings, 0);
    EXPECT_EQ(d->closings, 1);
    EXPECT_EQ(kept->closings, 0);
    EXPECT_EQ(s->closings, 1);
    EXPECT_EQ(fresh->closings, 0);
    EXPECT_EQ(ui->GetTotalUICount(), 2);  // the kept dialog and the new screen
}

// One closer serves all dialogs that close on an outside click. It must stay active as long as one
// of them is open, and a press must reach only the one shown last.
TEST_F(StackTest, CloserStaysWhileAnotherOutsideClosedDialogRemainsAndClosesTheLastShown) {
    AddWindow({"UI/Test/A", 1, UIViewType::Dialog, true});
    AddWindow({"UI/Test/B", 2, UIViewType::Dialog, true});
    Start({Row<CreatingModel<1>, ITest<1>>("UI/Test/A"),
           Row<CreatingModel<2>, ITest<2>>("UI/Test/B")});
    EXPECT_FALSE(closer->GetGameObject().ActiveSelf());  // off until needed
    auto a = std::make_shared<CreatingModel<1>>();
    auto b = std::make_shared<CreatingModel<2>>();
    Facade().BindViewModel(a);
    Facade().BindViewModel(b);
    Show(a);
    world.RunFrames(1);
    Show(b);
    world.RunFrames(1);
    EXPECT_TRUE(closer->GetGameObject().ActiveSelf());

    // With A and then B open, the press closes B. A is left with no closing, and the closer has to
    // remain for it.
    closerButton->Press();  // a click outside: the window shown last closes
    EXPECT_EQ(b->closings, 1);
    EXPECT_EQ(a->closings, 0);
    world.RunFrames(2);
    EXPECT_TRUE(closer->GetGameObject().ActiveSelf());  // a still needs it
    a->Close();
    // No frame runs after Close, so the closer is switched off within the call, ahead of the
    // window's own hiding.
    EXPECT_FALSE(closer->GetGameObject().ActiveSelf());
}

// ---- back navigation ---------------------------------------------------------

class ProbeTerms : public Stories::UI::ViewModels::TermsOfUseScreenModel {
public:
    int backs = 0;
    // Agrees to go back every time, so when the terms stay open it is the navigation that keeps
    // them, not the model's answer.
    bool TryBack() override {
        ++backs;
        return true;
    }
};

// A countable form of the thank-you screen that also agrees every time. It derives from the game's
// own model so that rules tied to that screen apply to it.
class ProbeThanks : public Stories::UI::ViewModels::ThankForPlayScreenModel {
public:
    int backs = 0;
    bool TryBack() override {
        ++backs;
        return true;
    }
};

// Gives each back test a running UI with two persistents, an overlay, the terms, the thank-you
// screen and three plain screens. Nothing is shown yet; a test opens just what it needs.
class BackTest : public UIWorld {
protected:
    // The templates are added before Start, which needs them. The rows flagged true match the list
    // of models made at start, so those four can be fetched right after it, while the tests make
    // the others themselves.
    BackTest() {
        AddWindow({"UI/Test/P1", 1, UIViewType::Persistent});
        AddWindow({"UI/Test/P2", 2, UIViewType::Persistent});
        AddWindow({"UI/Test/O", 3, UIViewType::Overlay});
        AddWindow({"UI/Test/S1", 4, UIViewType::Screen, false, true});
        AddWindow({"UI/Test/S2", 5, UIViewType::Screen, false, true});
        AddWindow({"UI/Test/S3", 6, UIViewType::Screen, false, true});
        Start({Row<ExistingModel<1>, ITest<1>>("UI/Test/P1", true),
               Row<ExistingModel<2>, ITest<2>>("UI/Test/P2", true),
               Row<ExistingModel<3>, ITest<3>>("UI/Test/O", true),
               Row<ProbeTerms, Stories::UI::ViewModels::ITermsOfUseScreenModel>(
                   "UI/Loading/TermsOfUseScreen", true),
               Row<ProbeThanks, Stories::UI::ViewModels::IThankForPlayScreenModel>(
                   "UI/ThankForPlay/ThankForPlayScreen"),
               Row<CreatingModel<4>, ITest<4>>("UI/Test/S1"),
               Row<CreatingModel<5>, ITest<5>>("UI/Test/S2"),
               Row<CreatingModel<6>, ITest<6>>("UI/Test/S3")},
              {TypeOf<ExistingModel<1>>(), TypeOf<ExistingModel<2>>(), TypeOf<ExistingModel<3>>(),
               TypeOf<ProbeTerms>()});
        p1 = Facade().GetViewModel<ExistingModel<1>>();
        p2 = Facade().GetViewModel<ExistingModel<2>>();
        overlay = Facade().GetViewModel<ExistingModel<3>>();
        terms = Facade().GetViewModel<ProbeTerms>();
        // The names appear in the journal, as in "p1 back", and let tests check who was asked
        // last.
        p1->name = "p1";
        p2->name = "p2";
        overlay->name = "overlay";
    }
    // Binds, shows and then runs two frames, so that one window has settled before a test opens
    // the next or goes back.
    void ShowNow(const Vesk::UI::WindowViewModelPtr& model) {
        Facade().BindViewModel(model);
        Show(model);
        world.RunFrames(2);
    }
    std::shared_ptr<ExistingModel<1>> p1;
    std::shared_ptr<ExistingModel<2>> p2;
    std::shared_ptr<ExistingModel<3>> overlay;
    std::shared_ptr<ProbeTerms> terms;
};

// Each persistent is asked even after another has accepted, so one call can remove several. The
// result is true if any accepted. With the registry empty nobody is asked and the result is false,
// which is why the counters stay at 2 in the end.
TEST_F(BackTest, EveryPersistentIsAskedAndThoseThatAcceptLeaveTheRegistry) {
    ShowNow(p1);
    ShowNow(p2);
    EXPECT_FALSE(ui->TryBackAllPersistent());
    EXPECT_EQ(p1->backs, 1);
    EXPECT_EQ(p2->backs, 1);
    // Until acceptBack is set the models turned the request down, which kept both registered in
    // the first round.
    p1->acceptBack = true;
    p2->acceptBack = true;
    EXPECT_TRUE(ui->TryBackAllPersistent());  // both accept, both leave
    EXPECT_EQ(p1->backs, 2);
    EXPECT_EQ(p2->backs, 2);
    EXPECT_TRUE(ui->Displayer().GetPersistents().empty());
    EXPECT_FALSE(ui->TryBackAllPersistent());
    EXPECT_EQ(p1->backs, 2);
}

// The terms answer true and are still not removed, and their answer does not make the call
// succeed. A caller that goes on to the screens after false will therefore do so while the terms
// are open.
TEST_F(BackTest, TermsOfUseAreAskedButNeverTakenAwayNorCountAsABack) {
    ShowNow(terms);
    EXPECT_FALSE(ui->TryBackCurentOverlay());
    EXPECT_EQ(terms->backs, 1);
    EXPECT_FALSE(ui->TryBackCurentOverlay());
    EXPECT_EQ(terms->backs, 2);
    EXPECT_EQ(ui->Displayer().GetOverlays().size(), 1u);

    ShowNow(overlay);
    overlay->acceptBack = true;
    // Now the overlay accepts, so the call succeeds and the list shrinks from two to one. The
    // terms were asked in the same call, taking their count from 2 to 3.
    EXPECT_TRUE(ui->TryBackCurentOverlay());
    EXPECT_EQ(terms->backs, 3);
    EXPECT_EQ(ui->Displayer().GetOverlays().size(), 1u);  // the terms stay
}

// Three states of the stack are covered: never used raises std::logic_error, one screen gives
// false without asking it, and two screens ask the top one and pop it if it agrees.
TEST_F(BackTest, ScreensArePoppedOneByOneAndTheLastOneStays) {
    auto s1 = std::make_shared<CreatingModel<4>>();
    auto s2 = std::make_shared<CreatingModel<5>>();
    s1->name = "s1";
    s2->name = "s2";
    EXPECT_THROW(ui->TryBackCurentScreen(), std::logic_error);  // nothing was ever opened
    ShowNow(s1);
    EXPECT_FALSE(ui->TryBackCurentScreen());  // one screen: never popped
    EXPECT_EQ(s1->backs, 0);
    ShowNow(s2);
    s2->acceptBack = true;
    EXPECT_TRUE(ui->TryBackCurentScreen());
    EXPECT_EQ(s2->backs, 1);
    // Popping s2 leaves s1 alone, so the next call gives false again and s1 has still not been
    // asked.
    EXPECT_EQ(ui->Displayer().OpenedScreenStack.size(), 1u);
    EXPECT_FALSE(ui->TryBackCurentScreen());
    EXPECT_EQ(s1->backs, 0);
}

// A screen on top that accepts is normally popped, as s2 is in the test above. The thank-you
// screen accepts twice here and stays, so the stack still holds two; the result is its own answer.
TEST_F(BackTest, ThankYouScreenOnTopIsAskedWithoutBeingPopped) {
    auto s1 = std::make_shared<CreatingModel<4>>();
    auto thanks = std::make_shared<ProbeThanks>();
    ShowNow(s1);
    ShowNow(thanks);
    EXPECT_TRUE(ui->TryBackCurentScreen());
    EXPECT_TRUE(ui->TryBackCurentScreen());
    EXPECT_EQ(thanks->backs, 2);
    EXPECT_EQ(ui->Displayer().OpenedScreenStack.size(), 2u);
}

// Going home works from the top down: s3 is asked, then s2, and the first screen is neither asked
// nor popped. The test sets no acceptBack, and both upper screens still leave the stack.
TEST_F(BackTest, ReturnToFirstScreenPopsEveryScreenButTheFirstAskingEach) {
    auto s1 = std::make_shared<CreatingModel<4>>();
    auto s2 = std::make_shared<CreatingModel<5>>();
    auto s3 = std::make_shared<CreatingModel<6>>();
    s1->name = "s1";
    s2->name = "s2";
    s3->name = "s3";
    ShowNow(s1);
    ShowNow(s2);
    ShowNow(s3);
    ui->ReturnToFirstScreen();
    EXPECT_EQ(s1->backs, 0);
    EXPECT_EQ(s2->backs, 1);
    EXPECT_EQ(s3->backs, 1);
    EXPECT_LT(journal.IndexOf("s3 back"), journal.IndexOf("s2 back"));
    ASSERT_EQ(ui->Displayer().OpenedScreenStack.size(), 1u);
    EXPECT_EQ(ui->Displayer().OpenedScreenStack.back(), s1);
}

// The back button's order: persistents, then the overlay, then the screen.
TEST_F(BackTest, BackThroughPersistentsOverlaysAndScreens) {
    auto s1 = std::make_shared<CreatingModel<4>>();
    auto s2 = std::make_shared<CreatingModel<5>>();
    s2->name = "s2";
    ShowNow(p1);
    ShowNow(overlay);
    ShowNow(s1);
    ShowNow(s2);
    p1->acceptBack = true;
    overlay->acceptBack = true;
    s2->acceptBack = true;
    // The || stops at the first group that accepts, so one press takes one step and the lower
    // groups are not asked. The order of the three calls is what makes persistents go before
    // overlays and overlays before screens.
    auto back = [&] {
        return ui->TryBackAllPersistent() || ui->TryBackCurentOverlay() ||
               ui->TryBackCurentScreen();
    };
    EXPECT_TRUE(back());
    // The last journal line names the model asked last. On the first press that must be p1,
    // showing that neither the overlay nor a screen was asked after it.
    EXPECT_EQ(journal.lines.back(), "p1 back");
    // p1 left the registry on the first press, so the persistents now give false and the overlay's
    // turn comes. The third press finds both groups empty and pops s2.
    EXPECT_TRUE(back());
    EXPECT_EQ(journal.lines.back(), "overlay back");
    EXPECT_TRUE(back());
    EXPECT_EQ(journal.lines.back(), "s2 back");
    EXPECT_FALSE(back());  // only the first screen is left: the game would quit
}

}  // namespace
}  // namespace WindowsTest
