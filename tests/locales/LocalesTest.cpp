// The game's localization: the languages and locale files (bundled and broken
// ones), the fall-back to English, the key sets, the {name} substitution and the
// stored language preference.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <unistd.h>

#include "../CaseNames.h"
#include "../TaskRunner.h"
#include "framework/startup/Services.h"
#include "localization/LocaleString.h"
#include "localization/Localization.h"
#include "localization/game/InitLocaleTask.h"
#include "localization/game/LanguageChanger.h"
#include "localization/game/LocaleDeserializer.h"
#include "localization/game/LocaleFiles.h"
#include "localization/game/StaticLocalizer.h"
#include "localization/game/SubstitutionLocale.h"
#include "localization/game/TranslationsDictionary.h"
#include "logic/SaveFile.h"
#include "platform/core/Files.h"
#include "platform/core/JsonReader.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/Template.h"
#include "platform/ui/Text.h"
#include "scheme/StoryScheme.h"

namespace {

namespace fs = std::filesystem;
using namespace Stories::Localization;
using Vesk::Localization::Language;
using Vesk::Localization::LocalesDictionary;
using Vesk::Localization::LocaleStringBase;
using VeskLocalization = Vesk::Localization::Localization;

// Collects what is logged while it lives.
class LogCapture {
public:
    // The listener holds this object's address, so a capture must stay where it was made: a copied
    // or moved one would leave the callback writing to the old place.
    LogCapture() {
        _token = Engine::Log::Listen([this](Engine::LogLevel level, const std::string& text) {
            lines.push_back({level, text});
        });
    }
    // The level must match exactly, while the text may stand anywhere in the message. The same
    // words logged at another level do not count.
    bool Has(Engine::LogLevel level, std::string_view part) const {
        for (const auto& [l, text] : lines) {
            if (l == level && text.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // Declared before the subscription, so it is destroyed after it: the listener is gone before
    // the vector it appends to.
    std::vector<std::pair<Engine::LogLevel, std::string>> lines;

private:
    Engine::Subscription _token;
};

// A bundled data folder held in memory: path without extension -> text.
struct FakeData {
    // The transparent comparison lets Loader look up a string_view without building a string
    // first.
    std::map<std::string, std::string, std::less<>> files;
    // The returned loader points back at this object, which must outlive it. Entries added later
    // are still seen. A path that is not in the map gives nullopt, which plays the part of a
    // missing file and differs from a file with empty text.
    TextLoader Loader() {
        return [this](std::string_view path) -> std::optional<std::string> {
            auto it = files.find(path);
            if (it == files.end()) {
                return std::nullopt;
            }
            return it->second;
        };
    }
};

// Takes the name with its extension, unlike the paths given to a TextLoader. A file that cannot be
// read marks the test as failed and goes on as empty text.
std::string Bundled(const std::string& name) {
    auto text = Engine::ReadFile(fs::path(STORIES_DATA_DIR) / "Locales" / name);
    EXPECT_TRUE(text) << name;
    return text.value_or("");
}

// The shortcuts differ in case on purpose of the reader: "En" and "ru" must both be recognised, as
// the count of two supported languages in the start-up test shows.
constexpr const char* kTwoLanguages = R"([
  {"name": "English", "shortcut": "En", "native": "English", "inputRanges": "0020-007E"},
  {"name": "Russian", "shortcut": "ru", "native": "Русский", "inputRanges": "0020-007E,0400-04FF"}
])";

class LocalesTest : public ::testing::Test {
protected:
    // The language override, the translations, the supported languages and the current language
    // are static and outlive a test. Without this reset a test that chose Russian would hand it on
    // to the next one in the same process.
    ~LocalesTest() override {
        SetLanguageOverride(std::nullopt);
        LocaleStringBase::ClearTranslations();
        VeskLocalization::SupportedLanguages().clear();
        VeskLocalization::SetCurrentLanguage(Language::En);
    }
    // Resolves a key through the translations now installed. A key without a text comes back as
    // the key itself, which several tests use to tell "not found" from a translation.
    std::string Shown(const std::string& key) {
        return LocalesDictionary::Create(key)->Translation();
    }
};

// ---- the bundled files ---------------------------------------------------------

TEST_F(LocalesTest, BundledLanguagesFileListsEnglishAndRussian) {
    // The list is shared by the whole process, so it is emptied first to make the count below that
    // of this file alone.
    VeskLocalization::SupportedLanguages().clear();
    FillSupportedLanguages(ReadLanguagesFile(Bundled("languages.json"), "Locales/languages"));
    const auto& supported = VeskLocalization::SupportedLanguages();
    // Stops the test before at() could throw on a language that was not read.
    ASSERT_EQ(supported.size(), 2u);
    EXPECT_EQ(supported.at(Language::En).UniversalName(), "English");
    EXPECT_EQ(supported.at(Language::Ru).UniversalName(), "Russian");
    EXPECT_EQ(supported.at(Language::Ru).NativeName(), "Русский");
}

// Every key the code names, and every key of the bundled story, has a text in
// both languages; and the two files hold the same keys.
TEST_F(LocalesTest, BundledLocaleFilesHoldEveryKeyOfTheSetsAndTheStoryInBothLanguages) {
    auto en = ReadLocaleFile(Bundled("En.json"), "Locales/En");
    auto ru = ReadLocaleFile(Bundled("Ru.json"), "Locales/Ru");
    // A set, because phrases may share a key.
    std::set<std::string> wanted;
    for (auto members :
         {TranslationsDictionary::Name::Members(), TranslationsDictionary::UI::Members(),
          TranslationsDictionary::Notification::Members()}) {
        for (const auto& m : members) {
            wanted.insert(std::string(m.key));
        }
    }
    // The story is read with the game's own loader, so the keys are gathered from the graph as the
    // game sees it and not from the raw JSON.
    auto settings = Stories::Logic::Settings::LoadGameSettings(fs::path(STORIES_DATA_DIR) /
                                                               "Stories" / "stories.json");
    for (const auto& [id, story] : settings->StoriesData()) {
        for (const auto& [key, scene] : story->StoryRecord().Graph().Scenes()) {
            for (const auto& node : scene.Nodes()) {
                const auto* action = node.Action();
                // A node may have no action, and an action may have no dialog; such nodes bring no
                // phrase keys.
                if (action == nullptr) {
                    continue;
                }
                if (const auto* dialog = action->Dialog()) {
                    for (const auto& [phrase, emotion] : dialog->PhraseKeys()) {
                        wanted.insert(std::string(phrase));
                    }
                }
            }
        }
    }
    // The three key sets have 10, 71 and 4 members, 85 together, so more than 85 keys cannot come
    // from the sets alone. The bound fails if the walk over the story stops finding phrases, in
    // which case the loop below would prove much less.
    ASSERT_GT(wanted.size(), 85u) << "the sets and the story's phrases";
    for (const auto& key : wanted) {
        // Stops at the first missing key, since at() below would throw for it.
        ASSERT_TRUE(en->count(key)) << "En lacks " << key;
        ASSERT_TRUE(ru->count(key)) << "Ru lacks " << key;
        EXPECT_FALSE(ru->at(key).empty()) << key;
    }
    std::set<std::string> enKeys, ruKeys;
    for (const auto& [k, v] : *en) {
        enKeys.insert(k);
    }
    for (const auto& [k, v] : *ru) {
        ruKeys.insert(k);
    }
    // The loop above looks at wanted keys; this also catches a key that no one asks for but that
    // stands in one file and not in the other.
    EXPECT_EQ(enKeys, ruKeys);
}

// ---- the start-up task: language choice and the fall-back ------------------------

TEST_F(LocalesTest, TheChosenLanguagesFileIsLoaded) {
    FakeData data;
    data.files["Locales/languages"] = kTwoLanguages;
    data.files["Locales/En"] = R"({"tap_to_continue": "Tap to continue"})";
    data.files["Locales/Ru"] = R"({"tap_to_continue": "Коснитесь, чтобы продолжить"})";
    // The override takes the place of the system's language, so the result does not depend on the
    // machine the test runs on.
    SetLanguageOverride(Language::Ru);
    // Kept in a variable, since its progress and its translations are read after the run.
    auto task = std::make_shared<InitLocaleTask>(data.Loader());
    Engine::World world;
    auto run = TestTasks::RunTasks(world, {task});
    EXPECT_TRUE(run.done);
    EXPECT_GE(task->Progress(), 1.0f);
    EXPECT_EQ(VeskLocalization::CurrentLanguage(), Language::Ru);
    // Read through the key set's member and not by the bare key, which also shows that the set's
    // shared texts follow the newly loaded file.
    EXPECT_EQ(TranslationsDictionary::UI::Get().TapToContinue->Translation(),
              "Коснитесь, чтобы продолжить");
    EXPECT_EQ(task->TranslationData()->size(), 1u);
    EXPECT_EQ(VeskLocalization::SupportedLanguages().size(), 2u);
}

TEST_F(LocalesTest, TheSystemLanguageDecidesAndTheLanguagesFileDoesNot) {
    EXPECT_EQ(LanguageForSystem("Russian"), Language::Ru);
    // Everything tried here but Russian ends in English, whether it is another real language or an
    // unknown one.
    EXPECT_EQ(LanguageForSystem("German"), Language::En);
    EXPECT_EQ(LanguageForSystem("English"), Language::En);
    EXPECT_EQ(LanguageForSystem("Unknown"), Language::En);
    // Russian is chosen even when the languages file lists English alone.
    FakeData data;
    data.files["Locales/languages"] =
        R"([{"name": "English", "shortcut": "En", "native": "English", "inputRanges": "20"}])";
    data.files["Locales/En"] = R"({"k": "english"})";
    data.files["Locales/Ru"] = R"({"k": "русский"})";
    SetLanguageOverride(Language::Ru);
    LoadLocalization(data.Loader());
    EXPECT_EQ(Shown("k"), "русский");
}

TEST_F(LocalesTest, AMissingLocaleFileFallsBackToEnglishWithTheMessage) {
    FakeData data;
    data.files["Locales/languages"] = kTwoLanguages;
    // No Russian file is given: the loader answers nullopt for it, which starts the fall-back.
    data.files["Locales/En"] = R"({"k": "english"})";
    SetLanguageOverride(Language::Ru);
    LogCapture log;
    LoadLocalization(data.Loader());
    EXPECT_TRUE(
        log.Has(Engine::LogLevel::Error, "No locale at path: Locales/Ru.\nDefine default En"));
    EXPECT_EQ(Shown("k"), "english");
    // After the fall-back a key that English lacks too still shows itself.
    EXPECT_EQ(Shown("absent"), "absent");
}

TEST_F(LocalesTest, ALocaleFileWithASyntaxErrorIsReportedWithItsPlaceAndEnglishIsUsed) {
    FakeData data;
    data.files["Locales/languages"] = kTwoLanguages;
    data.files["Locales/En"] = R"({"k": "english"})";
    // The third line lacks the colon between "j" and its value, hence the 3 in the expected place.
    // The entry for "k" before it is sound, yet the English text is expected: a broken file is
    // dropped whole, not used up to the fault.
    data.files["Locales/Ru"] = "{\n  \"k\": \"русский\",\n  \"j\" \"x\"\n}";
    SetLanguageOverride(Language::Ru);
    LogCapture log;
    LoadLocalization(data.Loader());
    EXPECT_TRUE(log.Has(Engine::LogLevel::Error, "Locales/Ru:3:")) << "file:line:col";
    EXPECT_EQ(Shown("k"), "english");
}

TEST_F(LocalesTest, WithNoReadableLocaleFileEveryTextShowsItsKey) {
    FakeData data;
    data.files["Locales/languages"] = kTwoLanguages;
    // English is itself the last resort, so when its file is cut short nothing is left to load and
    // the keys are shown.
    data.files["Locales/En"] = "[1, 2";
    LogCapture log;
    SetLanguageOverride(Language::En);
    LoadLocalization(data.Loader());
    EXPECT_TRUE(log.Has(Engine::LogLevel::Error, "Locales/En:1:"));
    EXPECT_EQ(Shown("tap_to_continue"), "tap_to_continue");
}

TEST_F(LocalesTest, AnUnknownLanguageIsSkippedWithAWarningNamingItsPlace) {
    FakeData data;
    data.files["Locales/languages"] = R"([
  {"name": "English", "shortcut": "En", "native": "English", "inputRanges": "20"},
  {"name": "German", "shortcut": "De", "native": "Deutsch", "inputRanges": "20"}
])";
    data.files["Locales/En"] = "{}";
    LogCapture log;
    SetLanguageOverride(Language::En);
    LoadLocalization(data.Loader());
    // The German entry starts on the third line after two spaces, hence 3:3, and is the second of
    // the array, hence /1. The lambda in the message runs when the check fails, and lists
    // everything that was logged.
    EXPECT_TRUE(log.Has(Engine::LogLevel::Warning, "Locales/languages:3:3 (at /1)")) << [&] {
        std::string all;
        for (auto& [l, t] : log.lines) {
            all += t + "\n";
        }
        return all;
    }();
    // The entry before the unknown one is kept: a language that is not known costs that entry
    // alone, and the task goes on.
    EXPECT_EQ(VeskLocalization::SupportedLanguages().size(), 1u);
}

struct BadFileCase {
    const char* name;
    // Null stands for a text too long to write out, which BadLocaleFileTest builds itself. The
    // languages suite copies this pointer straight into a string, so its rows must not use null.
    const char* text;
    const char* expected;  // a part of the message
};

class BadLanguagesFileTest : public LocalesTest,
                             public ::testing::WithParamInterface<BadFileCase> {};

// A faulty languages file ends the start-up task with an error, while a faulty locale file is
// logged and replaced by English.
TEST_P(BadLanguagesFileTest, FailsTheTaskWithThePlace) {
    FakeData data;
    data.files["Locales/languages"] = GetParam().text;
    data.files["Locales/En"] = "{}";
    auto task = std::make_shared<InitLocaleTask>(data.Loader());
    Engine::World world;
    auto run = TestTasks::RunTasks(world, {task});
    // A run that succeeded turns into a text none of the rows expects, so it fails the check below
    // and says why.
    std::string error = run.error.value_or("no error");
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadLanguagesFileTest,
    ::testing::Values(
        BadFileCase{"syntax", "[\n {\"name\": \"English\",, }\n]", "Locales/languages:2:"},
        BadFileCase{"not_an_array", "{}", "Locales/languages:1:1: expected an array"},
        BadFileCase{"missing_key", R"([{"name": "English", "shortcut": "En", "native": "E"}])",
                    "inputRanges"},
        BadFileCase{"twice",
                    R"([{"name": "English", "shortcut": "En", "native": "E", "inputRanges": "20"},
 {"name": "English", "shortcut": "EN", "native": "E", "inputRanges": "20"}])",
                    "Locales/languages:2:2 (at /1): the language En is given a second time"},
        BadFileCase{"empty_ranges",
                    R"([{"name": "English", "shortcut": "En", "native": "E", "inputRanges": ""}])",
                    "Locales/languages:1:2 (at /0): the input ranges"},
        BadFileCase{
            "ranges_not_hex",
            R"([{"name": "English", "shortcut": "En", "native": "E", "inputRanges": "zz"}])",
            "do not read"}),
    [](const auto& info) { return std::string(info.param.name); });

class BadLocaleFileTest : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadLocaleFileTest, IsRefusedWithThePlace) {
    // The row without a text gets a key of 5000 bytes, above the limit of 4096 named in the
    // message.
    std::string text =
        GetParam().text ? GetParam().text : "{\"" + std::string(5000, 'k') + "\": \"x\"}";
    try {
        ReadLocaleFile(text, "Locales/Ru");
        FAIL() << "read";
    } catch (const Engine::JsonError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().expected), std::string::npos) << e.what();
    }
}

// In the "number" row the value 3 is on the third line, after the quoted key (columns 1 to 3), the
// colon and a space, which puts it at 3:6. The pointer names the key with the wrong value, not the
// whole object.
INSTANTIATE_TEST_SUITE_P(
    Files, BadLocaleFileTest,
    ::testing::Values(BadFileCase{"array", "[]", "Locales/Ru:1:1: expected an object"},
                      BadFileCase{"number", "{\n\"a\": \"x\",\n\"b\": 3}",
                                  "Locales/Ru:3:6: expected a text, found a number (at /b)"},
                      BadFileCase{"unclosed", "{\"a\": \"x\"", "Locales/Ru:1:"},
                      BadFileCase{"long_key", nullptr, "the key is longer than 4096 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the key sets ----------------------------------------------------------------

TEST_F(LocalesTest, UISetNumbersAreStableIdentifiers) {
    // GetLocale returns the base type, so the cast is needed to reach the key.
    EXPECT_EQ(std::dynamic_pointer_cast<const Vesk::Localization::LocaleString>(
                  UILocalesSets::GetLocale(13))
                  ->Key(),
              "loading_screen_welcome");
    // Three ways for a number to have no text: 25 is a gap inside the range, 0 lies before it and
    // 48 after it. The number is no plain index into the set's members either, since there are 71
    // of them. Screen templates store these numbers, so renumbering would put other texts on their
    // labels.
    EXPECT_EQ(UILocalesSets::GetLocale(25), nullptr);
    EXPECT_EQ(UILocalesSets::GetLocale(0), nullptr);
    EXPECT_EQ(UILocalesSets::GetLocale(48), nullptr);
    // Compares pointers: the lookup must hand out the very object the set holds, not a second one
    // with the same key.
    EXPECT_EQ(UILocalesSets::GetLocale(12),
              TranslationsDictionary::UI::Get().LoadingScreenDiscription1);
    EXPECT_EQ(UILocalesSets::GetLocale(41), TranslationsDictionary::UI::Get().CreditsMusic15);
    EXPECT_EQ(UILocalesSets::GetLocale(47), TranslationsDictionary::UI::Get().ClassmatesEvent3);
    EXPECT_EQ(LocalesSetsMatching::GetLocale("Name", 6),
              TranslationsDictionary::Name::Get().CharacterСhristian);
    EXPECT_EQ(LocalesSetsMatching::GetLocale("Notification", 4),
              TranslationsDictionary::Notification::Get().BackInGameDayDiscription);
    EXPECT_EQ(LocalesSetsMatching::GetLocale("Name", 11), nullptr);
    EXPECT_THROW(
        {
            try {
                // Set names are matched with their case, so "name" is not "Name". The message is
                // checked inside and the exception thrown on, so that the outer check sees both
                // that it came and its type.
                LocalesSetsMatching::GetLocale("name", 1);
            } catch (const std::invalid_argument& e) {
                EXPECT_STREQ(e.what(), "No Locale dict");
                throw;
            }
        },
        std::invalid_argument);
}

TEST_F(LocalesTest, TheSixthNameKeyIsSpelledWithTheCyrillicLetter) {
    auto data = std::make_shared<Vesk::Localization::TranslationData>();
    (*data)["character_christian"] = "Latin";
    LocaleStringBase::UpdateTranslations(data, true);
    EXPECT_EQ(TranslationsDictionary::Name::Get().CharacterСhristian->Translation(),
              "character_\xD1\x81hristian");
    // The list counts from 0 and GetLocale from 1: index 5 here is number 6 there.
    EXPECT_EQ(TranslationsDictionary::Name::Members()[5].key, "character_\xD1\x81hristian");
}

TEST_F(LocalesTest, KeySetsHaveTheirSizesAndMarkers) {
    EXPECT_EQ(TranslationsDictionary::Name::Members().size(), 10u);
    EXPECT_EQ(TranslationsDictionary::Notification::Members().size(), 4u);
    EXPECT_EQ(TranslationsDictionary::UI::Members().size(), 71u);
    EXPECT_TRUE(TranslationsDictionary::UI::IsStaticLocale("TermsOfUseLabel"));
    EXPECT_TRUE(TranslationsDictionary::UI::IsStaticLocale("CreditsMusic7"));
    EXPECT_FALSE(TranslationsDictionary::UI::IsStaticLocale("LoadingScreenHint3"));
    EXPECT_FALSE(TranslationsDictionary::UI::IsStaticLocale("StartScreenRestartNo"));
    // A name that is no member answers false and does not throw.
    EXPECT_FALSE(TranslationsDictionary::UI::IsStaticLocale("NoSuchMember"));
}

TEST_F(LocalesTest, CustomizeModesHaveTheirHints) {
    using Stories::Logic::Settings::CustomizeMode;
    const auto& ui = TranslationsDictionary::UI::Get();
    EXPECT_EQ(UITranslations::GetCustomizeModeLocale(CustomizeMode::BodyColor),
              ui.CustomizationHint1);
    EXPECT_EQ(UITranslations::GetCustomizeModeLocale(CustomizeMode::EyesColor),
              ui.CustomizationHint2);
    EXPECT_EQ(UITranslations::GetCustomizeModeLocale(CustomizeMode::HairStyle),
              ui.CustomizationHint3);
    EXPECT_EQ(UITranslations::GetCustomizeModeLocale(CustomizeMode::Frame), ui.CustomizationHint6);
    try {
        // No mode has the value 9. The exception names the number, which is all that identifies a
        // mode without an enumerator.
        UITranslations::GetCustomizeModeLocale(static_cast<CustomizeMode>(9));
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Unhandled mode: 9");
    }
}

// ---- {name} ----------------------------------------------------------------------

class NameSubstitutionTest : public LocalesTest {
protected:
    NameSubstitutionTest() {
        // The process id keeps test programs running side by side apart, and the counter does so
        // for tests within one process.
        folder = fs::temp_directory_path() /
                 ("stories-locales-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
        fs::create_directories(folder);
    }
    ~NameSubstitutionTest() override {
        // The form with an error code does not throw, which matters in a destructor; a folder that
        // cannot be removed does not fail the test.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // The name is pasted into the JSON without escaping, so it must not hold a quote or a
    // backslash. An empty one means that no predefined name is set.
    void Start(const std::string& predefinedName) {
        auto config = Stories::Configuration::Config::FromJson(
            R"({"statePath": "save_{0}.json", "stateVersion": 1, "maxBatchCommands": 100,
                "predefinedName": ")" +
                predefinedName + "\"}",
            "test config");
        services.SetConfig(config);
        services.SetLogic(
            std::make_unique<Stories::Logic::Logic>(
                *state, *settings, Stories::Logic::Data::StoryId("main"), preferences),
            folder);
    }
    // The same text serves for both languages, so the outcome does not depend on the language the
    // system reports. The data dies on return, hence all reading must take place within the call.
    void Install(const std::string& localeFile) {
        FakeData data;
        data.files["Locales/languages"] = kTwoLanguages;
        data.files["Locales/En"] = localeFile;
        data.files["Locales/Ru"] = localeFile;
        LoadLocalization(data.Loader());
    }
    // Takes the two steps a phrase goes through: first the key gives its translation with the
    // placeholder in it, then Replace fills in the name. Translation() holds nothing before
    // Replace.
    std::string Say(const std::string& key) {
        SubstitutionLocale phrase(LocalesDictionary::Create(key)->Translation());
        phrase.Replace(services);
        return phrase.Translation();
    }

    static inline int count = 0;
    fs::path folder;
    std::unique_ptr<Stories::Logic::Settings::GameSettings> settings =
        Stories::Logic::Settings::LoadGameSettings(fs::path(STORIES_TEST_DIR) / ".." / "logic" /
                                                   "fixtures" / "story.json");
    std::unique_ptr<Stories::Logic::StaticGameState> state =
        Stories::Logic::NewState(Stories::Configuration::Config::FromJson(
            R"({"stateVersion": 1, "initResources": {"crystals": 1}})", "c"));
    Engine::Preferences preferences{folder / "prefs.json"};
    // Declared last and so destroyed first: it owns the Logic, which is built on the state, the
    // settings and the preferences above.
    Stories::Startup::Services services;
};

struct NameCase {
    const char* name;
    Language language;
    // Null sets no name at all and "" sets an empty one. The rows expect both to count as having
    // no name.
    const char* player;  // none when null
    const char* predefined;
    const char* key;
    const char* expected;
};

class NameReplacementTest : public NameSubstitutionTest,
                            public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameReplacementTest, GivesThePhraseWithTheName) {
    // The language is chosen before the files are loaded, since loading reads the file of the
    // chosen language.
    const auto& c = GetParam();
    SetLanguageOverride(c.language);
    FakeData data;
    data.files["Locales/languages"] = kTwoLanguages;
    // "Mia" is a key here as well as a name. A name that matches a key is shown translated, so in
    // Russian the phrase gets the text of that key.
    data.files["Locales/En"] = R"({"welcome": "Welcome to the city, {name}.",
        "twice": "{name}? {name}!", "plain": "Tickets, please.", "Mia": "Mia"})";
    data.files["Locales/Ru"] = R"({"welcome": "Добро пожаловать в город, {name}.",
        "twice": "{name}? {name}!", "plain": "Ваши билеты, пожалуйста.", "Mia": "Мия"})";
    LoadLocalization(data.Loader());
    if (c.player) {
        state->SetName(std::string(c.player));
    } else {
        state->SetName(std::nullopt);
    }
    Start(c.predefined);
    EXPECT_EQ(Say(c.key), c.expected);
}

// The row ru_name_is_a_key goes from "Mia" through the Russian file and replaces both
// placeholders. With neither a player's name nor a predefined one the placeholder vanishes but the
// punctuation around it stays, which gives "? !" for the doubled phrase.
INSTANTIATE_TEST_SUITE_P(
    Phrases, NameReplacementTest,
    ::testing::Values(
        NameCase{"en_name", Language::En, "Anna", "", "welcome", "Welcome to the city, Anna."},
        NameCase{"ru_name", Language::Ru, "Анна", "", "welcome", "Добро пожаловать в город, Анна."},
        NameCase{"en_twice", Language::En, "Anna", "", "twice", "Anna? Anna!"},
        NameCase{"ru_no_placeholder_no_name", Language::Ru, nullptr, "", "plain",
                 "Ваши билеты, пожалуйста."},
        NameCase{"en_no_placeholder_no_name", Language::En, "", "", "plain", "Tickets, please."},
        NameCase{"ru_name_is_a_key", Language::Ru, "Mia", "", "twice", "Мия? Мия!"},
        // No name yet: the phrase keeps its text; the predefined name stands in,
        // or the placeholder gives nothing.
        NameCase{"en_empty_name_predefined", Language::En, "", "Kate", "welcome",
                 "Welcome to the city, Kate."},
        NameCase{"ru_no_name_predefined", Language::Ru, nullptr, "Катя", "welcome",
                 "Добро пожаловать в город, Катя."},
        NameCase{"en_empty_name_nothing", Language::En, "", "", "welcome",
                 "Welcome to the city, ."},
        NameCase{"ru_no_name_nothing", Language::Ru, nullptr, "", "twice", "? !"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NameSubstitutionTest, TranslationIsEmptyUntilReplaceAndDoesNotFollowLaterNames) {
    Install(R"({"k": "Hi, {name}"})");
    state->SetName(std::string("Anna"));
    Start("");
    SubstitutionLocale phrase(LocalesDictionary::Create("k")->Translation());
    // Empty, not the raw phrase: a caller that forgets Replace shows nothing.
    EXPECT_EQ(phrase.Translation(), "");
    phrase.Replace(services);
    EXPECT_EQ(phrase.Translation(), "Hi, Anna");
    state->SetName(std::string("Kate"));
    // Replace stores the finished text, so a new name shows after another Replace at the earliest.
    EXPECT_EQ(phrase.Translation(), "Hi, Anna");
}

TEST(ReplaceNamePlaceholdersTest, ReplacesEveryPlaceholderAndNothingElse) {
    EXPECT_EQ(ReplaceNamePlaceholders("{name}{name}", "A"), "AA");
    // The placeholder is matched with its case and needs the closing brace.
    EXPECT_EQ(ReplaceNamePlaceholders("{Name} {name", "A"), "{Name} {name");
    // The match starts at the second brace, so the outer pair is left standing around the name.
    EXPECT_EQ(ReplaceNamePlaceholders("{{name}}", "A"), "{A}");
    EXPECT_EQ(ReplaceNamePlaceholders("x", "{name}"), "x");
    // The inserted text is not searched again; a name that contains the placeholder would
    // otherwise be replaced without end.
    EXPECT_EQ(ReplaceNamePlaceholders("{name}", "{name}"), "{name}") << "one pass";
}

// ---- the stored preference ---------------------------------------------------------

TEST_F(LocalesTest, LanguageChangerStoresTheSystemLanguageOnFirstReadThenKeepsIt) {
    auto folder = fs::temp_directory_path() / ("stories-lang-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    VeskLocalization::SupportedLanguages().clear();
    FillSupportedLanguages(ReadLanguagesFile(kTwoLanguages, "Locales/languages"));
    {
        Engine::Preferences preferences(folder / "prefs.json");
        // The system's language is recognised whatever its case. The first read also writes it to
        // the store, under the key checked below.
        LanguageChanger changer(preferences, "rUSSIAN");
        EXPECT_EQ(changer.CurrentLanguage(), Language::Ru);
        EXPECT_TRUE(preferences.HasKey("locale_key"));
    }
    {
        // Saved to disk: a new store reads it back, whatever the system says now.
        Engine::Preferences preferences(folder / "prefs.json");
        // With nothing stored "German" would give English, as the last block shows, so Russian
        // here can come from the file alone.
        LanguageChanger changer(preferences, "German");
        EXPECT_EQ(changer.CurrentLanguage(), Language::Ru);
        changer.SetCurrentLanguage(Language::En);
    }
    {
        Engine::Preferences preferences(folder / "prefs.json");
        // The same proof the other way round: a choice made with SetCurrentLanguage is kept
        // although the system now says Russian.
        EXPECT_EQ(LanguageChanger(preferences, "Russian").CurrentLanguage(), Language::En);
    }
    {
        // Another file, so nothing is stored yet and the system's language decides.
        Engine::Preferences preferences(folder / "other.json");
        EXPECT_EQ(LanguageChanger(preferences, "German").CurrentLanguage(), Language::En);
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}

TEST(LanguageOptionTest, ReadsEnAndRuInAnyCase) {
    EXPECT_EQ(ParseLanguageOption("en"), Language::En);
    EXPECT_EQ(ParseLanguageOption("RU"), Language::Ru);
    // A language the game lacks gives no value here, where LanguageForSystem would turn it into
    // English. The caller can thus tell a bad option from a choice of English.
    EXPECT_EQ(ParseLanguageOption("de"), std::nullopt);
    EXPECT_EQ(ParseLanguageOption(""), std::nullopt);
}

}  // namespace

// ---- static localizers in templates ------------------------------------------------

namespace {

// Each localizer pairs a child's label with a number of its set. The authored texts differ from
// the translations, so a label that was set can be told from one left alone. Number 25 has no text
// in the UI set and must leave its label untouched.
constexpr const char* kLocalizedTemplate = R"({
 "name": "Screen",
 "components": [
  {"type": "RectTransform"},
  {"type": "StaticLocalizer", "set": "UI",
   "texts": [{"label": {"ref": "Welcome"}, "id": 13}, {"label": {"ref": "Kept"}, "id": 25}]},
  {"type": "StaticLocalizerRich", "set": "Name",
   "texts": [{"label": {"ref": "Speaker"}, "id": 6}]}
 ],
 "children": [
  {"name": "Welcome", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "as authored"}]},
  {"name": "Kept", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "as authored"}]},
  {"name": "Speaker", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "?"}]}
 ]
})";

// Looks at direct children and takes the first with the name, which must have a Text component.
// The answer for a missing child differs from an empty label.
std::string LabelText(Engine::GameObject& root, const std::string& name) {
    for (const auto& child : root.Children()) {
        if (child->Name() == name) {
            return child->GetComponent<Engine::Text>()->GetText();
        }
    }
    return "<none>";
}

}  // namespace

TEST_F(LocalesTest, StaticLocalizersLabelTheirTextsOnTheFirstFrameInTheRunsLanguage) {
    FakeData data;
    data.files["Locales/languages"] = kTwoLanguages;
    // The real files are used, because the template's numbers lead to keys of the bundled locales.
    data.files["Locales/En"] = Bundled("En.json");
    data.files["Locales/Ru"] = Bundled("Ru.json");
    SetLanguageOverride(Language::Ru);
    LoadLocalization(data.Loader());
    Engine::World world;
    // The two localizer types have to be known to the world before the template that uses them is
    // instantiated in it.
    RegisterStaticLocalizers(world);
    auto source = Engine::Template::Parse(kLocalizedTemplate, "Screen.json");
    auto& root = Engine::Instantiate(world, *source);
    // Before this frame the labels may still show their authored text; one frame must be enough to
    // set them.
    world.Frame();
    EXPECT_EQ(LabelText(root, "Welcome"), "Добро пожаловать!");
    EXPECT_EQ(LabelText(root, "Kept"), "as authored") << "25 is no number of the UI set";
    // Number 6 of the Name set is the key with the Cyrillic letter, so this also shows that the
    // bundled Russian file spells it the same way.
    EXPECT_EQ(LabelText(root, "Speaker"), "Кристиан");
}
