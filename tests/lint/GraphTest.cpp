// The picture of a story: its dot text holds every node in its scene's cluster
// and every link, marked as the legend says; Graphviz draws it when installed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "apps/stories/lint/StoryGraph.h"
#include "platform/core/Files.h"
#include "scheme/StoryScheme.h"

namespace {

using namespace StoriesTool::Lint;
using namespace Stories::Logic::Settings;

const std::string kFixtures = std::string(STORIES_TEST_DIR) + "/fixtures";

// What a dot text says: each node's statement and cluster, each edge.
struct DotGraph {
    std::map<std::string, std::string> nodeStatement;  // id -> its attribute list
    std::map<std::string, std::string> nodeCluster;    // id -> "scene <id>"
    // A multiset, so two links between the same pair of nodes, such as two answers with one
    // target, must also be drawn as two edges.
    std::multiset<std::pair<std::string, std::string>> edges;
    std::vector<std::string> clusters;
};

// Reads the text line by line and tells statements apart by form and indentation: four spaces for
// a cluster's label and nodes, two for an edge. A node belongs to the label last seen, so a label
// must come before its nodes. Lines that fit no pattern are skipped, and a statement written
// differently shows up as missing in the comparison. Ids containing a quote do not fit these
// patterns.
DotGraph ParseDot(const std::string& dot) {
    DotGraph graph;
    const std::regex nodeLine(R"re(^    "([^"]+)" \[(.*)\];$)re");
    // The attribute list is optional because a link with nothing to say is written without
    // brackets.
    const std::regex edgeLine(R"re(^  "([^"]+)" -> "([^"]+)"( \[.*\])?;$)re");
    const std::regex labelLine(R"re(^    label="([^"]+)"; style=rounded;.*$)re");
    std::string cluster;
    std::size_t start = 0;
    while (start < dot.size()) {
        auto end = dot.find('\n', start);
        const std::string line = dot.substr(start, end - start);
        // Without a final line break, find gives npos and adding 1 would wrap to 0, starting the
        // text over for ever; going to the end of the text stops the loop.
        start = end == std::string::npos ? dot.size() : end + 1;
        std::smatch m;
        if (std::regex_match(line, m, labelLine)) {
            cluster = m[1];
            graph.clusters.push_back(cluster);
        } else if (std::regex_match(line, m, nodeLine)) {
            // The second group is what stands between the brackets, which is why tests can ask
            // whether a statement starts with "shape=".
            graph.nodeStatement[m[1]] = m[2];
            graph.nodeCluster[m[1]] = cluster;
        } else if (std::regex_match(line, m, edgeLine)) {
            graph.edges.emplace(m[1], m[2]);
        }
    }
    return graph;
}

class Graph : public ::testing::Test {
protected:
    // The settings own the story, so the returned reference lasts only until the next Load
    // replaces _settings.
    StoryGameSettings& Load(const std::string& file, const std::string& story) {
        _settings = LoadGameSettings(file);
        auto* found = _settings->FindStory(StoryId(story));
        EXPECT_NE(found, nullptr);
        return *found;
    }
    std::unique_ptr<GameSettings> _settings;
};

TEST_F(Graph, TheBundledStoryAsDotHasItsNodesInTheirScenesAndItsLinks) {
    auto& story = Load(std::string(STORIES_DATA_DIR) + "/Stories/stories.json", "last_train");
    const std::string dot = StoryDot(story, {});
    ASSERT_TRUE(dot.starts_with("digraph \"last_train\" {\n")) << dot;
    const DotGraph graph = ParseDot(dot);

    // The expected picture is gathered from the parsed story itself, in the same shapes as
    // DotGraph, so plain equality finds missing, extra and misplaced entries alike.
    std::map<std::string, std::string> nodes;
    std::multiset<std::pair<std::string, std::string>> links;
    std::vector<std::string> scenes;
    for (const auto& [key, scene] : story.StoryRecord().Graph().Scenes()) {
        scenes.push_back("scene " + scene.Id().Value());
        for (const GameNode& node : scene.Nodes()) {
            nodes[node.Id()] = "scene " + scene.Id().Value();
            for (const GameNodeLink& link : node.Links()) {
                links.emplace(node.Id(), link.NodeId());
            }
        }
    }
    // Both are vectors, so the clusters must also come in the order of the story's scenes.
    EXPECT_EQ(graph.clusters, scenes);
    EXPECT_EQ(graph.nodeCluster, nodes);
    EXPECT_EQ(graph.edges, links);
    // Two empty sets would be equal as well; this makes sure there were links to compare.
    EXPECT_GT(links.size(), 0u);
}

TEST_F(Graph, NodeKindsHaveTheirShapesAndStorableNodesADoubleBorder) {
    auto& story = Load(std::string(STORIES_DATA_DIR) + "/Stories/stories.json", "last_train");
    GraphOptions options;
    // The same flags go to StoryDot and to IsStorable below, so the drawing and the expectation
    // follow one rule.
    options.saveFlags = GameNodeFlags::SavePoint;
    const DotGraph graph = ParseDot(StoryDot(story, options));
    for (const auto& [key, scene] : story.StoryRecord().Graph().Scenes()) {
        for (const GameNode& node : scene.Nodes()) {
            // Throws if the node has no statement in the dot text, so a node left out cannot pass
            // unnoticed.
            const std::string& statement = graph.nodeStatement.at(node.Id());
            const bool storable = node.IsStorable(options.saveFlags);
            // Checked both ways: a storable node must have the double border and one that is not
            // storable must not.
            EXPECT_EQ(statement.find("peripheries=2") != std::string::npos, storable)
                << node.Id() << ": " << statement;
            EXPECT_EQ(statement.find("unreachable") != std::string::npos, false) << statement;
            if (node.Action() && node.Action()->Type() == GameNodeActionType::Choices) {
                EXPECT_TRUE(statement.starts_with("shape=diamond")) << statement;
            }
            if (node.Action() && node.Action()->Type() == GameNodeActionType::Dialog) {
                EXPECT_TRUE(statement.starts_with("shape=box")) << statement;
            }
        }
    }
    EXPECT_NE(graph.nodeStatement.at("platform_start").find("penwidth=2.5"), std::string::npos);
}

TEST_F(Graph, AnswersAndTheirCostsAreOnTheLinks) {
    auto& story = Load(kFixtures + "/valid.json", "s");
    GraphOptions options;
    // With these texts an answer is labelled by its translation, so "q.yes" appears as "Yes".
    options.texts = std::make_shared<Vesk::Localization::TranslationData>(
        Vesk::Localization::TranslationData{{"q.yes", "Yes"}, {"q.no", "No"}});
    const std::string dot = StoryDot(story, options);
    EXPECT_NE(dot.find(R"("a_ask" -> "a_yes" [label="answer 0: Yes"];)"), std::string::npos) << dot;
    // In a raw string \n is a backslash and an n, the two characters dot itself reads as a line
    // break inside a label; the cost is thus drawn under the answer.
    EXPECT_NE(dot.find(R"("a_ask" -> "a_no" [label="answer 1: No\n5 crystals"];)"),
              std::string::npos)
        << dot;
    EXPECT_NE(dot.find(R"("a_no" -> "b_start" [label="accept"];)"), std::string::npos) << dot;
    EXPECT_NE(dot.find(R"("b_start" -> "b_wait" [label="wait 1 s"];)"), std::string::npos) << dot;
    EXPECT_NE(dot.find(R"("b_wait" -> "b_end" [label="tap"];)"), std::string::npos) << dot;
}

TEST_F(Graph, UnreachableNodesAreGreyAndLinksNeverFollowedRed) {
    auto& story = Load(kFixtures + "/unreachable.json", "s");
    const DotGraph graph = ParseDot(StoryDot(story, {}));
    const std::string& orphan = graph.nodeStatement.at("a_orphan");
    EXPECT_NE(orphan.find("[unreachable]"), std::string::npos) << orphan;
    EXPECT_NE(orphan.find("fillcolor=\"#eeeeee\""), std::string::npos) << orphan;
    EXPECT_NE(orphan.find("dashed"), std::string::npos) << orphan;

    // This Load ends the first story, but graph holds copies of its strings, so orphan above was
    // never tied to the settings.
    auto& stuck = Load(kFixtures + "/stuck.json", "s");
    const std::string dot = StoryDot(stuck, {});
    // The pattern stops after the colour, before the closing bracket, so further attributes may
    // follow.
    EXPECT_NE(dot.find(R"("a_talk" -> "a_ask" [label="answer 0", color="#c62828")"),
              std::string::npos)
        << dot;
}

TEST_F(Graph, NamesWithQuotesStayInsideTheirStrings) {
    auto text = Engine::ReadFile(kFixtures + "/valid.json");
    ASSERT_TRUE(text);
    // Edits the JSON text before it is parsed. The search resumes behind the inserted text, so a
    // replacement is not searched again; without `all`, npos ends the loop after one change.
    auto replace = [&](const std::string& from, const std::string& to, bool all) {
        for (auto at = text->find(from); at != std::string::npos;
             at = all ? text->find(from, at + to.size()) : std::string::npos) {
            text->replace(at, from.size(), to);
        }
    };
    replace(R"("s": {)", R"("q\"s": {)", false);
    // Replaced everywhere, since links name the node by the same id as its own entry and must
    // still find it.
    replace(R"("a_start")", R"("a\"start")", true);
    // In JSON the two backslashes mean one, so the id is sc\ene; the dot text must double it
    // again, as the label checked below shows.
    replace(R"("one")", R"("sc\\ene")", true);
    _settings = ParseGameSettings(*text, "quotes.json");
    auto* story = _settings->FindStory(StoryId("q\"s"));
    ASSERT_NE(story, nullptr);
    // Checked as plain text because ParseDot's patterns do not accept quotes inside ids.
    const std::string dot = StoryDot(*story, {});
    EXPECT_NE(dot.find(R"(digraph "q\"s" {)"), std::string::npos) << dot;
    EXPECT_NE(dot.find(R"(label="scene sc\\ene")"), std::string::npos) << dot;
    EXPECT_NE(dot.find(R"(    "a\"start" [shape=house)"), std::string::npos) << dot;
    EXPECT_NE(dot.find(R"(  "a\"start" -> "a_name";)"), std::string::npos) << dot;
}

TEST_F(Graph, GraphvizDrawsThePicture) {
    ASSERT_TRUE(FindOnPath("dot")) << "Graphviz is installed by scripts/setup.sh";
    auto& story = Load(std::string(STORIES_DATA_DIR) + "/Stories/stories.json", "last_train");
    // The process id keeps test processes running at the same time from writing to one file.
    const auto out = std::filesystem::temp_directory_path() /
                     ("stories-graph-" + std::to_string(::getpid()) + ".png");
    // An empty string means success; otherwise the returned message is shown by the failure.
    ASSERT_EQ(DrawWithGraphviz(StoryDot(story, {}), "png", out), "");
    auto bytes = Engine::ReadFile(out);
    // Removed before the contents are checked, so a wrong picture does not leave the file behind.
    std::filesystem::remove(out);
    ASSERT_TRUE(bytes);
    // A PNG file begins with the byte 0x89 followed by these three letters.
    EXPECT_TRUE(bytes->starts_with("\x89PNG")) << bytes->substr(0, 8);
}

TEST_F(Graph, WithoutGraphvizTheMessageSaysWhatToInstall) {
    const char* path = std::getenv("PATH");
    // Copied at once, because setenv may invalidate the pointer getenv returned.
    const std::string saved = path ? path : "";
    ::setenv("PATH", "/nonexistent-folder", 1);
    // PATH names a folder without dot while this runs and is put back before the checks, so later
    // tests in the process still find their programs.
    const std::string message = DrawWithGraphviz("digraph {}", "png", "never.png");
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_NE(message.find("Graphviz's dot is not installed"), std::string::npos) << message;
    EXPECT_NE(message.find("graphviz"), std::string::npos) << message;
    // The failed call must not leave an output file, not even an empty one, in the working folder.
    EXPECT_FALSE(std::filesystem::exists("never.png"));
}

}  // namespace
