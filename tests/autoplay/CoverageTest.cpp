// autoplay's model of a story and of its runs: the steering that makes a run take
// a link, what a transcript tells, and the coverage runs add up to.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../CaseNames.h"
#include "apps/stories/autoplay/Autoplay.h"
#include "apps/stories/autoplay/Coverage.h"
#include "platform/core/Files.h"
#include "scheme/StoryScheme.h"

namespace {

using namespace StoriesTool::Autoplay;
using namespace Stories::Logic::Settings;

// The path is put together from the STORIES_TEST_DIR macro, so the tests don't depend on the
// working directory. Node counts, link numbers and labels in the tests below are those of this
// story file, so a change there has to be carried over here.
const std::string kBranches =
    std::string(STORIES_TEST_DIR) + "/../tools/autoplay/fixtures/branches.json";

// Gives each test freshly loaded settings and a link map of the "branches" story. Tests name links
// by node and number, and Link() turns that into the index shared by the map's Links() and the
// taken flags.
class AutoplayModel : public ::testing::Test {
protected:
    // A failed ASSERT leaves SetUp early, and gtest then skips the test body, so no test runs with
    // a null map.
    void SetUp() override {
        _settings = LoadGameSettings(kBranches);
        auto* story = _settings->FindStory(Stories::Logic::Data::StoryId("branches"));
        ASSERT_NE(story, nullptr);
        auto& graph = story->StoryRecord().Graph();
        graph.GetEntry();
        _map = std::make_unique<StoryLinks>(graph);
    }
    // The number counts a node's links from 0, while the result is an index over the whole story.
    // Link("ask", 2) is therefore the third answer, which a player picks as 3.
    std::size_t Link(const std::string& node, std::size_t number) const {
        return _map->LinkOf(_map->Find(node), number);
    }
    // Declared before the map, so it is destroyed after it: the settings through which the graph
    // was reached are still there when the map goes.
    std::unique_ptr<GameSettings> _settings;
    std::unique_ptr<StoryLinks> _map;
};

TEST_F(AutoplayModel, TheMapNumbersEveryLinkWithItsTargetAndHowARunTakesIt) {
    EXPECT_EQ(_map->NodeCount(), 10u);
    EXPECT_EQ(_map->Links().size(), 12u);
    EXPECT_EQ(_map->NodeId(_map->Entry()), "hello");
    const LinkInfo& straight = _map->Links()[Link("ask", 2)];
    EXPECT_EQ(_map->NodeId(straight.to), "straight");
    EXPECT_EQ(straight.steer, Steer::Pick);
    EXPECT_EQ(straight.pick, 3);  // answers count from 1 for the player
    EXPECT_EQ(straight.label, "answer 3");
    // The same node has two links with different steering: link 0 needs none, and link 1 is taken
    // only by holding still.
    const LinkInfo& waited = _map->Links()[Link("wait_here", 1)];
    EXPECT_EQ(waited.steer, Steer::Hold);
    EXPECT_EQ(waited.label, "wait 3 s");
    EXPECT_EQ(_map->Links()[Link("wait_here", 0)].steer, Steer::None);
    // A node no path leads to is still in the map, so Find works for it and only Reached tells it
    // apart.
    EXPECT_FALSE(_map->Reached(_map->Find("orphan")));
    EXPECT_TRUE(_map->Reached(_map->Find("goodbye")));
    // A node without links answers kNone even for number 0, so the result has to be compared with
    // kNone before it serves as an index.
    EXPECT_EQ(_map->LinkOf(_map->Find("goodbye"), 0), kNone);
}

// A plan toward a link behind a question answers the question on the way and
// holds still where the link waits.
TEST_F(AutoplayModel, APlanTowardALinkThatWaitsAnswersOnTheWayAndHoldsAtItsNode) {
    // One flag per link, at the index Link() returns. All false means that no run has taken
    // anything yet.
    std::vector<bool> taken(_map->Links().size(), false);
    const Plan plan = MakePlan(*_map, Link("wait_here", 1), taken, 0);
    EXPECT_EQ(plan.target, Link("wait_here", 1));
    EXPECT_EQ(plan.holds, (std::set<std::string>{"wait_here"}));
    // The ASSERT guards the at() calls below, which would throw on a missing key. Only the range
    // is checked, as the test leaves open which of the three answers the path goes through.
    ASSERT_EQ(plan.picks.count("ask"), 1u);
    EXPECT_GE(plan.picks.at("ask"), 1);
    EXPECT_LE(plan.picks.at("ask"), 3);
}

// Off the path, each node is steered toward a link no run took yet; runs of one
// batch (variants) try different ones.
TEST_F(AutoplayModel, OffThePathEachVariantSteersTowardAnotherLinkNotYetTaken) {
    std::vector<bool> taken(_map->Links().size(), false);
    // With answer 1 taken, answers 2 and 3 are left at "ask". Variant 0 gets the first of them and
    // variant 1 the second, hence the picks 2 and 3 below.
    taken[Link("ask", 0)] = true;
    const Plan first = MakePlan(*_map, Link("hello", 0), taken, 0);
    const Plan second = MakePlan(*_map, Link("hello", 0), taken, 1);
    EXPECT_EQ(first.picks.at("ask"), 2);
    EXPECT_EQ(second.picks.at("ask"), 3);
    // The target of the path overrides: answer 1 is taken already, but the run
    // made for it answers 1.
    EXPECT_EQ(MakePlan(*_map, Link("ask", 0), taken, 1).picks.at("ask"), 1);
}

TEST_F(AutoplayModel, APlanForALinkNoPathReachesSteersTheRestAlone) {
    std::vector<bool> taken(_map->Links().size(), false);
    const Plan plan = MakePlan(*_map, Link("orphan", 0), taken, 0);
    // The unreachable node gets no pick of its own, but the plan still steers the question a run
    // can meet, so such a run is not wasted.
    EXPECT_EQ(plan.picks.count("orphan"), 0u);
    EXPECT_EQ(plan.picks.count("ask"), 1u);
}

const char* const kTranscript =
    R"({"frame":1,"time":0.1,"event":"window","window":"X","shown":true}
{"frame":2,"time":0.5,"event":"node","story":"branches","scene":"platform","node":"hello","action":"Dialog"}
{"frame":3,"time":0.6,"event":"error","message":"before anything"}
{"frame":90,"time":1.5,"event":"follow","node":"hello","link":0,"to":"ask"}
{"frame":90,"time":1.5,"event":"node","story":"branches","scene":"platform","node":"ask","action":"Choices"}
{"frame":200,"time":4,"event":"follow","node":"ask","link":2,"to":"straight"}
{"frame":200,"time":4,"event":"node","story":"branches","scene":"platform","node":"straight","action":"Dialog"}
{"frame":210,"time":4.2,"event":"error","message":"a bubble has no text"}
{"frame":900,"time":64.2,"event":"end","reason":"stuck"}
)";

TEST(AutoplayTranscript, ReadsTheVisitsTheLinksTakenTheErrorsAtTheirNodeAndTheEnd) {
    std::istringstream in(kTranscript);
    const RunRecord record = ReadTranscript(in, "run.jsonl");
    ASSERT_EQ(record.visits.size(), 3u);
    EXPECT_EQ(record.visits[1].node, "ask");
    EXPECT_DOUBLE_EQ(record.visits[1].entered, 1.5);
    // A visit is left when the next node is entered: "ask" runs from 1.5 s to the node event of
    // "straight" at 4 s.
    EXPECT_DOUBLE_EQ(record.visits[1].left, 4.0);
    // A negative time marks a visit that was never left, so code that computes a stay has to take
    // the run's end time instead.
    EXPECT_LT(record.visits[2].left, 0);  // the run ended there
    ASSERT_EQ(record.follows.size(), 2u);
    EXPECT_EQ(record.follows[1], (std::pair<std::string, int>{"ask", 2}));
    ASSERT_EQ(record.errors.size(), 2u);
    // An error line carries no node, so it is put down to the node entered last. The one at 0.6 s
    // comes after "hello" was entered at 0.5 s, whatever its message says.
    EXPECT_EQ(record.errors[0].node, "hello");
    EXPECT_EQ(record.errors[1].node, "straight");
    EXPECT_EQ(record.errors[1].message, "a bubble has no text");
    EXPECT_EQ(record.end, "stuck");
    EXPECT_DOUBLE_EQ(record.endTime, 64.2);
    EXPECT_EQ(record.frames, 900);
}

struct BadTranscript {
    const char* name;
    // A std::string rather than a pointer, because one case builds its text at run time and the
    // parameter has to own it.
    std::string text;
    const char* message;  // part of what the error says
};

class AutoplayBadTranscript : public ::testing::TestWithParam<BadTranscript> {};

TEST_P(AutoplayBadTranscript, IsRefusedNamingTheFileAndTheLine) {
    std::istringstream in(GetParam().text);
    try {
        ReadTranscript(in, "run.jsonl");
        // Reached only when nothing was thrown. FAIL records the failure and returns from the
        // test.
        FAIL() << "read";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

// The first two cases begin with a good line, so "run.jsonl:2" shows that lines count from 1 and
// that the bad one is named. In the third, the message alone fills the limit and the JSON around
// it goes past it. Each name becomes part of a test name, so it has to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoplayBadTranscript,
    ::testing::Values(BadTranscript{"cut_short", "{\"event\":\"node\"}\n{\"event\":\"no",
                                    "run.jsonl:2"},
                      BadTranscript{"not_an_object", "{\"event\":\"node\"}\n[1,2]\n",
                                    "run.jsonl:2: a transcript line is a JSON object"},
                      BadTranscript{"line_past_the_limit",
                                    "{\"event\":\"error\",\"message\":\"" +
                                        std::string(kMaxTranscriptLineBytes, 'x') + "\"}\n",
                                    "run.jsonl:1: a line of more than"}),
    [](const auto& info) { return std::string(info.param.name); });

// The same record is added as runs 1 and 2, so whatever is counted once per link or node must stay
// as after one run, while an error's count goes up to 2.
TEST_F(AutoplayModel, CoverageCountsTheLinksTakenOnceEachAndTheSameErrorOnce) {
    Coverage coverage(*_map);
    std::istringstream in(kTranscript);
    const RunRecord record = ReadTranscript(in, "run.jsonl");
    RunSummary one;
    one.number = 1;
    coverage.Add(one, record);
    RunSummary two;
    two.number = 2;
    coverage.Add(two, record);
    EXPECT_EQ(coverage.TakenCount(), 2u);
    EXPECT_TRUE(coverage.Taken()[Link("ask", 2)]);
    EXPECT_FALSE(coverage.Taken()[Link("ask", 0)]);
    EXPECT_EQ(coverage.EnteredCount(), 3u);
    ASSERT_EQ(coverage.Errors().size(), 2u);
    EXPECT_EQ(coverage.Errors()[1].count, 2u);
    // A repeated error keeps the number of the run that met it first, which is the run to replay.
    EXPECT_EQ(coverage.Errors()[1].firstRun, 1u);
    ASSERT_EQ(coverage.Runs().size(), 2u);
    // The summary passed in had only its number set: Add fills in the end and the last node from
    // the record.
    EXPECT_EQ(coverage.Runs()[0].end, "stuck");
    EXPECT_EQ(coverage.Runs()[0].lastNode, "straight");
    EXPECT_TRUE(Coverage::Failed(coverage.Runs()[0]));
    // The stay where the run got stuck is the longest: a minute.
    const auto slowest = coverage.Slowest(2);
    ASSERT_EQ(slowest.size(), 2u);
    EXPECT_EQ(_map->NodeId(slowest[0].node), "straight");
    // The visit never left is closed with the end time: 64.2 - 4 = 60.2 s. The two runs are not
    // added up, which would give 120.4. Next comes "ask" with 4 - 1.5 = 2.5 s, and "hello" with 1
    // s falls outside the two asked for.
    EXPECT_NEAR(slowest[0].seconds, 60.2, 1e-9);
    EXPECT_EQ(_map->NodeId(slowest[1].node), "ask");
    const auto byNode = coverage.TakenByNode();
    // The outer index is the node and the inner one the link's number within it, so only the third
    // of the three answers is marked.
    EXPECT_EQ(byNode[_map->Find("ask")], (std::vector<bool>{false, false, true}));
}

// How to play a run again: its seed and steering, quoted where a shell would
// read a node id otherwise.
TEST_F(AutoplayModel, TheReplayCommandCarriesTheSeedAndTheSteering) {
    AutoplayOptions options;
    options.tool = "/somewhere/stories";
    options.story = "branches";
    RunSummary run;
    run.seed = 7;
    run.plan.picks["ask"] = 2;
    run.plan.holds.insert("it's here");
    const std::string command = ReplayCommand(options, run);
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    // The command begins with plain "stories" although the tool was given with a directory.
    EXPECT_EQ(command.rfind("stories play --auto --no-draw --story branches --seed 7", 0), 0u)
        << command;
    EXPECT_NE(command.find("--pick ask=2"), std::string::npos) << command;
    // A single quote can't stand inside single quotes in a shell, so the quoting is closed, an
    // escaped quote is added and the quoting is opened again. The shell reads it's here.
    EXPECT_NE(command.find("--hold 'it'\\''s here'"), std::string::npos) << command;
}

TEST(AutoplayProcesses, RunAtMostJobsAtOnceAndGiveEachItsExitCode) {
    std::vector<Process> processes;
    for (int code : {0, 3, 1, 7}) {
        processes.push_back({{"/bin/sh", "-c", "exit " + std::to_string(code)}, {}});
    }
    // A program that can't be started must not stop the others: it gets -1 and a line in the
    // problems.
    processes.push_back({{"/no/such/program"}, {}});
    std::vector<std::string> problems;
    const auto codes = RunProcesses(processes, 2, &problems);
    // The codes stand in the order of the processes, not in the order in which they finish.
    EXPECT_EQ(codes, (std::vector<int>{0, 3, 1, 7, -1}));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("cannot start /no/such/program"), std::string::npos) << problems[0];
}

// A run the kernel ends (its out-of-memory killer sends SIGKILL) is told by its
// signal, and every process's peak memory is measured for the jobs' bound.
TEST(AutoplayProcesses, TellASignalFromAnExitAndMeasureEachPeak) {
    // In the shell, $$ is its own process id, so each of the first two shells ends by a signal
    // rather than by an exit.
    std::vector<Process> processes = {{{"/bin/sh", "-c", "kill -KILL $$"}, {}},
                                      {{"/bin/sh", "-c", "kill -TERM $$"}, {}},
                                      {{"/bin/sh", "-c", "exit 137"}, {}}};
    const auto ends = RunProcessesMeasured(processes, 3);
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_EQ(ends[0].signal, 9);
    // Follows the shell's convention of 128 plus the signal: 128 + 9 = 137. The last process exits
    // with 137 by itself, so only the signal field tells the two apart.
    EXPECT_EQ(ends[0].code, 137);
    EXPECT_EQ(ends[1].signal, 15);
    EXPECT_EQ(ends[2].signal, 0);
    EXPECT_EQ(ends[2].code, 137);
    for (const auto& end : ends) {
        EXPECT_GT(end.peakBytes, 100u * 1024) << "a shell's resident memory";
    }
}

TEST(AutoplayProcesses, ARunWithoutAnEndLineIsToldByHowItEnded) {
    RunSummary run;
    run.signal = 9;
    run.exitCode = 137;
    // Only signal 9 gets the hint about memory. The exit code is named only when the signal is 0.
    EXPECT_EQ(EndedWithout(run), "killed by signal 9 (out of memory?)");
    run.signal = 15;
    run.exitCode = 143;
    EXPECT_EQ(EndedWithout(run), "killed by signal 15");
    run.signal = 0;
    run.exitCode = 3;
    EXPECT_EQ(EndedWithout(run), "exit code 3");
}

struct MemoryBound {
    const char* name;
    int jobs;
    std::uint64_t available;
    // Zero means that no peak has been measured yet, and the jobs asked for are then kept.
    std::uint64_t peak;
    int expected;
};

class AutoplayJobsWithinMemory : public ::testing::TestWithParam<MemoryBound> {};

TEST_P(AutoplayJobsWithinMemory, HoldEachRunsPeakAndHalfAsMuchAgain) {
    const auto& c = GetParam();
    // The bound is the available memory divided by one and a half peaks, rounded down, then held
    // between 1 and the jobs asked for. For 5120 MB and a peak of 618 MB, 5120 / 927 is about 5.5,
    // so 5 jobs.
    EXPECT_EQ(JobsWithinMemory(c.jobs, c.available, c.peak), c.expected);
}

// The 64-bit type matters: 64000 * kMB is about 67 billion and would overflow a 32-bit int.
constexpr std::uint64_t kMB = 1024 * 1024;

INSTANTIATE_TEST_SUITE_P(
    Cases, AutoplayJobsWithinMemory,
    ::testing::Values(MemoryBound{"peak_unknown_keeps_the_cores", 15, 0, 0, 15},
                      MemoryBound{"plenty_keeps_the_cores", 15, 64000 * kMB, 600 * kMB, 15},
                      // 5 GB free, 618 MB a run: 927 MB each with the margin.
                      MemoryBound{"five_gigabytes_hold_five_runs", 15, 5120 * kMB, 618 * kMB, 5},
                      MemoryBound{"exactly_two_with_the_margin", 8, 300 * kMB, 100 * kMB, 2},
                      MemoryBound{"just_under_two_is_one", 8, 300 * kMB - 1, 100 * kMB, 1},
                      MemoryBound{"too_little_still_plays_one", 15, 10 * kMB, 600 * kMB, 1},
                      MemoryBound{"no_jobs_asked_is_one", 0, 64000 * kMB, 600 * kMB, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AutoplayMemory, ReadsMemAvailableInKilobytesAndNothingElse) {
    EXPECT_EQ(MemoryAvailableIn("MemTotal:       24000000 kB\nMemFree:         1000000 kB\n"
                                "MemAvailable:    5000000 kB\nBuffers:  10 kB\n"),
              std::optional<std::uint64_t>(5000000ull * 1024));
    // MemFree is no substitute: without a MemAvailable line there is no answer, and the caller has
    // to cope with nullopt.
    EXPECT_EQ(MemoryAvailableIn("MemTotal: 24000000 kB\nMemFree: 1000000 kB\n"), std::nullopt);
    EXPECT_EQ(MemoryAvailableIn("MemAvailable: lots\n"), std::nullopt);
    EXPECT_EQ(MemoryAvailableIn(""), std::nullopt);
    // The number has more digits than 64 bits hold. Reading stops after 15 of them, so the
    // multiplication by 1024 still fits.
    EXPECT_EQ(MemoryAvailableIn("MemAvailable: 99999999999999999999999 kB"),
              std::optional<std::uint64_t>(999999999999999ull * 1024))
        << "digits past any machine's memory are not read";
    EXPECT_TRUE(MemoryAvailable().has_value()) << "this machine's /proc/meminfo";
}

// Runs of a program that kills itself as the out-of-memory killer would: the
// report names the signal instead of calling the run stuck, and a machine
// without memory to spare plays them one at a time.
TEST_F(AutoplayModel, ARunKilledByASignalIsReportedSoAndTheJobsFitTheMemory) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running side by side out of each other's directory.
    // Leftovers under the same id are cleared first.
    const fs::path work = fs::current_path() / ("autoplay_killed_" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path tool = work / "killed_run.sh";
    {
        // The inner block closes the script before it is run, as Linux refuses to execute a file
        // that is still open for writing.
        std::ofstream script(tool);
        script << "#!/bin/sh\nkill -KILL $$\n";
    }
    ::chmod(tool.c_str(), 0755);
    AutoplayOptions options;
    options.tool = tool;
    options.story = "branches";
    options.runs = 3;
    options.jobs = 4;
    options.jobsWithinMemory = true;
    // Stands in for the machine's real memory. Any shell's peak is far above 1024 bytes, so the
    // bound falls to its floor of one job although four are asked for.
    options.memoryAvailable = [] { return std::optional<std::uint64_t>(1024); };
    options.work = work / "runs";
    auto* story = _settings->FindStory(Stories::Logic::Data::StoryId("branches"));
    Autoplay autoplay(story->StoryRecord().Graph(), options);
    autoplay.Run();
    ASSERT_EQ(autoplay.Result().Runs().size(), 3u);
    EXPECT_EQ(autoplay.Result().Runs()[0].signal, 9);
    EXPECT_GT(autoplay.RunPeak(), 0u);
    EXPECT_EQ(autoplay.JobsUsed(), 1);

    StoriesTool::Lint::FindingList findings;
    autoplay.Findings(findings);
    // Place receives only a view of this string, so the string has to outlive that call.
    const std::string text = Engine::ReadFile(kBranches).value_or(std::string());
    findings.Place(
        _settings.get(), [&] { return std::string_view(text); }, kBranches);
    bool told = false;
    std::string all;
    for (const auto& finding : findings.Findings()) {
        all += finding.message + "\n";
        // Both the check's name and the message must match in one finding. The three runs ended
        // alike at the same place, so they share one message instead of giving three.
        told = told || (finding.check == "autoplay-stuck" &&
                        finding.message.find("runs 1, 2, 3 got stuck here: the run ended "
                                             "without an end line: killed by signal 9 (out of "
                                             "memory?)") != std::string::npos);
    }
    EXPECT_TRUE(told) << all;
    fs::remove_all(work);
}

}  // namespace
