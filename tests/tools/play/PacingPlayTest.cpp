// How `stories play --auto --no-draw` paces its frames: long frames where
// nothing needs short ones, telling the same story, event for event, as the
// same run on 1/60 s frames, in fewer frames.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "../../CaseNames.h"
#include "PlayTestSupport.h"

namespace {

namespace fs = std::filesystem;
using PlayTest::Outcome;
using PlayTest::Quoted;

// What a player would have seen, in order: every line but its frame and time.
// The save lines are left out: the saver writes on a thread of its own, so
// which frame a write lands in (and whether two saves close together land as
// one write) depends on the disk, not on the game.
std::vector<std::string> Events(const Outcome& o) {
    std::vector<std::string> events;
    for (const auto& l : o.lines) {
        if (l.event == "save") {
            continue;
        }
        const auto event = l.text.find("\"event\"");
        events.push_back(event == std::string::npos ? l.text : l.text.substr(event));
    }
    return events;
}

std::int64_t Frames(const Outcome& o) {
    return o.lines.empty() ? 0 : o.lines.back().frame;
}

struct PacedRun {
    const char* name;
    std::string story;  // "" for the bundled one, else the document's fixture or generated size
    std::string args;
};

void PrintTo(const PacedRun& run, std::ostream* out) {
    *out << run.name;
}

class PacedPlay : public PlayTest::PlayRun, public ::testing::WithParamInterface<PacedRun> {
protected:
    PacedPlay() : PlayRun("stories_paced_play_") {}

    // The arguments that name the run's story.
    std::string Story() {
        const auto& story = GetParam().story;
        if (story.empty()) {
            return "";
        }
        if (story.find(".json") != std::string::npos) {
            return " --scheme " +
                   Quoted((fs::path(STORIES_TEST_DIR) / "fixtures" / story).string()) +
                   " --story " + fs::path(story).stem().string();
        }
        const auto file = Work("generated.json");
        auto made = Tool("generate --nodes " + story + " --bundled-characters --out " +
                         Quoted(file.string()));
        EXPECT_EQ(made.code, 0) << made.errors;
        return " --scheme " + Quoted(file.string()) + " --story generated";
    }

    Outcome Fresh(const std::string& args) {
        fs::remove_all(Work("data"));
        return Play(args);
    }
};

TEST_P(PacedPlay, LongFramesTellTheStoryOfShortOnesInFewerFrames) {
    const std::string common = "--auto --no-draw" + Story() + " " + GetParam().args;
    const auto fine = Fresh(common + " --step 0.0166666667");
    ASSERT_EQ(fine.code, 0) << fine.errors;
    ASSERT_EQ(fine.EndReason(), "episode");
    const auto paced = Fresh(common);
    ASSERT_EQ(paced.code, 0) << paced.errors;

    EXPECT_EQ(Events(paced), Events(fine)) << paced.raw;
    // The frames cut: the point of the pacing. The bundled story spends many of
    // its frames in the screens that keep short ones, so the cut is smaller.
    EXPECT_LT(Frames(paced) * 4, Frames(fine) * 3)
        << "paced " << Frames(paced) << " frames, fine " << Frames(fine);
}

// The bundled story goes through its customization screens and its rhythm game,
// which keep short frames; the generated one is dialogs, questions and
// narrations only; the fades story runs fades one into another and names the
// player.
INSTANTIATE_TEST_SUITE_P(
    Stories, PacedPlay,
    ::testing::Values(PacedRun{"bundled_english", "", "--lang en"},
                      PacedRun{"bundled_russian_another_seed", "", "--lang ru --seed 3"},
                      PacedRun{"bundled_the_rhythm_games_best_link", "",
                               "--lang en --pick square_guitar=3"},
                      PacedRun{"fades_one_into_another", "fades.json", "--lang en"},
                      PacedRun{"generated", "400", ""}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

}  // namespace
