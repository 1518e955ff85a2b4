// The command funnel, the batching of writes, and the modules behind the
// commands and queries, over a small story document.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "logic/LogicFacade.h"
#include "logic/SaveFile.h"
#include "scheme/StoryScheme.h"
#include "tests/logic/Support.h"

namespace {

namespace fs = std::filesystem;
using namespace Stories::Logic;
using LogicTesting::LogLines;
using LogicTesting::ReadText;
using LogicTesting::TempFolder;
using Stories::Configuration::Config;
using Stories::Logic::Settings::LookSkin;
using Stories::Logic::Settings::LookState;
namespace Data = Stories::Logic::Data;
using Data::BodyColorId;
using Data::CharacterId;
using Data::EmotionCircleId;
using Data::FrameId;
using Data::HairColorId;
using Data::HairId;
using Data::StoryId;

CostData Cost(const std::string& resource, int amount) {
    CostData cost;
    cost.Insert(Data::ResourceId(resource), amount);
    return cost;
}

// Members are destroyed in reverse order, so logic goes before the state, preferences, config and
// folder that it works on. Keep it declared after them.
class LogicTest : public ::testing::Test {
protected:
    // Comes first so that the folder is still there when logic is destroyed, because that can
    // still write a last save into it.
    TempFolder dir;
    std::unique_ptr<Settings::GameSettings> settings =
        Settings::LoadGameSettings(fs::path(STORIES_TEST_DIR) / "fixtures" / "story.json");
    // Tests rely on these numbers: a write at each third counted command and a starting balance of
    // 5 crystals. With version 1 in the place of {0} the save file is save_1.json, the name that
    // File() gives.
    Config config = Config::FromJson(
        R"({"statePath": "save_{0}.json", "stateVersion": 1, "maxBatchCommands": 3,
            "initResources": {"crystal": 5}})",
        "test config");
    Engine::Preferences preferences{dir.path / "prefs.json"};
    std::unique_ptr<StaticGameState> state = NewState(config);
    std::unique_ptr<LogicFacade> logic;
    LogLines log;

    void SetUp() override { Build(); }

    // The old facade is destroyed before the new one is made, so two of them never work on the
    // same state and folder. The state stays as it is, which lets a test play a restart for
    // another story. If the constructor throws, logic stays null.
    void Build(const std::string& story = "main") {
        logic.reset();
        logic = std::make_unique<LogicFacade>(
            std::make_unique<Logic>(*state, *settings, StoryId(story), preferences), config,
            dir.path);
    }

    ICommands& Commands() { return logic->Commands(); }
    Query& Ask() { return logic->Query(); }
    fs::path File() const { return dir.path / "save_1.json"; }
    // Saves are written by the saver's writer thread: the file is looked at once
    // the writer is done.
    void WaitForTheWriter() const {
        // logic is null after a test resets it or when Build has thrown.
        if (logic) {
            logic->Saver().Wait();
        }
    }
    // Waits first, since a file that is merely late would otherwise look like one that was not
    // written, and a check for its absence would pass by luck.
    bool Written() const {
        WaitForTheWriter();
        return fs::exists(File());
    }
    std::string Saved() const {
        WaitForTheWriter();
        return ReadText(File());
    }
    // Keeps only the lines that the command funnel logs, picked by their prefix, so that errors
    // logged by queries do not disturb a check on commands.
    std::vector<std::string> CommandErrors() const {
        std::vector<std::string> out;
        for (const auto& line : log.Errors()) {
            if (line.rfind("Error while executing command ", 0) == 0) {
                out.push_back(line);
            }
        }
        return out;
    }
    // Null has two causes: the looks map has not been made yet, or it has no entry for this id.
    const LookState* Look(const std::string& id) const {
        return state->Looks() ? state->Looks()->Find(id) : nullptr;
    }
};

// ---- the funnel and batching -------------------------------------------------

TEST_F(LogicTest, EveryThirdSuccessfulCommandWritesTheFile) {
    Commands().ChangeName("Anna");
    Commands().ChangeNode(StoryId("main"), "n2");
    // Two commands are counted, one short of the batch of three.
    EXPECT_FALSE(Written());
    // The second argument is what gets added, and the cost only names the currency: 5 + 2 gives
    // the 7 in the file below.
    Commands().AddFunds(Cost("crystal", 0), 2);
    ASSERT_TRUE(Written());
    EXPECT_EQ(Saved(),
              R"({"name":"Anna","resources":{"crystal":7},"stories":{"main":"n2"},"looks":null,)"
              R"("skins":null,"boughtItems":[],"bounties":{"main":false},)"
              R"("lastscreenson":{"main":false}})");

    // The count starts again after a write.
    std::string third = Saved();
    Commands().ChangeNode(StoryId("main"), "n3");
    Commands().SetBountyTaken(true);
    // Two commands after the write have changed the state in memory, but the file still has the
    // text of the third command.
    EXPECT_EQ(Saved(), third);
    EXPECT_EQ(logic->Saver().PendingCommands(), 2);
    Commands().SetLastScreen(true);
    EXPECT_EQ(Saved(),
              R"({"name":"Anna","resources":{"crystal":7},"stories":{"main":"n3"},"looks":null,)"
              R"("skins":null,"boughtItems":[],"bounties":{"main":true},)"
              R"("lastscreenson":{"main":true}})");
    EXPECT_TRUE(CommandErrors().empty());
}

// The names have 1 and 10 characters, outside the limits of 2 and 8. The state keeps the last good
// name, and the error goes to the log instead of to the caller.
TEST_F(LogicTest, FailedCommandIsLoggedAndNotCounted) {
    Commands().ChangeName("Anna");
    Commands().ChangeName("A");
    Commands().ChangeName("Anastasia!");
    EXPECT_EQ(state->Name(), "Anna");
    EXPECT_EQ(CommandErrors(),
              (std::vector<std::string>{
                  "Error while executing command Name length of A is out of bounds!",
                  "Error while executing command Name length of Anastasia! is out of bounds!"}));
    Commands().ClearName();
    EXPECT_FALSE(Written());
    // Only "Anna" and the clearing are counted. Had the two failures counted as well, the file
    // would have been written already.
    EXPECT_EQ(logic->Saver().PendingCommands(), 2);
    Commands().ChangeName("Bob");
    EXPECT_TRUE(Written());
}

// Too small a balance is not an error: the command succeeds without taking anything, so it is
// counted towards the next write like any other success.
TEST_F(LogicTest, SpendingMoreThanTheBalanceChangesNothingButCounts) {
    Commands().SpendFunds(Cost("crystal", 6));
    EXPECT_EQ(state->Resources()->At(Data::ResourceId("crystal")), 5);
    EXPECT_TRUE(CommandErrors().empty());
    EXPECT_EQ(logic->Saver().PendingCommands(), 1);
}

class EveryCommandWrites : public LogicTest, public ::testing::WithParamInterface<int> {};

TEST_P(EveryCommandWrites, WithABatchOfOneOrLess) {
    // The facade was already built by SetUp, so this works only because the batch size is read
    // from config while commands run and not once at construction.
    config.AppendConfig("{\"maxBatchCommands\": " + std::to_string(GetParam()) + "}");
    Commands().ChangeName("Anna");
    EXPECT_NE(Saved().find("\"Anna\""), std::string::npos);
    Commands().ChangeName("Bella");
    EXPECT_NE(Saved().find("\"Bella\""), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Logic, EveryCommandWrites, ::testing::Values(1, 0, -4),
                         [](const auto& info) {
                             // A test name may hold only letters, digits and underscores, so the
                             // minus sign is spelled out: -4 becomes "BatchMinus4".
                             return "Batch" + std::string(info.param < 0 ? "Minus" : "") +
                                    std::to_string(std::abs(info.param));
                         });

TEST_F(LogicTest, FailedWriteReachesTheNextSenderAndIsTriedAgain) {
    config.AppendConfig(R"({"statePath": "blocked/save.json"})");
    // A plain file with the name of the folder keeps the folder from being made, so each write
    // fails until the file is removed.
    Engine::WriteFileAtomically(dir.path / "blocked", "a file where the folder should be");
    Commands().ChangeName("Anna");
    Commands().ChangeName("Bella");
    Commands().ChangeName("Clara");  // the third: its write fails on the writer thread
    // The failure has to be known before the next command is sent; without the wait "Dora" might
    // run first and not throw.
    WaitForTheWriter();
    // The exception is about the earlier write and not about this command, so a caller that
    // catches it must not send the command again.
    EXPECT_THROW(Commands().ChangeName("Dora"), std::runtime_error);
    EXPECT_EQ(state->Name(), "Dora");  // the command itself was done
    fs::remove(dir.path / "blocked");
    Commands().ChangeName("Erin");  // after a failure the next command writes, whatever the count
    WaitForTheWriter();
    // Reads the path directly, because Saved() looks at save_1.json and the config now names
    // another file.
    EXPECT_NE(ReadText(dir.path / "blocked" / "save.json").find("\"Erin\""), std::string::npos);
    EXPECT_NO_THROW(Commands().ChangeName("Fay"));  // the failure is reported once
}

TEST_F(LogicTest, FailedWriteOnPauseIsReportedThereAndTriedAgainOnTheNext) {
    config.AppendConfig(R"({"statePath": "blocked/save.json"})");
    Engine::WriteFileAtomically(dir.path / "blocked", "a file where the folder should be");
    Commands().ChangeName("Anna");
    // SavePending makes the write and learns its result before it returns, so the caller gets the
    // failure at once and not at the next command.
    EXPECT_THROW(logic->SavePending(), std::runtime_error);
    fs::remove(dir.path / "blocked");
    EXPECT_TRUE(logic->SavePending());  // nothing new counted, but the failed write is made again
    EXPECT_NE(ReadText(dir.path / "blocked" / "save.json").find("\"Anna\""), std::string::npos);
    // False means that there was nothing to write: the repeated write succeeded and cleared the
    // failure.
    EXPECT_FALSE(logic->SavePending());
}

TEST_F(LogicTest, TheFileOnlyEverMovesToALaterState) {
    config.AppendConfig(R"({"maxBatchCommands": 1})");
    // Each command saves; the writer runs beside the commands. Whenever the
    // file is read it holds the state of some command, never an older one than
    // the last read showed.
    int seen = 0;
    for (int i = 1; i <= 300; ++i) {
        Commands().AddFunds(Cost("crystal", 0), 1);
        // Reads without waiting for the writer, so the file may not exist yet in the first rounds.
        // When it does exist it has to parse, which also shows that a half-written file is never
        // seen.
        if (auto text = Engine::ReadFile(File())) {
            int balance = ParseState(*text, "save")->Resources()->At(Data::ResourceId("crystal"));
            // The balance grows by one with each command, so it serves as the age of the saved
            // state: a smaller number than last time would mean that an older state had replaced a
            // newer one.
            ASSERT_GE(balance, seen) << "after command " << i;
            // After command i the state holds 5 + i crystals, and the file cannot be ahead of it.
            ASSERT_LE(balance, 5 + i);
            seen = balance;
        }
    }
    // This call also waits for the writer, so the file can be read right after it. The last
    // balance is the starting 5 plus 300.
    EXPECT_FALSE(logic->SavePending());  // every command was saved, and now is written
    EXPECT_EQ(ParseState(ReadText(File()), "save")->Resources()->At(Data::ResourceId("crystal")),
              305);
}

TEST_F(LogicTest, TheLastSaveIsWrittenBeforeTheLogicIsGone) {
    config.AppendConfig(R"({"maxBatchCommands": 1})");
    Commands().ChangeName("Anna");
    // Destroying the facade must finish the write already handed to the writer thread. No wait is
    // possible afterwards, so the file is read directly.
    logic.reset();
    EXPECT_NE(ReadText(File()).find("\"Anna\""), std::string::npos);
}

TEST_F(LogicTest, PendingCommandsAreWrittenOnPauseOrQuit) {
    EXPECT_FALSE(logic->SavePending());  // nothing counted: a first start leaves no file
    EXPECT_FALSE(Written());
    Commands().ChangeName("Anna");
    Commands().ChangeNode(StoryId("main"), "n2");
    // Two commands are fewer than the batch, but a pause or quit must not lose them.
    EXPECT_TRUE(logic->SavePending());
    EXPECT_NE(Saved().find("\"main\":\"n2\""), std::string::npos);
    EXPECT_EQ(logic->Saver().PendingCommands(), 0);
    EXPECT_FALSE(logic->SavePending());
}

// One failing call and its exact message. The name becomes part of the test's name, so it must be
// unique in the list and hold no spaces or signs.
struct BadCall {
    const char* name;
    const char* command;
    CommandArguments args;
    const char* error;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe a failing case;
// without it the struct would be shown as raw bytes. It must stay in the namespace of BadCall.
void PrintTo(const BadCall& c, std::ostream* out) {
    *out << c.command;
}

class ExecuteAnswers : public LogicTest, public ::testing::WithParamInterface<BadCall> {};

// Calls the core directly, so the error comes back in the result, without the prefix that the
// funnel puts before it in the log.
TEST_P(ExecuteAnswers, AFailureWithItsMessage) {
    CommandResult result = logic->Core().Execute(GetParam().command, GetParam().args);
    EXPECT_FALSE(result.Result);
    EXPECT_EQ(result.Error, GetParam().error);
}

// The first three cases fail on the command's name, argument count or argument kind, the others
// inside the command. An empty id leaves two spaces in "No character  in the story". The overflow
// case adds 2147483647 to the balance of 5, more than an int can hold.
INSTANTIATE_TEST_SUITE_P(
    Logic, ExecuteAnswers,
    ::testing::Values(
        BadCall{"Unknown", "Jump", {}, "Unknown command Jump"},
        BadCall{"Count",
                "ChangeNode",
                {std::string("main")},
                "Command ChangeNode takes 2 argument(s), got 1"},
        BadCall{"Kind",
                "SetBountyTaken",
                {std::string("yes")},
                "Command SetBountyTaken: argument 1 is of the wrong kind"},
        BadCall{"UndefinedCharacter",
                "SetHair",
                {std::string(""), std::string("hair_1")},
                "Character Id is not defined"},
        BadCall{"FrameWithoutCharacter",
                "SetFrame",
                {std::string(""), std::string("frame_1")},
                "No character  in the story"},
        BadCall{"CharacterNotInStory",
                "SetBodyColor",
                {std::string("ghost"), std::string("body_1")},
                "No character ghost in the story"},
        BadCall{"UnknownCurrency", "AddFunds", {Cost("gold", 1), 1}, "No balance of gold"},
        BadCall{"EmptyCost", "SpendFunds", {CostData{}}, "The cost names no currency"},
        BadCall{"Overflow",
                "AddFunds",
                {Cost("crystal", 0), 2147483647},
                "The balance of crystal would overflow"},
        BadCall{"ClearNodeBeforeAnySaved",
                "ChangeNode",
                {std::string("main"), std::string("")},
                "Cannot clear the saved node of main: no node has been saved yet"},
        BadCall{"ClearLooksBeforeAny",
                "ClearCharactersLocks",
                {},
                "No looks to clear: the looks map has not been made yet"},
        BadCall{"StoryNotInScheme",
                "SetCurrentStory",
                {std::string("lost")},
                "The story scheme has no story lost"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogicTest, ExecuteRunsEveryCommandOfTheTable) {
    // The order is compared too, so a new command has to be added to this list at the same place
    // as in the table.
    EXPECT_EQ(Logic::CommandNames(),
              (std::vector<std::string_view>{
                  "ClearName", "ChangeName", "ChangeNode", "SpendFunds", "AddFunds", "SetBodyColor",
                  "SetHair", "SetHairColor", "SetEyesColor", "SetEmotionCircle", "SetFrame",
                  "ClearCharactersLocks", "SetBountyTaken", "SetLastScreen", "SetCurrentStory"}));
    auto& core = logic->Core();
    EXPECT_TRUE(core.Execute("SetEyesColor", {std::string("hero"), std::string("eyes_2")}).Result);
    EXPECT_TRUE(core.Execute("SetHairColor", {std::string("hero"), std::string("color_1")}).Result);
    EXPECT_TRUE(
        core.Execute("SetEmotionCircle", {std::string("hero"), std::string("circle_2")}).Result);
    // The arguments of LookState stand in the order body colour, hair, hair colour, eyes, emotion
    // circle, frame. An empty one means that the part was not chosen.
    EXPECT_EQ(*Look("hero"), LookState({}, {}, HairColorId("color_1"), Data::EyesColorId("eyes_2"),
                                       EmotionCircleId("circle_2"), {}));
    EXPECT_TRUE(core.Execute("ClearCharactersLocks", {}).Result);
    // Clearing empties the look but keeps its entry, so the pointer from Look() is not null here.
    EXPECT_EQ(*Look("hero"), LookState());
    // Before this only the hero's group of three had entries; clearing adds the missing characters
    // with empty looks.
    EXPECT_EQ(state->Looks()->Size(), 6u);  // every character of the story
}

// ---- player module -----------------------------------------------------------

TEST_F(LogicTest, LookPartsAreSetForTheWholeGroup) {
    Commands().SetHair(CharacterId("hero"), HairId("hair_3"));
    for (const char* member : {"hero", "twin", "mirror"}) {
        ASSERT_TRUE(Look(member)) << member;
        EXPECT_EQ(Look(member)->Hair().Value(), "hair_3") << member;
    }
    // No entry at all, and not merely an empty one: a command touches only the group of the
    // character it names.
    EXPECT_FALSE(Look("friend"));
    EXPECT_FALSE(Look("narrator"));

    // Characters without a group count as one group.
    Commands().SetBodyColor(CharacterId("stranger"), BodyColorId("body_2"));
    // The command named the stranger, but the narrator has no group either and so changes along
    // with it.
    EXPECT_EQ(Look("narrator")->BodyColor().Value(), "body_2");
    EXPECT_TRUE(Look("hero")->BodyColor().IsUndefined());
    // The map's order is the order the looks came into being.
    std::vector<std::string> order;
    for (const auto& [id, look] : *state->Looks()) {
        order.push_back(id);
    }
    // The narrator stands before the stranger although the command named the stranger, so the
    // order inside a group does not depend on which member was named.
    EXPECT_EQ(order, (std::vector<std::string>{"hero", "twin", "mirror", "narrator", "stranger"}));
}

// The two parts are set through different members, and the check looks at a third. The second
// command must add the frame to the look that is there and not replace it with a new one.
TEST_F(LogicTest, SettingAPartLeavesTheOtherParts) {
    Commands().SetHair(CharacterId("hero"), HairId("hair_3"));
    Commands().SetFrame(CharacterId("twin"), FrameId("frame_2"));
    EXPECT_EQ(*Look("mirror"), LookState({}, HairId("hair_3"), {}, {}, {}, FrameId("frame_2")));
}

TEST_F(LogicTest, BoughtItemsAreRecordedOnceForAGroup) {
    Commands().SetFrame(CharacterId("hero"), FrameId("frame_2"));
    EXPECT_EQ(*state->BoughtItems(), ItemList{"frame_2"});
    // The twin shares the hero's group, so this sets the same frame again and must not put a
    // second "frame_2" in the list.
    Commands().SetFrame(CharacterId("twin"), FrameId("frame_2"));
    Commands().SetEmotionCircle(CharacterId("friend"), EmotionCircleId("circle_2"));
    Commands().SetHair(CharacterId("hero"), HairId("hair_3"));  // not recorded
    EXPECT_EQ(*state->BoughtItems(), (ItemList{"frame_2", "circle_2"}));
    EXPECT_EQ(Ask().GetBoughtItems(), state->BoughtItems());
}

TEST_F(LogicTest, BoughtItemIsSavedWhenTheFileHadNoList) {
    state = ParseState(R"({"resources":{"crystal":5},"boughtItems":null})", "save");
    // Needed right after the state is replaced, because the facade made by SetUp was built on the
    // old one.
    Build();
    config.AppendConfig(R"({"maxBatchCommands": 1})");
    Commands().SetFrame(CharacterId("hero"), FrameId("frame_2"));
    EXPECT_TRUE(CommandErrors().empty());
    // The list was null in the file, so the first recorded item has to create it in the state. An
    // item added to a temporary list would be missing from the save.
    ASSERT_TRUE(state->BoughtItems());
    EXPECT_EQ(*state->BoughtItems(), ItemList{"frame_2"});
    EXPECT_NE(Saved().find(R"("boughtItems":["frame_2"])"), std::string::npos);
    Commands().SetFrame(CharacterId("mirror"), FrameId("frame_2"));
    EXPECT_EQ(*state->BoughtItems(), ItemList{"frame_2"});
}

TEST_F(LogicTest, NameLimitsAreInclusiveAndCountCharacters) {
    struct Case {
        const char* name;
        bool valid;
    };
    // Length is not counted in bytes: "Анастаси" takes 16 bytes and still passes as 8. Nor does an
    // emoji count as one, or a single one would be under the minimum of 2. The results fit UTF-16
    // units, where it counts as two, so five make 10 and are too long.
    for (auto [name, valid] :
         {Case{"Al", true}, Case{"A", false}, Case{"", false}, Case{"Anastasi", true},
          Case{"Anastasia", false}, Case{"Ян", true}, Case{"Анастаси", true},
          Case{"Анастасия", false}, Case{"😀", true}, Case{"😀😀😀😀😀", false}}) {
        EXPECT_EQ(Ask().IsNameValid(name), valid) << name;
    }
    EXPECT_EQ(Ask().GetPlayerNameMinValideLength(), 2);
    EXPECT_EQ(Ask().GetPlayerNameMaxValideLength(), 8);
}

TEST_F(LogicTest, GetLookFillsUnchosenPartsFromTheGroupDefault) {
    // The default body colour is body_1, whose first hair is hair_2, whose first colour is
    // color_2. Starting from the chosen body_2 would have given hair_3, so the skins expected
    // below tell the two ways apart.
    Commands().SetBodyColor(CharacterId("hero"), BodyColorId("body_2"));
    auto look = Ask().GetLook(CharacterId("hero"));
    ASSERT_TRUE(look);
    // The default hair is the first allowed for the default body colour (not
    // the default look's own hair, nor the first for the chosen body colour),
    // and the default hair colour the first allowed for that hair.
    EXPECT_EQ(*look, LookSkin("skin_body_2", "skin_hair_2", "skin_color_2", "skin_eyes_1",
                              "skin_circle_1", "skin_frame_1"));
}

TEST_F(LogicTest, GetLookUsesTheSavedParts) {
    Commands().SetHair(CharacterId("twin"), HairId("hair_3"));
    Commands().SetHairColor(CharacterId("twin"), HairColorId("color_1"));
    // The parts were set through the twin and are asked for through the hero. The body, eyes,
    // circle and frame were not chosen and come from the group's default.
    EXPECT_EQ(*Ask().GetLook(CharacterId("hero")),
              LookSkin("skin_body_1", "skin_hair_3", "skin_color_1", "skin_eyes_1", "skin_circle_1",
                       "skin_frame_1"));
}

TEST_F(LogicTest, GetLookOfACharacterWithoutAGroupIsNone) {
    // No look is an ordinary answer here and not an error, unlike for the unknown character in the
    // failures test.
    EXPECT_FALSE(Ask().GetLook(CharacterId("narrator")));
    // Seen for the first time: an empty saved look now exists.
    ASSERT_TRUE(Look("narrator"));
    EXPECT_EQ(*Look("narrator"), LookState());
    // GetLookState needs an existing entry and throws without one. It works here only because
    // GetLook has just made the entry.
    EXPECT_EQ(Ask().GetLookState(CharacterId("narrator")), LookState());
}

TEST_F(LogicTest, GetLookFailures) {
    // A group without a default look while a part is not chosen.
    EXPECT_THROW(Ask().GetLook(CharacterId("friend")), std::out_of_range);
    EXPECT_THROW(Ask().GetLook(CharacterId("ghost")), std::out_of_range);
    // The query fails before it adds anything, so an unknown id leaves no entry that would end up
    // in the save.
    EXPECT_FALSE(Look("ghost"));
    // The twin is in the story, but nothing has made a look for it yet in this test, and this
    // query does not make one.
    EXPECT_THROW(Ask().GetLookState(CharacterId("twin")), std::out_of_range);
    // A saved item that the catalogue does not have.
    state->SetLooks(std::make_shared<LookMap>());
    // Goes past the commands and writes straight into the map, as a save with an item that has
    // left the catalogue would.
    state->Looks()->Insert("hero", LookState(BodyColorId("body_9"), {}, {}, {}, {}, {}));
    try {
        Ask().GetLook(CharacterId("hero"));
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "No body color item body_9 in the story's look settings");
    }
}

TEST_F(LogicTest, LookCatalogueQueries) {
    auto hairs = Ask().GetAllHairs(BodyColorId("body_1"));
    ASSERT_EQ(hairs.Size(), 2u);
    // The entries keep the order of the settings and are not sorted by id: hair_2 comes before
    // hair_1. That order matters, because the first entry serves as the default.
    EXPECT_EQ(hairs.EntryAt(0).first.Value(), "hair_2");
    EXPECT_EQ(hairs.EntryAt(1).second->Skin(), "skin_hair_1");
    auto colors = Ask().GetAllHairColors(HairId("hair_2"));
    ASSERT_EQ(colors.Size(), 2u);
    EXPECT_EQ(colors.EntryAt(0).first.Value(), "color_2");
    EXPECT_EQ(Ask().GetAllFrames().Size(), 2u);
    EXPECT_EQ(Ask().GetAllBodyColors().Size(), 2u);
    EXPECT_EQ(Ask().GetAllEyeColors().Size(), 2u);
    EXPECT_EQ(Ask().GetAllEmotionCircles().Size(), 2u);

    EXPECT_EQ(Ask().GetDefaultBodyHair(BodyColorId("body_2")).Value(), "hair_3");
    // Checked before the loop, so the two errors below can come only from the unhandled colours.
    EXPECT_TRUE(log.Errors().empty());
    for (const char* unhandled : {"body_3", "body_9"}) {
        // A body colour without a rule of its own gets hair_1 and an error in the log, so the
        // caller always has a hair to show in these cases.
        EXPECT_EQ(Ask().GetDefaultBodyHair(BodyColorId(unhandled)).Value(), "hair_1");
    }
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"Unhandled bodyColorId body_3",
                                                      "Unhandled bodyColorId body_9"}));
}

// ---- stories module ----------------------------------------------------------

TEST_F(LogicTest, FreshStateGetsFlagsForTheCurrentStory) {
    // Building the logic adds the flags, and only for the story it starts with; the side story
    // gets none.
    EXPECT_EQ(state->BountyTaken()->Size(), 1u);
    EXPECT_FALSE(state->BountyTaken()->At("main"));
    EXPECT_FALSE(state->LastScreenOn()->At("main"));
    EXPECT_FALSE(Ask().IsBountyTaken());
    EXPECT_FALSE(Ask().IsItLastScreen());
    // The stories map is still null at this point. It is made by the first question about a saved
    // node or the first change of one.
    EXPECT_FALSE(state->Stories());
}

TEST_F(LogicTest, SavedNodes) {
    EXPECT_EQ(Ask().GetSavedNode(StoryId("main")).Node().Id(), "n1");
    ASSERT_TRUE(state->Stories());  // made by the first question
    Commands().ChangeNode(StoryId("main"), "n3");
    Commands().ChangeNode(StoryId("side"), "m1");
    EXPECT_EQ(Ask().GetSavedNode(StoryId("main")).Node().Id(), "n3");

    // An empty node id keeps the entry, in its place, and means "not started".
    Commands().ChangeNode(StoryId("main"), "");
    // Clearing stores an empty string in the entry instead of removing it, so main stays first
    // although side was added after it.
    EXPECT_EQ(state->Stories()->EntryAt(0),
              (std::pair<std::string, std::optional<std::string>>{"main", std::string()}));
    EXPECT_EQ(Ask().GetSavedNode(StoryId("main")).Node().Id(), "n1");
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(LogicTest, ResumingAtASavedNodeLeavesTheStoryGraphAsWritten) {
    Commands().ChangeNode(StoryId("main"), "n3");
    // n3 has no scene or animation of its own. The resume point carries them beside the node, so
    // the screen can be restored without changing the graph.
    Settings::ResumePoint resumed = Ask().GetSavedNode(StoryId("main"));
    EXPECT_EQ(resumed.Node().Id(), "n3");
    EXPECT_EQ(resumed.Scene().Value(), "s1");
    ASSERT_TRUE(resumed.Animation());
    EXPECT_EQ(resumed.Animation()->Name(), "idle");
    EXPECT_FLOAT_EQ(resumed.Animation()->Offset(), 1.0f);

    // Restarted, the story reaches n3 again by its links: the node is as written.
    Commands().ChangeNode(StoryId("main"), "");
    const Settings::GameNode& start = Ask().GetStartNode(StoryId("main"));
    const Settings::GameNode& n3 = *start.Links()[0].Node()->Links()[0].Node();
    // Compares addresses: the resume point refers to the node in the graph itself, not to a copy.
    // Anything written into it on resuming would be met again by a player who gets there through
    // the links.
    EXPECT_EQ(&n3, &resumed.Node());
    EXPECT_TRUE(n3.Scene().IsUndefined());
    EXPECT_EQ(n3.Animation(), nullptr);
    EXPECT_EQ(Ask().GetSavedNode(StoryId("main")).Animation()->Offset(), 0.0f);  // n1's own
}

// An unknown node is not a failure for the caller: the story begins again at n1, and the log says
// which node was sought and from where.
TEST_F(LogicTest, SavedNodeNoLongerInTheSchemeResumesAtTheStart) {
    Commands().ChangeNode(StoryId("main"), "gone");
    EXPECT_EQ(Ask().GetSavedNode(StoryId("main")).Node().Id(), "n1");
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{
                                "Story node gone can't be loaded!\nNode gone is unreachable from "
                                "node n1"}));
    EXPECT_EQ(Ask().GetNode(StoryId("main"), "n2").Node().Id(), "n2");
    // The story id has no effect on the answer, which comes from the settings loaded at the
    // moment. The test of switching stories relies on the same thing.
    EXPECT_EQ(Ask().GetStartNode(StoryId("whatever")).Id(), "n1");
}

TEST_F(LogicTest, ScenesAndStories) {
    auto* scene = Ask().GetSceneData(Data::SceneId("s1"));
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->Resource(), "stage_1");
    // An unknown scene gives null without a log line, as the list of errors at the end of this
    // test shows; an unknown character is logged.
    EXPECT_FALSE(Ask().GetSceneData(Data::SceneId("s9")));
    EXPECT_EQ(Ask().GetAllStories().Size(), 2u);
    EXPECT_EQ(Ask().GetCurrentStory().Value(), "main");
    EXPECT_TRUE(Ask().IsStoryFinished(StoryId("main")));
    EXPECT_TRUE(Ask().IsStoryFinished(StoryId("side")));
    EXPECT_EQ(log.Errors(),
              (std::vector<std::string>{"NOT IMPLEMENTED YET!!!", "NOT IMPLEMENTED YET!!!"}));
}

TEST_F(LogicTest, SwitchingStoriesKeepsTheStartUpStoryForTheFlags) {
    Commands().SetBountyTaken(true);
    // Two things change at once, the stored preference and the settings being read. The current
    // story and its flags stay those of the start-up until the logic is built again.
    Commands().SetCurrentStory(StoryId("side"));
    EXPECT_TRUE(CommandErrors().empty());
    EXPECT_EQ(preferences.GetString("currentStory"), "side");
    EXPECT_NE(ReadText(dir.path / "prefs.json").find("\"currentStory\":\"side\""),
              std::string::npos);
    EXPECT_TRUE(Ask().IsBountyTaken());  // still the start-up story's flag
    EXPECT_FALSE(state->BountyTaken()->Contains("side"));
    EXPECT_EQ(Ask().GetCurrentStory().Value(), "main");
    // The settings read are the other story's.
    EXPECT_TRUE(Ask().IsNameValid("A"));
    // Asks for main but gets m1, the first node of the side story, because the id does not choose
    // the settings.
    EXPECT_EQ(Ask().GetStartNode(StoryId("main")).Id(), "m1");
    EXPECT_TRUE(Ask().GetCharacterData(CharacterId("guide")));

    // The next start-up reads the preference and builds for the new story.
    Build(preferences.GetString("currentStory"));
    EXPECT_EQ(Ask().GetCurrentStory().Value(), "side");
    // The state is the same object as before the rebuild, and main's flag in it is true. The false
    // one belongs to side and was added by this build.
    EXPECT_FALSE(Ask().IsBountyTaken());
}

TEST_F(LogicTest, FailedSwitchChangesNothing) {
    Commands().SetCurrentStory(StoryId("lost"));
    EXPECT_EQ(CommandErrors(), (std::vector<std::string>{"Error while executing command The story "
                                                         "scheme has no story lost"}));
    // The story is looked up before the preference is written. In the other order the next
    // start-up would read a story that does not exist and fail.
    EXPECT_FALSE(preferences.HasKey("currentStory"));
    EXPECT_EQ(Ask().GetStartNode(StoryId("main")).Id(), "n1");
}

// ---- funds and characters ----------------------------------------------------

TEST_F(LogicTest, FundsWithTheirMessages) {
    // Counts only real changes of the balance: it stands at 1 after the first spending, so neither
    // the subscription nor the two questions before it have raised it.
    int changes = 0;
    auto subscription = state->State().Resources.SubscribeChanges([&](const auto&) { ++changes; });
    EXPECT_TRUE(Ask().IsFundsEnough(Cost("crystal", 5)));
    EXPECT_FALSE(Ask().IsFundsEnough(Cost("crystal", 6)));
    Commands().SpendFunds(Cost("crystal", 5));
    EXPECT_EQ(Ask().GetResources()->At(Data::ResourceId("crystal")), 0);
    EXPECT_EQ(changes, 1);  // a new map: the crystal counter hears of it
    CostData fund = Cost("crystal", 10);
    // The 10 in the cost is not used; the second argument is added, and the balance goes from 0 to
    // 3.
    Commands().AddFunds(fund, 3);
    EXPECT_EQ(Ask().GetResources()->At(Data::ResourceId("crystal")), 3);
    EXPECT_EQ(changes, 2);
    // Each check of the funds logs a line with the cost and the balance. The third one comes from
    // SpendFunds, which makes the same check before it takes the crystals and logs what is left.
    EXPECT_EQ(log.At(Engine::LogLevel::Debug),
              (std::vector<std::string>{"Стоимость в кристаллах 5, у вас на счету 5",
                                        "Стоимость в кристаллах 6, у вас на счету 5",
                                        "Стоимость в кристаллах 5, у вас на счету 5",
                                        "Потрачено 5 кристаллов, осталось 0",
                                        "Приобретено 3 кристаллов"}));
}

TEST_F(LogicTest, CharacterData) {
    auto* hero = Ask().GetCharacterData(CharacterId("hero"));
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->Resource(), "hero");
    // Null comes with an error in the log, so a caller has to test the pointer but need not report
    // the id again.
    EXPECT_FALSE(Ask().GetCharacterData(CharacterId("ghost")));
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"No data for character ghost"}));
}

TEST_F(LogicTest, UnknownStartUpStoryFailsTheLogic) {
    // SetUp has already built a working facade, which Build drops before it tries the new one, so
    // logic is null when this test ends.
    EXPECT_THROW(Build("lost"), std::out_of_range);
}

// ---- a whole session ---------------------------------------------------------

TEST_F(LogicTest, ASessionLeavesTheSaveFileInItsFormat) {
    config.AppendConfig(R"({"maxBatchCommands": 4})");
    Commands().ChangeName("Жанна");
    Commands().SetBodyColor(CharacterId("hero"), BodyColorId("body_2"));
    Commands().SetFrame(CharacterId("hero"), FrameId("frame_2"));
    Commands().ChangeNode(StoryId("main"), "n2");  // 4th: written
    Commands().SpendFunds(Cost("crystal", 2));
    // The spending is the only command since the write and far from a full batch. True means that
    // it was pending and is now in the file.
    ASSERT_TRUE(logic->SavePending());
    const std::string look =
        R"({"bodyColor":"body_2","hair":null,"hairColor":null,"eyeColor":null,)"
        R"("emotionCircle":null,"frame":"frame_2"})";
    // One look serves three entries, because both commands named the hero and apply to the whole
    // group.
    const std::string looks =
        "{\"hero\":" + look + ",\"twin\":" + look + ",\"mirror\":" + look + "}";
    // The skins hold the same text as the looks. The crystals are 5 - 2, and the list of bought
    // items has the frame but not the body colour.
    EXPECT_EQ(Saved(),
              R"({"name":"Жанна","resources":{"crystal":3},"stories":{"main":"n2"},"looks":)" +
                  looks + ",\"skins\":" + looks +
                  R"(,"boughtItems":["frame_2"],"bounties":{"main":false},)"
                  R"("lastscreenson":{"main":false}})");
    // And the next start-up reads it back as it was.
    auto loaded = LoadState(config, dir.path);
    // The origin tells a state read from the file from a new one made out of the config.
    EXPECT_EQ(loaded.origin, StateOrigin::File);
    // Writing the loaded state again must give the same text, down to the order of the entries and
    // the nulls, or a save would change merely by being loaded.
    EXPECT_EQ(loaded.state->Serialize(), Saved());
}

}  // namespace
