// `stories autoplay` and `stories shot` as an author runs them: real headless
// runs of the game, their reports and pictures read back.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../CaseNames.h"
#include "../play/PlayTestSupport.h"
#include "platform/core/JsonValue.h"

namespace {

namespace fs = std::filesystem;
using PlayTest::Quoted;
using PlayTest::Slurp;

const fs::path kFixtures = fs::path(STORIES_TEST_DIR) / "fixtures";
const fs::path kPlayFixtures = fs::path(STORIES_TEST_DIR) / ".." / "play" / "fixtures";

// The tool in a work folder of the test's own.
class AuthorTools : public PlayTest::PlayRun {
protected:
    AuthorTools() : PlayRun("stories_autoplay_tool_") {}

    // The runs' folders go into the test's own.
    std::string Autoplay(const std::string& args) {
        return "autoplay --work " + Quoted(Work("runs").string()) + " " + args;
    }
};

std::string Fixture(const fs::path& file) {
    return Quoted(file.string());
}

// --- autoplay -----------------------------------------------------------------------

// Every branch of the bundled story, a question's answers and a link that waits
// among them, is played: every node entered, every link taken, no error.
TEST_F(AuthorTools, AutoplayTakesEveryLinkOfTheBundledStoryWithoutAnError) {
    auto o = Tool(Autoplay("--jobs 4 --format json"));
    ASSERT_EQ(o.code, 0) << o.out << o.errors;
    const auto report = Engine::JsonValue::Parse(o.out, "report");
    const auto& links = *report.Find("links");
    const auto& nodes = *report.Find("nodes");
    EXPECT_EQ(links.Find("taken")->AsInt(), links.Find("total")->AsInt()) << o.out;
    EXPECT_GT(links.Find("total")->AsInt(), 10);
    EXPECT_EQ(nodes.Find("entered")->AsInt(), nodes.Find("total")->AsInt()) << o.out;
    EXPECT_EQ(report.Find("errors")->AsInt(), 0) << o.out;
    for (const auto& run : report.Find("run_list")->AsArray()) {
        EXPECT_EQ(run.Find("end")->AsString(), "episode") << o.out;
    }
}

// A node no link leads to: reported, with its link, as never played; the rest
// of the story, three answers and a tap-or-wait node among it, is taken whole.
TEST_F(AuthorTools, AutoplayReportsAPlantedUnreachableNodeAndTakesEveryOtherLink) {
    auto o = Tool(Autoplay("--jobs 3 --scheme " + Fixture(kFixtures / "branches.json") +
                           " --story branches --html " + Quoted(Work("report.html").string())));
    EXPECT_EQ(o.code, 0) << o.out << o.errors;
    EXPECT_NE(o.out.find("warning: story \"branches\", scene \"platform\", node \"orphan\": no run "
                         "entered this node: no path from the entry reaches it"),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("node \"orphan\": link 0 (window done) to \"goodbye\" was never taken: "
                         "no path from the entry reaches its node"),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("nodes 9/10 (90%), links 11/12 (91.6%); 0 errors, 2 warnings"),
              std::string::npos)
        << o.out;
    // Findings are placed in the document.
    EXPECT_NE(o.out.find("branches.json:"), std::string::npos) << o.out;

    const std::string html = Slurp(Work("report.html"));
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u) << html.substr(0, 200);
    EXPECT_NE(html.find("nodes 9/10 (90%)"), std::string::npos);
    EXPECT_NE(html.find("orphan"), std::string::npos);
    // The graph inline: drawn when Graphviz is there, its dot text otherwise.
    EXPECT_TRUE(html.find("<svg") != std::string::npos ||
                html.find("digraph") != std::string::npos);
    EXPECT_EQ(html.find("<?xml"), std::string::npos);
}

TEST_F(AuthorTools, AutoplayUnderTheAskedCoverageFails) {
    auto o = Tool(Autoplay("--jobs 3 --min-coverage 100 --scheme " +
                           Fixture(kFixtures / "branches.json") + " --story branches"));
    EXPECT_EQ(o.code, 1) << o.out << o.errors;
    EXPECT_NE(o.out.find("links taken fall short of --min-coverage 100%"), std::string::npos)
        << o.out;
}

// A node that waits for a stage animation no stage plays: the run stops there,
// the check fails and says where and how to play that run again.
TEST_F(AuthorTools, AutoplayFailsOnAPlantedStuckNodeAndNamesIt) {
    auto o = Tool(
        Autoplay("--runs 1 --scheme " + Fixture(kPlayFixtures / "stuck.json") + " --story stuck"));
    EXPECT_EQ(o.code, 1) << o.out << o.errors;
    EXPECT_NE(o.out.find("error: story \"stuck\", scene \"platform\", node \"arrive\": run 1 got "
                         "stuck here: nothing changed for a minute of game time; to play run 1 "
                         "again: stories play --auto --no-draw"),
              std::string::npos)
        << o.out;
}

TEST_F(AuthorTools, AutoplayOfAStoryTheDocumentLacksNamesTheStories) {
    auto o = Tool(Autoplay("--story nope"));
    EXPECT_EQ(o.code, 1) << o.errors;
    EXPECT_NE(o.errors.find("there is no story \"nope\" (the stories are last_train"),
              std::string::npos)
        << o.errors;
}

// --- shot ---------------------------------------------------------------------------

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Uint32> pixels;  // ARGB

    Uint32 At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

Picture Load(const fs::path& file) {
    Picture p;
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) {
        return p;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) {
        return p;
    }
    p.width = argb->w;
    p.height = argb->h;
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                          y * argb->pitch);
        p.pixels.insert(p.pixels.end(), row, row + argb->w);
    }
    SDL_FreeSurface(argb);
    return p;
}

// The share of pixels in a box (fractions of the picture) for which `kind` holds.
template <class Kind>
double Share(const Picture& p, double left, double top, double right, double bottom, Kind kind) {
    int hits = 0;
    int all = 0;
    for (int y = static_cast<int>(top * p.height); y < static_cast<int>(bottom * p.height); ++y) {
        for (int x = static_cast<int>(left * p.width); x < static_cast<int>(right * p.width); ++x) {
            const Uint32 c = p.At(x, y);
            ++all;
            hits += kind((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF) ? 1 : 0;
        }
    }
    return all == 0 ? 0.0 : static_cast<double>(hits) / all;
}

bool Light(Uint32 r, Uint32 g, Uint32 b) {
    return r > 235 && g > 235 && b > 235;
}
bool Dark(Uint32 r, Uint32 g, Uint32 b) {
    return r < 60 && g < 60 && b < 70;
}

struct ShotCase {
    const char* name;
    const char* node;
    // Where the node's window is drawn, and whether it is light (the bubbles) or
    // dark (the narration's panel).
    double left, top, right, bottom;
    bool light;
    const char* without;  // a node of the same stage where that box shows no such window
};

class ShotOfANode : public AuthorTools, public ::testing::WithParamInterface<ShotCase> {};

// The picture has the asked size, and the node's window stands where the player
// sees it: most of its box has the window's colour, which the same box at a
// node of the same stage without such a window has not.
TEST_P(ShotOfANode, DrawsTheNodesWindowWhereThePlayerSeesIt) {
    const ShotCase& c = GetParam();
    const auto file = Work("node.png");
    auto o = Tool(std::string("shot --story last_train --node ") + c.node +
                  " --size 270x480 --out " + Quoted(file.string()));
    ASSERT_EQ(o.code, 0) << o.out << o.errors;
    EXPECT_NE(o.out.find("wrote " + file.string() + " (270x480): story \"last_train\", node \"" +
                         c.node + "\""),
              std::string::npos)
        << o.out;
    const Picture shot = Load(file);
    ASSERT_EQ(shot.width, 270);
    ASSERT_EQ(shot.height, 480);
    auto share = [&](const Picture& p) {
        return c.light ? Share(p, c.left, c.top, c.right, c.bottom, Light)
                       : Share(p, c.left, c.top, c.right, c.bottom, Dark);
    };
    EXPECT_GT(share(shot), 0.5) << c.node;

    const auto bare = Work("bare.png");
    o = Tool(std::string("shot --story last_train --node ") + c.without + " --size 270x480 --out " +
             Quoted(bare.string()));
    ASSERT_EQ(o.code, 0) << o.out << o.errors;
    EXPECT_LT(share(Load(bare)), 0.2) << "no such window at " << c.without;
}

INSTANTIATE_TEST_SUITE_P(BundledStory, ShotOfANode,
                         ::testing::Values(ShotCase{"dialog", "platform_mia", 0.1, 0.85, 0.9, 0.93,
                                                    true, "platform_train"},
                                           ShotCase{"question", "carriage_choice", 0.1, 0.57, 0.9,
                                                    0.64, true, "carriage_search"},
                                           ShotCase{"narration", "carriage_search", 0.1, 0.09, 0.9,
                                                    0.2, false, "carriage_choice"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The looks of a given save are the player's at the node, and the save is only
// read: the run plays on a copy.
TEST_F(AuthorTools, ShotWithASaveShowsItsLooksAndLeavesTheSaveAsItWas) {
    const auto save = Work("save.json");
    const std::string look =
        "{\"bodyColor\":\"dark\",\"hair\":\"curly\",\"hairColor\":\"red\",\"eyeColor\":"
        "\"blue\",\"emotionCircle\":null,\"frame\":null}";
    const std::string text =
        "{\"name\":\"Vera\",\"resources\":{\"crystals\":5},\"stories\":{"
        "\"last_train\":\"platform_start\"},\"skins\":{\"heroine\":" +
        look + "}}";
    std::ofstream(save, std::ios::binary) << text;
    const auto before = fs::last_write_time(save);
    auto o = Tool("shot --story last_train --node carriage_search --size 270x480 --save " +
                  Quoted(save.string()) + " --out " + Quoted(Work("looks.png").string()));
    ASSERT_EQ(o.code, 0) << o.out << o.errors;
    o = Tool("shot --story last_train --node carriage_search --size 270x480 --out " +
             Quoted(Work("new.png").string()));
    ASSERT_EQ(o.code, 0) << o.out << o.errors;
    EXPECT_EQ(Slurp(save), text);
    EXPECT_EQ(fs::last_write_time(save), before);
    // The heroine sits in the lower left: her hair and skin are another colour.
    const Picture looks = Load(Work("looks.png"));
    const Picture fresh = Load(Work("new.png"));
    ASSERT_EQ(looks.width, fresh.width);
    int differing = 0;
    int all = 0;
    for (int y = looks.height * 64 / 100; y < looks.height * 85 / 100; ++y) {
        for (int x = looks.width * 5 / 100; x < looks.width * 38 / 100; ++x) {
            ++all;
            differing += looks.At(x, y) != fresh.At(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(differing, all / 5);
}

TEST_F(AuthorTools, ShotOfANodeTheStoryLacksIsAnErrorAndWritesNothing) {
    auto o = Tool("shot --story last_train --node nowhere --out " + Quoted(Work("x.png").string()));
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.errors.find("story \"last_train\" has no node \"nowhere\""), std::string::npos)
        << o.errors;
    EXPECT_FALSE(fs::exists(Work("x.png")));
}

}  // namespace
