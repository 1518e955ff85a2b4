// The stage's interactive objects, on the bundled stages: the carriage's lost
// ticket passes once both its parts (the suitcase and the ticket on the ledge) were
// tapped, in either order and each counted once, asks for both again on a second
// visit, and tells a player where to tap; the station's headphones notice shows only
// with voice acting, until the player has confirmed it once.

#include <gtest/gtest.h>

#include "framework/common/PlayHooks.h"
#include "gameplay/interactive/Interactive.h"
#include "gameplay/interactive/InteractiveModelFactory.h"
#include "localization/game/TranslationsDictionary.h"
#include "platform/core/Preferences.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Presentation.h"
#include "tests/CaseNames.h"
#include "tests/entity/StageSupport.h"

namespace StageTest {
namespace {

using Stories::Interactive::ClickableObject;
using Stories::Interactive::ClickInteractive;
using Stories::Interactive::InteractiveModelFactory;
using Stories::Interactive::InteractiveModelPtr;

// Each test loads its own stage through LostTicket, then works on the object it returns. Parts are
// looked up by name below that object, so PartOf and HintShown need LostTicket to have run.
class InteractiveTest : public StageWorld {
protected:
    // The second argument keeps the story's characters out, as tapping needs none. The cast gives
    // null when the tagged object is of another kind than the clickable one. Call it once in a
    // test: a further call would load the stage again.
    ClickInteractive& LostTicket() {
        LoadStage("Stage_Carriage", false);
        auto* found = dynamic_cast<ClickInteractive*>(&scene->GetInteractive("lost_ticket"));
        EXPECT_NE(found, nullptr);
        return *found;
    }
    ClickableObject& PartOf(ClickInteractive& object, const std::string& name) {
        auto* part = object.GetGameObject().Find(name);
        EXPECT_NE(part, nullptr) << name;
        return *part->GetComponent<ClickableObject>();
    }
    // What the node's action and scenario do: a model, bound, then activation.
    InteractiveModelPtr Visit(ClickInteractive& object) {
        // Each visit gets a fresh model. Bind comes before Activate, so the object already holds
        // the model its taps will complete.
        auto model = InteractiveModelFactory::Create(object.InteractiveTag(), config);
        object.Bind(model);
        object.Activate();
        return model;
    }
    // ActiveSelf reads the hint's own flag, which does not depend on whether its parents are
    // active.
    static bool HintShown(ClickableObject& part) {
        return part.GetGameObject().Find("Hint")->ActiveSelf();
    }

    Stories::Configuration::Config config;
};

TEST_F(InteractiveTest, TheObjectIsFoundByItsTagAndRestsUntilANodeActivatesIt) {
    auto& ticket = LostTicket();
    // The parts are counted before any activation, so the number comes from the stage and not from
    // a visit.
    EXPECT_EQ(ticket.PartCount(), 2u);
    EXPECT_FALSE(ticket.IsActive());
    EXPECT_EQ(scene->GetActiveInteractive(), nullptr);
    EXPECT_FALSE(HintShown(PartOf(ticket, "Suitcase")));
    // An unknown tag throws instead of giving null, which is why callers may use the returned
    // reference straight away.
    EXPECT_THROW(scene->GetInteractive("no_such_thing"), std::invalid_argument);

    Visit(ticket);
    EXPECT_TRUE(ticket.IsActive());
    EXPECT_EQ(scene->GetActiveInteractive(), &ticket);
    // Checked first, because two null messages would also compare equal below.
    ASSERT_NE(ticket.IdleMessage(), nullptr);
    EXPECT_EQ(ticket.IdleMessage(),
              Stories::Localization::TranslationsDictionary::UI::Get().TapToContinue)
        << "the prompt shows the tap hint while the object waits";
    EXPECT_TRUE(HintShown(PartOf(ticket, "Suitcase")));
    EXPECT_TRUE(HintShown(PartOf(ticket, "Ticket")));
}

// One row: the taps in order and whether the model passes after the last of them. As the test
// expects a model that cannot be passed before every tap, a row may complete the object with its
// last tap at the earliest.
struct ClickCase {
    std::string name;
    std::vector<std::string> clicks;
    bool passed;
};

class InteractiveClicks : public InteractiveTest,
                          public ::testing::WithParamInterface<ClickCase> {};

TEST_P(InteractiveClicks, TheNodePassesOnlyOnceEveryPartWasTapped) {
    auto& ticket = LostTicket();
    auto model = Visit(ticket);
    for (const auto& name : GetParam().clicks) {
        EXPECT_FALSE(model->CanBePassed()) << "before " << name;
        // Click is called directly, so no event system or frame is needed here; the pointer's way
        // to a part has its own test below.
        PartOf(ticket, name).Click();
        EXPECT_FALSE(HintShown(PartOf(ticket, name))) << "a tapped part stops hinting";
    }
    EXPECT_EQ(model->CanBePassed(), GetParam().passed);
    // The object rests and the scene forgets it at the moment the model passes. With a part still
    // to tap, all three checks turn the other way.
    EXPECT_EQ(ticket.IsActive(), !GetParam().passed);
    EXPECT_EQ(scene->GetActiveInteractive() == nullptr, GetParam().passed);
}

// The repeated taps tell a set of parts from a plain counter. Suitcase twice makes two taps for
// two parts, yet must not pass; with Ticket, Ticket, Suitcase a counter would pass after the
// second tap and fail the check before the third.
INSTANTIATE_TEST_SUITE_P(
    Parts, InteractiveClicks,
    ::testing::Values(ClickCase{"SuitcaseThenTicket", {"Suitcase", "Ticket"}, true},
                      ClickCase{"TicketThenSuitcase", {"Ticket", "Suitcase"}, true},
                      ClickCase{"OnePartTwiceCountsOnce", {"Suitcase", "Suitcase"}, false},
                      ClickCase{"OnePart", {"Ticket"}, false},
                      ClickCase{"TwiceThenTheOther", {"Ticket", "Ticket", "Suitcase"}, true}),
    [](const ::testing::TestParamInfo<ClickCase>& info) {
        // GoogleTest needs parameter names that are unique and made of letters, digits and
        // underscores.
        return TestCases::Name(info.index, info.param.name);
    });

TEST_F(InteractiveTest, ASecondVisitAsksForEveryPartAgain) {
    auto& ticket = LostTicket();
    auto first = Visit(ticket);
    PartOf(ticket, "Suitcase").Click();
    PartOf(ticket, "Ticket").Click();
    // Ends the test here if the first visit did not complete, since the checks on a second one
    // would then mean nothing.
    ASSERT_TRUE(first->CanBePassed());

    // The node is entered again (a story that comes back to it): a new model.
    auto second = Visit(ticket);
    EXPECT_TRUE(ticket.IsActive());
    EXPECT_FALSE(ticket.IsClicked(PartOf(ticket, "Suitcase")));
    EXPECT_TRUE(HintShown(PartOf(ticket, "Ticket")));
    // If the Suitcase tap of the first visit still counted, this single tap would complete the
    // object.
    PartOf(ticket, "Ticket").Click();
    EXPECT_FALSE(second->CanBePassed()) << "one tap does not pass the second visit";
    PartOf(ticket, "Suitcase").Click();
    EXPECT_TRUE(second->CanBePassed());
}

TEST_F(InteractiveTest, TapsOfThePointerOnThePartsPassItAtThePointsOfferedToAPlayer) {
    // Pointer input reaches the parts through the event system, which the direct Click calls of
    // the other tests do without.
    Engine::CreateEventSystem(world);
    auto& ticket = LostTicket();
    EXPECT_EQ(Stories::Play::Hooks::Get().Tap(), nullptr) << "nothing offered while it rests";
    auto model = Visit(ticket);
    world.Frame();
    // Needed to turn reference points of 1080 by 1920 into pixels whose y grows upwards. On a 540
    // by 960 screen the point (540, 480) becomes x = 270 and y = 960 - 240 = 720.
    const Engine::Vector2 screen = Engine::Screen::Size(world);
    for (int i = 0; i < 2; ++i) {
        // Asked for anew on each round, since the first tap changes what is left to do. Were the
        // same part offered twice, the other would stay unclicked and the checks after the loop
        // would fail.
        auto* offered = Stories::Play::Hooks::Get().Tap();
        ASSERT_NE(offered, nullptr) << i;
        auto point = offered->TapPoint();
        ASSERT_TRUE(point) << i;
        EXPECT_GE(point->x, 0);
        EXPECT_LE(point->x, 1080);
        EXPECT_GE(point->y, 0);
        EXPECT_LE(point->y, 1920);
        // Reference coordinates from the top left, as a script's "tap X Y".
        const Engine::Vector2 pixel{point->x * screen.x / 1080,
                                    screen.y - point->y * screen.y / 1920};
        world.Input().PointerMoved(pixel);
        // Press and release fall in separate frames at the same pixel, so a frame sees the pointer
        // down before it goes up.
        world.Input().PointerPressed(pixel);
        world.Frame();
        world.Input().PointerReleased(pixel);
        world.Frame();
    }
    EXPECT_TRUE(ticket.IsClicked(PartOf(ticket, "Suitcase")));
    EXPECT_TRUE(ticket.IsClicked(PartOf(ticket, "Ticket")));
    EXPECT_TRUE(model->CanBePassed());
    EXPECT_EQ(Stories::Play::Hooks::Get().Tap(), nullptr) << "the offer goes with the object";
}

TEST_F(InteractiveTest, ATapBesideThePartsCountsForNone) {
    Engine::CreateEventSystem(world);
    auto& ticket = LostTicket();
    auto model = Visit(ticket);
    world.Frame();
    // In pixels from the bottom left, so this is the lower left corner of the screen. The frames
    // run as in the test above, which leaves the place as the difference.
    const Engine::Vector2 corner{5, 5};
    world.Input().PointerMoved(corner);
    world.Input().PointerPressed(corner);
    world.Frame();
    world.Input().PointerReleased(corner);
    world.Frame();
    EXPECT_FALSE(ticket.IsClicked(PartOf(ticket, "Suitcase")));
    EXPECT_FALSE(ticket.IsClicked(PartOf(ticket, "Ticket")));
    EXPECT_FALSE(model->CanBePassed());
}

class HeadphonesTest : public StageWorld {
protected:
    // Members are built before this body runs, so the preferences get their path while the folder
    // does not exist yet; it is there before a test body starts.
    HeadphonesTest() { std::filesystem::create_directories(folder); }
    ~HeadphonesTest() override {
        // With an error code the removal reports failure without throwing, as an exception leaving
        // a destructor would end the process.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // The process id keeps test processes that run side by side out of each other's files.
    std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("headphones_" + std::to_string(::getpid()));
    // Must stay declared after the folder, from which it is initialised.
    Engine::Preferences preferences{folder / "prefs.json"};
    Stories::Configuration::Config config;
};

TEST_F(HeadphonesTest, WithoutVoiceActingTheNoticeIsPassedAtOnce) {
    config.SpeechAsound = false;
    auto model = InteractiveModelFactory::Create("headphones", config, &preferences);
    EXPECT_TRUE(model->CanBePassed());
    // Since nothing is stored, the notice still waits for the player if voice acting is turned on
    // later.
    EXPECT_FALSE(preferences.HasKey("headphoneWindow")) << "nothing was confirmed";
}

TEST_F(HeadphonesTest, WithVoiceActingItWaitsUntilConfirmedOnceAndThenNeverAgain) {
    config.SpeechAsound = true;
    LoadStage("Stage_Station", false);
    auto* notice = dynamic_cast<ClickInteractive*>(&scene->GetInteractive("headphones"));
    ASSERT_NE(notice, nullptr) << "the station carries the headphones notice";
    auto model = InteractiveModelFactory::Create("headphones", config, &preferences);
    EXPECT_FALSE(model->CanBePassed());
    notice->Bind(model);
    notice->Activate();
    ASSERT_EQ(notice->PartCount(), 1u);
    auto* part = notice->GetGameObject().GetComponentsInChildren<ClickableObject>().front();
    part->Click();
    EXPECT_TRUE(model->CanBePassed());
    EXPECT_FALSE(notice->IsActive());

    // Kept in the preferences file: the next start passes it at once.
    Engine::Preferences reread{folder / "prefs.json"};
    // A second Preferences object reads the file while the first is still alive, so the click
    // itself must have written it. The default is empty, so a missing key would fail here.
    EXPECT_EQ(reread.GetString("headphoneWindow", ""), "headphoneWindow");
    EXPECT_TRUE(InteractiveModelFactory::Create("headphones", config, &reread)->CanBePassed());
}

TEST_F(HeadphonesTest, AnyOtherTagGivesAPlainModelPassedWhenDone) {
    config.SpeechAsound = true;
    auto model = InteractiveModelFactory::Create("lost_ticket", config, &preferences);
    EXPECT_FALSE(model->CanBePassed());
    // Done alone completes this model. Voice acting is on and preferences are given, so the tag is
    // what decides between the two kinds.
    model->Done();
    EXPECT_TRUE(model->CanBePassed());
    EXPECT_FALSE(preferences.HasKey("headphoneWindow"));
}

}  // namespace
}  // namespace StageTest
