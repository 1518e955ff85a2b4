// Template labels that name their locale key: the run's language, a language
// installed later, a key no file has, and templates that name no key or no label.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "localization/LocaleString.h"
#include "localization/game/LocaleFiles.h"
#include "localization/game/LocalizedText.h"
#include "localization/game/StaticLocalizer.h"
#include "platform/core/Files.h"
#include "platform/core/JsonValue.h"
#include "platform/core/World.h"
#include "platform/ui/Template.h"
#include "platform/ui/Text.h"

namespace {

namespace fs = std::filesystem;
using Stories::Localization::LocalizedText;
using Vesk::Localization::LocaleStringBase;

// A file that cannot be read fails the assertion, which returns only from this helper: the calling
// test carries on with whatever table was there before.
void Install(const std::string& file) {
    auto text = Engine::ReadFile(fs::path(STORIES_DATA_DIR) / "Locales" / file);
    ASSERT_TRUE(text) << file;
    // Passing `true` replaces the current table instead of merging into it, so no text of the
    // previous language lingers under a key both files hold.
    LocaleStringBase::UpdateTranslations(
        Stories::Localization::ReadLocaleFile(*text, "Locales/" + file), true);
}

// Prompt lists its LocalizedText before its Text and Missing lists it after, so both component
// orders are covered. Hidden starts inactive, so it keeps its authored text until a test activates
// it.
constexpr const char* kWindow = R"({
 "name": "Window",
 "components": [{"type": "RectTransform"}],
 "children": [
  {"name": "Prompt", "components": [{"type": "RectTransform"},
    {"type": "LocalizedText", "key": "tap_to_continue"},
    {"type": "Text", "text": "as authored"}]},
  {"name": "Missing", "components": [{"type": "RectTransform"},
    {"type": "Text", "text": "as authored"}, {"type": "LocalizedText", "key": "no_such_key"}]},
  {"name": "Hidden", "active": false, "components": [{"type": "RectTransform"},
    {"type": "Text", "text": "as authored"}, {"type": "LocalizedText", "key": "loading_label"}]}
 ]
})";

// Each test gets a fresh world, but the translation table is static and outlives it. The
// destructor clears that table so the next test starts with none, which the test that begins
// without installing a file depends on.
class LocalizedTextTest : public ::testing::Test {
protected:
    LocalizedTextTest() { Stories::Localization::RegisterStaticLocalizers(world); }
    ~LocalizedTextTest() override { LocaleStringBase::ClearTranslations(); }

    // Parses and instantiates in one step, so an exception from either reaches the caller; the
    // refusal tests rely on that and look for the path given here in the message. The returned
    // object belongs to the world.
    Engine::GameObject& Make(const char* json) {
        _source = Engine::Template::Parse(json, "UI/Window.json");
        return Engine::Instantiate(world, *_source);
    }
    static std::string Label(Engine::GameObject& root, const std::string& name) {
        for (const auto& child : root.Children()) {
            if (child->Name() == name) {
                return child->GetComponent<Engine::Text>()->GetText();
            }
        }
        return "<none>";
    }

    Engine::World world;

private:
    // Holds the template of the latest `Make`; a second call replaces it.
    std::shared_ptr<Engine::Template> _source;
};

TEST_F(LocalizedTextTest, ALabelShowsItsKeysTranslationFromTheMomentItIsShown) {
    Install("Ru.json");
    auto& root = Make(kWindow);
    // Translated when the copy wakes, before any frame is drawn, whatever the order
    // of the label's components.
    EXPECT_EQ(Label(root, "Prompt"), "Коснитесь, чтобы продолжить");
    // The same text is expected again after a frame, so the first update must not undo or change
    // what waking wrote.
    world.Frame();
    EXPECT_EQ(Label(root, "Prompt"), "Коснитесь, чтобы продолжить");
}

// Between installing Russian and reading the label there is one frame, so the label has until the
// end of that frame to pick up the new table. Nothing in the test tells the label that the table
// changed.
TEST_F(LocalizedTextTest, ALabelFollowsAnotherLanguageInstalledWhileItIsShown) {
    Install("En.json");
    auto& root = Make(kWindow);
    world.Frame();
    EXPECT_EQ(Label(root, "Prompt"), "Tap to continue");
    Install("Ru.json");
    world.Frame();
    EXPECT_EQ(Label(root, "Prompt"), "Коснитесь, чтобы продолжить");
}

// Two languages are installed while the object is inactive, and neither may touch its text. On
// activation it must take the latest table, Russian, without passing through the English it
// missed.
TEST_F(LocalizedTextTest, AHiddenLabelCatchesUpWhenItIsShown) {
    Install("En.json");
    auto& root = Make(kWindow);
    world.Frame();
    Install("Ru.json");
    world.Frame();
    // The object itself is needed here, to activate it, so the loop looks for the child instead of
    // using `Label`, which gives back only text.
    Engine::GameObject* hidden = nullptr;
    for (const auto& child : root.Children()) {
        if (child->Name() == "Hidden") {
            hidden = child.get();
        }
    }
    // A fatal assertion, because the lines below dereference the pointer.
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(Label(root, "Hidden"), "as authored") << "never shown yet";
    // No frame runs between this call and the check: activation itself has to translate the label.
    hidden->SetActive(true);
    EXPECT_EQ(Label(root, "Hidden"), "Загрузка…");
}

// Nothing is installed before the window is made, so Prompt's "as authored" is replaced by its
// key, "tap_to_continue". With English installed, Missing still shows "no_such_key", since a key
// absent from the table also falls back to itself.
TEST_F(LocalizedTextTest, AKeyNoFileHoldsShowsTheKeyAndNoTableLeavesTheAuthoredText) {
    auto& bare = Make(kWindow);
    world.Frame();
    EXPECT_EQ(Label(bare, "Prompt"), "tap_to_continue") << "no table: the key, as any locale";
    Install("En.json");
    world.Frame();
    EXPECT_EQ(Label(bare, "Missing"), "no_such_key");
}

// A label the window fills in names its words' key as a sample: drawn on its own,
// the window reads in the run's language; once the window writes the label, a
// language installed later leaves the window's text alone.
constexpr const char* kSampleWindow = R"({
 "name": "Window",
 "components": [{"type": "RectTransform"}],
 "children": [
  {"name": "Hint", "components": [{"type": "RectTransform"},
    {"type": "Text", "text": "Tap the screen to show the next line."},
    {"type": "LocalizedText", "key": "loading_screen_hint_1", "sample": true}]}
 ]
})";

// The Russian words on the label were put there by the localizer, not by the window, so they must
// not count as the window's own text: the switch to English is still followed.
TEST_F(LocalizedTextTest, ASampleLabelReadsInTheRunsLanguageUntilTheWindowWritesIt) {
    Install("Ru.json");
    auto& root = Make(kSampleWindow);
    world.Frame();
    EXPECT_EQ(Label(root, "Hint"), "Коснитесь экрана, чтобы показать следующую реплику.");
    Install("En.json");
    world.Frame();
    EXPECT_EQ(Label(root, "Hint"), "Tap the screen to show the next line.")
        << "still the sample: it follows the language";
}

TEST_F(LocalizedTextTest, ASampleLabelNeverWritesOverTheWindowsOwnText) {
    Install("En.json");
    auto& root = Make(kSampleWindow);
    world.Frame();
    // Hint is the window's only child, so the front child carries both components the test needs.
    auto* label = root.Children().front()->GetComponent<Engine::Text>();
    auto* localized = root.Children().front()->GetComponent<LocalizedText>();
    ASSERT_NE(localized, nullptr);
    // This differs from what the localizer last wrote, which marks the label as taken over by the
    // window.
    label->SetText("Chosen by the window");
    Install("Ru.json");
    world.Frame();
    EXPECT_EQ(Label(root, "Hint"), "Chosen by the window");
    // Read after the frame, by which time the localizer must have noticed the foreign text and
    // stepped back.
    EXPECT_TRUE(localized->Yielded());
    // Given up for good: the window may write the sample's own words later.
    label->SetText("Tap the screen to show the next line.");
    // English and then Russian are installed with no frame between them. The label now holds
    // exactly the sample's English words, so a localizer that only compared texts could take it
    // for its own again and write the Russian; the English must stay.
    Install("En.json");
    Install("Ru.json");
    world.Frame();
    EXPECT_EQ(Label(root, "Hint"), "Tap the screen to show the next line.");
}

// The window is instantiated inactive, which `Make` does not offer, so its text can be set before
// the localizer wakes. On waking, the label no longer holds the template's text, and the sample
// has to leave it alone.
TEST_F(LocalizedTextTest, AWindowTextWrittenBeforeTheSampleWakesIsKept) {
    Install("Ru.json");
    auto source = Engine::Template::Parse(kSampleWindow, "UI/Window.json");
    auto& root = Engine::Instantiate(world, *source, nullptr, {.active = false});
    root.Children().front()->GetComponent<Engine::Text>()->SetText("Written while asleep");
    root.SetActive(true);
    world.Frame();
    EXPECT_EQ(Label(root, "Hint"), "Written while asleep");
}

// One refused template. `components` is a JSON fragment placed after the label's RectTransform,
// `message` a part of the expected error, and `name` the test's suffix, so it may hold only
// characters GoogleTest allows in names.
struct BadTemplate {
    const char* name;
    const char* components;
    const char* message;
};

// Joins the fixture with the parameter interface, so the parameterized test can use `Make` and the
// world.
class LocalizedTextRefusesTest : public LocalizedTextTest,
                                 public ::testing::WithParamInterface<BadTemplate> {};

TEST_P(LocalizedTextRefusesTest, ATemplateThatNamesNoKeyOrNoLabelIsRefusedNamingThePlace) {
    // The fragment completes the component list. For NoText the label ends up with a RectTransform
    // and a LocalizedText but no Text.
    std::string json = std::string(R"({"name": "Window", "components": [{"type": "RectTransform"}],
      "children": [{"name": "Label", "components": [{"type": "RectTransform"}, )") +
                       GetParam().components + "]}]}";
    try {
        Make(json.c_str());
        // Records the failure and returns, so a template that loads without complaint does not
        // pass unnoticed.
        FAIL() << "accepted";
    } catch (const std::exception& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("UI/Window.json"), std::string::npos) << what;
        // The search is case-sensitive: the lower-case "labels" in the NoText message does not
        // satisfy it, so the object's name has to appear.
        EXPECT_NE(what.find("Label"), std::string::npos) << what;
        EXPECT_NE(what.find(GetParam().message), std::string::npos) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Templates, LocalizedTextRefusesTest,
    ::testing::Values(BadTemplate{"NoKey", R"({"type": "Text"}, {"type": "LocalizedText"})",
                                  "must name a locale key"},
                      BadTemplate{"EmptyKey",
                                  R"({"type": "Text"}, {"type": "LocalizedText", "key": ""})",
                                  "must name a locale key"},
                      BadTemplate{"NoText",
                                  R"({"type": "LocalizedText", "key": "tap_to_continue"})",
                                  "labels no Text"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every key a bundled window template names has a text in both languages, so no
// window shows a key in place of its words.
void CollectKeys(const Engine::JsonValue& value, std::vector<std::string>& keys) {
    // Goes down through every member and array item, so labels at any depth are found. Only the
    // exact type "LocalizedText" counts, an absent or non-string key is skipped, and a key named
    // twice is added twice.
    if (value.IsObject()) {
        const auto* type = value.Find("type");
        if (type && type->IsString() && type->AsString() == "LocalizedText") {
            if (const auto* key = value.Find("key"); key && key->IsString()) {
                keys.push_back(key->AsString());
            }
        }
        for (const auto& [name, member] : value.Members()) {
            CollectKeys(member, keys);
        }
    } else if (value.IsArray()) {
        for (const auto& item : value.Items()) {
            CollectKeys(item, keys);
        }
    }
}

// A locale file of the bundled data, read as the game reads it.
auto BundledLocale(const char* file) {
    // An unreadable file is read as an empty object, so the tests below report absent keys.
    return Stories::Localization::ReadLocaleFile(
        Engine::ReadFile(fs::path(STORIES_DATA_DIR) / "Locales" / file).value_or("{}"), file);
}

TEST(BundledWindowLabels, NameOnlyKeysThatBothLocaleFilesHold) {
    const auto data = fs::path(STORIES_DATA_DIR);
    const auto en = BundledLocale("En.json");
    const auto ru = BundledLocale("Ru.json");
    // Counts the keys found, so that the test cannot pass merely because no template was read.
    std::size_t labels = 0;
    for (const auto& entry : fs::recursive_directory_iterator(data / "UI")) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        std::vector<std::string> keys;
        // An unreadable template becomes JSON null, which is neither object nor array and so
        // yields no keys.
        CollectKeys(Engine::JsonValue::Parse(Engine::ReadFile(entry.path()).value_or("null"),
                                             entry.path().string()),
                    keys);
        for (const auto& key : keys) {
            ++labels;
            EXPECT_TRUE(en->contains(key)) << entry.path() << ": " << key << " not in En.json";
            EXPECT_TRUE(ru->contains(key)) << entry.path() << ": " << key << " not in Ru.json";
            // A web address reads the same in both.
            if (en->contains(key) && ru->contains(key) &&
                en->at(key).find("<link=") == std::string::npos) {
                // Reached only when both files hold the key, since `at` throws for an absent one.
                // Equal texts mean the English was left in the Russian file; texts with a "<link="
                // tag are exempt.
                EXPECT_NE(en->at(key), ru->at(key)) << key << " is not translated";
            }
        }
    }
    EXPECT_GT(labels, 20u) << "the windows name their labels' keys";
}

// Walks the objects of a template, calling `visit` with each object's path and
// its components.
template <class F>
void EachObject(const Engine::JsonValue& object, const std::string& path, F&& visit) {
    // Parents are visited before their children. Walking kWindow from an empty path gives
    // "/Window", then "/Window/Prompt"; an object without a name appears as "?". One without a
    // component array is not visited, but its children still are.
    if (!object.IsObject()) {
        return;
    }
    const auto* name = object.Find("name");
    const std::string here =
        path + "/" + (name && name->IsString() ? name->AsString() : std::string("?"));
    if (const auto* components = object.Find("components"); components && components->IsArray()) {
        visit(here, *components);
    }
    if (const auto* children = object.Find("children"); children && children->IsArray()) {
        for (const auto& child : children->Items()) {
            EachObject(child, here, visit);
        }
    }
}

// A window of start-up, the home window and the customization screen drawn in
// Russian show no English words of the game: a label whose text is a translation
// the Russian file gives otherwise names that key, as its label or as a sample the
// window writes over.
TEST(BundledWindowLabels, StartUpAndHomeWindowsNameTheKeyOfEveryGameWordTheyShow) {
    const auto data = fs::path(STORIES_DATA_DIR);
    const auto en = BundledLocale("En.json");
    const auto ru = BundledLocale("Ru.json");
    std::size_t checked = 0;
    // Each folder is read without its subfolders, and a folder that does not exist makes the
    // iterator throw, which fails the test.
    for (const char* folder : {"Loading", "Start", "Settings", "ThankForPlay", "TapToContinue",
                               "Message", "Name", "Fade", "Customization"}) {
        for (const auto& entry : fs::directory_iterator(data / "UI" / folder)) {
            if (entry.path().extension() != ".json") {
                continue;
            }
            const auto root = Engine::JsonValue::Parse(
                Engine::ReadFile(entry.path()).value_or("null"), entry.path().string());
            EachObject(root, "", [&](const std::string& path, const Engine::JsonValue& components) {
                // Both values are gathered over all components before anything is judged, so the
                // order of Text and localizer does not matter.
                bool localized = false;
                std::string shown;
                for (const auto& c : components.Items()) {
                    const auto* type = c.Find("type");
                    if (!type || !type->IsString()) {
                        continue;
                    }
                    // `rfind` from position 0 is a prefix test, so any type whose name starts with
                    // either word counts as localized.
                    localized |= type->AsString().rfind("LocalizedText", 0) == 0 ||
                                 type->AsString().rfind("StaticLocalizer", 0) == 0;
                    if (const auto* text = c.Find("text");
                        type->AsString() == "Text" && text && text->IsString()) {
                        shown = text->AsString();
                    }
                }
                if (shown.empty()) {
                    // Leaves only the lambda: an object with no text is passed over and the walk
                    // goes on.
                    return;
                }
                ++checked;
                // The lookup runs backwards, from shown text to key. "Tap to continue" matches an
                // English entry whose Russian text differs, so that label needs a localizer. Words
                // that read the same in both languages need none, and neither do words absent from
                // the English file.
                for (const auto& [key, english] : *en) {
                    if (english == shown && ru->contains(key) && ru->at(key) != english) {
                        EXPECT_TRUE(localized)
                            << entry.path().filename() << " " << path << " shows \"" << shown
                            << "\" in English: name its key " << key;
                        // One report per label is enough, even when several keys share the same
                        // English text.
                        return;
                    }
                }
            });
        }
    }
    EXPECT_GT(checked, 40u) << "the windows' labels were read";
}

}  // namespace
