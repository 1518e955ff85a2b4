/*
 * Numbers a story's nodes and links, works out how to steer a run through them, and turns the
 * transcripts of finished runs into coverage. StoryLinks flattens the graph once, and its node and
 * link indices are what the plans and the coverage vectors are indexed by. MakePlan takes the
 * flags of links already taken and turns open links, plus the path to a target, into picks and
 * holds keyed by node id. ReadTranscript parses a run's JSON lines into a RunRecord, and
 * Coverage::Add maps its node ids and link numbers back to indices through the map. Coverage sizes
 * its vectors from the map on construction, so the map has to be complete by then.
 */
#include "apps/stories/autoplay/Coverage.h"

#include <algorithm>
#include <deque>
#include <sstream>
#include <stdexcept>

#include "apps/stories/lint/StoryNodes.h"
#include "platform/core/JsonValue.h"

namespace StoriesTool::Autoplay {

using namespace Stories::Logic::Settings;

namespace {

// Streams the number so that it stays short in labels: 2.5 gives "2.5" and 3 gives "3", where
// std::to_string would give "2.500000".
std::string Seconds(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// How a run takes the link, and its name in the report.
void Describe(const GameNode& node, const GameNodeLink& link, LinkInfo& info) {
    // A link whose kind isn't recognised shows its raw transition type and sets no steering, so
    // SteerInto later writes nothing for it unless LinkInfo starts out steered.
    const auto kind = Lint::KindOf(link);
    if (!kind) {
        info.label = link.TransitionType().empty() ? "no transition" : link.TransitionType();
        return;
    }
    switch (*kind) {
        case GameNodeTransitionType::Passthrough:
            info.label = "window done";
            return;
        case GameNodeTransitionType::Click:
            info.label = "tap";
            return;
        case GameNodeTransitionType::Wait: {
            const auto& value = link.TransitionValue();
            info.label = "wait " + (value.IsNumber() ? Seconds(value.AsNumber()) : "?") + " s";
            info.steer = Steer::Hold;
            return;
        }
        case GameNodeTransitionType::AnimEnd: {
            const auto& value = link.TransitionValue();
            info.label = "end of " + (value.IsString() ? value.AsString() : std::string("?"));
            info.steer = Steer::Hold;
            return;
        }
        case GameNodeTransitionType::Choice:
            break;
    }
    // The upper bound keeps the one-based pick at 99999 or less, so the narrowing to int below
    // can't overflow. A missing or out-of-range index gets a label but no pick.
    const auto index = Lint::ChoiceIndex(link);
    if (!index || *index < 0 || *index > 99998) {
        info.label = "answer ?";
        return;
    }
    const GameNodeActionData* action = node.Action();
    const bool customize = action != nullptr && action->Type() == GameNodeActionType::Customize;
    const bool minigame = action != nullptr && action->Type() == GameNodeActionType::Minigame;
    if (customize) {
        info.label = *index == 0   ? "accept"
                     : *index == 1 ? "back"
                                   : "answer " + std::to_string(*index);
    } else if (minigame) {
        static constexpr const char* kResults[] = {"bad", "normal", "good"};
        // The auto-player plays the notes for the result asked for.
        info.label = *index < 3 ? std::string("result ") + kResults[*index]
                                : "result " + std::to_string(*index);
    } else {
        // Shown one-based like the pick, so index 0 reads "answer 1". The customize and minigame
        // labels above use the index as it is.
        info.label = "answer " + std::to_string(*index + 1);
    }
    info.steer = Steer::Pick;
    info.pick = static_cast<int>(*index) + 1;
}

// Writes the link's steering under the id of the node it leaves. A link that is neither Pick nor
// Hold adds nothing, and nothing already in the plan is removed, so callers that replace a
// decision must erase the old one first.
void SteerInto(const LinkInfo& link, const StoryLinks& map, Plan& plan) {
    const std::string& node = map.NodeId(link.from);
    if (link.steer == Steer::Pick) {
        plan.picks[node] = link.pick;
    } else if (link.steer == Steer::Hold) {
        plan.holds.insert(node);
    }
}

// Gives null for a line that isn't an object, which lets Text and Number fall back to an empty
// string or 0 for absent or wrongly typed members instead of throwing.
const Engine::JsonValue* Member(const Engine::JsonValue& line, const char* key) {
    return line.IsObject() ? line.Find(key) : nullptr;
}

std::string Text(const Engine::JsonValue& line, const char* key) {
    const auto* value = Member(line, key);
    return value && value->IsString() ? value->AsString() : std::string();
}

double Number(const Engine::JsonValue& line, const char* key) {
    const auto* value = Member(line, key);
    return value && value->IsNumber() ? value->AsNumber() : 0.0;
}

}  // namespace

// --- the story --------------------------------------------------------------------------

StoryLinks::StoryLinks(const Story& graph) {
    const Lint::StoryNodes nodes(graph);
    // One scene id per node, in scene order, so that scenes[n] can be looked up by node index.
    // This relies on StoryNodes numbering the nodes in the same order as this walk over the
    // scenes.
    std::vector<std::string> scenes;
    for (const auto& [key, scene] : graph.Scenes()) {
        for (std::size_t i = 0; i < scene.Nodes().size(); ++i) {
            scenes.push_back(scene.Id().Value());
        }
    }
    _nodes.reserve(nodes.Size());
    for (std::size_t n = 0; n < nodes.Size(); ++n) {
        const GameNode& node = nodes[n];
        NodeInfo info;
        info.id = node.Id();
        info.scene = n < scenes.size() ? scenes[n] : std::string();
        info.pointer = node.DocumentPointer();
        // A node's links sit side by side in _links, starting here. If node 0 has two links, node
        // 1 starts at 2 and its link number 1 is index 3. LinksOf and LinkOf depend on this
        // layout.
        info.firstLink = _links.size();
        const auto links = node.Links();
        info.linkCount = links.size();
        for (std::size_t l = 0; l < links.size(); ++l) {
            LinkInfo link;
            link.from = n;
            link.number = l;
            // A link without a target node is still listed, with kNone as its end, so link numbers
            // keep matching the positions in the document.
            link.to = links[l].Node() != nullptr ? nodes.IndexOf(*links[l].Node()) : kNone;
            Describe(node, links[l], link);
            _links.push_back(std::move(link));
        }
        // Has to come before info is moved away. When two nodes share an id, the first one keeps
        // the entry.
        _byId.emplace(info.id, n);
        _nodes.push_back(std::move(info));
    }
    _entry = nodes.Entry() < nodes.Size() ? nodes.Entry() : kNone;
    _reached = nodes.ReachedFromEntry();
}

std::size_t StoryLinks::Find(const std::string& id) const {
    auto it = _byId.find(id);
    return it == _byId.end() ? kNone : it->second;
}

std::vector<std::size_t> StoryLinks::LinksOf(std::size_t node) const {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < _nodes[node].linkCount; ++i) {
        out.push_back(_nodes[node].firstLink + i);
    }
    return out;
}

// Checks both numbers because they can come from a transcript, unlike LinksOf, which expects a
// valid node index.
std::size_t StoryLinks::LinkOf(std::size_t node, std::size_t number) const {
    if (node >= _nodes.size() || number >= _nodes[node].linkCount) {
        return kNone;
    }
    return _nodes[node].firstLink + number;
}

// --- plans ------------------------------------------------------------------------------

Plan MakePlan(const StoryLinks& map, std::size_t target, const std::vector<bool>& taken,
              std::size_t variant) {
    Plan plan;
    plan.target = target;
    // Every node toward a link no run took yet.
    for (std::size_t n = 0; n < map.NodeCount(); ++n) {
        // Links not taken yet that lead somewhere. With three of them, variant 4 picks open[4 %
        // 3], the second, so runs with different variants spread over the choices of one node.
        std::vector<std::size_t> open;
        for (std::size_t l : map.LinksOf(n)) {
            if (!taken[l] && map.Links()[l].to != kNone) {
                open.push_back(l);
            }
        }
        if (!open.empty()) {
            SteerInto(map.Links()[open[variant % open.size()]], map, plan);
        }
    }
    // Without a valid target or an entry there is no path to force, and the plan keeps only the
    // steering toward open links.
    if (target >= map.Links().size() || map.Entry() == kNone) {
        return plan;
    }
    // The shortest path to the target's node overrides them: the link taken at
    // each node on the way.
    const std::size_t goal = map.Links()[target].from;
    // Breadth-first search from the entry. via[n] is the link that first reached n, and it stays
    // kNone for the entry, which is what ends the walk back below. The search stops as soon as the
    // target's node is seen, as its chain of via links is complete by then.
    std::vector<std::size_t> via(map.NodeCount(), kNone);
    std::vector<bool> seen(map.NodeCount(), false);
    std::deque<std::size_t> queue{map.Entry()};
    seen[map.Entry()] = true;
    while (!queue.empty() && !seen[goal]) {
        const std::size_t n = queue.front();
        queue.pop_front();
        for (std::size_t l : map.LinksOf(n)) {
            const std::size_t to = map.Links()[l].to;
            if (to != kNone && !seen[to]) {
                seen[to] = true;
                via[to] = l;
                queue.push_back(to);
            }
        }
    }
    if (!seen[goal]) {
        return plan;
    }
    std::vector<std::size_t> path{target};
    for (std::size_t n = goal; via[n] != kNone; n = map.Links()[via[n]].from) {
        path.push_back(via[n]);
    }
    for (std::size_t l : path) {
        const LinkInfo& link = map.Links()[l];
        const std::string& node = map.NodeId(link.from);
        // Both entries go first, because the pass over open links may have left a hold where the
        // path needs a pick, or the reverse. If the path's link needs no steering, the node ends
        // up with none.
        plan.picks.erase(node);
        plan.holds.erase(node);
        SteerInto(link, map, plan);
    }
    return plan;
}

// --- transcripts ------------------------------------------------------------------------

RunRecord ReadTranscript(std::istream& in, const std::string& name) {
    RunRecord record;
    std::string text;
    std::size_t number = 0;
    std::string node;
    while (std::getline(in, text)) {
        // Blank lines count too, so the numbers in error messages match the lines of the file.
        ++number;
        if (number > kMaxTranscriptLines) {
            throw std::runtime_error(name + ": more than " + std::to_string(kMaxTranscriptLines) +
                                     " lines");
        }
        if (text.size() > kMaxTranscriptLineBytes) {
            throw std::runtime_error(name + ":" + std::to_string(number) +
                                     ": a line of more than " +
                                     std::to_string(kMaxTranscriptLineBytes) + " bytes");
        }
        if (text.empty()) {
            continue;
        }
        Engine::JsonValue line;
        try {
            line = Engine::JsonValue::Parse(text, name + ":" + std::to_string(number));
        } catch (const std::exception& e) {
            // Turns whatever the parser throws into std::runtime_error, the one type this function
            // uses for a bad transcript.
            throw std::runtime_error(e.what());
        }
        if (!line.IsObject()) {
            throw std::runtime_error(name + ":" + std::to_string(number) +
                                     ": a transcript line is a JSON object");
        }
        const std::string event = Text(line, "event");
        const double time = Number(line, "time");
        if (event == "node") {
            // Entering a node ends the stay in the previous one. The last visit keeps -1, which
            // Add replaces with the run's end time.
            if (!record.visits.empty()) {
                record.visits.back().left = time;
            }
            node = Text(line, "node");
            record.visits.push_back({node, time, -1});
        } else if (event == "follow") {
            const auto* link = Member(line, "link");
            // The range check keeps the cast to int defined. A missing, negative or huge link
            // number drops the event rather than failing the transcript.
            if (link && link->IsNumber() && link->AsNumber() >= 0 && link->AsNumber() < 1e9) {
                record.follows.emplace_back(Text(line, "node"), static_cast<int>(link->AsNumber()));
            }
        } else if (event == "error") {
            // Errors are charged to the node entered last, or to an empty id when none was entered
            // yet.
            record.errors.push_back({node, Text(line, "message")});
        } else if (event == "end") {
            record.end = Text(line, "reason");
            record.endTime = time;
            record.frames = static_cast<std::int64_t>(Number(line, "frame"));
        }
    }
    return record;
}

// --- coverage ---------------------------------------------------------------------------

Coverage::Coverage(const StoryLinks& map)
    : _map(map),
      _taken(map.Links().size(), false),
      _entered(map.NodeCount(), false),
      _longest(map.NodeCount(), 0.0),
      _longestRun(map.NodeCount(), 0) {}

void Coverage::Add(RunSummary summary, const RunRecord& record) {
    for (const auto& visit : record.visits) {
        // Ids the map doesn't know are skipped, here and for the follows below.
        const std::size_t n = _map.Find(visit.node);
        if (n == kNone) {
            continue;
        }
        _entered[n] = true;
        ++_nodesEnteredTotal;
        // A last visit entered at 12 in a run that ended at 20 counts as 8 seconds. An end time
        // before the entry gives 0 instead of a negative stay.
        const double left = visit.left >= 0 ? visit.left : record.endTime;
        const double stay = std::max(0.0, left - visit.entered);
        // Strictly greater, so on a tie the earlier run stays named as the longest.
        if (stay > _longest[n]) {
            _longest[n] = stay;
            _longestRun[n] = summary.number;
        }
    }
    for (const auto& [node, number] : record.follows) {
        const std::size_t n = _map.Find(node);
        const std::size_t l = n == kNone ? kNone : _map.LinkOf(n, static_cast<std::size_t>(number));
        if (l != kNone) {
            _taken[l] = true;
        }
    }
    for (const auto& error : record.errors) {
        // The same message at the same node is one entry with a count, which keeps the number of
        // the run that logged it first. The index stores positions in _errors.
        auto key = std::make_pair(error.node, error.message);
        auto it = _errorIndex.find(key);
        if (it == _errorIndex.end()) {
            _errorIndex.emplace(key, _errors.size());
            _errors.push_back({error.node, error.message, summary.number, 1});
        } else {
            ++_errors[it->second].count;
        }
    }
    // A run without an end reason becomes "none", which Failed counts as a failure. These fields
    // are filled before the summary is moved into _runs.
    summary.end = record.end.empty() ? "none" : record.end;
    summary.lastNode = record.visits.empty() ? std::string() : record.visits.back().node;
    summary.errors = record.errors.size();
    // Counts visits, so a node entered twice adds two.
    summary.nodesEntered = record.visits.size();
    _runs.push_back(std::move(summary));
}

std::size_t Coverage::TakenCount() const {
    return static_cast<std::size_t>(std::count(_taken.begin(), _taken.end(), true));
}

std::size_t Coverage::EnteredCount() const {
    return static_cast<std::size_t>(std::count(_entered.begin(), _entered.end(), true));
}

std::vector<std::vector<bool>> Coverage::TakenByNode() const {
    std::vector<std::vector<bool>> out(_map.NodeCount());
    for (std::size_t l = 0; l < _map.Links().size(); ++l) {
        const auto& link = _map.Links()[l];
        auto& row = out[link.from];
        // Rows grow as links turn up, so a node without links keeps an empty row.
        if (row.size() <= link.number) {
            row.resize(link.number + 1, false);
        }
        row[link.number] = _taken[l];
    }
    return out;
}

bool Coverage::Failed(const RunSummary& run) {
    // Only these two end reasons count as success; any other text is a failure.
    return run.end != "episode" && run.end != "script";
}

std::vector<Coverage::SlowNode> Coverage::Slowest(std::size_t count) const {
    std::vector<SlowNode> all;
    for (std::size_t n = 0; n < _map.NodeCount(); ++n) {
        if (_entered[n]) {
            all.push_back({n, _longest[n], _longestRun[n]});
        }
    }
    // The stable sort leaves nodes with equal times in map order, so the list comes out the same
    // each time.
    std::stable_sort(all.begin(), all.end(),
                     [](const SlowNode& a, const SlowNode& b) { return a.seconds > b.seconds; });
    if (all.size() > count) {
        all.resize(count);
    }
    return all;
}

}  // namespace StoriesTool::Autoplay
