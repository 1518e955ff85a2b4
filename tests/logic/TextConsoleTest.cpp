// The testers' console: every command and query by its text, and the save file
// it leaves behind.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "logic/SaveFile.h"
#include "logic/TextConsole.h"
#include "scheme/StoryScheme.h"
#include "tests/logic/Support.h"

namespace {

namespace fs = std::filesystem;
using namespace Stories::Logic;
using LogicTesting::ReadText;
using LogicTesting::TempFolder;
using Stories::Configuration::Config;

const fs::path kFixtures = fs::path(STORIES_TEST_DIR) / "fixtures";

// The spelling `"crystal": 10`, with its space, matters: the test of the executable searches for
// exactly that text to change the amount.
const char* kConfig =
    R"({"statePath": "save_{0}.json", "stateVersion": 1, "maxBatchCommands": 3,
        "initResources": {"crystal": 10}, "defaultStory": "main"})";

// One input line and the reply expected for it. The exchanges of a session build on each other, so
// moving or adding one can change later answers. The balance, for instance, goes 10 + 5 - 3 = 12.
// Spending 99 then answers `ok` but takes nothing, as the two IsFundsEnough lines show: 12 is
// enough, 13 is not.
struct Exchange {
    const char* line;
    const char* answer;
};

// Every command and every query of the console, in one session.
const std::vector<Exchange> kSession = {
    {"GetResources", R"({"crystal":10})"},
    {"AddFunds crystal 5", "ok"},
    {"SpendFunds crystal 3", "ok"},
    {"SpendFunds crystal 99", "ok"},
    {"IsFundsEnough crystal 12", "true"},
    {"IsFundsEnough crystal 13", "false"},
    {"ChangeNode main n2", "ok"},
    {"GetSavedNode main", R"({"id":"n2","scene":"s1"})"},
    {"GetNode main n3", R"({"id":"n3","scene":"s1"})"},
    {"GetStartNode main", R"({"id":"n1","scene":"s1"})"},
    {"SetBodyColor hero body_2", "ok"},
    {"SetHair hero hair_2", "ok"},
    {"SetHairColor twin color_1", "ok"},
    {"SetEyesColor mirror eyes_2", "ok"},
    {"SetEmotionCircle hero circle_2", "ok"},
    {"SetFrame hero frame_2", "ok"},
    {"GetLook hero",
     R"({"bodyColorSkin":"skin_body_2","hairSkin":"skin_hair_2","hairColorSkin":"skin_color_1",)"
     R"("eyesColorSkin":"skin_eyes_2","emotionCircle":"skin_circle_2","frame":"skin_frame_2"})"},
    {"GetLook narrator", "null"},
    {"GetLookState twin",
     R"({"bodyColor":"body_2","hair":"hair_2","hairColor":"color_1","eyeColor":"eyes_2",)"
     R"("emotionCircle":"circle_2","frame":"frame_2"})"},
    {"GetBoughtItems", R"(["circle_2","frame_2"])"},
    {"ChangeName Anna", "ok"},
    {"ChangeName A", "Error while executing command Name length of A is out of bounds!"},
    {"ChangeName \"Ян Ли\"", "ok"},
    {"IsNameValid Anna", "true"},
    {"IsNameValid Anastasia", "false"},
    {"GetPlayerNameMinValideLength", "2"},
    {"GetPlayerNameMaxValideLength", "8"},
    {"ClearName", "ok"},
    {"ChangeName Жанна", "ok"},
    {"SetBountyTaken true", "ok"},
    {"SetLastScreen true", "ok"},
    {"IsBountyTaken", "true"},
    {"IsItLastScreen", "true"},
    {"IsStoryFinished main", "true"},
    {"GetCharacterData friend",
     R"({"name":"friend_name","sex":"Male","resource":"friend","avatar":null,"group":"pals"})"},
    {"GetCharacterData ghost", "null"},
    {"GetSceneData s1", R"({"id":"s1","resource":"stage_1"})"},
    {"GetSceneData s9", "null"},
    {"GetAllStories", R"(["main","side"])"},
    {"GetAllBodyColors",
     R"({"body_1":{"name":"body_1_name","skin":"skin_body_1","cost":{"crystal":0}},)"
     R"("body_2":{"name":"body_2_name","skin":"skin_body_2","cost":{"crystal":5}}})"},
    {"GetAllHairs body_2",
     R"({"hair_3":{"name":"hair_3_name","skin":"skin_hair_3","cost":{"crystal":3}}})"},
    {"GetAllHairColors hair_2",
     R"({"color_2":{"name":"color_2_name","skin":"skin_color_2","cost":{"crystal":0}},)"
     R"("color_1":{"name":"color_1_name","skin":"skin_color_1","cost":{"crystal":0}}})"},
    {"GetAllEyeColors",
     R"({"eyes_1":{"name":"eyes_1_name","skin":"skin_eyes_1","cost":{"crystal":0}},)"
     R"("eyes_2":{"name":"eyes_2_name","skin":"skin_eyes_2","cost":{"crystal":2}}})"},
    {"GetAllEmotionCircles",
     R"({"circle_1":{"name":"circle_1_name","skin":"skin_circle_1","cost":{"crystal":0}},)"
     R"("circle_2":{"name":"circle_2_name","skin":"skin_circle_2","cost":{"crystal":4}}})"},
    {"GetAllFrames",
     R"({"frame_1":{"name":"frame_1_name","skin":"skin_frame_1","cost":{"crystal":0}},)"
     R"("frame_2":{"name":"frame_2_name","skin":"skin_frame_2","cost":{"crystal":6}}})"},
    {"GetDefaultBodyHair body_1", R"("hair_2")"},
    {"GetCurrentStory", R"("main")"},
    {"SetCurrentStory side", "ok"},
    {"GetCurrentStory", R"("main")"},
    {"GetStartNode side", R"({"id":"m1","scene":"t1"})"},
    {"SetCurrentStory main", "ok"},
    {"ClearCharactersLocks", "ok"},
    {"GetLookState hero",
     R"({"bodyColor":null,"hair":null,"hairColor":null,"eyeColor":null,"emotionCircle":null,)"
     R"("frame":null})"},
    {"ChangeNode main \"\"", "ok"},
    {"GetSavedNode main", R"({"id":"n1","scene":"s1"})"},
};

// A look with its six parts present but null, which is what ClearCharactersLocks leaves for a
// character, as opposed to no look at all.
const char* kEmptyLook =
    R"({"bodyColor":null,"hair":null,"hairColor":null,"eyeColor":null,"emotionCircle":null,"frame":null})";

// What the session above leaves in the save file.
std::string SessionSave() {
    // The order of the characters is part of the expected bytes. The finished object is used twice
    // below, since the save holds the same looks under `looks` and `skins`.
    std::string looks = "{";
    const char* order[] = {"hero", "twin", "mirror", "narrator", "friend", "stranger"};
    for (int i = 0; i < 6; ++i) {
        looks += std::string(i ? "," : "") + "\"" + order[i] + "\":" + kEmptyLook;
    }
    looks += "}";
    // `main` maps to an empty text because the last ChangeNode stores one, for which GetSavedNode
    // answers with the start node `n1`. The balance is still 12: choosing the circle and the frame
    // adds them to `boughtItems` but charges nothing.
    return R"({"name":"Жанна","resources":{"crystal":12},"stories":{"main":""},"looks":)" + looks +
           ",\"skins\":" + looks +
           R"(,"boughtItems":["circle_2","frame_2"],"bounties":{"main":true},)"
           R"("lastscreenson":{"main":true}})";
}

// Declaration order is construction order, and the members depend on it: the state is loaded with
// `config` from `dir`, the logic is built on state, settings and preferences, and the console on
// the logic. Destruction runs backwards, so the folder goes last.
class TextConsoleTest : public ::testing::Test {
protected:
    TempFolder dir;
    Config config = Config::FromJson(kConfig, "test config");
    std::unique_ptr<Settings::GameSettings> settings =
        Settings::LoadGameSettings(kFixtures / "story.json");
    Engine::Preferences preferences{dir.path / "prefs.json"};
    // The folder is still empty here, so this is a fresh state with the configured 10 crystals.
    std::unique_ptr<StaticGameState> state = LoadState(config, dir.path).state;
    LogicFacade logic{
        std::make_unique<Logic>(*state, *settings, Data::StoryId("main"), preferences), config,
        dir.path};
    TextConsole console{logic};

    std::string Ask(const std::string& line) {
        auto reply = console.Answer(line);
        // Blank lines and comments give no reply at all. The marker keeps that apart from a reply
        // with an empty text.
        return reply ? reply->text : "<none>";
    }
};

TEST_F(TextConsoleTest, DrivesEveryCommandAndQuery) {
    for (const auto& [line, answer] : kSession) {
        auto reply = console.Answer(line);
        ASSERT_TRUE(reply) << line;
        EXPECT_EQ(reply->text, answer) << line;
        // A command that the game's rules turn down still counts as understood: `ChangeName A`
        // answers with an error because of its length, yet the line itself was well formed.
        EXPECT_TRUE(reply->understood) << line;
    }
    // Saves are batched, here with `maxBatchCommands` 3, so the last commands may still be
    // waiting. They have to be flushed before the file is compared.
    logic.SavePending();
    EXPECT_EQ(ReadText(dir.path / "save_1.json"), SessionSave());
    // The session switches to `side` and back. GetCurrentStory keeps answering `main` in between,
    // so the stored preference is checked separately.
    EXPECT_EQ(preferences.GetString("currentStory"), "main");
}

TEST_F(TextConsoleTest, LinesItCannotRun) {
    struct Case {
        const char* line;
        const char* answer;
    };
    // The rows cover the ways a line can fail: unknown word, wrong number of arguments, an
    // argument of the wrong kind, an open quote, and queries about things the fresh state does not
    // hold, such as gold.
    for (auto [line, answer] : {
             Case{"Jump", "error: unknown command or query Jump"},
             Case{"ChangeNode main", "error: usage: ChangeNode STORY NODE"},
             Case{"GetResources now", "error: usage: GetResources"},
             Case{"AddFunds crystal many", "error: \"many\" is not a whole number"},
             Case{"SetBountyTaken yes", "error: \"yes\" is not true or false"},
             Case{"ChangeName \"Anna", "error: unterminated quote"},
             Case{"GetLookState twin", "error: No saved look for character twin"},
             Case{"IsFundsEnough gold 1", "error: No balance of gold"},
         }) {
        auto reply = console.Answer(line);
        ASSERT_TRUE(reply) << line;
        EXPECT_EQ(reply->text, answer) << line;
        EXPECT_FALSE(reply->understood) << line;
    }
    // None of the refused lines may reach the saver, even those that name a real command such as
    // AddFunds.
    EXPECT_EQ(logic.Saver().PendingCommands(), 0);
}

TEST_F(TextConsoleTest, BlankLinesAndCommentsHaveNoAnswer) {
    EXPECT_FALSE(console.Answer(""));
    // A carriage return counts as blank, so lines ending in CR LF work as well.
    EXPECT_FALSE(console.Answer("   \r"));
    EXPECT_FALSE(console.Answer("  # AddFunds crystal 5"));
    // Without the C++ escapes the argument reads `"\"Al\""`: the outer quotes delimit it and the
    // escaped ones belong to the name, which is therefore four characters long.
    EXPECT_EQ(Ask("ChangeName \"\\\"Al\\\"\""), "ok");
    EXPECT_EQ(state->Name(), "\"Al\"");
}

// The executable itself, over a real data folder, when it has been built
// beside this test.
TEST(StoriesConsole, LeavesTheSaveFileInItsFormat) {
    fs::path self = fs::read_symlink("/proc/self/exe");
    // The tool is looked up relative to the running test, two levels up: a test at
    // `build/tests/logic_test` expects `build/apps/stories/stories`.
    fs::path tool = self.parent_path().parent_path() / "apps" / "stories" / "stories";
    if (!fs::exists(tool)) {
        GTEST_SKIP() << "the stories tool is not built";
    }
    TempFolder dir;
    fs::path data = dir.path / "data";
    fs::create_directories(data);
    std::string config = kConfig;
    const std::string shipped = "\"crystal\": 10";
    // The main configuration grants 1 crystal and the append file raises it to 10. If the append
    // file were ignored, the very first answer, `{"crystal":10}`, would already differ.
    config.replace(config.find(shipped), shipped.size(), "\"crystal\": 1");
    Engine::WriteFileAtomically(dir.path / "config.json", config);
    // The append file in the data folder amends the configuration, as at start-up.
    Engine::WriteFileAtomically(data / "AppendConfig.json",
                                R"({"initResources": {"crystal": 10}})");
    std::string input;
    std::string expected;
    for (const auto& [line, answer] : kSession) {
        input += std::string(line) + "\n";
        expected += std::string(answer) + "\n";
    }
    Engine::WriteFileAtomically(dir.path / "input.txt", input);
    // Paths stand in single quotes so that spaces in them survive the shell. Error output goes to
    // its own file, which keeps `output.txt` down to the answers and gives the assertion below
    // something to show.
    std::string command =
        "'" + tool.string() + "' console --data '" + data.string() + "' --scheme '" +
        (kFixtures / "story.json").string() + "' --config '" + (dir.path / "config.json").string() +
        "' < '" + (dir.path / "input.txt").string() + "' > '" + (dir.path / "output.txt").string() +
        "' 2> '" + (dir.path / "log.txt").string() + "'";
    int status = std::system(command.c_str());
    ASSERT_EQ(status, 0) << ReadText(dir.path / "log.txt");
    EXPECT_EQ(ReadText(dir.path / "output.txt"), expected);
    // No flush is requested here, unlike in the fixture test: the tool has to write its pending
    // commands before it exits.
    EXPECT_EQ(ReadText(data / "save_1.json"), SessionSave());
    EXPECT_EQ(ReadText(data / "prefs.json"), R"({"currentStory":"main"})");

    // A second run continues from the saved state.
    Engine::WriteFileAtomically(dir.path / "input.txt", "GetResources\nGetBoughtItems\nJump\n");
    // The same command runs again on the same data folder with new input, and the shell empties
    // `output.txt` first. A balance of 12 instead of 10 shows that the save was loaded.
    status = std::system(command.c_str());
    // The exit code is meaningful only if the process ended normally, so this is asserted first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);  // a line was not understood
    EXPECT_EQ(ReadText(dir.path / "output.txt"),
              "{\"crystal\":12}\n[\"circle_2\",\"frame_2\"]\nerror: unknown command or query "
              "Jump\n");
}

}  // namespace
