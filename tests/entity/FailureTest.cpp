// What the stage says when it is asked for what it does not have.

#include <gtest/gtest.h>

#include <functional>

#include "gameplay/entity/AvatarCombiner.h"
#include "tests/CaseNames.h"
#include "tests/entity/StageSupport.h"

namespace StageTest {
namespace {

// Asks the stage for characters, portraits, resources and pictures it lacks, and checks the
// answer: an exception with an exact text, a null pointer, or a logged message with a fallback.
// Calls that share the same pattern are rows of a table, run by one parameterized test. The other
// tests set up their own shortage; where loading has to fail, they change the resource lists
// before the stage loads and await the registration inside a coroutine that catches the exception,
// which a frame of the world then drives.
struct Raised {
    std::string name;
    std::function<void(GameScene&, const VariantCharacterData&)> call;
    std::string message;
};
// GoogleTest prints parameters through this operator, so a failing case shows its name instead of
// raw bytes.
std::ostream& operator<<(std::ostream& os, const Raised& c) {
    return os << c.name;
}

// Adds GetParam() to the stage fixture. GoogleTest builds a new fixture object for every row, so
// one call cannot disturb the next.
class StageRaises : public StageWorld, public ::testing::WithParamInterface<Raised> {};

TEST_P(StageRaises, AnArgumentErrorNamingTheCharacter) {
    LoadStage("Stage_Station", false);
    auto stranger = std::make_shared<VariantCharacterData>();
    stranger->SetId(CharacterId("stranger"));
    try {
        GetParam().call(*scene, *stranger);
        // Reached only if the call returns normally. An exception of another type passes the
        // handler below and is reported by GoogleTest as a failure too.
        FAIL() << "nothing raised";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

// The wording is part of the check: calls given the character's data expect "Unregistered
// character", those given only its ID expect "Unregistered character ID", and the interactive
// lookup quotes its tag.
INSTANTIATE_TEST_SUITE_P(
    Unregistered, StageRaises,
    ::testing::Values(
        Raised{"UpdateCharacterData",
               [](GameScene& s, const VariantCharacterData& v) { s.UpdateCharacterData(v); },
               "Unregistered character #stranger"},
        Raised{"RemoveCharacter",
               [](GameScene& s, const VariantCharacterData& v) { s.RemoveCharacter(v); },
               "Unregistered character #stranger"},
        Raised{
            "StopCharacterSpeachAnimation",
            [](GameScene& s, const VariantCharacterData& v) { s.StopCharacterSpeachAnimation(v); },
            "Unregistered character #stranger"},
        Raised{"GetStageAvatar",
               [](GameScene& s, const VariantCharacterData& v) { s.GetStageAvatar(v.Id()); },
               "Unregistered character ID #stranger"},
        Raised{"Bind", [](GameScene& s, const VariantCharacterData& v) { s.Bind(v.Id()); },
               "Unregistered character ID #stranger"},
        Raised{"GetInteractive",
               [](GameScene& s, const VariantCharacterData&) { s.GetInteractive("door"); },
               "Interactive with tag \"door\" not found!"}),
    [](const ::testing::TestParamInfo<Raised>& info) {
        return TestCases::Name(info.index, info.param.name);
    });

using StageFailures = StageWorld;

TEST_F(StageFailures, ABubbleAskingForAPortraitTheStageLacksGetsNone) {
    LoadStage("Stage_Station", false);
    // GetAvatar answers null for an unknown character, while GetStageAvatar raises for the same ID
    // in the table above. Callers of GetAvatar therefore have to check the result.
    EXPECT_EQ(scene->GetAvatar(CharacterId("stranger")), nullptr);
}

TEST_F(StageFailures, ACharacterWithoutItsPortraitRegisteredRaisesForTheAvatar) {
    // Only the portrait's template comes back empty; the figure's template, "Mia", still loads.
    // That leaves the character half registered.
    resources->empty = {"MiaAvatar"};
    LoadStage("Stage_Station", false);
    const auto* record = story->Characters().Characters().Find(CharacterId("mia"));
    // The scene and the record are parameters, not captures: a coroutine copies its parameters
    // into its own frame, whereas captures live in the lambda object and must not be used after it
    // is gone.
    auto outer = [](GameScene* s, const Logic::Settings::CharacterData* r) -> Engine::Routine {
        try {
            co_await s->RegisterCharacter(CharacterId("mia"), *r);
        } catch (const std::runtime_error&) {
        }
    };
    hub->StartRoutine(outer(scene, record));
    world.Frame();
    // The figure is registered before the portrait fails to load.
    EXPECT_NO_THROW(scene->Bind(CharacterId("mia")));
    try {
        // The figure is found, so the update gets as far as the portrait and fails there. This is
        // why the message speaks of an avatar and not of a character.
        scene->UpdateCharacterData(*Variant("platform", "platform_start", "mia"));
        FAIL() << "nothing raised";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), "Unregistered avatar #mia");
    }
}

TEST_F(StageFailures, ATemplateLoadedEmptyEndsTheRegistrationWithAnError) {
    resources->empty = {"Mia"};
    LoadStage("Stage_Station", false);
    const auto* record = story->Characters().Characters().Find(CharacterId("mia"));
    bool raised = false;
    auto outer = [](GameScene* s, const Logic::Settings::CharacterData* r,
                    bool* raised) -> Engine::Routine {
        try {
            co_await s->RegisterCharacter(CharacterId("mia"), *r);
        } catch (const std::runtime_error& e) {
            *raised = true;
            EXPECT_EQ(std::string(e.what()),
                      "The stage figure \"Mia\" of character #mia did not load");
        }
    };
    auto handle = hub->StartRoutine(outer(scene, record, &raised));
    world.RunFor(0.2);
    EXPECT_TRUE(raised);
    // The routine has to finish once the error is caught, not stay suspended on a registration
    // that will not complete.
    EXPECT_TRUE(handle.IsDone());
}

TEST_F(StageFailures, AnUnknownResourceNameRaisesTheResourceServicesError) {
    // Differs from a template that loads empty: the name itself is unknown, so the error is an
    // invalid_argument with the resource service's own text, passed on unchanged by
    // RegisterCharacter.
    resources->known.erase("Mia");
    LoadStage("Stage_Station", false);
    const auto* record = story->Characters().Characters().Find(CharacterId("mia"));
    std::string message;
    auto outer = [](GameScene* s, const Logic::Settings::CharacterData* r,
                    std::string* message) -> Engine::Routine {
        try {
            co_await s->RegisterCharacter(CharacterId("mia"), *r);
        } catch (const std::invalid_argument& e) {
            *message = e.what();
        }
    };
    hub->StartRoutine(outer(scene, record, &message));
    world.Frame();
    // Also fails if nothing was raised, as the string would still be empty.
    EXPECT_EQ(message, "Unregistered resource Mia");
}

TEST_F(StageFailures, APortraitWithoutAPositionFacesAsTheFirstPlaceWithAnError) {
    LoadStage("Stage_Station");
    // The conductor was not published, so no place is recorded for him and the first place's side,
    // right, is used.
    EXPECT_EQ(scene->GetAvatarDirection(CharacterId("conductor")), Direction::Right);
    EXPECT_TRUE(Logged("Undefined conductor in _charPosMap. Used first container."));
    // Cleared so that the container lookup has to log the message itself; otherwise the entry from
    // the direction lookup would satisfy the check.
    logged.clear();
    const auto* container = scene->GetContainerForCharacterPosition(CharacterId("conductor"));
    EXPECT_NE(container, nullptr);
    EXPECT_TRUE(Logged("Undefined conductor in _charPosMap. Used first container."));
}

TEST_F(StageFailures, AnEmotionThePortraitLacksIsLoggedAndTheNeutralFaceStays) {
    LoadStage("Stage_Station");
    Avatar& avatar = scene->GetStageAvatar(CharacterId("mia"));
    // A number cast to the enum reaches the branch for emotions without a face, and the log gives
    // it as a number.
    avatar.SetEmotion(static_cast<Logic::Settings::Emotion>(42));
    EXPECT_TRUE(Logged("Undefined Emotion: 42"));
    // A face is active exactly when it is the neutral one, so a failed change neither hides the
    // neutral face nor leaves another one showing.
    for (const auto& [emotion, object] : avatar.GetEmotionsDictionary()) {
        EXPECT_EQ(object->ActiveSelf(), emotion == Logic::Settings::Emotion::Neutral);
    }
}

TEST_F(StageFailures, AHairWithoutPicturesIsLogged) {
    LoadStage("Stage_Station");
    auto* combiner = scene->GetStageAvatar(CharacterId("heroine")).Combiner();
    ASSERT_NE(combiner, nullptr);
    combiner->ChangeAvatar(Look("body_light", "hair_mohawk", "haircolor_brown", "eyes_green"));
    EXPECT_TRUE(Logged("No sprite dictionary for icon hair_mohawk"));
}

TEST_F(StageFailures, AFigureWithoutARendererIsLoggedUnlessNamedNull) {
    LoadStage("Stage_Station");
    Character& mia = scene->Bind(CharacterId("mia"));
    mia.SetRenderer(nullptr);
    const auto containers = scene->CharactersContainers();
    mia.SetPosition(containers.begin()->second, Direction::Left, false);
    EXPECT_TRUE(Logged("Renderer isn't defined in character Mia"));
    logged.clear();
    // The renderer is still missing; only the object's name has changed. The silence after the
    // same SetPosition call therefore comes from the name alone.
    mia.GetGameObject().SetName("NullFigure");
    mia.SetPosition(containers.begin()->second, Direction::Left, false);
    EXPECT_FALSE(Logged("Renderer isn't defined"));
}

}  // namespace
}  // namespace StageTest
