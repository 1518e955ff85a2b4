// The save lines of `stories play`: they come from the saver's own report of a
// write that landed, at the end of the frame the write landed in.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "PlayTestSupport.h"

namespace {

namespace fs = std::filesystem;
using PlayTest::Member;
using PlayTest::Quoted;

class SavePlay : public PlayTest::PlayRun {
protected:
    SavePlay() : PlayRun("stories_save_play_") {}
};

// A first start through the story's opening to the name, which stores the node;
// then the game goes to the background, which writes what is pending.
const std::string kToTheName = PlayTest::kStartStory +
                               "until node\nwait 1\ntap\n"
                               "wait 2\ntap\nwait 2\ntap\nwait 2\ntap\nwait 2\ntap\nwait 2\ntap\n"
                               "name Anna\nwait 1\n";

TEST_F(SavePlay, TheSaveLineFollowsTheWriteThatGoingToTheBackgroundMakes) {
    auto o =
        Play("--no-draw --script " + Quoted(Script(kToTheName + "pause\nwait 1\nquit\n").string()));
    ASSERT_EQ(o.code, 0) << o.errors << o.raw;
    ASSERT_NE(PlayTest::Slurp(Work("data") / "GameState_1.json").find("Anna"), std::string::npos)
        << "the name is on disk";

    // Pausing writes what is pending and waits for it, before the frame the
    // pause comes in: its save line closes that frame, right after what the
    // pause scheduled. Quitting then has nothing new to write.
    std::size_t pause = 0;
    while (pause < o.lines.size() &&
           !(o.lines[pause].event == "notification" &&
             Member(o.lines[pause].value, "action").AsString() == "scheduled")) {
        ++pause;
    }
    ASSERT_LT(pause, o.lines.size()) << o.raw;
    std::size_t next = pause;
    while (next < o.lines.size() && o.lines[next].frame == o.lines[pause].frame) {
        ++next;
    }
    ASSERT_LT(next, o.lines.size()) << o.raw;
    EXPECT_EQ(o.lines[next].event, "save") << o.raw;
    EXPECT_EQ(o.lines[next].frame, o.lines[pause].frame + 1) << o.raw;
    EXPECT_EQ(o.Every("save").back(), &o.lines[next]) << "quitting wrote nothing new:\n" << o.raw;
}

// The writes the auto-player's nodes make land on the saver's thread while the
// story goes on: they are reported as they land, not only when leaving.
TEST_F(SavePlay, TheWritesOfAStoryPlayedOnAreReportedWhileItPlays) {
    auto o = Play("--auto --no-draw --lang en");
    ASSERT_EQ(o.code, 0) << o.errors;
    const auto saves = o.Every("save");
    ASSERT_GE(saves.size(), 2u) << o.raw;
    EXPECT_LT(saves.front()->frame, o.lines.back().frame) << o.raw;
    EXPECT_NE(PlayTest::Slurp(Work("data") / "GameState_1.json").find("\"last_train\""),
              std::string::npos);
}

}  // namespace
