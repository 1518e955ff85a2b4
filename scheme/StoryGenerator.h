#pragma once

#include <cstdint>
#include <string>

namespace Stories::Scheme {

struct StoryGeneratorOptions {
    std::int64_t nodes = 1000;
    std::uint64_t seed = 1;
    // Scenes hold about this many nodes (each within a tenth of it).
    int sceneSize = 200;
    // Every this many nodes a question with two answers whose branches (one node and
    // two nodes long) merge again.
    int choiceEvery = 10;
    // Indented down to the nodes, one node per line; all on one line when false.
    bool indent = true;
    // When above 0, every this many nodes a plain node's link names a node that is
    // not in the story ("lost<k>" from node k): a broken document for testing how
    // its problems are reported.
    int brokenLinkEvery = 0;
    // A story the bundled game data plays: its three characters (heroine, mia,
    // conductor), stages, music and sounds, and only dialog, question and
    // narration nodes (and a fade at each scene's start), with readable texts, so
    // that the auto-player walks it from end to end. Broken links are not made.
    bool bundledCharacters = false;
};

// A story document (valid unless broken links are asked for) with one story ("generated") of the
// given number of nodes over scenes of about `sceneSize` nodes: dialog, narration and choice nodes,
// branches that merge again, overrides and node characters, music and sounds,
// waits, taps and animation ends. For benchmarks and tests. The node ids are
// "n0" (the entry) to "n<nodes-1>"; the last node ends the story.
// With `bundledCharacters`, the story of the same shape for the bundled data.
std::string GenerateStoryDocument(const StoryGeneratorOptions& options);

}  // namespace Stories::Scheme
