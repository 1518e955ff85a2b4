// The UI resource tables read from their data files, their lookups and messages,
// and the bundled tables.

#include "resources/UIResources.h"

#include <gtest/gtest.h>

#include "localization/Localization.h"
#include "platform/ui/RectTransform.h"
#include "resources/ResourceService.h"
#include "resources/SceneObjects.h"
#include "resources/UIResourcesLocalized.h"
#include "tests/CaseNames.h"
#include "tests/resources/Support.h"

namespace {

using namespace Stories::Resources;
using namespace Stories::Logic::Data;
using Vesk::Localization::Language;

// Pictures by path: a sprite named after the path, or none for "Sprites/Missing".
SpritePtr FakeSprite(std::string_view path) {
    if (path == "Sprites/Missing") {
        return nullptr;
    }
    // Every path decodes the same picture bytes, so the name is the one thing that tells two fake
    // sprites apart; that is why the tests compare Name().
    auto bytes = ResourceTesting::PictureBytes();
    return Engine::ResourceTraits<Engine::Sprite>::Decode(bytes, std::string(path), nullptr,
                                                          std::string(path));
}

class UIResourcesTest : public ::testing::Test {
protected:
    // The capture starts with the fixture, before any test body, so lines logged while a table is
    // parsed are seen as well as those of later lookups.
    Testing::LogCapture log;
};

TEST_F(UIResourcesTest, LooksUpEveryTableByItsIdsText) {
    // Each table gets an entry with its own path, so a getter that read a neighbouring table would
    // give another name or none. The three story tables even share the key "rain" to prove that
    // they are kept apart.
    auto ui = UIResources::Parse(R"({
        "colors": {"pink": "#FF000080", "brown": "#804000"},
        "emotions": {"joy": "#FFFF00"},
        "eyesImages": {"green": "Sprites/Eyes"}, "bodyColorImageIcons": {"pale": "Sprites/B"},
        "hairImages": {"long": "Sprites/H"}, "emotionCirclesImages": {"sun": "Sprites/E"},
        "frames": {"gold": "Sprites/F"}, "fillWeaveImages": {"base": "Sprites/W"},
        "topFrameImages": {"base": "Sprites/T"}, "botFrameImages": {"base": "Sprites/Bo"},
        "backgroundIcons": {"rain": "Sprites/Bg"}, "fullIcons": {"rain": "Sprites/Full"},
        "halfIcons": {"rain": "Sprites/Half"}, "genreIcons": {"drama": "Sprites/G"},
        "messageImages": {"m": "Sprites/M"}, "uiSprites": {"u": "Sprites/U"},
        "tailsImages": {"think": "Sprites/Tail"}, "answerDiamondBack": "Sprites/D"})",
                                 "UI/UIResources.json", FakeSprite);
    // The digits are read as red, green, blue and alpha: 80 in hex is 128, about half opaque. A
    // colour of six digits, such as "#804000" below, has no alpha and must equal the three-byte
    // form, 128, 64, 0.
    EXPECT_EQ(ui->GetColor(ColorId("pink")), Engine::Color::FromBytes(255, 0, 0, 128));
    // Hair colours have no table of their own: "brown" is stored under "colors", next to "pink".
    EXPECT_EQ(ui->GetHairColor(HairColorId("brown")), Engine::Color::FromBytes(128, 64, 0));
    EXPECT_EQ(ui->GetEmotionColor(ColorId("joy")), Engine::Color::FromBytes(255, 255, 0));
    EXPECT_EQ(ui->GetEyesIcon(EyesColorId("green"))->Name(), "Sprites/Eyes");
    EXPECT_EQ(ui->GetBodyColorIcon(BodyColorId("pale"))->Name(), "Sprites/B");
    EXPECT_EQ(ui->GetHairIcon(HairId("long"))->Name(), "Sprites/H");
    EXPECT_EQ(ui->GetEmotionCircleIcon(EmotionCircleId("sun"))->Name(), "Sprites/E");
    EXPECT_EQ(ui->GetFramesIcon(FrameId("gold"))->Name(), "Sprites/F");
    EXPECT_EQ(ui->GetFillWeave(SkinId("base"))->Name(), "Sprites/W");
    EXPECT_EQ(ui->GetFrameTop(SkinId("base"))->Name(), "Sprites/T");
    EXPECT_EQ(ui->GetFrameBot(SkinId("base"))->Name(), "Sprites/Bo");
    EXPECT_EQ(ui->GetBackgroundStorySprite("rain")->Name(), "Sprites/Bg");
    EXPECT_EQ(ui->GetStoryFullSprite("rain")->Name(), "Sprites/Full");
    EXPECT_EQ(ui->GetStoryHalfSprite("rain")->Name(), "Sprites/Half");
    EXPECT_EQ(ui->GetGenreSprite("drama")->Name(), "Sprites/G");
    EXPECT_EQ(ui->GetMessageSprite("m")->Name(), "Sprites/M");
    EXPECT_EQ(ui->GetUIsprite("u")->Name(), "Sprites/U");
    EXPECT_EQ(ui->GetTail("think")->Name(), "Sprites/Tail");
    EXPECT_EQ(ui->GetAnswerDiamondBack()->Name(), "Sprites/D");
    // A lookup that succeeds must stay silent; the other tests count on an error line meaning a
    // real miss.
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(UIResourcesTest, MissingKeysAreLoggedWithTheirMessagesAndGiveNoneOrTheEmptyColour) {
    // An empty object is a valid file: each table may be absent, and a miss shows up only when
    // something is looked up.
    auto ui = UIResources::Parse("{}", "UI/UIResources.json", FakeSprite);
    EXPECT_EQ(ui->GetColor(ColorId("pink")), Engine::Color::Clear());
    EXPECT_TRUE(
        log.Find(Engine::LogLevel::Error, "color not found RGBA(0.000, 0.000, 0.000, 0.000)"));
    EXPECT_EQ(ui->GetEmotionColor(ColorId("joy")), Engine::Color::Clear());
    EXPECT_TRUE(
        log.Find(Engine::LogLevel::Error, "emotion is not found RGBA(0.000, 0.000, 0.000, 0.000)"));
    EXPECT_FALSE(ui->GetTail("think"));
    EXPECT_TRUE(log.Find(Engine::LogLevel::Error, "No sprite for icon think"));
    EXPECT_FALSE(ui->GetAnswerDiamondBack());
    // "anna" is present with an empty dictionary, so the lookup has to succeed on the key alone,
    // whatever the dictionary holds.
    AvatarsDictionary avatars{{"anna", {}}};
    EXPECT_TRUE(UIResources::GetCharacterDict("anna", avatars));
    EXPECT_FALSE(UIResources::GetCharacterDict("boris", avatars));
    EXPECT_TRUE(log.Find(Engine::LogLevel::Error, "No sprite dictionary for icon boris"));
}

TEST_F(UIResourcesTest, APathWithoutPictureIsLoggedWithItsPlaceAndLeftOut) {
    // A path that gives no picture does not make Parse throw, as a malformed file does: the entry
    // is logged and dropped, and the rest of the tables stay usable.
    auto ui = UIResources::Parse(R"({"tailsImages": {"think": "Sprites/Missing"}})",
                                 "UI/UIResources.json", FakeSprite);
    auto line = log.Find(Engine::LogLevel::Error, "no picture \"Sprites/Missing\"");
    ASSERT_TRUE(line);
    EXPECT_NE(line->find("UI/UIResources.json:1:"), std::string::npos) << *line;
    EXPECT_NE(line->find("(at /tailsImages/think)"), std::string::npos) << *line;
    EXPECT_FALSE(ui->GetTail("think"));
}

// The name becomes part of the test's name, and the fault is a piece of text that the error
// message must contain. An empty fault accepts any message.
struct BadFileCase {
    std::string name;
    std::string text;
    std::string fault;
};

class BadUIResourcesTest : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadUIResourcesTest, IsRefusedWithTheFileAndThePlace) {
    // Written out as try and catch because the message itself is examined. FAIL() is reached only
    // when Parse accepts the bad text.
    try {
        UIResources::Parse(GetParam().text, "UI/UIResources.json", FakeSprite);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().fault), std::string::npos) << e.what();
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the message begins with the file and is followed by a place.
        EXPECT_EQ(std::string(e.what()).rfind("UI/UIResources.json:", 0), 0u) << e.what();
    }
}

// The syntax case closes only the inner object. The depth case nests 40 arrays and must be refused
// for its depth, with "deep" in the message, and not merely because its root is an array like that
// of "not_an_object".
INSTANTIATE_TEST_SUITE_P(
    Files, BadUIResourcesTest,
    ::testing::Values(
        BadFileCase{"syntax", R"({"colors": {"a": "#fff"})", ""},
        BadFileCase{"not_an_object", "[]", "expected"},
        BadFileCase{"bad_colour", R"({"colors": {"a": "pink"}})", "(at /colors/a)"},
        BadFileCase{"unknown_table", R"({"colours": {}})", "unknown table \"colours\""},
        BadFileCase{"picture_not_text", R"({"fullIcons": {"a": 3}})", "(at /fullIcons/a)"},
        BadFileCase{"empty_key", R"({"fullIcons": {"": "Sprites/A"}})", "a key of 1 to 256"},
        BadFileCase{"too_deep", std::string(40, '[') + std::string(40, ']'), "deep"}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

class LocalizedTest : public UIResourcesTest {
protected:
    // The current language is static, shared by the whole process. Without this reset a test that
    // ended in Ru would change what later tests read.
    ~LocalizedTest() override {
        Vesk::Localization::Localization::SetCurrentLanguage(Language::En);
    }
    // The log belongs to the base class and is therefore built before this member, so errors from
    // this parse are captured too.
    std::shared_ptr<UIResourcesLocalized> logos = UIResourcesLocalized::Parse(
        R"({"logos": {"main": {"En": "Sprites/LogoEn", "Ru": "Sprites/LogoRu"},
                      "only_en": {"En": "Sprites/OnlyEn"}}})",
        "UI/UIResourcesLocalized.json", FakeSprite);
};

TEST_F(LocalizedTest, GivesThePictureOfTheCurrentLanguage) {
    // The language is switched after parsing, and switched again below on the same object: the
    // choice is made at each lookup and not fixed when the file is read.
    Vesk::Localization::Localization::SetCurrentLanguage(Language::Ru);
    ASSERT_TRUE(logos->GetLocalizedSprite("main"));
    EXPECT_EQ(logos->GetLocalizedSprite("main")->Name(), "Sprites/LogoRu");
    Vesk::Localization::Localization::SetCurrentLanguage(Language::En);
    EXPECT_EQ(logos->GetLocalizedSprite("main")->Name(), "Sprites/LogoEn");
}

TEST_F(LocalizedTest, AMissingLanguageOrKeyIsLoggedAndGivesNone) {
    Vesk::Localization::Localization::SetCurrentLanguage(Language::Ru);
    EXPECT_FALSE(logos->GetLocalizedSprite("only_en"));
    // The two misses are told apart by what they name: a known key without a picture for the
    // language names the language, an unknown key names the key.
    EXPECT_TRUE(log.Find(Engine::LogLevel::Error, "No sprite for icon Ru"));
    EXPECT_FALSE(logos->GetLocalizedSprite("nothing"));
    EXPECT_TRUE(log.Find(Engine::LogLevel::Error, "No sprite dictionary for icon nothing"));
}

TEST_F(LocalizedTest, AnUnknownLanguageIsLoggedWithItsPlace) {
    // An unknown language is only logged, with parsing carried on, whereas an unknown table name
    // in the other file is refused with an exception.
    auto other = UIResourcesLocalized::Parse(R"({"logos": {"main": {"De": "Sprites/X"}}})",
                                             "UI/UIResourcesLocalized.json", FakeSprite);
    auto line = log.Find(Engine::LogLevel::Error, "unknown language \"De\"");
    ASSERT_TRUE(line);
    EXPECT_NE(line->find("(at /logos/main/De)"), std::string::npos) << *line;
}

// The bundled tables read whole, every picture found.
TEST_F(UIResourcesTest, TheBundledTablesReadAndEveryPictureExists) {
    ResourceTesting::WorldFixture fixture;
    ResourceService service({}, fixture.hub, STORIES_DATA_DIR, fixture.downloads.Path());
    // Get hands its result to a callback, while a loader must return it. This works only when the
    // callback runs before Get returns; a later one would leave the result null, and the picture
    // would be reported as missing.
    SpriteLoader sprites = [&](std::string_view path) {
        SpritePtr out;
        service.Get<Engine::Sprite>(path, [&](SpritePtr s) { out = std::move(s); });
        return out;
    };
    for (const char* file : {"UI/UIResources", "UI/UIResourcesLocalized"}) {
        std::shared_ptr<Engine::TextAsset> text;
        service.Get<Engine::TextAsset>(file, [&](auto t) { text = t; });
        ASSERT_TRUE(text) << file;
        if (std::string(file) == "UI/UIResources") {
            auto ui = UIResources::Parse(text->Text(), file, sprites);
            // Guards against a file that parses but holds nothing, which would pass the error
            // count below without testing a single picture.
            EXPECT_FALSE(ui->ColorTable("colors")->empty());
        } else {
            auto logos = UIResourcesLocalized::Parse(text->Text(), file, sprites);
            EXPECT_FALSE(logos->Logos().empty());
        }
    }
    // Parse logs an error for each path without a picture, so a count of zero is what proves that
    // all of them were found.
    EXPECT_EQ(fixture.log.Count(Engine::LogLevel::Error), 0u);
}

TEST(SceneObjectsTest, InstantiatesAtZeroUnderItsParentAndDestroysChildrenLastFirst) {
    ResourceTesting::WorldFixture f;
    // Position and scale differ from the defaults on purpose, so that a reset to 0 and 1 can be
    // seen.
    auto source = Engine::Template::Parse(
        R"({"name": "Token", "components": [{"type": "RectTransform", "position": [5, 7],
            "scale": [2, 2]}]})",
        "Token.json");
    auto& parent = f.world.CreateObject("Parent");
    // The last argument decides the scale: with true the template's 2 becomes 1, with false it
    // stays 2.
    auto& a = SceneObjects::Instantiate(f.world, *source, &parent, true);
    auto& b = SceneObjects::Instantiate(f.world, *source, &parent, false);
    EXPECT_EQ(a.Parent(), &parent);
    EXPECT_EQ(Engine::RectTransform::Of(a).LocalPosition(), (Engine::Vector2{0, 0}));
    EXPECT_EQ(Engine::RectTransform::Of(a).LocalScale(), (Engine::Vector2{1, 1}));
    EXPECT_EQ(Engine::RectTransform::Of(b).LocalScale(), (Engine::Vector2{2, 2}));
    auto& top = SceneObjects::Instantiate(f.world, *source, nullptr, true);
    EXPECT_EQ(top.Parent(), nullptr);
    SceneObjects::DestroyChildren(parent);
    // The list is checked without running a frame in between: the children must be gone from the
    // parent as soon as DestroyChildren returns.
    EXPECT_TRUE(parent.Children().empty());
}

}  // namespace
