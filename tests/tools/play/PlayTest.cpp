// `stories play` as a tester runs it: real headless runs driven by scripts,
// their transcripts read back line by line, their exit codes, and the files
// they leave (the sound, the pictures).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../CaseNames.h"
#include "PlayTestSupport.h"
#include "platform/core/JsonValue.h"

namespace {

namespace fs = std::filesystem;
using namespace PlayTest;

TEST_F(PlayRun, ScriptRunsTheGameOnTheFixedClockAndEndsWithTheScript) {
    auto o = Play("--no-draw --script " + Quoted(Script("# half a second, then leave\n"
                                                        "wait 0.5   # game time\n"
                                                        "\n"
                                                        "quit\n")
                                                     .string()));
    // The story plays meanwhile; what its windows log is beside the point here.
    ASSERT_EQ(o.EndReason(), "script") << o.errors << o.raw;
    ASSERT_FALSE(o.lines.empty());
    EXPECT_EQ(o.EndReason(), "script");
    // 30 frames of 1/60 s: the end comes at half a second of game time.
    EXPECT_EQ(o.lines.back().frame, 30) << o.raw;
    EXPECT_DOUBLE_EQ(o.lines.back().time, 0.5) << o.raw;
}

TEST_F(PlayRun, StepSetsTheFrameLength) {
    auto o = Play("--no-draw --step 0.1 --script -", "wait 2\nquit\n");
    // The story plays meanwhile; what its windows log is beside the point here.
    ASSERT_EQ(o.EndReason(), "script") << o.errors << o.raw;
    EXPECT_EQ(o.lines.back().frame, 20) << o.raw;
    EXPECT_DOUBLE_EQ(o.lines.back().time, 2.0) << o.raw;
}

TEST_F(PlayRun, EveryLineHasFrameTimeAndEventInOrder) {
    auto o = Play("--no-draw --assets " + Quoted(STORIES_TOOLS_FIXTURES "/assets") + " --script -",
                  "wait 1\n");
    ASSERT_GE(o.lines.size(), 2u) << o.raw;
    std::int64_t frame = 0;
    for (const auto& l : o.lines) {
        EXPECT_GE(l.frame, frame) << l.text;
        EXPECT_GE(l.time, 0) << l.text;
        EXPECT_FALSE(l.event.empty()) << l.text;
        frame = l.frame;
    }
}

// A start-up step that fails logs its error: the transcript has it, and the
// run ends there as failed, however much of the script is left.
TEST_F(PlayRun, AFailingStartUpStepEndsTheRunWithItsError) {
    auto o = Play("--no-draw --assets " + Quoted(STORIES_TOOLS_FIXTURES "/assets") + " --script -",
                  "wait 100\nquit\n");
    EXPECT_EQ(o.code, 1) << o.errors << o.raw;
    const Line* failed = nullptr;
    for (const auto& l : o.lines) {
        if (l.event == "error" &&
            Member(l.value, "message").AsString().find("Initializations failed on ") !=
                std::string::npos) {
            failed = &l;
        }
    }
    ASSERT_NE(failed, nullptr) << o.raw;
    // The task by its full name, and what went wrong.
    EXPECT_NE(Member(failed->value, "message").AsString().find("Stories::Startup::"),
              std::string::npos)
        << failed->text;
    EXPECT_NE(Member(failed->value, "message").AsString().find(" with message "), std::string::npos)
        << failed->text;
    EXPECT_EQ(o.EndReason(), "startup");
    EXPECT_LE(o.lines.back().frame - failed->frame, 1) << o.raw;
}

TEST_F(PlayRun, UntilComparesTheNamedField) {
    // The story of a node line is never this text: the run waits on until the
    // frames run out.
    auto o =
        Play("--no-draw --max-frames 120 --script -", "until node story=nothing-like-it\nquit\n");
    EXPECT_EQ(o.code, 1) << o.raw;
    EXPECT_EQ(o.EndReason(), "frames");
    EXPECT_EQ(o.lines.back().frame, 120) << o.raw;
}

TEST_F(PlayRun, MaxFramesEndsARunThatWouldGoOnAsAFailure) {
    auto o = Play("--no-draw --max-frames 5 --script -", "wait 100\n");
    EXPECT_EQ(o.code, 1) << o.raw;
    EXPECT_EQ(o.EndReason(), "frames");
    EXPECT_EQ(o.lines.back().frame, 5) << o.raw;
}

// A story that waits for a stage animation the stage never plays: nothing
// changes, and after a minute of game time the run is stuck, and says so.
TEST_F(PlayRun, AutoPlayThatStopsChangingEndsStuckAMinuteAfterTheLastChange) {
    auto o = Play("--no-draw --auto --step 0.25 --scheme " +
                  Quoted((fs::path(STORIES_TEST_DIR) / "fixtures" / "stuck.json").string()) +
                  " --story stuck");
    EXPECT_EQ(o.code, 1) << o.raw;
    ASSERT_EQ(o.EndReason(), "stuck") << o.raw;
    ASSERT_GE(o.lines.size(), 2u);
    // The end line comes a minute of game time after the last line before it
    // (what leaving writes, in the end's frame, aside: the save, the come-back
    // notifications, the pause screen).
    double last = 0;
    for (std::size_t i = 0; i + 1 < o.lines.size(); ++i) {
        if (o.lines[i].frame != o.lines.back().frame) {
            last = o.lines[i].time;
        }
    }
    EXPECT_GE(o.lines.back().time - last, 60.0) << o.raw;
    EXPECT_LE(o.lines.back().time - last, 60.5) << o.raw;
}

// A script's own wait is no sign of a stuck game.
TEST_F(PlayRun, AScriptWaitLongerThanAMinuteIsNotStuck) {
    auto o = Play("--no-draw --step 0.5 --script -", "wait 90\nquit\n");
    // The story plays meanwhile; what its windows log is beside the point here.
    EXPECT_NE(o.code, 2) << o.raw;
    EXPECT_EQ(o.EndReason(), "script");
    EXPECT_DOUBLE_EQ(o.lines.back().time, 90.0) << o.raw;
}

TEST_F(PlayRun, TranscriptGoesToStandardOutputByDefault) {
    auto out = Work("out.jsonl");
    auto o = Play("--no-draw --transcript - --script - > " + Quoted(out.string()), "quit\n");
    EXPECT_EQ(o.code, 0) << o.errors;
    auto text = Slurp(out);
    EXPECT_NE(text.find("{\"frame\":0,\"time\":0.0,\"event\":\"end\",\"reason\":\"script\"}"),
              std::string::npos)
        << text;
}

TEST_F(PlayRun, AudioOutWritesTheSoundOfTheRun) {
    auto wav = Work("run.wav");
    auto o =
        Play("--no-draw --audio-out " + Quoted(wav.string()) + " --script -", "wait 1\nquit\n");
    ASSERT_EQ(o.EndReason(), "script") << o.errors << o.raw;
    auto bytes = Slurp(wav);
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    // A second of stereo 32-bit float at the mixer's rate, give or take a frame.
    const double seconds = static_cast<double>(bytes.size() - 44) / (48000.0 * 2 * 4);
    EXPECT_NEAR(seconds, 1.0, 0.05) << bytes.size();
}

TEST_F(PlayRun, AudioOutThatCannotBeWrittenIsAUsageError) {
    auto o = Play("--no-draw --audio-out /dev/null/run.wav --script -", "quit\n");
    EXPECT_EQ(o.code, 2);
    EXPECT_NE(o.errors.find("/dev/null/run.wav"), std::string::npos) << o.errors;
}

TEST_F(PlayRun, ShotWritesAPictureIntoTheScreenshotFolder) {
    auto shots = Work("shots");
    auto o = Play("--screenshots " + Quoted(shots.string()) + " --script -",
                  "wait 0.2\nshot first\nwait 0.2\nshot second.png\nquit\n");
    ASSERT_EQ(o.EndReason(), "script") << o.errors << o.raw;
    for (const char* name : {"first.png", "second.png"}) {
        auto bytes = Slurp(shots / name);
        ASSERT_GE(bytes.size(), 8u) << name;
        EXPECT_EQ(bytes.substr(1, 3), "PNG") << name;
    }
}

// The bundled story from its entry: the runner enters its first node, and the
// transcript says so with the story, the scene and the node's action.
TEST_F(PlayRun, TheBundledStoryStartsAtItsEntryNode) {
    // The first start asks for the terms: a tap accepts them; play on the home
    // window starts the story.
    auto o = Play("--no-draw --script -", kStartStory + "until node\nquit\n");
    ASSERT_EQ(o.EndReason(), "script") << o.errors << o.raw;
    const Line* node = o.First("node");
    ASSERT_NE(node, nullptr) << o.raw;
    EXPECT_EQ(Member(node->value, "story").AsString(), "last_train") << node->text;
    EXPECT_FALSE(Member(node->value, "scene").AsString().empty()) << node->text;
    EXPECT_FALSE(Member(node->value, "node").AsString().empty()) << node->text;
}

// The windows of start-up are in the transcript from the first frame: the
// loading screen, then on a first start the terms, which the auto-player
// accepts; the next start with the same data folder does not ask again.
TEST_F(PlayRun, AFirstStartAsksForTheTermsOnceAndAutoAcceptsThem) {
    auto shown = [](const Outcome& o, const std::string& window) {
        std::vector<bool> states;
        for (const auto& l : o.lines) {
            if (l.event == "window" && Member(l.value, "window").AsString() == window) {
                states.push_back(Member(l.value, "shown").AsBool());
            }
        }
        return states;
    };
    auto first = Play("--no-draw --auto --max-frames 300");
    ASSERT_FALSE(first.lines.empty());
    EXPECT_EQ(first.lines.front().event, "window") << first.raw;
    EXPECT_EQ(first.lines.front().frame, 0) << first.raw;
    EXPECT_EQ(shown(first, "ILoadingScreenModel").front(), true) << first.raw;
    EXPECT_EQ(shown(first, "ITermsOfUseScreenModel"), (std::vector<bool>{true, false}))
        << first.raw;
    const Line* node = first.First("node");
    ASSERT_NE(node, nullptr) << first.raw;
    auto second = Play("--no-draw --auto --max-frames 240");
    EXPECT_TRUE(shown(second, "ITermsOfUseScreenModel").empty()) << second.raw;
    EXPECT_NE(second.First("node"), nullptr) << second.raw;
}

TEST_F(PlayRun, AStoryTheDocumentLacksIsAnError) {
    auto o =
        Play("--no-draw --story no_such_story --max-frames 6000 --script -", "until error\nquit\n");
    EXPECT_EQ(o.code, 1) << o.raw;
    const Line* error = o.First("error");
    ASSERT_NE(error, nullptr) << o.raw;
    EXPECT_NE(Member(error->value, "message").AsString().find("no story \"no_such_story\""),
              std::string::npos)
        << error->text;
    EXPECT_EQ(o.EndReason(), "startup");
}

// How a run is refused before it starts: the exit code and what it says.
struct Refusal {
    std::string what;
    std::string args;
    std::string script;  // on standard input, with --script -
    std::string message;
};

class PlayRefused : public PlayRun, public ::testing::WithParamInterface<Refusal> {};

TEST_P(PlayRefused, WithExitTwoAndAMessage) {
    const auto& c = GetParam();
    auto o = Play(c.args, c.script);
    EXPECT_EQ(o.code, 2) << o.errors;
    EXPECT_NE(o.errors.find(c.message), std::string::npos) << o.errors;
    EXPECT_TRUE(o.lines.empty()) << o.raw;
}

INSTANTIATE_TEST_SUITE_P(
    Play, PlayRefused,
    ::testing::Values(
        Refusal{"neither script nor auto", "--no-draw", "",
                "give either --script FILE (- for standard input) or --auto"},
        Refusal{"script and auto", "--no-draw --auto --script -", "quit\n", "excludes"},
        Refusal{"seed without auto", "--no-draw --seed 3 --script -", "quit\n", "requires"},
        Refusal{"unknown command with its line", "--no-draw --script -", "wait 1\n# fine\njump 3\n",
                "standard input: script line 3: unknown command \"jump\""},
        Refusal{"answer from zero", "--no-draw --script -", "answer 0\n",
                "script line 1: answer N takes the answer's number from 1"},
        Refusal{"tap off the screen", "--no-draw --script -", "tap 2000 10\n",
                "script line 1: tap X Y takes reference coordinates"},
        Refusal{"wait without seconds", "--no-draw --script -", "wait\n",
                "script line 1: expected \"wait SECONDS\""},
        Refusal{"negative wait", "--no-draw --script -", "wait -1\n",
                "script line 1: wait SECONDS takes game seconds"},
        Refusal{"shot climbing out of its folder", "--screenshots /tmp --script -",
                "shot ../../etc/evil\n", "script line 1: shot NAME takes a file name"},
        Refusal{"shot without a screenshot folder", "--script -", "shot a\n",
                "script line 1: shot needs a screenshot folder"},
        Refusal{"until without its event", "--no-draw --script -", "until\n",
                "script line 1: expected \"until EVENT [KEY=VALUE]\""},
        Refusal{"until with no key", "--no-draw --script -", "until save =x\n",
                "\"=x\" is no KEY=VALUE"},
        Refusal{"name without text", "--no-draw --script -", "name   \n",
                "script line 1: name TEXT needs the name"},
        Refusal{"missing script file", "--no-draw --script /no/such/script", "",
                "cannot open /no/such/script: there is no such file"},
        Refusal{"screenshots without drawing", "--no-draw --screenshots /tmp --auto", "",
                "--screenshots needs the pictures drawn"},
        Refusal{"zero step", "--no-draw --step 0 --auto", "", "--step must be"},
        Refusal{"zero max frames", "--no-draw --max-frames 0 --auto", "", "--max-frames"},
        Refusal{"unknown language", "--no-draw --lang de --auto", "", "--lang: de not in"},
        Refusal{"missing assets folder", "--no-draw --assets /no/such/folder --auto", "",
                "bundled data folder /no/such/folder does not exist"},
        Refusal{"size without its height", "--size 540x --auto", "",
                "--size must be WIDTHxHEIGHT, from 1x1 to 8192x8192, got \"540x\""},
        Refusal{"size past the largest picture", "--size 9000x16000 --auto", "",
                "--size must be WIDTHxHEIGHT, from 1x1 to 8192x8192"}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.what); });

// --- the fade and name windows ------------------------------------------------------

// A story of a fade in (red, half a second), an instant fade out (white, no
// time), the name window and a narration that greets the player by name.
std::string FadesStory() {
    return Quoted((fs::path(STORIES_TEST_DIR) / "fixtures" / "fades.json").string()) +
           " --story fades";
}

std::vector<const Line*> All(const Outcome& o, const std::string& event) {
    std::vector<const Line*> found;
    for (const auto& l : o.lines) {
        if (l.event == event) {
            found.push_back(&l);
        }
    }
    return found;
}

TEST_F(PlayRun, EachFadeNodeRunsWithItsOwnColourAndTimeAndNoTimeIsAnInstantFade) {
    auto o = Play("--no-draw --scheme " + FadesStory() + " --script -",
                  kStartStory + "until fade color=white\nquit\n");
    ASSERT_EQ(o.EndReason(), "script") << o.errors << o.raw;
    EXPECT_EQ(o.code, 0) << o.raw;
    // The scene's own fade (black) covers its stage's loading and goes; then the
    // story's two fade nodes run.
    auto fades = All(o, "fade");
    ASSERT_GE(fades.size(), 2u) << o.raw;
    EXPECT_EQ(Member(fades[0]->value, "color").AsString(), "black") << o.raw;
    std::erase_if(fades,
                  [](const Line* l) { return Member(l->value, "color").AsString() == "black"; });
    ASSERT_EQ(fades.size(), 2u) << o.raw;
    EXPECT_EQ(Member(fades[0]->value, "type").AsString(), "Open");
    EXPECT_EQ(Member(fades[0]->value, "color").AsString(), "red");
    EXPECT_DOUBLE_EQ(Member(fades[0]->value, "seconds").AsNumber(), 0.5);
    EXPECT_EQ(Member(fades[1]->value, "type").AsString(), "Hide");
    EXPECT_EQ(Member(fades[1]->value, "color").AsString(), "white");
    EXPECT_DOUBLE_EQ(Member(fades[1]->value, "seconds").AsNumber(), 0);
    // The fade in takes its half second before the node passes on.
    EXPECT_GE(fades[1]->time - fades[0]->time, 0.5) << o.raw;
    EXPECT_LT(fades[1]->time - fades[0]->time, 0.6) << o.raw;
    // The fade out takes no time: the name node follows in the next frame.
    const Line* name = nullptr;
    for (const auto& l : o.lines) {
        if (l.event == "node" && Member(l.value, "node").AsString() == "ask_name") {
            name = &l;
        }
    }
    if (name != nullptr) {
        EXPECT_LE(name->frame - fades[1]->frame, 1) << o.raw;
    }
}

TEST_F(PlayRun, ANameLineTypesTheNameIntoTheNameWindow) {
    auto o = Play("--no-draw --scheme " + FadesStory() + " --script -",
                  kStartStory +
                      "until window window=INameWindowModel\n"
                      "name A\n"  // too short: the window stays
                      "wait 0.5\n"
                      "name Anna\n"
                      "until name\n"
                      "quit\n");
    ASSERT_EQ(o.EndReason(), "script") << o.errors << o.raw;
    EXPECT_EQ(o.code, 0) << o.raw;
    const auto names = All(o, "name");
    ASSERT_EQ(names.size(), 1u) << o.raw;
    EXPECT_EQ(Member(names[0]->value, "name").AsString(), "Anna");
    // The last window line before leaving (which brings up the pause screen).
    const Engine::JsonValue* last = nullptr;
    for (const auto* w : All(o, "window")) {
        if (w->frame != o.lines.back().frame ||
            Member(w->value, "window").AsString() != "ITapToContinueScreenModel") {
            last = &w->value;
        }
    }
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(Member(*last, "window").AsString(), "INameWindowModel");
    EXPECT_FALSE(Member(*last, "shown").AsBool()) << "closed once named";
}

struct AutoName {
    const char* lang;
    const char* name;
    const char* greeting;  // the narration after the name window, with the name put in
};

class PlayAutoName : public PlayRun, public ::testing::WithParamInterface<AutoName> {};

TEST_P(PlayAutoName, TheAutoPlayerTypesTheProposedNameInTheRunsLanguage) {
    auto o = Play(std::string("--no-draw --auto --lang ") + GetParam().lang + " --scheme " +
                  FadesStory());
    ASSERT_EQ(o.EndReason(), "episode") << o.errors << o.raw;
    EXPECT_EQ(o.code, 0) << o.raw;
    const Line* name = o.First("name");
    ASSERT_NE(name, nullptr) << o.raw;
    EXPECT_EQ(Member(name->value, "name").AsString(), GetParam().name);
    const Line* greeting = o.First("narration");
    ASSERT_NE(greeting, nullptr) << o.raw;
    EXPECT_EQ(Member(greeting->value, "text").AsString(), GetParam().greeting);
}

INSTANTIATE_TEST_SUITE_P(Languages, PlayAutoName,
                         ::testing::Values(AutoName{"en", "Alice", "Welcome aboard, Alice."},
                                           AutoName{"ru", "Алиса", "Welcome aboard, Алиса."}),
                         [](const auto& info) { return std::string(info.param.lang); });

// --- paid answers ---------------------------------------------------------------------

// A question of a free answer, one of 5 crystals and one of 50, with the bundled 10
// crystals of a new game; each answer leads to its own end.
std::string AnswersStory() {
    return Quoted((fs::path(STORIES_TEST_DIR) / "fixtures" / "answers.json").string()) +
           " --story answers";
}

int Crystals(const Line& balance) {
    return static_cast<int>(Member(Member(balance.value, "resources"), "crystals").AsInt());
}

TEST_F(PlayRun, TheAutoPlayerPicksOnlyAmongTheAnswersThePlayerCanPayForBySeed) {
    std::map<int, int> picked;  // answer -> runs
    for (int seed = 1; seed <= 6; ++seed) {
        fs::remove_all(Work("data"));  // each run a new game
        auto o =
            Play("--no-draw --auto --seed " + std::to_string(seed) + " --scheme " + AnswersStory());
        ASSERT_EQ(o.EndReason(), "episode") << o.errors << o.raw;
        const Line* question = o.First("question");
        ASSERT_NE(question, nullptr) << o.raw;
        EXPECT_EQ(Member(question->value, "answers").Items().size(), 3u);
        const auto answers = All(o, "answer");
        ASSERT_EQ(answers.size(), 1u) << o.raw;
        const int index = static_cast<int>(Member(answers[0]->value, "index").AsInt());
        const int cost = static_cast<int>(Member(answers[0]->value, "cost").AsInt());
        EXPECT_TRUE(Member(answers[0]->value, "accepted").AsBool()) << o.raw;
        EXPECT_NE(index, 3) << "50 crystals are more than the 10 of a new game";
        EXPECT_EQ(cost, index == 2 ? 5 : 0);
        const auto balances = All(o, "balance");
        ASSERT_FALSE(balances.empty()) << o.raw;
        EXPECT_EQ(Crystals(*balances.back()), 10 - cost) << "paid once";
        ++picked[index];

        // The seed decides: the same seed takes the same answer.
        fs::remove_all(Work("data"));
        auto again =
            Play("--no-draw --auto --seed " + std::to_string(seed) + " --scheme " + AnswersStory());
        const auto repeated = All(again, "answer");
        ASSERT_EQ(repeated.size(), 1u) << again.raw;
        EXPECT_EQ(Member(repeated[0]->value, "index").AsInt(), index);
    }
    EXPECT_EQ(picked.size(), 2u) << "the seeds take both answers the player can pay for";
}

TEST_F(PlayRun, AScriptsAnswerIsPaidWhenTheBalanceCoversItAndOnlyOnce) {
    auto o = Play("--no-draw --scheme " + AnswersStory() + " --script -",
                  kStartStory +
                      "until question\n"
                      "answer 3\n"  // 50 crystals: refused, the question stays
                      "answer 2\n"  // 5 crystals: taken, and the question goes
                      "until thank_you\n"
                      "quit\n");
    ASSERT_NE(o.EndReason(), "stuck") << o.errors << o.raw;
    const auto answers = All(o, "answer");
    ASSERT_GE(answers.size(), 2u) << o.raw;
    EXPECT_EQ(Member(answers[0]->value, "index").AsInt(), 3);
    EXPECT_EQ(Member(answers[0]->value, "cost").AsInt(), 50);
    EXPECT_FALSE(Member(answers[0]->value, "accepted").AsBool());
    EXPECT_EQ(Member(answers[1]->value, "index").AsInt(), 2);
    EXPECT_EQ(Member(answers[1]->value, "cost").AsInt(), 5);
    EXPECT_TRUE(Member(answers[1]->value, "accepted").AsBool());
    for (std::size_t i = 2; i < answers.size(); ++i) {
        EXPECT_FALSE(Member(answers[i]->value, "accepted").AsBool()) << "one answer per visit";
    }
    const auto balances = All(o, "balance");
    ASSERT_EQ(balances.size(), 1u) << "one payment: " << o.raw;
    EXPECT_EQ(Crystals(*balances[0]), 5);
    bool taxi = false;
    for (const auto& l : o.lines) {
        taxi = taxi || (l.event == "node" && Member(l.value, "node").AsString() == "taxi");
    }
    EXPECT_TRUE(taxi) << "the link of the answer taken: " << o.raw;
}

// The auto-player at a question where an answer it gives is refused: the refused
// answer is never given again, and with no answer left that the balance pays
// for the run ends stuck, as any run where nothing changes any more.
struct RefusedAnswerCase {
    std::string what;
    std::string story;  // answers (10 crystals pay 0 and 5) or costly (none paid)
    std::string pick;   // the steering's first answer
    int refusedIndex;   // the answer refused, 0 for none given
    std::string end;
};

class AutoPlayRefused : public PlayRun, public ::testing::WithParamInterface<RefusedAnswerCase> {};

TEST_P(AutoPlayRefused, IsNotGivenAgain) {
    const auto& c = GetParam();
    const std::string file = c.story == "costly" ? "costly_answers.json" : "answers.json";
    auto o = Play("--no-draw --auto --pick ask=" + c.pick + " --scheme " +
                  Quoted((fs::path(STORIES_TEST_DIR) / "fixtures" / file).string()) + " --story " +
                  c.story);
    EXPECT_EQ(o.EndReason(), c.end) << o.errors << o.raw;
    EXPECT_EQ(o.code, c.end == "episode" ? 0 : 1);
    const auto answers = All(o, "answer");
    int refused = 0;
    int accepted = 0;
    for (const auto* a : answers) {
        if (Member(a->value, "accepted").AsBool()) {
            ++accepted;
            EXPECT_NE(Member(a->value, "index").AsInt(), c.refusedIndex) << o.raw;
        } else {
            ++refused;
            EXPECT_EQ(Member(a->value, "index").AsInt(), c.refusedIndex) << o.raw;
        }
    }
    EXPECT_EQ(refused, c.refusedIndex == 0 ? 0 : 1) << "a refused answer once: " << o.raw;
    EXPECT_EQ(accepted, c.end == "episode" ? 1 : 0) << o.raw;
    if (c.end == "stuck") {
        // Stuck a minute of game time after the question, not kept alive by answers.
        const Line* question = o.First("question");
        ASSERT_NE(question, nullptr) << o.raw;
        EXPECT_LT(o.lines.back().time - question->time, 70) << o.raw;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Play, AutoPlayRefused,
    ::testing::Values(RefusedAnswerCase{"a planned answer short of crystals, then one paid",
                                        "answers", "3", 3, "episode"},
                      RefusedAnswerCase{"a planned answer short of crystals and none paid",
                                        "costly", "1", 1, "stuck"},
                      RefusedAnswerCase{"no answer the balance pays", "costly", "9", 0, "stuck"}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.what); });

}  // namespace

namespace {

// The back key of a script goes where the phone's does: through the back button
// that start-up puts in place, with the desktop's pointer module on a desktop.
// While the terms of use wait for an answer there is nothing to go back to.
TEST_F(PlayRun, BackDuringStartUpReachesTheBackButtonAndChangesNothing) {
    auto o =
        Play("--no-draw --script -", "until window window=ITermsOfUseScreenModel\nback\nwait 1\n");
    ASSERT_EQ(o.code, 0) << o.errors << o.raw;
    EXPECT_EQ(o.EndReason(), "script");
    EXPECT_NE(o.errors.find("Input: the desktop pointer module on "), std::string::npos)
        << o.errors;
    EXPECT_NE(o.errors.find("The back button is ignored"), std::string::npos) << o.errors;
    EXPECT_EQ(o.errors.find("Application quit!"), std::string::npos) << o.errors;
    for (const auto& l : o.lines) {
        if (l.event == "window") {
            EXPECT_TRUE(Member(l.value, "shown").AsBool()) << l.text;  // the terms stay up
        }
    }
}

// --- the bundled story, whole ------------------------------------------------------------

class PlayBundled : public PlayRun, public ::testing::WithParamInterface<const char*> {};

// Every scene of the bundled story, one after the other, by itself: no error, no
// stuck node, and at its end the story goes back to its start for the next play.
TEST_P(PlayBundled, TheAutoPlayerPlaysTheBundledStoryToItsEndWithoutAnError) {
    auto o = Play(std::string("--no-draw --auto --lang ") + GetParam());
    ASSERT_EQ(o.EndReason(), "episode") << o.errors << o.raw;
    EXPECT_EQ(o.code, 0) << o.raw;
    EXPECT_EQ(o.First("error"), nullptr) << o.First("error")->text;
    std::vector<std::string> scenes;
    for (const auto& l : o.lines) {
        if (l.event == "node") {
            auto scene = Member(l.value, "scene").AsString();
            if (scenes.empty() || scenes.back() != scene) {
                scenes.push_back(scene);
            }
        }
    }
    // The evening on the roof is only for who stays in the city.
    const std::vector<std::string> home{"platform", "carriage", "arrival", "square"};
    std::vector<std::string> stay = home;
    stay.push_back("rooftop");
    EXPECT_TRUE(scenes == home || scenes == stay) << o.raw;
    // The guitar on the square: the auto-player hits notes by its seed, and the
    // result picks the busker's answer after it.
    const Line* minigame = o.First("minigame");
    ASSERT_NE(minigame, nullptr) << o.raw;
    EXPECT_EQ(Member(minigame->value, "notes").AsInt(), 20);
    const char* results[] = {"square_played_badly", "square_played_fine", "square_played_well"};
    const auto result = Member(minigame->value, "result").AsInt();
    ASSERT_GE(result, 0);
    ASSERT_LE(result, 2);
    for (int r = 0; r < 3; ++r) {
        bool passed = false;
        for (const auto& l : o.lines) {
            passed =
                passed || (l.event == "node" && Member(l.value, "node").AsString() == results[r]);
        }
        EXPECT_EQ(passed, r == result) << "the link of result " << result << ": " << o.raw;
    }
    auto save = Slurp(Work("data") / "GameState_1.json");
    EXPECT_NE(save.find("\"last_train\":\"platform_start\""), std::string::npos) << save;
}

INSTANTIATE_TEST_SUITE_P(Languages, PlayBundled, ::testing::Values("en", "ru"),
                         [](const auto& info) { return std::string(info.param); });

// --- the bundled story's ways and endings -------------------------------------------------

// Whether the run passed the node.
bool Passed(const Outcome& o, const std::string& node) {
    for (const auto& l : o.lines) {
        if (l.event == "node" && Member(l.value, "node").AsString() == node) {
            return true;
        }
    }
    return false;
}

class PlayBundledSeeds : public PlayRun, public ::testing::WithParamInterface<const char*> {};

// Between them, a few seeds of the auto-player take both ways through the
// carriage (the truth and the paid answer) and both endings, in each language;
// every run goes from a first start to the end of the episode, nothing logged
// as an error.
TEST_P(PlayBundledSeeds, TakeBothWaysAndBothEndingsEachToTheEnd) {
    const std::vector<std::string> marks{"carriage_honest", "carriage_bribe", "ending_stay",
                                         "ending_home"};
    std::set<std::string> taken;
    for (int seed : {1, 2, 3, 4}) {
        fs::remove_all(Work("data"));
        auto o = Play("--no-draw --auto --seed " + std::to_string(seed) + " --lang " + GetParam());
        ASSERT_EQ(o.EndReason(), "episode") << "seed " << seed << "\n" << o.errors << o.raw;
        EXPECT_EQ(o.First("error"), nullptr) << "seed " << seed << ": " << o.First("error")->text;
        EXPECT_NE(Passed(o, "ending_stay_end"), Passed(o, "ending_home_end"))
            << "seed " << seed << ": one ending and only one";
        for (const auto& mark : marks) {
            if (Passed(o, mark)) {
                taken.insert(mark);
            }
        }
    }
    EXPECT_EQ(taken, std::set<std::string>(marks.begin(), marks.end()));
}

INSTANTIATE_TEST_SUITE_P(Languages, PlayBundledSeeds, ::testing::Values("en", "ru"),
                         [](const auto& info) { return std::string(info.param); });

// A player's script along the other answers: the truth to the conductor, the
// doubt before playing, and the city at the end; the name typed is the one the
// others say.
TEST_F(PlayRun, AScriptTakesTheTruthTheDoubtAndTheCityToTheEnd) {
    auto o =
        Play("--no-draw --script " +
             Quoted((fs::path(STORIES_TEST_DIR) / "fixtures" / "last_train_stay.play").string()));
    ASSERT_EQ(o.EndReason(), "episode") << o.errors << o.raw;
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.First("error"), nullptr) << o.First("error")->text;
    for (const char* node : {"carriage_honest", "carriage_honest_guitar", "carriage_lights",
                             "square_doubt", "square_doubt_busker", "ending_stay_end"}) {
        EXPECT_TRUE(Passed(o, node)) << node << "\n" << o.raw;
    }
    for (const char* node : {"carriage_bribe", "ending_home"}) {
        EXPECT_FALSE(Passed(o, node)) << node;
    }
    bool named = false;
    for (const auto& l : o.lines) {
        if (l.event == "phrase" && Member(l.value, "speaker").AsString() == "mia" &&
            Member(l.value, "text").AsString() == "Anna! Of course. Come on, it's almost here.") {
            named = true;
        }
    }
    EXPECT_TRUE(named) << "the name typed is in the phrase after it";
    auto save = Slurp(Work("data") / "GameState_1.json");
    EXPECT_NE(save.find("\"last_train\":\"platform_start\""), std::string::npos)
        << "the story ended goes back to its start: " << save;
}

}  // namespace

namespace {

// --- the customization screen ------------------------------------------------------------

// A hair style screen (the curly hair costs 10 crystals, the 10 of a new game) and a
// frame screen that may be skipped.
std::string CustomizeStory() {
    return Quoted((fs::path(STORIES_TEST_DIR) / "fixtures" / "customize.json").string()) +
           " --story customize";
}

TEST_F(PlayRun, AScriptDragsTheCarouselChoosesAndTheSaveHoldsTheLookAndTheBalance) {
    auto o = Play("--no-draw --scheme " + CustomizeStory() + " --script -",
                  kStartStory +
                      "until customization mode=HairStyle\n"
                      "drag -330\n"  // bob -> long (a drag waits for the carousel to rest)
                      "drag -330\n"  // long -> curly
                      "choose\n"
                      "until customization mode=Frame\n"
                      "choose\n"
                      "until node node=done\n");
    ASSERT_EQ(o.EndReason(), "script") << o.errors << o.raw;
    const Line* hairs = o.First("customization");
    ASSERT_NE(hairs, nullptr) << o.raw;
    std::vector<std::string> offered;
    for (const auto& item : Member(hairs->value, "items").Items()) {
        offered.push_back(Member(item, "id").AsString() + ":" +
                          std::to_string(Member(item, "cost").AsInt()));
    }
    EXPECT_EQ(offered, (std::vector<std::string>{"bob:0", "long:0", "curly:10"}));
    const auto looks = All(o, "look");
    ASSERT_EQ(looks.size(), 2u) << o.raw;
    EXPECT_EQ(Member(looks[0]->value, "character").AsString(), "heroine");
    EXPECT_EQ(Member(looks[0]->value, "part").AsString(), "hair");
    EXPECT_EQ(Member(looks[0]->value, "item").AsString(), "curly");
    EXPECT_EQ(Member(looks[0]->value, "cost").AsInt(), 10);
    EXPECT_EQ(Member(looks[1]->value, "part").AsString(), "frame");
    EXPECT_EQ(Member(looks[1]->value, "item").AsString(), "plain");
    EXPECT_EQ(Member(looks[1]->value, "cost").AsInt(), 0);
    const auto balances = All(o, "balance");
    ASSERT_FALSE(balances.empty()) << o.raw;
    EXPECT_EQ(Crystals(*balances.back()), 0) << "paid once";

    const auto save = Engine::JsonValue::Parse(Slurp(Work("data") / "GameState_1.json"), "save");
    const auto& heroine = Member(Member(save, "looks"), "heroine");
    EXPECT_EQ(Member(heroine, "hair").AsString(), "curly")
        << Slurp(Work("data") / "GameState_1.json");
    EXPECT_EQ(Member(heroine, "frame").AsString(), "plain");
    EXPECT_EQ(Member(Member(save, "resources"), "crystals").AsInt(), 0);
}

TEST_F(PlayRun, AnswersAtACustomizationScreenAreItsChooseAndItsBack) {
    auto o = Play("--no-draw --scheme " + CustomizeStory() + " --script -",
                  kStartStory +
                      "until customization mode=HairStyle\n"
                      "answer 2\n"  // no back link here: refused, the screen stays
                      "answer 1\n"
                      "until customization mode=Frame\n"
                      "answer 2\n"
                      "until node node=skipped\n");
    ASSERT_EQ(o.EndReason(), "script") << o.errors << o.raw;
    const auto errors = All(o, "error");
    ASSERT_EQ(errors.size(), 1u) << o.raw;
    EXPECT_NE(errors[0]->text.find("answer 2, but the customization screen did not take it"),
              std::string::npos);
    const auto looks = All(o, "look");
    ASSERT_EQ(looks.size(), 1u) << "back stores nothing: " << o.raw;
    EXPECT_EQ(Member(looks[0]->value, "item").AsString(), "bob");
}

TEST_F(PlayRun, TheAutoPlayerChoosesTheCentredItemOfEveryCustomizationScreen) {
    auto o = Play("--no-draw --auto --scheme " + CustomizeStory());
    ASSERT_EQ(o.EndReason(), "episode") << o.errors << o.raw;
    EXPECT_EQ(o.First("error"), nullptr) << o.First("error")->text;
    const auto looks = All(o, "look");
    ASSERT_EQ(looks.size(), 2u) << o.raw;
    EXPECT_EQ(Member(looks[0]->value, "item").AsString(), "bob") << "the hair it starts with";
    EXPECT_EQ(Member(looks[1]->value, "item").AsString(), "plain");
}

}  // namespace

// --- the guitar minigame --------------------------------------------------------------

namespace {

// A scene on the guitar stage: the minigame of the bundled data file (twenty
// notes, 80% good, 50% normal), each result leading to its own end.
std::string GuitarStory() {
    return Quoted((fs::path(STORIES_TEST_DIR) / "fixtures" / "guitar.json").string()) +
           " --story guitar";
}

struct GuitarScript {
    const char* name;
    int hits;
    int misses;
    int result;
    const char* end;
};

class GuitarPlay : public PlayRun, public ::testing::WithParamInterface<GuitarScript> {};

TEST_P(GuitarPlay, AScriptOfHitsAndMissesReachesTheLinkItsResultPicks) {
    const auto& p = GetParam();
    std::string script = kStartStory + "until node node=play\nwait 1\ntap\n";
    if (p.hits > 0) {
        script += "hit " + std::to_string(p.hits) + "\n";
    }
    if (p.misses > 0) {
        script += "miss " + std::to_string(p.misses) + "\n";
    }
    script += "until minigame\nwait 1\ntap\nuntil node node=" + std::string(p.end) + "\n";
    auto o = Play("--no-draw --scheme " + GuitarStory() + " --script -", script);
    ASSERT_EQ(o.code, 0) << o.errors << o.raw;
    EXPECT_EQ(o.EndReason(), "script") << o.raw;
    const auto runs = All(o, "minigame");
    ASSERT_EQ(runs.size(), 1u) << o.raw;
    EXPECT_EQ(Member(runs[0]->value, "hits").AsInt(), p.hits) << runs[0]->text;
    EXPECT_EQ(Member(runs[0]->value, "notes").AsInt(), 20) << runs[0]->text;
    EXPECT_EQ(Member(runs[0]->value, "result").AsInt(), p.result) << runs[0]->text;
    for (const auto& other : {"bad", "normal", "good"}) {
        if (std::string(other) != p.end) {
            for (const auto& l : o.lines) {
                EXPECT_FALSE(l.event == "node" && Member(l.value, "node").AsString() == other)
                    << l.text;
            }
        }
    }
}

const GuitarScript kGuitarScripts[] = {
    {"sixteen_hits_are_good", 16, 4, 2, "good"},
    {"ten_hits_are_normal", 10, 10, 1, "normal"},
    {"nine_hits_are_bad", 9, 11, 0, "bad"},
};

INSTANTIATE_TEST_SUITE_P(Results, GuitarPlay, ::testing::ValuesIn(kGuitarScripts),
                         [](const auto& info) { return std::string(info.param.name); });

// What the player hears: the guitar stage's music and guitar track, then the
// applause of a good result.
TEST_F(PlayRun, TheMinigameIsHeardInTheRunsSound) {
    auto o =
        Play("--no-draw --scheme " + GuitarStory() + " --audio-out " +
                 Quoted(Work("run.wav").string()) + " --script -",
             kStartStory + "until node node=play\nwait 1\ntap\nhit 20\nuntil minigame\nwait 2\n");
    ASSERT_EQ(o.code, 0) << o.errors << o.raw;
    const Line* run = o.First("minigame");
    ASSERT_NE(run, nullptr) << o.raw;
    EXPECT_EQ(Member(run->value, "result").AsInt(), 2);
    EXPECT_GT(fs::file_size(Work("run.wav")), 44u + 48000u * 2 * 2 * 20) << "20 s of song";
}

}  // namespace
