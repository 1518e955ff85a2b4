// Binding view models, creating and caching windows, and the show and hide
// sequences, through the game's UI service on a headless world.

#include "tests/windows/WindowsTestSupport.h"

namespace WindowsTest {
namespace {

using Stories::UI::WindowRow;

// Runs windows through their whole life against a headless world and checks each stage. A test
// first adds its templates, then starts the UI with rows that tie a view model class to an
// interface and a template path; the path must resolve by then, because the start itself fails on
// a missing template. After that it binds, shows, hides or closes models through the facade and
// lets frames run where work is put off to a later frame. Results are read from the view found for
// a model, from the journal that models and views write into, and from the log. Many checks are
// placed before a frame runs on purpose, since what happens inside the call and what happens later
// is part of the behaviour being held.
class LifecycleTest : public UIWorld {};

// Reuse is proved by identity and counters together: the second show must give the same view
// pointer, with initCount still 1 while showings has gone to 2.
TEST_F(LifecycleTest, CachedWindowIsReusedWithoutASecondInit) {
    AddWindow({"UI/Test/Settings", 1, UIViewType::Screen, false, /*cached*/ true});
    // The row flag true goes together with the list in the second argument, which names the
    // classes whose view models are made at start. That is why the model can be fetched below
    // without being created or bound by the test.
    Start({Row<ExistingModel<1>, ITest<1>>("UI/Test/Settings", true)},
          {TypeOf<ExistingModel<1>>()});
    auto model = Facade().GetViewModel<ExistingModel<1>>();
    ASSERT_TRUE(model);
    EXPECT_EQ(model->inits, 1);  // made and initialised at start

    bool shown = false;
    Show(model, &shown);
    world.RunFrames(2);
    ASSERT_TRUE(shown);
    auto* view = ViewOf<1>(model);
    ASSERT_NE(view, nullptr);
    // A handle is kept, not a raw pointer, because it can still be tested after the object may
    // have been destroyed; it turns false then.
    auto object = view->GetGameObject().GetHandle();
    EXPECT_EQ(view->initCount, 1);
    EXPECT_EQ(view->Services(), &services);  // views get the container's view side

    bool hidden = false;
    Facade().HideWindow(model, [&] { hidden = true; });
    world.RunFrames(2);
    ASSERT_TRUE(hidden);
    ASSERT_TRUE(object);  // kept, inactive
    EXPECT_FALSE(object->ActiveSelf());
    EXPECT_EQ(view->disposings, 0);

    // Without this reset the check after the second show would pass on the value left by the
    // first.
    shown = false;
    Show(model, &shown);
    world.RunFrames(2);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(object->ActiveSelf());
    EXPECT_EQ(ViewOf<1>(model), view);
    EXPECT_EQ(view->initCount, 1);
    EXPECT_EQ(view->showings, 2);
    // One entry after two shows: reopening a cached window must not register it a second time.
    EXPECT_EQ(ui->Displayer().GetScreensAndDialogs().size(), 1u);
}

// The cache must not hand the window of one instance to another instance of the same class. The
// window is Persistent because a second Dialog, Screen or Overlay of the same view class is
// refused while the first is up, so the cache would not come into play.
TEST_F(LifecycleTest, AnotherInstanceOfACachedClassGetsAWindowOfItsOwn) {
    AddWindow({"UI/Test/Dialog", 1, UIViewType::Persistent, false, true});
    Start({Row<CreatingModel<1>, ITest<1>>("UI/Test/Dialog")});
    auto first = std::make_shared<CreatingModel<1>>();
    auto second = std::make_shared<CreatingModel<1>>();
    Facade().BindToView(first);
    Show(first);
    world.RunFrames(1);
    Facade().BindToView(second);
    Show(second);
    world.RunFrames(1);
    // Both null checks are needed: one window and one null would also count as different in the
    // last check.
    ASSERT_NE(ViewOf<1>(first), nullptr);
    ASSERT_NE(ViewOf<1>(second), nullptr);
    EXPECT_NE(ViewOf<1>(first), ViewOf<1>(second));
}

// A dialog whose view class is already on display is refused. The caller still hears back, inside
// the call, so that nobody waits for a window that will not come.
TEST_F(LifecycleTest, RefusedShowCallsBackAtOnceAndCreatesNothing) {
    AddWindow({"UI/Test/Dialog", 1, UIViewType::Dialog});
    Start({Row<CreatingModel<1>, ITest<1>>("UI/Test/Dialog")});
    auto first = std::make_shared<CreatingModel<1>>();
    auto second = std::make_shared<CreatingModel<1>>();
    Facade().BindToView(first);
    Show(first);
    world.RunFrames(1);

    bool called = false;
    Show(second, &called);
    EXPECT_TRUE(called);  // before any frame ran
    EXPECT_EQ(ViewOf<1>(second), nullptr);
    // The one window counted is the first dialog, which the refused show left alone.
    EXPECT_EQ(ui->GetTotalUICount(), 1);
}

// Closing has two stages. Inside Close the model is unbound, its closing is counted and the window
// stops counting as shown; the window object stays active until the next frame hides and destroys
// it. Code that asks right after Close therefore sees no view model while the object still exists.
TEST_F(LifecycleTest, ClosingACreatingModelUnbindsAtOnceWhileItsWindowHidesInTheNextFrame) {
    AddWindow({"UI/Test/Dialog", 1, UIViewType::Dialog});
    Start({Row<CreatingModel<1>, ITest<1>>("UI/Test/Dialog")});
    auto model = std::make_shared<CreatingModel<1>>();
    Facade().BindToView(model);
    EXPECT_EQ(model->inits, 1);  // binding hands it its data
    EXPECT_EQ(Facade().GetViewModel<CreatingModel<1>>(), model);
    Show(model);
    world.RunFrames(1);
    auto* view = ViewOf<1>(model);
    ASSERT_NE(view, nullptr);
    auto object = view->GetGameObject().GetHandle();

    model->Close();
    // Checked before any frame runs, so the unbinding must have happened within Close.
    EXPECT_EQ(Facade().GetViewModel<CreatingModel<1>>(), nullptr);
    EXPECT_EQ(model->closings, 1);
    ASSERT_TRUE(object);
    EXPECT_TRUE(object->ActiveSelf());  // still on screen in this frame
    EXPECT_FALSE(ui->IsViewShown<CreatingModel<1>>());

    world.RunFrames(1);
    EXPECT_FALSE(object);  // not cached: destroyed after hiding
    EXPECT_TRUE(journal.Has("view1 disposing"));
}

// The counterpart of the test above: a model made at start outlives its window. The uncached
// window goes away, yet the same instance is still found by its class and can be shown again.
TEST_F(LifecycleTest, ClosingAnExistingModelHidesItsWindowAndKeepsItBound) {
    AddWindow({"UI/Test/Message", 1, UIViewType::Dialog});
    Start({Row<ExistingModel<1>, ITest<1>>("UI/Test/Message", true)}, {TypeOf<ExistingModel<1>>()});
    auto model = Facade().GetViewModel<ExistingModel<1>>();
    Show(model);
    world.RunFrames(1);
    ASSERT_NE(ViewOf<1>(model), nullptr);
    model->Close();
    Facade().UnbindFromView(model);  // made at start: stays bound
    world.RunFrames(2);
    EXPECT_EQ(ViewOf<1>(model), nullptr);
    EXPECT_EQ(Facade().GetViewModel<ExistingModel<1>>(), model);
}

// An older instance that closes (auto-closed by its successor, say) must not
// unbind the newer one of its class, whose window could then never be found to
// be hidden.
TEST_F(LifecycleTest, ClosingAnOlderInstanceLeavesTheNewerOneBound) {
    // The template closes automatically and is Persistent, so showing the second instance is
    // allowed and makes the first one close itself. By then the newer model is already bound under
    // the same class, so unbinding by class alone would remove the wrong one.
    AddWindow({"UI/Test/Main", 1, UIViewType::Persistent, false, false, /*autoClose*/ true});
    Start({Row<CreatingModel<1>, ITest<1>>("UI/Test/Main")});
    auto older = std::make_shared<CreatingModel<1>>();
    auto newer = std::make_shared<CreatingModel<1>>();
    Facade().BindToView(older);
    Show(older);
    world.RunFrames(1);
    Facade().BindToView(newer);
    Show(newer);  // the auto-closing predecessor closes itself
    EXPECT_EQ(older->closings, 1);
    EXPECT_EQ(Facade().GetViewModel<CreatingModel<1>>(), newer);
    // Unbinding the newer model leaves the class with nothing bound; the older one does not come
    // back in its place.
    Facade().UnbindFromView(newer);
    EXPECT_EQ(Facade().GetViewModel<CreatingModel<1>>(), nullptr);
}

// The cache may hold a window whose object has been destroyed directly. The next show has to
// notice this and build a new one instead of activating a dead object.
TEST_F(LifecycleTest, AWindowDestroyedBehindTheFrameworksBackIsMadeAgainOnTheNextShow) {
    AddWindow({"UI/Test/Main", 1, UIViewType::Persistent, false, /*cached*/ true});
    Start({Row<CreatingModel<1>, ITest<1>>("UI/Test/Main")});
    auto model = std::make_shared<CreatingModel<1>>();
    Facade().BindToView(model);
    Show(model);
    world.RunFrames(1);
    ViewOf<1>(model)->GetGameObject().Destroy();
    // The hide comes first because a persistent model that is still on display is refused when
    // shown again. It must also cope with the window object being gone.
    Facade().HideWindow(model);
    world.RunFrames(2);
    bool shown = false;
    Show(model, &shown);
    // No frame has run since Show, so the callback must have come within the call.
    EXPECT_TRUE(shown);
    ASSERT_NE(ViewOf<1>(model), nullptr);
    EXPECT_TRUE(ViewOf<1>(model)->GetGameObject().ActiveSelf());
    EXPECT_EQ(ui->Displayer().CurrentPersistent()->ViewModel, model);
}

// Showing a screen closes the auto-closing dialog first, all within the one call to Show. The
// order is read from the journal, where the closing must stand before the first showing entry of
// the new view.
TEST_F(LifecycleTest, AutoClosingWindowIsClosedBeforeTheNewWindowStartsToShow) {
    AddWindow({"UI/Test/Bubble", 1, UIViewType::Dialog, false, false, /*autoClose*/ true});
    AddWindow({"UI/Test/Story", 2, UIViewType::Screen});
    Start({Row<CreatingModel<1>, ITest<1>>("UI/Test/Bubble"),
           Row<CreatingModel<2>, ITest<2>>("UI/Test/Story")});
    auto bubble = std::make_shared<CreatingModel<1>>();
    // The name is what this model's journal lines begin with, as in "bubble closing".
    bubble->name = "bubble";
    auto story = std::make_shared<CreatingModel<2>>();
    Facade().BindToView(bubble);
    Show(bubble);
    world.RunFrames(1);
    ASSERT_NE(ViewOf<1>(bubble), nullptr);

    Facade().BindToView(story);
    Show(story);
    int closing = journal.IndexOf("bubble closing");
    int showing = journal.IndexOf("view2 showing");
    // Both entries must exist before they are compared: a negative index for a closing that was
    // never noted would be less than any real one and let the order check pass.
    ASSERT_GE(closing, 0);
    ASSERT_GE(showing, 0);
    EXPECT_LT(closing, showing);
    EXPECT_EQ(Facade().GetViewModel<CreatingModel<1>>(), nullptr);  // closed: unbound
    world.RunFrames(2);
    EXPECT_EQ(ViewOf<1>(bubble), nullptr);
    // Only the story screen is left in the list, so the closed bubble has been taken out of it.
    EXPECT_EQ(ui->Displayer().GetScreensAndDialogs().size(), 1u);
}

// Fixes the order at the end of an uncached window: hide callback, then disposal and destruction.
// A callback may therefore still reach the window object, but must not count on it afterwards.
TEST_F(LifecycleTest, HideCallbackRunsBeforeTheWindowIsDestroyedAndDisposed) {
    AddWindow({"UI/Test/Dialog", 1, UIViewType::Dialog});
    Start({Row<CreatingModel<1>, ITest<1>>("UI/Test/Dialog")});
    auto model = std::make_shared<CreatingModel<1>>();
    Facade().BindToView(model);
    Show(model);
    world.RunFrames(1);
    auto object = ViewOf<1>(model)->GetGameObject().GetHandle();
    bool objectAliveInCallback = false;
    Facade().HideWindow(model, [&] {
        Note("hidden");
        // The handle has to be read inside the callback. After the frames have run it is false, as
        // the last check shows, and would say nothing about this moment.
        objectAliveInCallback = static_cast<bool>(object);
    });
    world.RunFrames(2);
    EXPECT_TRUE(objectAliveInCallback);
    EXPECT_LT(journal.IndexOf("hidden"), journal.IndexOf("view1 disposing"));
    EXPECT_FALSE(object);
}

// The model is neither bound nor shown, so there is no window to wait for, and the callback runs
// inside HideWindow with no frame needed.
TEST_F(LifecycleTest, HidingAWindowThatWasNeverCreatedCallsBackAtOnce) {
    AddWindow({"UI/Test/Dialog", 1, UIViewType::Dialog});
    Start({Row<CreatingModel<1>, ITest<1>>("UI/Test/Dialog")});
    auto model = std::make_shared<CreatingModel<1>>();
    bool called = false;
    Facade().HideWindow(model, [&] { called = true; });
    EXPECT_TRUE(called);
}

// Whoever waits for a hide (the hide scenario) must hear back even when there is
// nothing to hide: no view model, or a facade already disposed.
TEST_F(LifecycleTest, HidingWithoutAViewModelWarnsAndCallsBack) {
    AddWindow({"UI/Test/Dialog", 1, UIViewType::Dialog});
    Start({Row<CreatingModel<1>, ITest<1>>("UI/Test/Dialog")});
    bool called = false;
    // The null model is answered with a warning in the log and an immediate callback, not with an
    // exception.
    Facade().HideWindow(nullptr, [&] { called = true; });
    EXPECT_TRUE(called);
    EXPECT_TRUE(Logged("warning: viewModel is null"));
}

// The facade is disposed while the window is still up. The global facade pointer is cleared, but
// the object itself can still be called, and a late hide must answer its caller with no frame run.
TEST_F(LifecycleTest, HidingAfterDisposalWarnsAndCallsBack) {
    AddWindow({"UI/Test/Dialog", 1, UIViewType::Dialog});
    Start({Row<CreatingModel<1>, ITest<1>>("UI/Test/Dialog")});
    auto model = std::make_shared<CreatingModel<1>>();
    Facade().BindToView(model);
    Show(model);
    world.RunFrames(1);
    Facade().Dispose();
    EXPECT_EQ(Vesk::UI::UICreator::Facade(), nullptr);
    bool called = false;
    Facade().HideWindow(model, [&] { called = true; });
    EXPECT_TRUE(called);
    EXPECT_TRUE(Logged("warning: GuiModel was disposed"));
}

TEST_F(LifecycleTest, HidingAnAlreadyHiddenWindowWarnsAndStillCallsBack) {
    // Cached, so the window still exists, inactive, when the second hide arrives; the first hide
    // would have destroyed an uncached one.
    AddWindow({"UI/Test/Dialog", 1, UIViewType::Dialog, false, true});
    Start({Row<CreatingModel<1>, ITest<1>>("UI/Test/Dialog")});
    auto model = std::make_shared<CreatingModel<1>>();
    Facade().BindToView(model);
    Show(model);
    world.RunFrames(1);
    Facade().HideWindow(model);
    world.RunFrames(2);
    bool called = false;
    Facade().HideWindow(model, [&] { called = true; });
    world.RunFrames(1);
    EXPECT_TRUE(Logged("warning: Try to hide already hidden window"));
    EXPECT_TRUE(called);
}

TEST_F(LifecycleTest, ViewModelsMadeAtStartAreMadeInListOrderAndGetTheirCloser) {
    AddWindow({"UI/Test/A", 1, UIViewType::Overlay});
    AddWindow({"UI/Test/B", 2, UIViewType::Persistent});
    // The list names the classes in the opposite order to the rows. Both models come out bound and
    // initialised exactly once.
    Start({Row<ExistingModel<1>, ITest<1>>("UI/Test/A", true),
           Row<ExistingModel<2>, ITest<2>>("UI/Test/B", true)},
          {TypeOf<ExistingModel<2>>(), TypeOf<ExistingModel<1>>()});
    auto a = Facade().GetViewModel<ExistingModel<1>>();
    auto b = Facade().GetViewModel<ExistingModel<2>>();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->inits, 1);
    EXPECT_EQ(b->inits, 1);
    // Closing goes through the facade it was given: the window hides.
    Show(a);
    world.RunFrames(1);
    ASSERT_NE(ViewOf<1>(a), nullptr);
    a->Close();
    world.RunFrames(2);
    EXPECT_EQ(ViewOf<1>(a), nullptr);
}

// The table knows only CreatingModel<1>, so the lookup for CreatingModel<2> fails. The caller gets
// the exception, and the log line carries the name of the class to add.
TEST_F(LifecycleTest, AClassMissingFromTheTableIsNamedAndItsShowFails) {
    AddWindow({"UI/Test/Dialog", 1, UIViewType::Dialog});
    Start({Row<CreatingModel<1>, ITest<1>>("UI/Test/Dialog")});
    auto stranger = std::make_shared<CreatingModel<2>>();
    EXPECT_THROW(Facade().ShowWindow(stranger), std::out_of_range);
    EXPECT_TRUE(Logged("error: Missing View Model Id CreatingModel<2>"));
}

// Here the class is found in the table but the cast to its listed interface fails. The row is
// written out by hand to pair CreatingModel<2> with ITest<1>. The start accepts it; the fault
// appears when the window is shown.
TEST_F(LifecycleTest, AClassThatImplementsNoneOfItsInterfacesIsNamed) {
    AddWindow({"UI/Test/Dialog", 1, UIViewType::Dialog});
    // The class is listed under an interface it does not implement.
    Start({{TypeOf<CreatingModel<2>>(), TypeOf<ITest<1>>(), "UI/Test/Dialog", false}});
    auto model = std::make_shared<CreatingModel<2>>();
    EXPECT_THROW(Facade().ShowWindow(model), std::out_of_range);
    EXPECT_TRUE(Logged("error: No defined interface viewModel from view CreatingModel<2>"));
}

TEST_F(LifecycleTest, AMissingTemplateStopsTheStartNamingItsPath) {
    // The exception is caught by hand because its text is checked. FAIL is reached only when Start
    // returns normally, and an exception of another type passes the catch and fails the test too.
    try {
        Start({Row<CreatingModel<1>, ITest<1>>("UI/Test/Nowhere")});
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("\"UI/Test/Nowhere\""), std::string::npos) << e.what();
    }
}

// The template exists and loads as JSON but has just an Image component, so the start is refused
// for want of a view.
TEST_F(LifecycleTest, ATemplateWithoutAViewIsRefusedNamingIt) {
    AddTemplate("UI/Test/Empty", R"({"name": "Empty", "components": [{"type": "Image"}]})");
    try {
        Start({Row<CreatingModel<1>, ITest<1>>("UI/Test/Empty")});
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("holds no view component"), std::string::npos)
            << e.what();
    }
}

// The row expects ITest<1> while the template holds a view of ITest<2>. Nothing compares the two
// at start, so the mismatch raises std::invalid_argument only at the show.
TEST_F(LifecycleTest, AWindowForAnotherViewModelTypeRaisesACastError) {
    AddWindow({"UI/Test/Dialog", 2, UIViewType::Dialog});  // a view of ITest<2>
    Start({Row<CreatingModel<1>, ITest<1>>("UI/Test/Dialog")});
    auto model = std::make_shared<CreatingModel<1>>();
    EXPECT_THROW(Facade().ShowWindow(model), std::invalid_argument);
}

// A view model that takes no service container cannot be initialised: it is
// left without data and without a closer, and the error says why.
class Loner : public virtual ITest<1> {
public:
    void Close() override {}
    // Notes that a closer was handed over, so the test can prove that it was not.
    void SetCloser(Vesk::UI::IUIFacade&) override { closer = true; }
    bool TryBack() override { return false; }
    bool closer = false;
};

TEST_F(LifecycleTest, AViewModelThatTakesNoDataIsLeftWithoutDataOrCloser) {
    AddWindow({"UI/Test/Dialog", 1, UIViewType::Dialog});
    Start({Row<Loner, ITest<1>>("UI/Test/Dialog")});
    auto loner = std::make_shared<Loner>();
    Facade().BindToView(loner);
    EXPECT_FALSE(loner->closer);
    EXPECT_TRUE(Logged("error: Error while casting: view isn't IUIViewModelData<TModelData>"));
    // The failed initialisation does not undo the binding: the model is still found by its class.
    EXPECT_EQ(Facade().GetViewModel<Loner>(), loner);
}

// Both events are raised inside the calls, with no frame run between a call and its check. The
// shown event carries the window kind, the view type, the view model type and the window object;
// the hidden event carries one type.
TEST_F(LifecycleTest, ShowingRaisesViewShownWithTheWindowObjectAndHidingRaisesViewHidden) {
    AddWindow({"UI/Test/Dialog", 3, UIViewType::Dialog});
    Start({Row<CreatingModel<3>, ITest<3>>("UI/Test/Dialog")});
    std::vector<std::string> events;
    Engine::GameObject* shownObject = nullptr;
    auto shown = ui->AddViewShown([&](const Vesk::UI::UIDisplayableData& data, UIViewType kind) {
        events.push_back(std::string("shown ") + Vesk::UI::ToString(kind) + " " +
                         data.ViewId.Name() + " " + data.ViewModelId.Name());
        shownObject = data.ViewObject.Get();
    });
    auto hidden =
        ui->AddViewHidden([&](const TypeId& id) { events.push_back("hidden " + id.Name()); });
    auto model = std::make_shared<CreatingModel<3>>();
    Facade().BindToView(model);
    Show(model);
    ASSERT_EQ(events.size(), 1u);
    // The view model type in the event is the interface ITest<3>, not the class CreatingModel<3>.
    // A listener that compares types must use the interface, while IsViewShown below is asked with
    // the class.
    EXPECT_EQ(events[0], "shown Dialog TestView<3> ITest<3>");
    ASSERT_NE(ViewOf<3>(model), nullptr);
    EXPECT_EQ(shownObject, &ViewOf<3>(model)->GetGameObject());
    EXPECT_TRUE(ui->IsViewShown<CreatingModel<3>>());
    EXPECT_TRUE(ui->IsViewShown(TypeOf<CreatingModel<3>>()));
    model->Close();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], "hidden ITest<3>");
    EXPECT_FALSE(ui->IsViewShown<CreatingModel<3>>());
}

TEST_F(LifecycleTest, AskingWhetherANonWindowTypeIsShownRaisesNamingIt) {
    AddWindow({"UI/Test/Dialog", 1, UIViewType::Dialog});
    Start({Row<CreatingModel<1>, ITest<1>>("UI/Test/Dialog")});
    try {
        // The overload that takes a type at run time must check it itself, and answers a type that
        // is no window view model with an exception instead of false.
        ui->IsViewShown(TypeOf<Stories::UI::UIData>());
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), "Stories::UI::UIData is not IWindowViewModel!");
    }
}

TEST_F(LifecycleTest, TheUIRootCanBeSwitchedOff) {
    AddWindow({"UI/Test/Dialog", 1, UIViewType::Dialog});
    Start({Row<CreatingModel<1>, ITest<1>>("UI/Test/Dialog")});
    // The switch acts on the active flag of the root object, above the windows, so it needs no
    // window to be shown.
    ui->SetEnable(false);
    EXPECT_FALSE(uiRoot.object->ActiveSelf());
    ui->SetEnable(true);
    EXPECT_TRUE(uiRoot.object->ActiveSelf());
}

}  // namespace
}  // namespace WindowsTest
