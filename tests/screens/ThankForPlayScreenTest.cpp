// The thank-you screen: the bounty taken once per ending, the credits panel and the
// back key, replay, and the links.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/common/PlayHooks.h"
#include "tests/screens/ScreensTestSupport.h"
#include "ui/viewmodels/FadeScreenModel.h"
#include "ui/viewmodels/StoryInfoScreenModel.h"
#include "ui/viewmodels/ThankForPlayScreenModel.h"
#include "ui/views/StoryInfoScreen.h"
#include "ui/views/ThankForPlayScreen.h"

namespace ScreensTest {
namespace {

using UI::ViewModels::StoryInfoScreenModel;
using UI::ViewModels::ThankForPlayScreenModel;
using UI::Views::ThankForPlayScreen;

// Drives the thank-you window over a main screen that the fixture has already brought up, and
// follows its actions through the view, the model, the logic's data and the doubles. ShowThanks
// makes a new model on each call, while the logic's data lasts for the whole test, so a bounty
// once taken stays taken for the next window. Balance reads the logic and MainState the main
// screen's model, which shows whether the rest of the game agrees with the window.
const Logic::Data::ResourceId kCrystals("crystals");

class ThankYouTest : public ScreensWorld {
protected:
    // The main screen has to be up first: the tests read its state, and one of them its crystal
    // counter.
    ThankYouTest() { ShowMain(); }

    // Shows the thank-you screen as the end of a story does, with a new model.
    ThankForPlayScreen* ShowThanks() {
        // Replaces the model of an earlier call, so after a second showing the tests speak to the
        // new window's model.
        model = std::make_shared<ThankForPlayScreenModel>();
        Run(std::make_shared<Scenaries::ShowWindowScenario<ThankForPlayScreenModel>>(model, false));
        return WaitForView<ThankForPlayScreen>();
    }
    int Balance() {
        const auto& balance = services.Logic().Query().GetResources();
        // No resources at all and no entry for crystals both count as 0, so a balance can be taken
        // before anything was granted.
        const int* amount = balance ? balance->Find(kCrystals) : nullptr;
        return amount ? *amount : 0;
    }
    MainScreenState MainState() { return MainModel()->State().Value(); }

    std::shared_ptr<ThankForPlayScreenModel> model;
};

TEST_F(ThankYouTest, ShowingItOffersTheBountyAndPutsTheStoryOnItsLastScreen) {
    ThankForPlayScreen* view = ShowThanks();
    ASSERT_NE(view, nullptr);
    // This is the state of the first showing. Coming back from the credits gives
    // ThankForPlayStatic instead.
    EXPECT_EQ(MainState(), MainScreenState::ThankForPlay);
    EXPECT_TRUE(view->BountyOffered());
    // The amount comes from the configuration: a bounty of 50 would read "x 50".
    EXPECT_EQ(view->BountyLabel(), "x " + std::to_string(services.Config().BountySizeOnFinish));
    EXPECT_TRUE(services.Logic().Query().IsItLastScreen());
}

TEST_F(ThankYouTest, BountyTappedTwiceQuicklyIsAddedOnce) {
    ThankForPlayScreen* view = ShowThanks();
    ASSERT_NE(view, nullptr);
    // Read once the window is up, so the difference checked below comes from collecting and not
    // from showing.
    const int before = Balance();
    auto* collect = view->GetGameObject().Find("MainScreen/BountyScreen/GetBounty");
    ASSERT_NE(collect, nullptr);
    // A headless player is shown where: the bounty awaits its tap.
    ASSERT_NE(Play::Hooks::Get().Tap(), nullptr);

    // Two taps in two frames, before the panel's hiding animation is over.
    Tap(*collect);
    Tap(*collect);
    // After the two taps the view's handler and then the model are called directly, so the
    // once-only rule is checked without relying on the button. AddBounty answers false when the
    // bounty is already taken.
    view->OnGetBounty();
    EXPECT_FALSE(model->AddBounty());

    EXPECT_EQ(Balance(), before + services.Config().BountySizeOnFinish);
    EXPECT_TRUE(services.Logic().Query().IsBountyTaken());
    EXPECT_FALSE(view->BountyOffered());
    EXPECT_EQ(Play::Hooks::Get().Tap(), nullptr) << "taken: no tap awaited any more";
    // The counter of the main screen shows it in the same frame.
    auto* main = ShownView<UI::Views::MainScreen>();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->Panel(kCrystals)->Shown(), std::to_string(Balance()));
}

TEST_F(ThankYouTest, AnotherEndingAfterTheBountyWasTakenOffersNoBounty) {
    ThankForPlayScreen* first = ShowThanks();
    ASSERT_NE(first, nullptr);
    first->OnGetBounty();
    const int after = Balance();
    model->Close();
    // The first window must be gone before the second is asked for, otherwise WaitForView could
    // find the old view and return it at once.
    RunUntil([&] { return ShownView<ThankForPlayScreen>() == nullptr; });

    ThankForPlayScreen* second = ShowThanks();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->BountyOffered());
    EXPECT_EQ(second->BountyLabel(), "");
    EXPECT_FALSE(second->GetGameObject().Find("MainScreen/BountyScreen")->ActiveSelf());
    // Both ways to the bounty are tried on the new window and its new model. The balance must stay
    // where the first ending left it.
    second->OnGetBounty();
    EXPECT_FALSE(model->AddBounty());
    EXPECT_EQ(Balance(), after);
}

TEST_F(ThankYouTest, BackWithTheCreditsOpenReturnsToTheMainPanelThenLeavesForTheHomeWindow) {
    // The home window is shown and hidden first, so that leaving has a window to return to. Its
    // model is kept to check at the end that this same model came back and not a new one.
    auto home = std::make_shared<StoryInfoScreenModel>();
    Run(std::make_shared<Scenaries::ShowWindowScenario<StoryInfoScreenModel>>(home, false));
    WaitForView<UI::Views::StoryInfoScreen>();
    Run(std::make_shared<Scenaries::HideWindowScenario<StoryInfoScreenModel>>());
    RunUntil([&] { return ShownView<UI::Views::StoryInfoScreen>() == nullptr; });
    ThankForPlayScreen* view = ShowThanks();
    ASSERT_NE(view, nullptr);

    Tap(*view->GetGameObject().Find("MainScreen/Cred"));
    EXPECT_TRUE(view->CreditsShown());
    EXPECT_FALSE(view->MainPanelShown());
    EXPECT_EQ(MainState(), MainScreenState::Credits);

    // The first back is used up by the open credits and leaves the window standing; only the
    // second one closes it.
    EXPECT_TRUE(gameUI->TryBackCurentScreen());
    EXPECT_FALSE(view->CreditsShown());
    EXPECT_TRUE(view->MainPanelShown());
    EXPECT_EQ(MainState(), MainScreenState::ThankForPlayStatic);

    EXPECT_TRUE(gameUI->TryBackCurentScreen());
    RunUntil([&] { return ShownView<ThankForPlayScreen>() == nullptr; });
    EXPECT_EQ(MainState(), MainScreenState::Start);
    auto* story = WaitForView<UI::Views::StoryInfoScreen>();
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(story->ViewModel(), home);
}

TEST_F(ThankYouTest, CreditsBackButtonClosesThem) {
    ThankForPlayScreen* view = ShowThanks();
    ASSERT_NE(view, nullptr);
    view->OpenCredits();
    // A frame runs between opening the credits and aiming a tap at a button inside them.
    world.Frame();
    Tap(*view->GetGameObject().Find("CredsScreen/BackCred"));
    EXPECT_TRUE(view->MainPanelShown());
    EXPECT_FALSE(model->AreCreditsOpen());
}

TEST_F(ThankYouTest, ReplayTappedTwiceReplaysOnceFromTheStartUnderTheFade) {
    // A name is set beforehand so that its clearing by the replay can be seen.
    services.Logic().Commands().ChangeName("Alice");
    ThankForPlayScreen* view = ShowThanks();
    ASSERT_NE(view, nullptr);
    auto* replay = view->GetGameObject().Find("MainScreen/Replay");
    Tap(*replay);
    Tap(*replay);
    RunUntil([&] { return !flow->loads.empty(); });
    // The load comes some frames after the tap. One more frame gives a second load, started by the
    // second tap, the chance to show up in the count.
    world.Frame();

    // One fade for two taps: the second must not start another replay.
    EXPECT_EQ(executor->Of<Scenaries::ShowWindowScenario<UI::ViewModels::FadeScreenModel>>().size(),
              1u);
    const auto& loads = flow->loads;
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0]->story.ToString(), "last_train");
    EXPECT_EQ(loads[0]->scene.ToString(), "platform");
    EXPECT_FALSE(services.Logic().Data().Name.Value().has_value());
    EXPECT_FALSE(services.Logic().Query().IsItLastScreen());
    EXPECT_EQ(reported->lines, std::vector<std::string>{"EpisodeRestarted last_train []"});
    RunUntil([&] { return ShownView<ThankForPlayScreen>() == nullptr; });
    EXPECT_EQ(ShownView<ThankForPlayScreen>(), nullptr);
}

TEST_F(ThankYouTest, SocialAndCreditLinksOpenTheirAddresses) {
    ThankForPlayScreen* view = ShowThanks();
    ASSERT_NE(view, nullptr);
    Tap(*view->GetGameObject().Find("MainScreen/Social"));
    view->OpenCredits();
    world.Frame();
    world.Frame();
    // Aims at a spot beside the middle of this credits entry, where its link is expected to
    // answer.
    Tap(*view->GetGameObject().Find("CredsScreen/List/Credits3"), 0.9f, 0.5f);

    EXPECT_EQ(Opened(), (std::vector<std::string>{services.Config().SocialLink,
                                                  "https://example.org/stories/team/music"}));
    // Two addresses were opened but one line is reported: the credits link leaves no statistics
    // event.
    EXPECT_EQ(reported->lines,
              std::vector<std::string>{"OpenSocialNetWork ThankForPlayScreen social"});
}

}  // namespace
}  // namespace ScreensTest
