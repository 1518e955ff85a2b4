// The main screen: the persistent layer's states and home button, the sound switch
// and its icon, and the crystal counter following the balance.

#include <gtest/gtest.h>

#include <string>

#include "tests/CaseNames.h"
#include "tests/screens/ScreensTestSupport.h"

namespace ScreensTest {
namespace {

using UI::ViewModels::MainScreenStateName;
using UI::Views::MainScreen;

// An empty fixture that gives these tests their own suite name; the world, the services, the
// recording audio and back objects, and helpers such as ShowMain and Tap come from ScreensWorld.
// gtest builds a new fixture object for each test.
class MainScreenTest : public ScreensWorld {};

// One row of the table: the state the model is put in, how many back presses the home button must
// cause there, and the state the model must hold afterwards.
struct HomeCase {
    MainScreenState state;
    int backPresses;
    MainScreenState after;
};

class HomeButtonCases : public ScreensWorld, public ::testing::WithParamInterface<HomeCase> {};

TEST_P(HomeButtonCases, DoesWhatTheBackKeyDoesOnlyInAScene) {
    MainScreen* view = ShowMain();
    ASSERT_NE(view, nullptr);
    auto model = MainModel();
    model->ChangeState(GetParam().state);

    // Calling the handler directly, not through a tap, lets the table cover states such as Start,
    // where the button itself is hidden.
    view->OnHomeButton();

    EXPECT_EQ(back->presses, GetParam().backPresses);
    EXPECT_EQ(model->State().Value(), GetParam().after);
}

// The press count and the final state are separate expectations. Start and Customization expect no
// press, both scene states expect one press and a return to Start, and the credits and thank-you
// states expect one press with the state left as it was.
INSTANTIATE_TEST_SUITE_P(
    States, HomeButtonCases,
    ::testing::Values(HomeCase{MainScreenState::Start, 0, MainScreenState::Start},
                      HomeCase{MainScreenState::Customization, 0, MainScreenState::Customization},
                      HomeCase{MainScreenState::Scene, 1, MainScreenState::Start},
                      HomeCase{MainScreenState::SceneStatic, 1, MainScreenState::Start},
                      HomeCase{MainScreenState::Credits, 1, MainScreenState::Credits},
                      HomeCase{MainScreenState::ThankForPlay, 1, MainScreenState::ThankForPlay},
                      HomeCase{MainScreenState::ThankForPlayStatic, 1,
                               MainScreenState::ThankForPlayStatic}),
    [](const auto& info) {
        // gtest needs a unique name for each case, so the row's index is passed along with the
        // state's name.
        return TestCases::Name(info.index, MainScreenStateName(info.param.state));
    });

TEST_F(MainScreenTest, HomeButtonTappedInASceneLeavesItAndPlaysTheStartState) {
    MainScreen* view = ShowMain();
    ASSERT_NE(view, nullptr);
    auto model = MainModel();
    model->ChangeState(MainScreenState::Scene);
    world.Frame();
    auto* animator = view->GetGameObject().GetComponent<Engine::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->CurrentState(0)->name, "Scene");

    // The home button is a real button of the template.
    auto* home = view->GetGameObject().Find("Bar/Buttons/Home");
    ASSERT_NE(home, nullptr);
    // The tap goes in as pointer input, so this also covers the link from the button to its
    // handler, which the table above skips.
    Tap(*home);

    EXPECT_EQ(back->presses, 1);
    EXPECT_EQ(model->State().Value(), MainScreenState::Start);
    EXPECT_EQ(animator->CurrentState(0)->name, "Start");
    // The icon key joins the state's name in lower case and whether sound is on, so Start with
    // sound on gives "start_true".
    EXPECT_EQ(view->SoundIconKey(), "start_true");
}

TEST_F(MainScreenTest, SavedSoundOffMutesMusicAndSoundAtWakeUpAndShowsTheOffIcon) {
    // This must be set before ShowMain, because the saved choice is applied when the screen wakes
    // up.
    audio->savedVolumeOn = false;
    MainScreen* view = ShowMain();
    ASSERT_NE(view, nullptr);

    EXPECT_TRUE(audio->musicMuted);
    EXPECT_TRUE(audio->soundMuted);
    EXPECT_EQ(view->SoundIconKey(), "start_false");
    ASSERT_NE(view->SoundIcon(), nullptr);
    EXPECT_NE(view->SoundIcon()->Name().find("IconSoundOff"), std::string::npos);
}

TEST_F(MainScreenTest, SoundSwitchPressedTwiceRestoresMusicSoundAndIcon) {
    MainScreen* view = ShowMain();
    ASSERT_NE(view, nullptr);
    MainModel()->ChangeState(MainScreenState::Scene);
    EXPECT_EQ(view->SoundIconKey(), "scene_true");

    view->OnSoundButton();
    EXPECT_TRUE(audio->musicMuted);
    EXPECT_TRUE(audio->soundMuted);
    // Only the second half of the key may change here: the switch turns sound off but leaves the
    // model in Scene.
    EXPECT_EQ(view->SoundIconKey(), "scene_false");

    view->OnSoundButton();
    EXPECT_FALSE(audio->musicMuted);
    EXPECT_FALSE(audio->soundMuted);
    EXPECT_EQ(view->SoundIconKey(), "scene_true");
    EXPECT_NE(view->SoundIcon()->Name().find("IconSound"), std::string::npos);
    // "IconSound" is also the beginning of "IconSoundOff", so the check above would pass with the
    // off icon too; this one rules that out.
    EXPECT_EQ(view->SoundIcon()->Name().find("IconSoundOff"), std::string::npos);
}

TEST_F(MainScreenTest, CounterFollowsTheBalanceInTheFrameOfTheCommand) {
    MainScreen* view = ShowMain();
    ASSERT_NE(view, nullptr);
    const Logic::Data::ResourceId crystals("crystals");
    auto* panel = view->Panel(crystals);
    ASSERT_NE(panel, nullptr);
    // Find gives a null pointer when the balance has no entry for the id, and the counter must
    // then read 0.
    const int* held = services.Logic().Query().GetResources()->Find(crystals);
    const int start = held ? *held : 0;
    EXPECT_EQ(panel->Shown(), std::to_string(start));

    Logic::CostData cost;
    // The entry is 0 and the amount passed to AddFunds is 7, yet the balance must rise by 7, so
    // the amount is added to the entry and does not multiply it.
    cost.Insert(crystals, 0);
    services.Logic().Commands().AddFunds(cost, 7);
    // No frame is run between the command and this check, so the counter has to be updated within
    // the call itself.
    EXPECT_EQ(panel->Shown(), std::to_string(start + 7));

    Logic::CostData price;
    price.Insert(crystals, 3);
    services.Logic().Commands().SpendFunds(price);
    // The two commands add up: start + 7 - 3 = start + 4.
    EXPECT_EQ(panel->Shown(), std::to_string(start + 4));
}

TEST_F(MainScreenTest, BalanceIdWithoutACounterChangesNothingOnScreen) {
    MainScreen* view = ShowMain();
    ASSERT_NE(view, nullptr);
    const std::size_t panels = view->PanelCount();
    auto balance = std::make_shared<Logic::ResourceMap>();
    balance->Insert(Logic::Data::ResourceId("crystals"), 42);
    balance->Insert(Logic::Data::ResourceId("gold"), 3);
    // This replaces the whole map at once, without going through a command, and publishes a known
    // and an unknown id together.
    services.Logic().Data().Resources.SetValue(balance);

    EXPECT_EQ(view->PanelCount(), panels);
    EXPECT_EQ(view->Panel(Logic::Data::ResourceId("gold")), nullptr);
    // The id without a panel must not stop the known one in the same map from being shown.
    EXPECT_EQ(view->Panel(Logic::Data::ResourceId("crystals"))->Shown(), "42");
}

TEST_F(MainScreenTest, OneBalanceSubscriptionPerModelHoweverOftenTheWindowIsShown) {
    auto& resources = services.Logic().Data().Resources;
    // Counted before this test first asks for the model, so that the model's own subscription
    // shows up as the one extra at the end.
    const std::size_t before = resources.SubscriberCount();
    auto model = MainModel();
    ASSERT_NE(model, nullptr);

    for (int i = 0; i < 3; ++i) {
        MainScreen* view = ShowMain();
        ASSERT_NE(view, nullptr);
        HideMain();
        // A window destroyed behind the framework's back is made again on its next
        // show, and the new window asks for the balance again.
        view->GetGameObject().Destroy();
        world.Frame();
    }
    MainScreen* view = ShowMain();
    ASSERT_NE(view, nullptr);
    // One more request on top of those from the four windows shown so far; it must not add a
    // subscription either.
    model->SubscribeOnResourceDictChange();

    EXPECT_EQ(model->BalanceSubscriptions(), 1);
    // The model's own count could miss a subscription it no longer tracks, so the resource's
    // subscriber list is checked as well.
    EXPECT_EQ(resources.SubscriberCount(), before + 1);
    // The one subscription still delivers.
    auto balance = std::make_shared<Logic::ResourceMap>();
    balance->Insert(Logic::Data::ResourceId("crystals"), 9);
    resources.SetValue(balance);
    EXPECT_EQ(view->Panel(Logic::Data::ResourceId("crystals"))->Shown(), "9");
}

TEST_F(MainScreenTest, TapOnTheSoundSwitchPlaysTheClickClipAndSwitches) {
    MainScreen* view = ShowMain();
    ASSERT_NE(view, nullptr);
    auto* sound = view->GetGameObject().Find("Bar/Buttons/Sound");
    ASSERT_NE(sound, nullptr);
    // The bar lays its buttons out in the frame after the state hid the home button.
    world.Frame();
    Tap(*sound);
    // The whole list is compared, so the tap must play this clip exactly once and nothing else may
    // have played before it.
    EXPECT_EQ(audio->played, std::vector<std::string>{"sfx_click"});
    EXPECT_TRUE(audio->soundMuted);
}

}  // namespace
}  // namespace ScreensTest
