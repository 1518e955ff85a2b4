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

void Install(const std::string& file) {
    auto text = Engine::ReadFile(fs::path(STORIES_DATA_DIR) / "Locales" / file);
    ASSERT_TRUE(text) << file;
    LocaleStringBase::UpdateTranslations(
        Stories::Localization::ReadLocaleFile(*text, "Locales/" + file), true);
}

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

class LocalizedTextTest : public ::testing::Test {
protected:
    LocalizedTextTest() { Stories::Localization::RegisterStaticLocalizers(world); }
    ~LocalizedTextTest() override { LocaleStringBase::ClearTranslations(); }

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
    std::shared_ptr<Engine::Template> _source;
};

TEST_F(LocalizedTextTest, ALabelShowsItsKeysTranslationFromTheMomentItIsShown) {
    Install("Ru.json");
    auto& root = Make(kWindow);
    // Translated when the copy wakes, before any frame is drawn, whatever the order
    // of the label's components.
    EXPECT_EQ(Label(root, "Prompt"), "Коснитесь, чтобы продолжить");
    world.Frame();
    EXPECT_EQ(Label(root, "Prompt"), "Коснитесь, чтобы продолжить");
}

TEST_F(LocalizedTextTest, ALabelFollowsAnotherLanguageInstalledWhileItIsShown) {
    Install("En.json");
    auto& root = Make(kWindow);
    world.Frame();
    EXPECT_EQ(Label(root, "Prompt"), "Tap to continue");
    Install("Ru.json");
    world.Frame();
    EXPECT_EQ(Label(root, "Prompt"), "Коснитесь, чтобы продолжить");
}

TEST_F(LocalizedTextTest, AHiddenLabelCatchesUpWhenItIsShown) {
    Install("En.json");
    auto& root = Make(kWindow);
    world.Frame();
    Install("Ru.json");
    world.Frame();
    Engine::GameObject* hidden = nullptr;
    for (const auto& child : root.Children()) {
        if (child->Name() == "Hidden") {
            hidden = child.get();
        }
    }
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(Label(root, "Hidden"), "as authored") << "never shown yet";
    hidden->SetActive(true);
    EXPECT_EQ(Label(root, "Hidden"), "Загрузка…");
}

TEST_F(LocalizedTextTest, AKeyNoFileHoldsShowsTheKeyAndNoTableLeavesTheAuthoredText) {
    auto& bare = Make(kWindow);
    world.Frame();
    EXPECT_EQ(Label(bare, "Prompt"), "tap_to_continue") << "no table: the key, as any locale";
    Install("En.json");
    world.Frame();
    EXPECT_EQ(Label(bare, "Missing"), "no_such_key");
}

struct BadTemplate {
    const char* name;
    const char* components;
    const char* message;
};

class LocalizedTextRefusesTest : public LocalizedTextTest,
                                 public ::testing::WithParamInterface<BadTemplate> {};

TEST_P(LocalizedTextRefusesTest, ATemplateThatNamesNoKeyOrNoLabelIsRefusedNamingThePlace) {
    std::string json = std::string(R"({"name": "Window", "components": [{"type": "RectTransform"}],
      "children": [{"name": "Label", "components": [{"type": "RectTransform"}, )") +
                       GetParam().components + "]}]}";
    try {
        Make(json.c_str());
        FAIL() << "accepted";
    } catch (const std::exception& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("UI/Window.json"), std::string::npos) << what;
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

TEST(BundledWindowLabels, NameOnlyKeysThatBothLocaleFilesHold) {
    const auto data = fs::path(STORIES_DATA_DIR);
    auto read = [&](const char* file) {
        return Stories::Localization::ReadLocaleFile(
            Engine::ReadFile(data / "Locales" / file).value_or("{}"), file);
    };
    const auto en = read("En.json");
    const auto ru = read("Ru.json");
    std::size_t labels = 0;
    for (const auto& entry : fs::recursive_directory_iterator(data / "UI")) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        std::vector<std::string> keys;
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
                EXPECT_NE(en->at(key), ru->at(key)) << key << " is not translated";
            }
        }
    }
    EXPECT_GT(labels, 20u) << "the windows name their labels' keys";
}

}  // namespace
