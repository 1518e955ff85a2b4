#pragma once

// What `stories autoplay` knows of a story and of the runs that played it: the
// story's nodes and links, the steering that makes a run take a given link, what
// each run's transcript tells, and the coverage all runs together reach.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "scheme/StoryScheme.h"

namespace StoriesTool::Autoplay {

inline constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// How a run is made to take a link: nothing (a tap or the node's window
// finishing takes it anyway), an answer, or no tap at all (a link that waits).
enum class Steer { None, Pick, Hold };

struct LinkInfo {
    std::size_t from = 0;    // the node's number (document order)
    std::size_t number = 0;  // its place among the node's links, from 0
    std::size_t to = kNone;  // the target's number; kNone for a missing node
    Steer steer = Steer::None;
    int pick = 0;       // Pick: the answer from 1
    std::string label;  // "tap", "answer 1", "wait 4 s", "end of Anim", "window done"
};

// A bound story's nodes and links, numbered.
class StoryLinks {
public:
    explicit StoryLinks(const Stories::Logic::Settings::Story& graph);

    std::size_t NodeCount() const { return _nodes.size(); }
    const std::string& NodeId(std::size_t node) const { return _nodes[node].id; }
    const std::string& SceneId(std::size_t node) const { return _nodes[node].scene; }
    const std::string& Pointer(std::size_t node) const { return _nodes[node].pointer; }
    std::size_t Find(const std::string& id) const;  // kNone for no such node
    std::size_t Entry() const { return _entry; }    // kNone when the entry names no node
    // Whether some path of links from the entry reaches the node.
    bool Reached(std::size_t node) const { return _reached[node]; }

    const std::vector<LinkInfo>& Links() const { return _links; }
    // The numbers (into Links()) of the node's links, in order.
    std::vector<std::size_t> LinksOf(std::size_t node) const;
    std::size_t LinkOf(std::size_t node, std::size_t number) const;  // kNone past its links

private:
    struct NodeInfo {
        std::string id;
        std::string scene;
        std::string pointer;
        std::size_t firstLink = 0;
        std::size_t linkCount = 0;
    };
    std::vector<NodeInfo> _nodes;
    std::unordered_map<std::string, std::size_t> _byId;
    std::vector<LinkInfo> _links;
    std::vector<bool> _reached;
    std::size_t _entry = kNone;
};

// What a run is told: the answers and holds of `stories play --auto`.
struct Plan {
    std::map<std::string, int> picks;  // node -> answer from 1, at its first visit
    std::set<std::string> holds;       // nodes where nothing is tapped at the first visit
    std::size_t target = kNone;        // the link the run is made for
};

// A plan toward `target` (a link number): the shortest path of links from the
// entry to the link's node, each steered as it needs, then the link itself;
// every other node steered toward a link not yet `taken`, the `variant`-th of
// them (so that runs of one batch try different ones).
Plan MakePlan(const StoryLinks& map, std::size_t target, const std::vector<bool>& taken,
              std::size_t variant);

// What one run's transcript tells.
struct RunRecord {
    struct Visit {
        std::string node;
        double entered = 0;
        double left = -1;  // -1 while the run ended there
    };
    struct Error {
        std::string node;  // where the story was; "" before its first node
        std::string message;
    };
    std::vector<Visit> visits;
    std::vector<std::pair<std::string, int>> follows;  // node, link number
    std::vector<Error> errors;
    std::string end;  // the end line's reason; "" when the transcript has none
    double endTime = 0;
    std::int64_t frames = 0;
};

// Reads a `stories play` transcript. Lines past the limits, or that are no JSON
// object, throw std::runtime_error naming `name` and the line.
inline constexpr std::size_t kMaxTranscriptLineBytes = 1 << 20;
inline constexpr std::size_t kMaxTranscriptLines = 50'000'000;
RunRecord ReadTranscript(std::istream& in, const std::string& name);

// One run's place in the report.
struct RunSummary {
    std::size_t number = 0;  // from 1
    std::uint64_t seed = 0;
    Plan plan;
    std::string end;       // its end reason ("stuck", "frames", "startup", "episode", ...)
    std::string lastNode;  // where it ended
    int exitCode = 0;
    int signal = 0;               // the signal that ended the process, 0 for an exit
    std::uint64_t peakBytes = 0;  // its peak resident memory
    std::size_t errors = 0;
    std::size_t nodesEntered = 0;
};

// Everything the runs together saw.
class Coverage {
public:
    explicit Coverage(const StoryLinks& map);

    // Adds a run; unknown node ids (another story's) are counted for nothing.
    void Add(RunSummary summary, const RunRecord& record);

    const std::vector<bool>& Taken() const { return _taken; }
    const std::vector<bool>& Entered() const { return _entered; }
    std::size_t TakenCount() const;
    std::size_t EnteredCount() const;
    // Taken() by node and link number, for the graph.
    std::vector<std::vector<bool>> TakenByNode() const;

    struct ErrorSeen {
        std::string node;
        std::string message;
        std::size_t firstRun = 0;
        std::size_t count = 0;
    };
    const std::vector<ErrorSeen>& Errors() const { return _errors; }
    const std::vector<RunSummary>& Runs() const { return _runs; }
    // A run that did not end at an episode's end or by itself: stuck, out of
    // game time, or start-up failed.
    static bool Failed(const RunSummary& run);

    struct SlowNode {
        std::size_t node = 0;
        double seconds = 0;  // the longest stay of a run, in game seconds
        std::size_t run = 0;
    };
    // The `count` nodes of the longest stays, longest first.
    std::vector<SlowNode> Slowest(std::size_t count) const;

    std::uint64_t NodesEnteredTotal() const { return _nodesEnteredTotal; }

private:
    const StoryLinks& _map;
    std::vector<bool> _taken;
    std::vector<bool> _entered;
    std::vector<double> _longest;
    std::vector<std::size_t> _longestRun;
    std::vector<ErrorSeen> _errors;
    std::map<std::pair<std::string, std::string>, std::size_t> _errorIndex;
    std::vector<RunSummary> _runs;
    std::uint64_t _nodesEnteredTotal = 0;
};

}  // namespace StoriesTool::Autoplay
