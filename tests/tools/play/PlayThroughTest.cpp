// The bundled story played through as a player does, from a first start: the
// terms, the home window's play, the name, a paid answer, the scene changes
// under their fades, the thank-you screen with its bounty and back home; a
// second start that resumes where the first one left; and a run killed in the
// middle of the story that resumes where its save says.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "PlayTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace PlayTest;

// The node the save file keeps for the bundled story ("" when none).
std::string SavedNode(const fs::path& data) {
    const auto save = Slurp(data / "GameState_1.json");
    std::smatch m;
    static const std::regex node("\"last_train\":\"([^\"]+)\"");
    return std::regex_search(save, m, node) ? m[1].str() : std::string();
}

std::vector<std::string> Scenes(const Outcome& o) {
    std::vector<std::string> scenes;
    for (const auto* l : o.Every("node")) {
        auto scene = Member(l->value, "scene").AsString();
        if (scenes.empty() || scenes.back() != scene) {
            scenes.push_back(scene);
        }
    }
    return scenes;
}

// The index of the first line of `event` (with `key` = `value` when given) at or
// after `from`; lines.size() when there is none.
std::size_t Find(const Outcome& o, const std::string& event, std::size_t from = 0,
                 const std::string& key = {}, const std::string& value = {}) {
    for (std::size_t i = from; i < o.lines.size(); ++i) {
        const auto& l = o.lines[i];
        if (l.event != event) {
            continue;
        }
        if (key.empty()) {
            return i;
        }
        const auto* field = l.value.Find(key);
        if (field && field->IsString() && field->AsString() == value) {
            return i;
        }
    }
    return o.lines.size();
}

bool HasCyrillic(const std::string& text) {
    // Cyrillic letters are U+0400..U+04FF: a lead byte of 0xD0..0xD3 in UTF-8.
    for (unsigned char c : text) {
        if (c >= 0xD0 && c <= 0xD3) {
            return true;
        }
    }
    return false;
}

struct Language {
    const char* lang;
    const char* name;
};

class PlayThrough : public PlayRun, public ::testing::WithParamInterface<Language> {};

TEST_P(PlayThrough, FromAFirstStartToTheThankYouScreenAndBackHome) {
    const auto& c = GetParam();
    auto o =
        Play(std::string("--no-draw --lang ") + c.lang + " --script -",
             kStartStory + "auto until window window=INameWindowModel\n" + "name " + c.name + "\n" +
                 "auto until question\n"
                 "answer 2\n"  // the ticket paid for with crystals
                 "auto until thank_you\n"
                 "wait 2\n"  // the fade over it goes
                 "tap\n"     // the bounty
                 "until balance\n"
                 "wait 1\n"
                 "back\n"
                 "until window window=IStoryInfoModel\n"
                 "wait 1\n"
                 "quit\n");
    ASSERT_EQ(o.EndReason(), "script") << o.errors << o.raw;
    EXPECT_EQ(o.code, 0) << o.raw;
    ASSERT_EQ(o.First("error"), nullptr) << o.First("error")->text;

    // Start-up: the loading screen from the first frame, the terms of a first
    // start, then the home window; the story starts from there.
    ASSERT_FALSE(o.lines.empty());
    EXPECT_EQ(Member(o.lines.front().value, "window").AsString(), "ILoadingScreenModel");
    const auto terms = Find(o, "window", 0, "window", "ITermsOfUseScreenModel");
    const auto home = Find(o, "window", terms, "window", "IStoryInfoModel");
    const auto firstNode = Find(o, "node");
    ASSERT_LT(terms, home) << o.raw;
    ASSERT_LT(home, firstNode) << o.raw;
    EXPECT_EQ(Member(o.lines[firstNode].value, "node").AsString(), "platform_start");

    // The name typed, shown in the run's language.
    const auto name = Find(o, "name");
    ASSERT_LT(name, o.lines.size()) << o.raw;
    EXPECT_EQ(Member(o.lines[name].value, "name").AsString(), c.name);
    const auto phrases = o.Every("phrase");
    ASSERT_FALSE(phrases.empty()) << o.raw;
    bool named = false;
    for (const auto* p : phrases) {
        const auto text = Member(p->value, "text").AsString();
        EXPECT_EQ(HasCyrillic(text), std::string(c.lang) == "ru") << p->text;
        named = named || text.find(c.name) != std::string::npos;
    }
    EXPECT_TRUE(named) << "a phrase calls the heroine by her name: " << o.raw;

    // The paid answer: offered with its cost, taken, paid once.
    const auto question = Find(o, "question");
    ASSERT_LT(question, o.lines.size()) << o.raw;
    const auto& answers = Member(o.lines[question].value, "answers").Items();
    ASSERT_GE(answers.size(), 2u);
    const int cost = static_cast<int>(Member(answers[1], "cost").AsInt());
    EXPECT_GT(cost, 0) << o.lines[question].text;
    const auto answer = Find(o, "answer", question);
    ASSERT_LT(answer, o.lines.size()) << o.raw;
    EXPECT_TRUE(Member(o.lines[answer].value, "accepted").AsBool()) << o.lines[answer].text;
    EXPECT_EQ(Member(o.lines[answer].value, "cost").AsInt(), cost);
    // The payment comes with the answer (its balance line first).
    const auto paid = Find(o, "balance", question);
    ASSERT_LT(paid, o.lines.size()) << o.raw;
    const auto crystals = [&](std::size_t i) {
        return static_cast<int>(Member(Member(o.lines[i].value, "resources"), "crystals").AsInt());
    };

    // Every scene, each behind its fade: the fade covers the stage before the
    // next scene's first node.
    // The evening on the roof is only for who stays in the city.
    const std::vector<std::string> goHome{"platform", "carriage", "arrival", "square"};
    auto stayOn = goHome;
    stayOn.push_back("rooftop");
    const auto scenes = Scenes(o);
    EXPECT_TRUE(scenes == goHome || scenes == stayOn) << o.raw;
    const auto carriage = Find(o, "node", 0, "node", "carriage_start");
    ASSERT_LT(carriage, o.lines.size()) << o.raw;
    std::size_t fadeBefore = o.lines.size();
    for (std::size_t i = carriage; i-- > firstNode;) {
        if (o.lines[i].event == "fade") {
            fadeBefore = i;
            break;
        }
        ASSERT_NE(o.lines[i].event, "node") << "no fade between the scenes: " << o.raw;
    }
    EXPECT_LT(fadeBefore, carriage) << o.raw;

    // The thank-you screen offers the bounty; a tap takes it, once.
    const auto thanks = Find(o, "thank_you");
    ASSERT_LT(thanks, o.lines.size()) << o.raw;
    const int bounty = static_cast<int>(Member(o.lines[thanks].value, "bounty").AsInt());
    EXPECT_GT(bounty, 0);
    int balanceBefore = crystals(paid);
    for (std::size_t i = paid; i < thanks; ++i) {
        if (o.lines[i].event == "balance") {
            balanceBefore = crystals(i);
        }
    }
    const auto taken = Find(o, "balance", thanks);
    ASSERT_LT(taken, o.lines.size()) << o.raw;
    EXPECT_EQ(crystals(taken), balanceBefore + bounty) << o.raw;
    EXPECT_EQ(Find(o, "balance", taken + 1), o.lines.size()) << "the bounty is paid once";

    // Back leaves the thank-you screen for the home window; the story starts
    // over from its beginning next time.
    const auto left = Find(o, "window", taken, "window", "IThankForPlayScreenModel");
    ASSERT_LT(left, o.lines.size()) << o.raw;
    EXPECT_FALSE(Member(o.lines[left].value, "shown").AsBool()) << o.lines[left].text;
    const auto back = Find(o, "window", left, "window", "IStoryInfoModel");
    ASSERT_LT(back, o.lines.size()) << o.raw;
    EXPECT_TRUE(Member(o.lines[back].value, "shown").AsBool()) << o.lines[back].text;
    EXPECT_EQ(SavedNode(Work("data")), "platform_start");
}

INSTANTIATE_TEST_SUITE_P(Languages, PlayThrough,
                         ::testing::Values(Language{"en", "Anna"}, Language{"ru", "Аня"}),
                         [](const auto& info) { return std::string(info.param.lang); });

// The next start plays on from the saved node: the home window's play resumes
// there, the terms are not asked again.
class Resume : public PlayRun {
protected:
    void ExpectToResumeAt(const std::string& saved) {
        ASSERT_FALSE(saved.empty());
        ASSERT_NE(saved, "platform_start") << "the first run got nowhere";
        auto o = Play("--no-draw --script -", "auto until node\nquit\n");
        ASSERT_EQ(o.EndReason(), "script") << o.errors << o.raw;
        EXPECT_EQ(o.code, 0) << o.raw;
        EXPECT_EQ(Find(o, "window", 0, "window", "ITermsOfUseScreenModel"), o.lines.size())
            << "the terms were accepted before: " << o.raw;
        EXPECT_EQ(o.First("error"), nullptr) << o.raw;
        const auto node = Find(o, "node");
        ASSERT_LT(node, o.lines.size()) << o.raw;
        EXPECT_EQ(Member(o.lines[node].value, "node").AsString(), saved) << o.raw;
        // The name typed in the first run is still the heroine's.
        EXPECT_NE(Slurp(Work("data") / "GameState_1.json").find("Anna"), std::string::npos);
    }
};

TEST_F(Resume, ASecondStartResumesAtTheSavedNode) {
    auto first = Play("--no-draw --script -", kStartStory +
                                                  "auto until window window=INameWindowModel\n"
                                                  "name Anna\n"
                                                  "auto until node node=carriage_tickets\n"
                                                  "quit\n");
    ASSERT_EQ(first.EndReason(), "script") << first.errors << first.raw;
    // Leaving wrote what was pending: the save has the last storable node.
    const auto saved = SavedNode(Work("data"));
    EXPECT_EQ(saved.rfind("carriage_", 0), 0u) << saved << "\n" << first.raw;
    ExpectToResumeAt(saved);
}

// A run ended abruptly (no pause, no quit, nothing flushed on the way out)
// leaves a save file that reads, and the next start resumes where it says.
TEST_F(Resume, ARunKilledMidStoryResumesWhereTheSaveSays) {
    const auto script = Script(kStartStory +
                               "auto until window window=INameWindowModel\n"
                               "name Anna\n"
                               "auto until question\n"
                               "wait 86400\n");  // held at the question until killed
    fs::create_directories(Work("data"));
    const std::string command =
        "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=dummy exec " + Quoted(STORIES_TOOL) +
        " play --no-draw --data " + Quoted(Work("data").string()) + " --script " +
        Quoted(script.string()) + " --transcript " + Quoted(Work("killed.jsonl").string()) +
        " 2> " + Quoted(Work("killed.err").string());
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Until the story is past its start and the save has not changed for two
    // seconds: the run waits at the question.
    const auto save = Work("data") / "GameState_1.json";
    std::string last;
    auto still = std::chrono::steady_clock::now();
    const auto giveUp = still + std::chrono::minutes(3);
    bool held = false;
    while (std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            FAIL() << "the run ended by itself: " << Slurp(Work("killed.err"));
        }
        const auto now = Slurp(save);
        if (now != last) {
            last = now;
            still = std::chrono::steady_clock::now();
            continue;
        }
        const auto node = SavedNode(Work("data"));
        if (!node.empty() && node != "platform_start" && node.rfind("platform_", 0) != 0 &&
            std::chrono::steady_clock::now() - still > std::chrono::seconds(2)) {
            held = true;
            break;
        }
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(held) << "the save never reached the second scene: " << last;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // The file reads whole: written atomically, never half.
    EXPECT_NO_THROW(Engine::JsonValue::Parse(Slurp(save), "GameState_1.json")) << Slurp(save);
    ExpectToResumeAt(SavedNode(Work("data")));
}

}  // namespace

namespace {

// Width and height of a PNG file, from its header.
std::pair<int, int> PngSize(const std::string& bytes) {
    auto at = [&](std::size_t i) {
        return (static_cast<unsigned char>(bytes[i]) << 24) |
               (static_cast<unsigned char>(bytes[i + 1]) << 16) |
               (static_cast<unsigned char>(bytes[i + 2]) << 8) |
               static_cast<unsigned char>(bytes[i + 3]);
    };
    return bytes.size() < 24 ? std::pair{0, 0} : std::pair{at(16), at(20)};
}

// The pictures of a run at the size asked, its taps still where the reference
// coordinates say: the terms are accepted and play is pressed at any size.
TEST_F(PlayRun, ShotsAreDrawnAtTheSizeAsked) {
    auto shots = Work("shots");
    auto o = Play("--size 1080x1920 --screenshots " + Quoted(shots.string()) + " --script -",
                  kStartStory + "until node\nshot story\nquit\n");
    ASSERT_EQ(o.EndReason(), "script") << o.errors << o.raw;
    EXPECT_EQ(PngSize(Slurp(shots / "story.png")), (std::pair{1080, 1920}));
}

}  // namespace
