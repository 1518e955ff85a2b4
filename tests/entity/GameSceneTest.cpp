// The stage of a scene shows the node's characters: each at its place, facing its
// way, in its look, playing its animation parts; a character gone from the node
// leaves the stage and a look changed shows at once.

#include <gtest/gtest.h>

#include <cmath>

#include "gameplay/entity/AvatarCombiner.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "tests/entity/StageSupport.h"

namespace StageTest {
namespace {

// Puts characters on a test stage and reads the result from the object tree, the sprites and the
// animator states. Most tests take the same path: load a stage, publish the node's characters into
// the shared scene data, step a frame, then look. Figures and portraits are separate objects,
// fetched by separate calls, and portraits follow rules of their own about when they appear. Some
// tests change the data or call the portrait directly, to show which changes need a frame and
// which act at once.
class GameSceneTest : public StageWorld {
protected:
    // Bind raises invalid_argument for a character that is not registered, so this needs a stage
    // loaded with its characters.
    Character& Figure(const std::string& id) { return scene->Bind(CharacterId(id)); }
    Avatar& Portrait(const std::string& id) { return scene->GetStageAvatar(CharacterId(id)); }
    // Reads the object's own flag, whatever its parents are. A missing path fails the test here
    // and also returns false, so EXPECT_FALSE(Active(...)) cannot pass merely because a path is
    // misspelt.
    static bool Active(Engine::GameObject& root, const std::string& path) {
        auto* object = root.Find(path);
        EXPECT_NE(object, nullptr) << path;
        return object && object->ActiveSelf();
    }
    // Handles both kinds of picture, sprite renderers and UI images. What is missing comes back as
    // a text in brackets instead of a failure, so a mismatch printed by the caller tells a missing
    // object from one without a picture or without a sprite.
    static std::string SpriteOf(Engine::GameObject& root, const std::string& path) {
        auto* object = root.Find(path);
        if (!object) {
            return "(no object " + path + ")";
        }
        if (auto* r = object->GetComponent<Engine::SpriteRenderer>()) {
            return r->GetSprite() ? r->GetSprite()->Name() : "(none)";
        }
        if (auto* i = object->GetComponent<Engine::Image>()) {
            return i->GetSprite() ? i->GetSprite()->Name() : "(none)";
        }
        return "(no picture)";
    }
    // The sign tells the facing: negative is mirrored, facing right, and positive faces left.
    static float ScaleX(Engine::GameObject& object) {
        return Engine::RectTransform::Of(object).LocalScale().x;
    }
    // Animator states are asked for by layer index, so the layer's name is first looked up in the
    // controller. "(no layer)" means the name was not found, "(none)" that the layer has no
    // current state.
    static std::string StateOf(Character& character, const std::string& layerName) {
        auto* animator = character.GetGameObject().GetComponent<Engine::Animator>();
        const auto& layers = animator->Controller()->Layers();
        for (std::size_t i = 0; i < layers.size(); ++i) {
            if (layers[i].name == layerName) {
                auto state = animator->CurrentState(static_cast<int>(i));
                return state ? state->name : "(none)";
            }
        }
        return "(no layer)";
    }
};

TEST_F(GameSceneTest, CharactersStandAtTheirPlacesFacingTheirWayInTheirLooks) {
    LoadStage("Stage_Station");
    auto heroine = Dressed(Variant("platform", "platform_start", "heroine"),
                           Look("body_tan", "hair_long", "haircolor_red", "eyes_blue"));
    auto mia = Variant("platform", "platform_start", "mia");
    Publish({heroine, mia});
    world.Frame();

    Character& h = Figure("heroine");
    // Stops the test if the heroine was not attached to a place at all, before the place itself is
    // compared.
    ASSERT_NE(h.GetGameObject().Parent(), nullptr);
    EXPECT_EQ(h.GetGameObject().Parent(), StageObject("Characters/First"));
    EXPECT_TRUE(h.GetGameObject().ActiveInHierarchy());
    EXPECT_EQ(h.GetDirection(), Direction::Right);
    EXPECT_LT(ScaleX(h.GetGameObject()), 0) << "a character facing right is mirrored";
    auto& figure = h.GetGameObject();
    EXPECT_TRUE(Active(figure, "Figure/Body/body_tan"));
    EXPECT_FALSE(Active(figure, "Figure/Body/body_light"));
    EXPECT_TRUE(Active(figure, "Figure/Eyes/eyes_blue"));
    EXPECT_FALSE(Active(figure, "Figure/Eyes/eyes_green"));
    // Looks for the hair and its colour joined by a hyphen anywhere in the sprite's name, so one
    // check covers both choices and allows for other text around them.
    EXPECT_NE(SpriteOf(figure, "Figure/Hair").find("hair_long-haircolor_red"), std::string::npos)
        << SpriteOf(figure, "Figure/Hair");

    Character& m = Figure("mia");
    EXPECT_EQ(m.GetGameObject().Parent(), StageObject("Characters/Third"));
    EXPECT_TRUE(m.GetGameObject().ActiveInHierarchy());
    // The opposite sign to the heroine's: the third place faces left, so the figure is not
    // mirrored.
    EXPECT_GT(ScaleX(m.GetGameObject()), 0);

    EXPECT_FALSE(Figure("conductor").GetGameObject().ActiveInHierarchy())
        << "a character of the scene not at the node stays off the stage";
}

TEST_F(GameSceneTest, TheSixAnimationPartsPlayOnTheirLayers) {
    LoadStage("Stage_Carriage");
    Publish({Variant("platform", "platform_train", "conductor")});
    world.RunFor(0.5);
    Character& c = Figure("conductor");
    // The expected names come from the story's data, not from literals here, so the test still
    // holds when the conductor's animations are edited.
    auto conductor = Variant("platform", "platform_train", "conductor");
    const auto* parts = conductor->Animations();
    ASSERT_NE(parts, nullptr);
    // Comparing part by part on the layer of the same name reveals a part that was played on the
    // wrong layer.
    EXPECT_EQ(StateOf(c, "pose"), parts->Pose()->Name());
    EXPECT_EQ(StateOf(c, "lids"), parts->Lids()->Name());
    EXPECT_EQ(StateOf(c, "eyes"), parts->Eyes()->Name());
    EXPECT_EQ(StateOf(c, "mouth"), parts->Mouth()->Name());
    EXPECT_EQ(StateOf(c, "mouth_emotion"), parts->MouthEmotion()->Name());
    EXPECT_EQ(StateOf(c, "eyes_emotion"), parts->EyesEmotion()->Name());
}

TEST_F(GameSceneTest, ALookChangedShowsAtOnceOnTheFigureAndThePortrait) {
    LoadStage("Stage_Station");
    auto before = Dressed(Variant("platform", "platform_start", "heroine"),
                          Look("body_light", "hair_bob", "haircolor_brown", "eyes_green"));
    Publish({before});
    // The first look has to be on the stage before it is replaced; otherwise the later checks
    // would show only a first dressing, not a change.
    world.Frame();
    auto after = Dressed(Variant("platform", "platform_start", "heroine"),
                         Look("body_dark", "hair_curly", "haircolor_black", "eyes_brown",
                              "circle_stars", "frame_gold"));
    // The customization screen replaces the character in place.
    data->Characters().Set(0, after);
    // There is no second Publish: replacing the list's element has to be enough for the stage to
    // redress the character within one frame.
    world.Frame();

    auto& figure = Figure("heroine").GetGameObject();
    EXPECT_TRUE(Active(figure, "Figure/Body/body_dark"));
    EXPECT_FALSE(Active(figure, "Figure/Body/body_light"));
    EXPECT_TRUE(Active(figure, "Figure/Eyes/eyes_brown"));
    EXPECT_NE(SpriteOf(figure, "Figure/Hair").find("hair_curly-haircolor_black"),
              std::string::npos);

    // The portrait has the same parts at shorter paths, without the leading "Figure/". It also
    // shows the frame and the circle, which are checked only here.
    auto& portrait = Portrait("heroine").GetGameObject();
    EXPECT_TRUE(Active(portrait, "Body/body_dark"));
    EXPECT_FALSE(Active(portrait, "Body/body_light"));
    EXPECT_TRUE(Active(portrait, "Eyes/eyes_brown"));
    EXPECT_NE(SpriteOf(portrait, "Hair").find("hair_curly-haircolor_black"), std::string::npos);
    // The hair stretched over the portrait keeps to it instead of growing by its
    // picture's size.
    EXPECT_EQ(Engine::RectTransform::Of(*portrait.Find("Hair")).SizeDelta(),
              (Engine::Vector2{0, 0}));
    EXPECT_NE(SpriteOf(portrait, "FrameTop").find("frame_gold"), std::string::npos)
        << SpriteOf(portrait, "FrameTop");
    EXPECT_NE(SpriteOf(portrait, "Fill").find("circle_stars"), std::string::npos)
        << SpriteOf(portrait, "Fill");
}

TEST_F(GameSceneTest, ACharacterLeavingTheNodeLeavesTheStage) {
    LoadStage("Stage_Carriage");
    Publish({Variant("platform", "platform_start", "heroine"),
             Variant("platform", "platform_start", "mia")});
    world.Frame();
    // Mia must be on the stage first, or her absence later would prove nothing.
    ASSERT_TRUE(Figure("mia").GetGameObject().ActiveInHierarchy());
    // Publishing replaces the node's characters and does not add to them, so leaving Mia out is
    // what removes her.
    Publish({Variant("platform", "platform_start", "heroine")});
    world.Frame();
    EXPECT_FALSE(Figure("mia").GetGameObject().ActiveInHierarchy());
    EXPECT_TRUE(Figure("heroine").GetGameObject().ActiveInHierarchy());

    // One removed from the list alone goes too.
    data->Characters().RemoveAt(0);
    // The heroine was the only character left after the second publishing, so index 0 is hers and
    // the list is now empty.
    world.Frame();
    EXPECT_FALSE(Figure("heroine").GetGameObject().ActiveInHierarchy());
}

TEST_F(GameSceneTest, APortraitFirstShownWaitsAFrameAndNeedsAnActiveParent) {
    LoadStage("Stage_Station");
    auto mia = Variant("platform", "platform_start", "mia");
    Publish({mia});
    Avatar& avatar = Portrait("mia");
    // Publishing alone does not make the portrait visible; the decision waits for the frame.
    EXPECT_FALSE(avatar.GetGameObject().ActiveSelf());
    world.Frame();
    // No bubble holds the portrait: it stays hidden and its showing is forgotten.
    EXPECT_FALSE(avatar.GetGameObject().ActiveSelf());
    // The recorded position is dropped along with the showing, so the next update is treated as a
    // first showing again.
    EXPECT_FALSE(scene->RecordedPosition(CharacterId("mia")).has_value());

    // A bubble takes it: the next showing waits for the end of the frame.
    auto& bubble = world.CreateObject("Bubble", uiRoot.object);
    avatar.SetPosition(bubble, false);
    // The earlier showing was forgotten, so taking a parent is not enough: the scene has to be
    // asked again. Even now the portrait is still hidden until the frame ends.
    scene->UpdateCharacterData(*mia);
    EXPECT_FALSE(avatar.GetGameObject().ActiveSelf());
    world.Frame();
    EXPECT_TRUE(avatar.GetGameObject().ActiveSelf());
    EXPECT_EQ(avatar.GetDirection(), Direction::Left);

    // Shown before: at once.
    avatar.Hide();
    // No frame is stepped between this call and the check: a portrait that has been shown once
    // returns immediately when its character speaks, even after Hide.
    data->Speak(*mia);
    EXPECT_TRUE(avatar.GetGameObject().ActiveSelf());
}

TEST_F(GameSceneTest, PortraitsFaceAsTheirPlaceSays) {
    LoadStage("Stage_Station");
    Publish({Variant("platform", "platform_start", "heroine"),
             Variant("platform", "platform_start", "mia")});
    // Read straight after publishing, without a frame: directions follow the recorded places and
    // do not wait for the figures to be drawn.
    EXPECT_EQ(scene->GetAvatarDirection(CharacterId("heroine")), Direction::Right);  // First
    EXPECT_EQ(scene->GetAvatarDirection(CharacterId("mia")), Direction::Left);       // Third
    // The portrait's own direction has to agree with the one the scene reports for its character.
    EXPECT_EQ(Portrait("heroine").Direction(), Direction::Right);
}

TEST_F(GameSceneTest, ThePlayersLookIsWornOnlyByThePortraitOfItsGroup) {
    LoadStage("Stage_Station");
    Avatar& avatar = Portrait("heroine");
    auto look = Look("body_dark", "hair_long", "haircolor_red", "eyes_blue");
    // The same variant serves both halves of the test. Only the group passed with it differs, so
    // the group alone decides whether the look is worn.
    auto variant = Dressed(Variant("platform", "platform_start", "heroine"), look);
    // Another group: the built-in look stays.
    avatar.SetCharacterData(variant, Logic::Data::CharacterGroupId("someone_else"));
    avatar.Customize();
    // Customizing takes effect at the end of a frame, so without this step the unchanged look
    // would prove nothing: it might only be pending.
    world.Frame();
    EXPECT_TRUE(Active(avatar.GetGameObject(), "Body/body_light"));
    EXPECT_FALSE(Active(avatar.GetGameObject(), "Body/body_dark"));
    // Its own group: the look goes on at the end of the frame.
    avatar.SetCharacterData(variant, Logic::Data::CharacterGroupId(avatar.CustomizableGroup()));
    avatar.Customize();
    // Between Customize and the frame the new look is only queued; the body is swapped when the
    // frame runs.
    EXPECT_TRUE(avatar.Combiner()->ReskinPending());
    world.Frame();
    EXPECT_TRUE(Active(avatar.GetGameObject(), "Body/body_dark"));
    EXPECT_FALSE(Active(avatar.GetGameObject(), "Body/body_light"));
}

TEST_F(GameSceneTest, TheHeroinesPortraitCustomizesTheStorysLookGroup) {
    LoadStage("Stage_Station");
    const auto* record = story->Characters().Characters().Find(CharacterId("heroine"));
    ASSERT_NE(record, nullptr);
    // The group is optional in the story's record and is read without a check below, so the test
    // stops here if it is absent.
    ASSERT_TRUE(record->Group().has_value());
    EXPECT_EQ(Portrait("heroine").CustomizableGroup(), record->Group()->Value());
}

TEST_F(GameSceneTest, ASmileShowsOverTheNeutralFace) {
    LoadStage("Stage_Station");
    Avatar& avatar = Portrait("heroine");
    avatar.SetEmotion(Logic::Settings::Emotion::Smile);
    // Two faces are active together: the smile is laid over the neutral face, which stays on. The
    // remaining ones must be off, and the change needs no frame.
    for (const auto& [emotion, object] : avatar.GetEmotionsDictionary()) {
        const bool shown = emotion == Logic::Settings::Emotion::Neutral ||
                           emotion == Logic::Settings::Emotion::Smile;
        EXPECT_EQ(object->ActiveSelf(), shown) << object->Name();
    }
}

// The portrait's background takes the emotion's colour from the UI resources'
// emotion table, whose keys are the emotions' names in lower case.
TEST_F(GameSceneTest, ThePortraitsBackgroundTakesTheEmotionsColour) {
    LoadStage("Stage_Station");
    Avatar& avatar = Portrait("heroine");
    // The expected colour comes from the same table the portrait uses, so the test does not depend
    // on a particular shade.
    const auto smile = services.UIResources().GetEmotionColor(Logic::Data::ColorId("smile"));
    // Cleared after the lookup above, so that a message found later can only come from the
    // portrait's own conversion.
    logged.clear();
    avatar.ConverEmotionToBGColor(Logic::Settings::Emotion::Smile);
    bool found = false;
    // Accepts the colour on any image below the portrait, so the test is not tied to the name or
    // the place of the background object.
    for (auto* image : avatar.GetGameObject().GetComponentsInChildren<Engine::Image>(true)) {
        found = found || image->GetColor() == smile;
    }
    EXPECT_TRUE(found);
    EXPECT_FALSE(Logged("emotion is not found")) << ::testing::PrintToString(logged);
}

TEST_F(GameSceneTest, TheNodesStageAnimationPlaysAndAnEmptyOneChangesNothing) {
    LoadStage("Stage_Carriage");
    auto* animator = scene->GetGameObject().GetComponent<Engine::Animator>();
    ASSERT_NE(animator, nullptr);
    // Uses the default state of the stage's first layer, a name sure to exist there whatever the
    // stage calls it.
    const std::string idle = animator->Controller()->Layers()[0].defaultState;
    data->Animation().SetValue(Logic::Settings::GameAnimation::Create(idle, 0.5f));
    world.Frame();
    auto state = animator->CurrentState(0);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->name, idle);
    // Half is where playback starts, not where it must be: the frame may already have moved it on,
    // so an exact comparison would be wrong.
    EXPECT_GE(state->normalizedTime, 0.5f);
    data->Animation().SetValue(Logic::Settings::GameAnimation::Create("", 0));
    world.Frame();
    // An empty name means no new animation, not a stop: the state started earlier stays current.
    EXPECT_EQ(animator->CurrentState(0)->name, idle);
}

TEST_F(GameSceneTest, TheSpeakerTalksUntilThePhraseStops) {
    LoadStage("Stage_Carriage");
    auto heroine = Variant("platform", "platform_start", "heroine");
    // Set before publishing, so that the mouth layer starts with a state this test can recognize.
    heroine->Animations()->Part("mouth")->value().SetName("Talk");
    Publish({heroine});
    world.Frame();
    EXPECT_EQ(StateOf(Figure("heroine"), "mouth"), "Talk");
    data->StopSpeaking(*heroine);
    world.Frame();
    // When the phrase stops, the mouth layer goes to its "Empty" state and does not stay in
    // "Talk".
    EXPECT_EQ(StateOf(Figure("heroine"), "mouth"), "Empty");
}

TEST_F(GameSceneTest, RegistrationWaitsForSlowTemplatesAndLoadsOnce) {
    // Marked slow before the stage loads, so that both templates, the figure's and the portrait's,
    // are still on their way after the first frame.
    resources->slow = {"Mia", "MiaAvatar"};
    LoadStage("Stage_Station", false);
    auto routine = Register("mia");
    world.Frame();
    EXPECT_FALSE(routine.IsDone());
    // Half a second of world time is enough for the slow templates, so the routine that was
    // waiting after one frame can finish.
    world.RunFor(0.5);
    EXPECT_TRUE(routine.IsDone());
    EXPECT_NO_THROW(scene->Bind(CharacterId("mia")));
    EXPECT_NE(scene->GetAvatar(CharacterId("mia")), nullptr);
    EXPECT_FALSE(scene->Bind(CharacterId("mia")).GetGameObject().ActiveSelf())
        << "registered characters start hidden";
    // Counting the requests shows that registering a character a second time asks for no template
    // again.
    const auto loads = resources->requested.size();
    Register("mia");
    world.Frame();
    EXPECT_EQ(resources->requested.size(), loads);
}

TEST_F(GameSceneTest, DestroyingTheStageDestroysItsCharactersAndPortraits) {
    LoadStage("Stage_Station");
    // Handles are kept because references would dangle once the objects are destroyed. A handle
    // can still be asked, and reads as false when its object is gone.
    auto figure = Figure("heroine").GetGameObject().GetHandle();
    auto portrait = Portrait("heroine").GetGameObject().GetHandle();
    scene->GetGameObject().Destroy();
    world.Frame();
    world.Frame();
    EXPECT_FALSE(figure);
    EXPECT_FALSE(portrait);
}

// The scene initializer finds the stage's game scene as its own interface and the
// story playback reaches the same component as its stage.
TEST_F(GameSceneTest, TheSceneInitializerAndThePlaybackFindTheSameGameScene) {
    LoadStage("Stage_City", false);
    // Looks the component up by the interface the initializer uses, not by its concrete type.
    auto* found = scene->GetGameObject().GetComponent<Resources::IGameScene>();
    ASSERT_NE(found, nullptr);
    // The cast goes sideways, from one interface to the other within the same object, and succeeds
    // only if the component implements both. Comparing with scene proves that it is the very same
    // game scene.
    EXPECT_EQ(dynamic_cast<Gameplay::Entity::IGameScene*>(found), scene);
    EXPECT_EQ(scene->CharactersContainers().size(), 12u) << "twelve places on every stage";
}

}  // namespace
}  // namespace StageTest
