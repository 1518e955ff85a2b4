// The game's own window table over the bundled window templates: every row
// loads, shows and hides, and the stack treats the real windows as the game
// expects.

#include "tests/CaseNames.h"
#include "tests/windows/WindowsTestSupport.h"
#include "ui/viewmodels/ChoiceBubblesContainerModel.h"
#include "ui/viewmodels/DialogViewModel.h"
#include "ui/viewmodels/LoadingScreenModel.h"
#include "ui/viewmodels/MainScreenModel.h"
#include "ui/viewmodels/NarrationModel.h"
#include "ui/viewmodels/SettingsScreenModel.h"
#include "ui/viewmodels/StoryInfoScreenModel.h"
#include "ui/viewmodels/TapToContinueScreenModel.h"
#include "ui/viewmodels/TermsOfUseScreenModel.h"
#include "ui/viewmodels/ThankForPlayScreenModel.h"
#include "ui/views/DialogView.h"
#include "ui/views/SettingsScreen.h"

namespace WindowsTest {
namespace {

using namespace Stories::UI::ViewModels;
using Stories::UI::UIData;
using Stories::UI::WindowRow;
using Vesk::UI::WindowViewModelPtr;

// Tests call StartGame first, since the service is not built by the fixture's constructor. The
// helpers then turn callbacks into plain results by running frames until a flag is set.
class BundledWindows : public UIWorld {
protected:
    void StartGame() {
        // The service gets the game's own UIData in place of rows written for a test, so a change
        // to the real table is felt here.
        ui = std::make_unique<Stories::UI::UIService>(std::make_unique<UIData>(world), *hub,
                                                      services);
    }
    // Shows and runs frames until the show has finished (at most four seconds).
    bool ShowAndWait(const WindowViewModelPtr& model, bool immediatly = false) {
        bool done = false;
        Show(model, &done, immediatly);
        // The flag is checked before each frame, so a show that finishes within the call runs
        // none. False means that it had not finished after 240 frames.
        for (int i = 0; i < 240 && !done; ++i) {
            world.Frame();
        }
        return done;
    }
    bool HideAndWait(const WindowViewModelPtr& model) {
        bool done = false;
        Facade().HideWindow(model, [&] { done = true; });
        for (int i = 0; i < 240 && !done; ++i) {
            world.Frame();
        }
        return done;
    }
    // For models that do not exist after the start: it makes one and binds it. Those made at the
    // start are fetched with the facade's GetViewModel instead.
    template <class T>
    std::shared_ptr<T> Made() {
        auto model = std::make_shared<T>();
        Facade().BindToView(model);
        return model;
    }
    // The windows' names under the root, back to front, without the closer.
    std::vector<std::string> Windows() const {
        std::vector<std::string> names;
        // Only direct children of the root count as windows. Inactive ones are passed over, so a
        // cached window that has been hidden does not appear.
        for (const auto& child : uiRoot.object->Children()) {
            if (child->Name() != "Closer" && child->ActiveSelf()) {
                names.push_back(child->Name());
            }
        }
        return names;
    }
};

// Takes its parameter from the window table, so a row added there is tested without any change
// here.
class EveryRow : public BundledWindows, public ::testing::WithParamInterface<WindowRow> {};

TEST_P(EveryRow, ShowsAndHidesItsTemplate) {
    const WindowRow& row = GetParam();
    StartGame();
    WindowViewModelPtr model;
    // A model made at the start must be the one the service already holds. Otherwise the row's
    // class creates it and it is bound here. Either way the cast gives null for a class that is
    // not a window model, which the assertion below catches by name.
    if (row.MadeAtStart) {
        model = std::dynamic_pointer_cast<Vesk::UI::IWindowViewModel>(
            Facade().GetViewModel(row.ViewModelClass));
    } else {
        model = std::dynamic_pointer_cast<Vesk::UI::IWindowViewModel>(row.ViewModelClass.Create());
        Facade().BindViewModel(model);
    }
    ASSERT_TRUE(model) << row.ViewModelClass.Name();

    Vesk::UI::UIDisplayableData shown;
    // The event's data is copied out, because the checks below need it after the callback has
    // returned.
    auto token = ui->AddViewShown(
        [&](const Vesk::UI::UIDisplayableData& data, UIViewType) { shown = data; });
    ASSERT_TRUE(ShowAndWait(model)) << "the show never ended";
    ASSERT_TRUE(shown.ViewObject);
    Engine::GameObject& object = *shown.ViewObject;
    EXPECT_TRUE(object.ActiveInHierarchy());
    EXPECT_EQ(object.Parent(), uiRoot.object);
    EXPECT_EQ(shown.ViewModelId, row.ViewModelId);
    EXPECT_TRUE(ui->IsViewShown(row.ViewModelClass));
    // Read while the window is still up, as the hide may destroy it. The answer decides which of
    // the two endings below is right.
    const bool cached = shown.Settings().IsCached();

    // From here on the handle stands in for the reference above, which dangles once an uncached
    // window is destroyed.
    auto handle = shown.ViewObject;
    ASSERT_TRUE(HideAndWait(model)) << "the hide never ended";
    EXPECT_FALSE(ui->IsViewShown(row.ViewModelClass));
    // A cached window stays alive but inactive after its hide; any other is destroyed, which
    // empties the handle.
    if (cached) {
        ASSERT_TRUE(handle);
        EXPECT_FALSE(handle->ActiveSelf());
    } else {
        EXPECT_FALSE(handle);
    }
    // Neither problem stops a window from showing and hiding, so a state missing from a bundled
    // template, or a kind nobody registered, is looked for in the log.
    EXPECT_FALSE(LoggedContaining("has no animation state"));
    EXPECT_FALSE(LoggedContaining("unknown component kind"));
}

INSTANTIATE_TEST_SUITE_P(Table, EveryRow, ::testing::ValuesIn(UIData::Rows()),
                         [](const auto& info) {
                             // The index and the class name together label the case, so a failure
                             // points to its row.
                             return TestCases::Name(info.index, info.param.ViewModelClass.Name());
                         });

TEST_F(BundledWindows, KindsAreThoseTheCodeExpects) {
    StartGame();
    std::map<std::string, UIViewType> kinds;
    auto token = ui->AddViewShown([&](const Vesk::UI::UIDisplayableData& data, UIViewType kind) {
        // The key is the name of the model's interface, not of its class: LoadingScreenModel is
        // found under "ILoadingScreenModel".
        kinds[data.ViewModelId.Name()] = kind;
    });
    ShowAndWait(Facade().GetViewModel<LoadingScreenModel>());
    ShowAndWait(Facade().GetViewModel<TermsOfUseScreenModel>());
    ShowAndWait(Facade().GetViewModel<MainScreenModel>());
    ShowAndWait(Made<ThankForPlayScreenModel>());
    ShowAndWait(Made<DialogViewModel>());
    ShowAndWait(Made<ChoiceBubblesContainerModel>());
    EXPECT_EQ(kinds["ILoadingScreenModel"], UIViewType::Overlay);
    EXPECT_EQ(kinds["ITermsOfUseScreenModel"], UIViewType::Overlay);
    EXPECT_EQ(kinds["IMainScreenModel"], UIViewType::Persistent);
    EXPECT_EQ(kinds["IThankForPlayScreenModel"], UIViewType::Screen);
    for (const char* bubble : {"IDialogViewModel", "IChoiceBubblesContainerModel"}) {
        // Either kind is accepted for the two bubbles, so the table may move them between Dialog
        // and Screen.
        EXPECT_TRUE(kinds[bubble] == UIViewType::Dialog || kinds[bubble] == UIViewType::Screen)
            << bubble;
    }
}

TEST_F(BundledWindows, CachedSettingsWindowIsReusedWithoutASecondInit) {
    StartGame();
    auto settings = Facade().GetViewModel<SettingsScreenModel>();
    ASSERT_TRUE(ShowAndWait(settings));
    auto* view = uiRoot.object->GetComponentInChildren<Stories::UI::Views::SettingsScreen>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(HideAndWait(settings));
    ASSERT_TRUE(ShowAndWait(settings));
    // Passing true includes inactive objects, so a second, hidden copy would be found too. The
    // list must hold exactly the view from the first show.
    EXPECT_EQ(uiRoot.object->GetComponentsInChildren<Stories::UI::Views::SettingsScreen>(true),
              (std::vector<Stories::UI::Views::SettingsScreen*>{view}));
    // Two shows, but one initialisation: the second show reuses the view as it is.
    EXPECT_EQ(view->InitCount(), 1);
    EXPECT_TRUE(view->GetGameObject().ActiveSelf());
}

TEST_F(BundledWindows, SecondDialogOfTheSameViewIsRefusedAndCalledBackAtOnce) {
    StartGame();
    auto first = Made<DialogViewModel>();
    ASSERT_TRUE(ShowAndWait(first));
    // Unlike the first, this model is not bound beforehand. The first dialog is still open when it
    // is shown.
    auto second = std::make_shared<DialogViewModel>();
    bool called = false;
    Show(second, &called);
    // No frame has run since the call, so a refused show still reports back and a caller waiting
    // on it is not left hanging.
    EXPECT_TRUE(called);
    EXPECT_EQ(uiRoot.object->GetComponentsInChildren<Stories::UI::Views::DialogView>(true).size(),
              1u);
}

TEST_F(BundledWindows, ClosingTheDialogUnbindsItAtOnceAndItsWindowGoesAfterItsOutAnimation) {
    StartGame();
    auto dialog = Made<DialogViewModel>();
    ASSERT_TRUE(ShowAndWait(dialog));
    auto* view = uiRoot.object->GetComponentInChildren<Stories::UI::Views::DialogView>();
    ASSERT_NE(view, nullptr);
    // Taken before the close, because the checks follow the object past its destruction.
    auto object = view->GetGameObject().GetHandle();
    dialog->Close();
    // Still in the same frame as the close: the model is already unbound while its window remains
    // active. Code that runs after a close must not take the one for the other.
    EXPECT_EQ(ui->GetUIViewModel<DialogViewModel>(), nullptr);
    EXPECT_TRUE(object && object->ActiveSelf());
    world.Frame();
    EXPECT_TRUE(object) << "the bubble plays its way out first";
    // Sixty frames are one second, by which time the way out has to be over and the object
    // destroyed.
    world.RunFrames(60);
    EXPECT_FALSE(object);
}

TEST_F(BundledWindows, TheDialogWindowIsKnownByItsViewClassWhenShown) {
    StartGame();
    TypeId shownView;
    // The event also carries the view's type, which must be the class itself and not an interface
    // or the model's type.
    auto token = ui->AddViewShown(
        [&](const Vesk::UI::UIDisplayableData& data, UIViewType) { shownView = data.ViewId; });
    ShowAndWait(Made<DialogViewModel>());
    EXPECT_EQ(shownView, TypeOf<Stories::UI::Views::DialogView>());
}

TEST_F(BundledWindows, AScreenClosesTheAutoClosingSettingsBeforeItShows) {
    StartGame();
    auto settings = Facade().GetViewModel<SettingsScreenModel>();
    ASSERT_TRUE(ShowAndWait(settings));
    auto story = Made<StoryInfoScreenModel>();
    // Shown without waiting, so that the next check sees the state straight after the call.
    Show(story);
    EXPECT_FALSE(ui->IsViewShown<SettingsScreenModel>());  // closed before the story shows
    for (int i = 0; i < 240 && ui->IsViewShown<SettingsScreenModel>(); ++i) {
        world.Frame();
    }
    // The settings already count as not shown while their object may still be playing its hide;
    // these frames let both windows finish.
    world.RunFrames(60);
    // The settings window is cached, so it is still there but inactive, and the search has to
    // include inactive objects.
    auto* view = uiRoot.object->GetComponentInChildren<Stories::UI::Views::SettingsScreen>(true);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->GetGameObject().ActiveSelf());
    EXPECT_TRUE(ui->IsViewShown<StoryInfoScreenModel>());
}

TEST_F(BundledWindows, DrawingOrderOfTheGamesWindows) {
    StartGame();
    // The order of showing differs from the order expected below on purpose. The loading screen
    // comes first here yet ends up in front, so a window's place does not follow from when it was
    // shown.
    ShowAndWait(Facade().GetViewModel<LoadingScreenModel>());
    ShowAndWait(Facade().GetViewModel<MainScreenModel>());
    ShowAndWait(Made<DialogViewModel>());
    ShowAndWait(Made<NarrationModel>());
    ShowAndWait(Facade().GetViewModel<TapToContinueScreenModel>());
    // Last: a screen closes itself when another dialog or screen shows.
    ShowAndWait(Made<StoryInfoScreenModel>());
    // Screens and dialogs by descending order behind the persistent main screen,
    // the loading screen in front of everything.
    EXPECT_EQ(Windows(),
              (std::vector<std::string>{"StoryInfoScreen", "Narration", "DialogView",
                                        "TapToContinueScreen", "GuiInterface", "LoadingScreen"}));
}

TEST_F(BundledWindows, BackNavigationOverTheGamesWindows) {
    StartGame();
    ShowAndWait(Facade().GetViewModel<TermsOfUseScreenModel>());
    ShowAndWait(Facade().GetViewModel<MainScreenModel>());
    EXPECT_FALSE(ui->TryBackAllPersistent());
    EXPECT_FALSE(ui->TryBackCurentOverlay());  // the terms are never backed out of
    EXPECT_EQ(ui->Displayer().GetOverlays().size(), 1u);

    auto story = Made<StoryInfoScreenModel>();
    ShowAndWait(story);
    // Only the story is on the screen stack, so there is nothing to go back to and the call is
    // refused.
    EXPECT_FALSE(ui->TryBackCurentScreen());  // the home window is the last screen
    auto thanks = Made<ThankForPlayScreenModel>();
    ShowAndWait(thanks);
    // A true result does not mean that the top screen has gone: the stack's last entry is still
    // the same model afterwards.
    EXPECT_TRUE(ui->TryBackCurentScreen());  // the thank-you screen stays on top
    EXPECT_EQ(ui->Displayer().OpenedScreenStack.back(), thanks);
    // Unlike the single step back, this does remove the thank-you screen: the stack shrinks from
    // two entries to the story alone, with no frame run in between.
    ui->ReturnToFirstScreen();
    ASSERT_EQ(ui->Displayer().OpenedScreenStack.size(), 1u);
    EXPECT_EQ(ui->Displayer().OpenedScreenStack.back(), story);
}

TEST_F(BundledWindows, TheServiceContainerHoldsTheUIService) {
    // This test takes the route through CreateGameUI and the container and does not call
    // StartGame, so the service is reached through services.UI() throughout.
    services.SetUI(Stories::UI::CreateGameUI(services, world));
    auto loading = services.UI().GetUIViewModel<LoadingScreenModel>();
    ASSERT_TRUE(loading);
    services.UI().Interface().ShowWindow(loading);
    // Two frames are enough for the window to count as shown; the test does not wait for the show
    // to report its end.
    world.RunFrames(2);
    EXPECT_TRUE(services.UI().IsViewShown<LoadingScreenModel>());
    services.SetUI(nullptr);  // before the world goes, as the test's own service would
}

}  // namespace
}  // namespace WindowsTest
