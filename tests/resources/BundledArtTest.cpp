// The bundled story's art fits its story: every look item of the catalogue has
// its pictures and its objects in the heroine's templates, every emotion a
// character shows has an object in its avatar, and every animation a node plays
// on a character is a state of that character's stage animator.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Files.h"
#include "platform/core/JsonValue.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Template.h"
#include "resources/UIResources.h"
#include "resources/UIResourcesLocalized.h"
#include "tests/CaseNames.h"

namespace {

// Reads the story, the templates, the UI tables and the manifest from the data folder and checks
// that a name used in one of them exists in another. Two groups of tests take their cases from
// functions that read this data before any test runs and answer with an empty list when reading
// throws. Helpers return null or report a failure for a missing piece, so that one run can list
// many gaps. Where a lookup is used directly after Find, the key is expected to be in the data.
const std::filesystem::path kData = STORIES_DATA_DIR;

// The bundled story; raises when it is not there (the cases are listed from it
// before any test runs, so a missing story shows as a suite without cases).
Engine::JsonValue Story() {
    auto text = Engine::ReadFile(kData / "Stories" / "stories.json");
    if (!text) {
        throw std::runtime_error("the bundled story is missing");
    }
    Engine::JsonValue all = Engine::JsonValue::Parse(*text, "stories.json");
    const Engine::JsonValue* stories = all.Find("stories");
    const Engine::JsonValue* story = stories ? stories->Find("last_train") : nullptr;
    if (!story) {
        throw std::runtime_error("the bundled data has no story last_train");
    }
    // Returned by value, because story points into all, which ends with this function.
    return *story;
}

// A template that cannot be read is reported here with its path, but the test goes on, so callers
// assert the pointer before they use it.
std::shared_ptr<Engine::Template> Load(const std::string& path) {
    auto t = Engine::Resources::Read<Engine::Template>(kData, path);
    EXPECT_TRUE(t) << path;
    return t;
}

// The object at "A/B/C" below the template's root, or null.
const Engine::TemplateNode* Find(const Engine::TemplateNode& root, const std::string& path) {
    // Goes down one level for each name in the path. The result points into the template, so it
    // can be used only while that template lives.
    const Engine::TemplateNode* at = &root;
    std::size_t start = 0;
    // With <=, a path that is empty or ends in a slash still gives one last, empty name, which
    // then has to match a child.
    while (at && start <= path.size()) {
        std::size_t end = path.find('/', start);
        // For "Body/x" the first turn finds the slash at 4 and takes the 4 characters from 0,
        // "Body". The next turn starts at 5, finds no slash and takes the rest, "x".
        std::string name =
            path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const Engine::TemplateNode* next = nullptr;
        // The loop does not stop at a match, so among children of the same name the last one
        // counts.
        for (const auto& child : at->children) {
            if (child.name == name) {
                next = &child;
            }
        }
        // A name without a match makes this null, which ends the loop and becomes the answer.
        at = next;
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return at;
}

bool HasSprite(const std::string& path) {
    return Engine::Resources::Read<Engine::Sprite>(kData, path) != nullptr;
}

// Gives the skin of each item of one kind, with repeats kept. The kind and the skin of each of its
// items must be in the story.
std::vector<std::string> Skins(const Engine::JsonValue& story, const char* kind) {
    std::vector<std::string> out;
    for (const auto& [id, item] : story.Find("player")->Find("look")->Find(kind)->Members()) {
        out.push_back(item.Find("skin")->AsString());
    }
    return out;
}

TEST(BundledArtTest, EveryLookItemOfTheHeroineHasItsObjectsAndPictures) {
    Engine::JsonValue story = Story();
    auto avatar = Load("Characters/HeroineAvatar");
    auto stage = Load("Characters/Heroine");
    ASSERT_TRUE(avatar && stage);
    for (const auto& skin : Skins(story, "bodyColors")) {
        // The two templates nest differently: the avatar has its body at the root, the stage
        // character has it under Figure.
        EXPECT_TRUE(Find(avatar->Root(), "Body/" + skin)) << skin;
        EXPECT_TRUE(Find(stage->Root(), "Figure/Body/" + skin)) << skin;
        // The lids also vary with the body colour, so each skin needs its own.
        EXPECT_TRUE(Find(stage->Root(), "Figure/Lids/" + skin)) << skin;
        // The features of every emotion are drawn on this skin.
        for (const auto& emotion : Find(avatar->Root(), "Emotions")->children) {
            EXPECT_TRUE(Find(emotion, "Brows/" + skin)) << emotion.name << " " << skin;
            EXPECT_TRUE(Find(emotion, "Mouth/" + skin)) << emotion.name << " " << skin;
        }
    }
    for (const auto& skin : Skins(story, "eyeColors")) {
        EXPECT_TRUE(Find(avatar->Root(), "Eyes/" + skin)) << skin;
        EXPECT_TRUE(Find(stage->Root(), "Figure/Eyes/" + skin)) << skin;
    }
    // Each hair style in each hair colour offered with it.
    const auto& look = *story.Find("player")->Find("look");
    // This table maps a hair to the ids of the colours offered with it, so a pair that is not
    // offered needs no picture. Ids are turned into skins through two more tables, and the skins
    // are joined with a dash: "a" and "b" give the picture "a-b".
    for (const auto& [hair, colours] : look.Find("hairColorsRefs")->Members()) {
        std::string hairSkin = look.Find("hairs")->Find(hair)->Find("skin")->AsString();
        for (const auto& colour : colours.Items()) {
            std::string colourSkin =
                look.Find("hairColors")->Find(colour.AsString())->Find("skin")->AsString();
            EXPECT_TRUE(HasSprite("Sprites/Characters/Heroine/Hair/" + hairSkin + "-" + colourSkin))
                << hairSkin << " " << colourSkin;
        }
    }
    for (const auto& skin : Skins(story, "emotionCircle")) {
        EXPECT_TRUE(HasSprite("Sprites/Characters/Avatar/" + skin)) << skin;
    }
    for (const auto& skin : Skins(story, "frames")) {
        // A frame is two pictures that share the skin as the start of their name, unlike the
        // circle above, which is one.
        EXPECT_TRUE(HasSprite("Sprites/Characters/Avatar/" + skin + "_top")) << skin;
        EXPECT_TRUE(HasSprite("Sprites/Characters/Avatar/" + skin + "_bottom")) << skin;
    }
}

// The avatar takes its emotion circle and frames, and the customization screen
// its item pictures, from the UI resources, by the catalogue's ids and skins.
TEST(BundledArtTest, TheUIResourcesHoldThePicturesOfEveryLookItem) {
    using namespace Stories::Logic::Data;
    Engine::JsonValue story = Story();
    auto text = Engine::ReadFile(kData / "UI" / "UIResources.json");
    ASSERT_TRUE(text);
    // The loader looks for pictures in the bundled data folder, so the table is checked against
    // the same files as the templates.
    auto ui = Stories::Resources::UIResources::Parse(
        *text, "UI/UIResources",
        [](std::string_view path) { return Engine::Resources::Read<Engine::Sprite>(kData, path); });
    const auto& look = *story.Find("player")->Find("look");
    // Returns the members by value, and the loops below keep that value alive until they end.
    auto items = [&](const char* kind) { return look.Find(kind)->Members(); };
    for (const auto& [id, item] : items("emotionCircle")) {
        // Two kinds of key are in use: the pictures on the avatar go by the item's skin, the icons
        // by its id. An item needs an entry under both.
        EXPECT_TRUE(ui->GetFillWeave(SkinId(item.Find("skin")->AsString()))) << id;
        EXPECT_TRUE(ui->GetEmotionCircleIcon(EmotionCircleId(id))) << id;
    }
    for (const auto& [id, item] : items("frames")) {
        EXPECT_TRUE(ui->GetFrameTop(SkinId(item.Find("skin")->AsString()))) << id;
        EXPECT_TRUE(ui->GetFrameBot(SkinId(item.Find("skin")->AsString()))) << id;
        EXPECT_TRUE(ui->GetFramesIcon(FrameId(id))) << id;
    }
    for (const auto& [id, item] : items("bodyColors")) {
        EXPECT_TRUE(ui->GetBodyColorIcon(BodyColorId(id))) << id;
    }
    for (const auto& [id, item] : items("hairs")) {
        EXPECT_TRUE(ui->GetHairIcon(HairId(id))) << id;
    }
    for (const auto& [id, item] : items("eyeColors")) {
        EXPECT_TRUE(ui->GetEyesIcon(EyesColorId(id))) << id;
    }
}

// The story info screen shows the story's cover, its half picture and its
// backdrop by the story's icon; the loading screen, the thank-you screen and the
// game's other places show the logo in each language, the logos with words in
// that language's own picture.
TEST(BundledArtTest, TheStoryCardAndTheLogosHaveTheirPictures) {
    Engine::JsonValue story = Story();
    auto loader = [](std::string_view path) {
        return Engine::Resources::Read<Engine::Sprite>(kData, path);
    };
    auto text = Engine::ReadFile(kData / "UI" / "UIResources.json");
    ASSERT_TRUE(text);
    auto ui = Stories::Resources::UIResources::Parse(*text, "UI/UIResources", loader);
    // This one string is the key of all three pictures, each of which is looked up by a different
    // getter.
    std::string icon = story.Find("storydata")->Find("icon")->AsString();
    EXPECT_TRUE(ui->GetStoryFullSprite(icon)) << icon;
    EXPECT_TRUE(ui->GetStoryHalfSprite(icon)) << icon;
    EXPECT_TRUE(ui->GetBackgroundStorySprite(icon)) << icon;

    auto localized = Engine::ReadFile(kData / "UI" / "UIResourcesLocalized.json");
    ASSERT_TRUE(localized);
    auto logos = Stories::Resources::UIResourcesLocalized::Parse(*localized,
                                                                 "UI/UIResourcesLocalized", loader);
    using Vesk::Localization::Language;
    for (const char* key : {"halcyra_logo", "logo_main", "logo_thanks"}) {
        auto found = logos->Logos().find(key);
        // Stops the whole test, since the loop below reads through this iterator.
        ASSERT_NE(found, logos->Logos().end()) << key;
        for (auto language : {Language::En, Language::Ru}) {
            auto picture = found->second.find(language);
            // The language must have an entry and that entry must hold a picture; the first half
            // also guards the read in the second.
            EXPECT_TRUE(picture != found->second.end() && picture->second)
                << key << " " << Stories::Resources::LanguageName(language);
        }
    }
    // The third logo is left out here, as it need not have a different picture in each language.
    for (const char* key : {"logo_main", "logo_thanks"}) {
        const auto& pictures = logos->Logos().find(key)->second;
        // Checked first because at() throws for a language that is not there.
        ASSERT_TRUE(pictures.count(Language::En) && pictures.count(Language::Ru)) << key;
        const auto& en = pictures.at(Language::En);
        const auto& ru = pictures.at(Language::Ru);
        ASSERT_TRUE(en && ru) << key;
        EXPECT_NE(en->Name(), ru->Name()) << key << ": its words are in each language";
        EXPECT_EQ(en->Name().find("Sparkle"), std::string::npos) << key << " is the game's logo";
    }
}

// What the story asks of one character: the emotions of its phrases and the
// animation of each part at every node it stands in.
struct CharacterUse {
    std::string id;
    std::string resource;
    std::string avatar;
    // A set, so an emotion shown in many phrases is checked once.
    std::set<std::string> emotions;
    std::map<std::string, std::set<std::string>> animations;  // part -> names
};

// GoogleTest finds this function through the type of its argument and uses it to print the
// parameter of a case, so a failure shows the character's id and not the raw bytes of the struct.
void PrintTo(const CharacterUse& use, std::ostream* os) {
    *os << use.id;
}

// Adds to what the map already holds, so one map can gather the defaults of each scene and the
// characters of each node. A character without "animations" is passed over. An id that the cast
// did not list gets a new entry here, whose id, resource and avatar stay empty.
void CollectAnimations(const Engine::JsonValue& characters,
                       std::map<std::string, CharacterUse>& uses) {
    for (const auto& [id, variant] : characters.Members()) {
        if (const auto* animations = variant.Find("animations")) {
            for (const auto& [part, parameters] : animations->Members()) {
                uses[id].animations[part].insert(parameters.Find("name")->AsString());
            }
        }
    }
}

// Fills one map by character id: first the cast with its resource and avatar names, then the
// animations and emotions found in each scene. The try block spans the whole body, so an exception
// at any point leads to the handler at the end and no half-filled list is returned.
std::vector<CharacterUse> Uses() try {
    Engine::JsonValue story = Story();
    std::map<std::string, CharacterUse> uses;
    for (const auto& [id, data] : story.Find("characters")->Find("characters")->Members()) {
        uses[id].id = id;
        uses[id].resource = data.Find("resource")->AsString();
        uses[id].avatar = data.Find("avatar")->AsString();
    }
    for (const auto& [sceneId, scene] :
         story.Find("story")->Find("story")->Find("scenes")->Members()) {
        if (const auto* defaults = scene.Find("default_characters")) {
            CollectAnimations(*defaults, uses);
        }
        for (const auto& node : scene.Find("nodes")->Items()) {
            if (const auto* characters = node.Find("characters")) {
                CollectAnimations(*characters, uses);
            }
            const auto* action = node.Find("action");
            for (const char* kind : {"dialog", "choices"}) {
                // A node may have no action, and an action may lack either kind, so both cases end
                // in null and are skipped.
                const auto* said = action ? action->Find(kind) : nullptr;
                if (!said) {
                    continue;
                }
                for (const auto& [phrase, emotion] : said->Find("phrase")->Members()) {
                    // The emotion goes to the character who speaks, who need not be among the
                    // characters this node places.
                    uses[said->Find("character")->AsString()].emotions.insert(emotion.AsString());
                }
            }
        }
    }
    std::vector<CharacterUse> out;
    // The map is ordered by id, so the cases keep the same order and index as long as the cast
    // does not change.
    for (auto& [id, use] : uses) {
        out.push_back(use);
    }
    return out;
} catch (const std::exception&) {
    // An empty list gives a suite without cases instead of an exception outside any test.
    return {};
}

class CharacterArtTest : public ::testing::TestWithParam<CharacterUse> {};

TEST_P(CharacterArtTest, EveryEmotionOfItsPhrasesHasAnAvatarObject) {
    auto avatar = Load("Characters/" + GetParam().avatar);
    ASSERT_TRUE(avatar);
    // Neutral is the base the avatar always shows.
    EXPECT_TRUE(Find(avatar->Root(), "Emotions/Neutral"));
    for (const auto& emotion : GetParam().emotions) {
        EXPECT_TRUE(Find(avatar->Root(), "Emotions/" + emotion)) << emotion;
    }
}

TEST_P(CharacterArtTest, EveryAnimationItPlaysIsAStateOfItsPart) {
    auto stage = Load("Characters/" + GetParam().resource);
    ASSERT_TRUE(stage);
    const Engine::JsonValue* controller = nullptr;
    // Only components on the root object are looked at. If there is no Animator, or it has no
    // controller, the pointer stays null and the assertion after the loop stops the test.
    for (const auto& c : stage->Root().components) {
        if (c.type == "Animator") {
            controller = c.settings->Find("controller");
        }
    }
    ASSERT_TRUE(controller && controller->IsObject());
    // Maps the name of each layer to the names of its states. The story's animation parts are
    // looked up under the same names.
    std::map<std::string, std::set<std::string>> states;
    for (const auto& layer : controller->Find("layers")->Items()) {
        for (const auto& state : layer.Find("states")->Items()) {
            states[layer.Find("name")->AsString()].insert(state.Find("name")->AsString());
        }
    }
    // Without this, a character with no animations at all would pass, as the loop below would have
    // nothing to check.
    ASSERT_FALSE(GetParam().animations.empty());
    for (const auto& [part, names] : GetParam().animations) {
        // Comes before states[part], which would otherwise add an empty layer and report each name
        // as missing instead of the layer itself.
        ASSERT_TRUE(states.count(part)) << "no layer " << part;
        for (const auto& name : names) {
            EXPECT_TRUE(states[part].count(name)) << part << " " << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cast, CharacterArtTest, ::testing::ValuesIn(Uses()), [](const auto& info) {
    return TestCases::Name(info.index, info.param.id);
});

// Every character the resource manifest offers, whether or not a story places it
// yet: each picture its template names is in the bundled data, and a stage
// character plays each of the six animation parts on a layer of its own.
std::vector<std::string> ManifestCharacters() try {
    auto text = Engine::ReadFile(kData / "Resources" / "manifest.json");
    // A missing file is handled here without an exception; text that fails to parse goes to the
    // handler at the end. Both give an empty list.
    if (!text) {
        return {};
    }
    Engine::JsonValue manifest = Engine::JsonValue::Parse(*text, "manifest.json");
    std::vector<std::string> out;
    for (const auto& entry : manifest.Items()) {
        // The manifest also lists entries under other container paths; only those of the
        // characters become cases.
        if (entry.Find("ContainerPath")->AsString() == "Characters") {
            out.push_back(entry.Find("ResourceName")->AsString());
        }
    }
    return out;
} catch (const std::exception&) {
    return {};
}

// Visits a node before its children and appends to the same list throughout. Each sprite is stored
// with the path of its node, so a failure can name the place. A setting that is absent or is not a
// string is skipped, as it names no picture.
void CollectSprites(const Engine::TemplateNode& node,
                    std::vector<std::pair<std::string, std::string>>& out) {
    for (const auto& c : node.components) {
        if (const auto* sprite = c.settings->Find("sprite"); sprite && sprite->IsString()) {
            out.emplace_back(node.Path(), sprite->AsString());
        }
    }
    for (const auto& child : node.children) {
        CollectSprites(child, out);
    }
}

class ManifestCharacterTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ManifestCharacterTest, EveryPictureItNamesIsBundled) {
    auto t = Load("Characters/" + GetParam());
    ASSERT_TRUE(t);
    std::vector<std::pair<std::string, std::string>> sprites;
    CollectSprites(t->Root(), sprites);
    // An empty list would let the loop below pass without having checked a single picture.
    EXPECT_FALSE(sprites.empty());
    for (const auto& [where, sprite] : sprites) {
        EXPECT_TRUE(HasSprite(sprite)) << where << ": " << sprite;
    }
}

TEST_P(ManifestCharacterTest, AStageCharacterHasTheSixAnimationParts) {
    auto t = Load("Characters/" + GetParam());
    ASSERT_TRUE(t);
    const Engine::JsonValue* controller = nullptr;
    for (const auto& c : t->Root().components) {
        if (c.type == "Animator") {
            controller = c.settings->Find("controller");
        }
    }
    // The end of the name decides which rule applies: a portrait must have no controller and is
    // finished here, while any other character goes on to the layer checks.
    if (GetParam().ends_with("Avatar")) {
        EXPECT_FALSE(controller) << "a portrait does not animate";
        return;
    }
    ASSERT_TRUE(controller && controller->IsObject());
    std::set<std::string> layers;
    for (const auto& layer : controller->Find("layers")->Items()) {
        // Started afresh for each layer, so a default state that exists only in another layer does
        // not count.
        std::set<std::string> states;
        for (const auto& state : layer.Find("states")->Items()) {
            states.insert(state.Find("name")->AsString());
        }
        EXPECT_TRUE(states.count(layer.Find("defaultState")->AsString()))
            << layer.Find("name")->AsString();
        layers.insert(layer.Find("name")->AsString());
    }
    // The sets must be equal: a missing layer fails and so does a seventh one, while the order of
    // the layers in the file does not matter.
    EXPECT_EQ(layers, (std::set<std::string>{"lids", "eyes", "mouth", "pose", "mouth_emotion",
                                             "eyes_emotion"}));
}

INSTANTIATE_TEST_SUITE_P(Manifest, ManifestCharacterTest, ::testing::ValuesIn(ManifestCharacters()),
                         [](const auto& info) { return TestCases::Name(info.index, info.param); });

}  // namespace
