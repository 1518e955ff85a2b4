/*
 * Writes a story as a Graphviz graph and, on request, has an installed dot program draw it.
 * DotWriter puts out one box per scene with its nodes, then all the links, coloured by
 * reachability or, where coverage is given, by what the runs did. Nodes are numbered straight
 * through the scenes, and the reachability and coverage lists are indexed by that number, so the
 * walk here must keep the order StoryNodes uses. DrawWithGraphviz starts dot as a child process,
 * feeds it the text through a pipe and waits for it; an empty result means success, any other is
 * the message to show.
 */
#include "apps/stories/lint/StoryGraph.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "apps/stories/lint/StoryNodes.h"

// POSIX leaves this declaration to the program. It is passed on so that dot runs with this
// process's environment.
extern char** environ;

namespace StoriesTool::Lint {

using namespace Stories::Logic::Settings;

namespace {

// A dot string: quoted, with quotes and backslashes escaped; a line break
// becomes dot's "\n".
std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            // Dropped, so that a CRLF line end gives one "\n" and not a stray character beside it.
            continue;
        } else {
            out += c;
        }
    }
    return out + '"';
}

// At most `limit` characters (UTF-8 sequences kept whole), with an ellipsis.
std::string Shorten(std::string_view text, std::size_t limit = 32) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 sequence; only the others start a character
        // and are counted. The cut falls just before the character after the last one allowed:
        // with a limit of 32, a text of 32 characters comes back unchanged and one of 33 keeps 32
        // and gains the ellipsis.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == limit) {
                return std::string(text.substr(0, i)) + "…";
            }
            ++chars;
        }
    }
    return std::string(text);
}

std::string Seconds(double value) {
    std::ostringstream out;
    // Stream output drops trailing zeros: 2.5 gives "2.5" and 3.0 gives "3", where std::to_string
    // would give "2.500000".
    out << value;
    return out.str();
}

struct Shape {
    const char* shape;
    const char* style;  // added to the style list
};

Shape ShapeOf(const GameNode& node) {
    const GameNodeActionData* action = node.Action();
    if (action == nullptr) {
        return {"ellipse", ""};
    }
    switch (action->Type()) {
        case GameNodeActionType::Dialog:
            return {"box", "rounded"};
        case GameNodeActionType::Narration:
            return {"note", ""};
        case GameNodeActionType::Choices:
            return {"diamond", ""};
        case GameNodeActionType::Customize:
            return {"hexagon", ""};
        case GameNodeActionType::InputName:
            return {"parallelogram", ""};
        case GameNodeActionType::FadeScreen:
            return {"house", ""};
        case GameNodeActionType::Interactive:
            return {"octagon", ""};
        case GameNodeActionType::Minigame:
            return {"doubleoctagon", ""};
    }
    // Reached only by a type the switch does not name. With no default label, the compiler can
    // warn when an enumerator is added and forgotten here.
    return {"ellipse", ""};
}

// Meant for one Write call: the text gathers in `_out`, so a second call would append a second
// graph to the first. The story and the options are held by reference and must outlive the writer.
class DotWriter {
public:
    DotWriter(StoryGameSettings& story, const GraphOptions& options)
        : _story(story), _options(options) {}

    std::string Write() {
        Story& graph = _story.StoryRecord().Graph();
        // Binds the story, or lets its SchemeError out, before any text is written. The returned
        // entry is not needed, as `nodes` knows its number.
        graph.GetEntry();
        const StoryNodes nodes(graph);
        const auto reached = nodes.ReachedFromEntry();
        _out << "digraph " << Quote(_story.Id().Value()) << " {\n";
        _out << "  graph [label=" << Quote("story " + _story.Id().Value())
             << ", labelloc=t, fontname=\"Helvetica\", rankdir=TB, newrank=true];\n";
        _out << "  node [fontname=\"Helvetica\", fontsize=10];\n";
        _out << "  edge [fontname=\"Helvetica\", fontsize=9];\n";
        std::size_t cluster = 0;
        std::size_t i = 0;
        for (const auto& [key, scene] : graph.Scenes()) {
            // dot draws a box only around a subgraph whose name begins with "cluster". The running
            // number keeps the names distinct whatever the scene ids are.
            _out << "  subgraph " << Quote("cluster_" + std::to_string(cluster++)) << " {\n";
            _out << "    label=" << Quote("scene " + scene.Id().Value())
                 << "; style=rounded; color=\"#6c7a89\";\n";
            for (const GameNode& node : scene.Nodes()) {
                WriteNode(node, i, i == nodes.Entry(), reached[i]);
                // Not reset between scenes: if the first scene has 3 nodes, the second scene's
                // first node is number 3.
                ++i;
            }
            _out << "  }\n";
        }
        std::size_t missing = 0;
        // Links come after all the clusters because dot adds a node to the subgraph in which a
        // link mentions it; a link written inside one scene's box could pull its target in from
        // another.
        for (std::size_t n = 0; n < nodes.Size(); ++n) {
            const GameNode& node = nodes[n];
            const auto links = node.Links();
            for (std::size_t l = 0; l < links.size(); ++l) {
                WriteLink(node, links[l], Taken(n, l), reached[n], missing);
            }
        }
        _out << "}\n";
        return _out.str();
    }

private:
    // Whether a run took the link: none when no coverage is drawn.
    std::optional<bool> Taken(std::size_t node, std::size_t link) const {
        // Coverage lists shorter than the story are allowed for: a link past their end counts as
        // unknown, not as one no run took.
        if (_options.takenLinks == nullptr || node >= _options.takenLinks->size() ||
            link >= (*_options.takenLinks)[node].size()) {
            return std::nullopt;
        }
        return (*_options.takenLinks)[node][link];
    }
    // As with Taken, nothing means that there is no coverage for this node, while false means that
    // no run entered it.
    std::optional<bool> Entered(std::size_t node) const {
        if (_options.enteredNodes == nullptr || node >= _options.enteredNodes->size()) {
            return std::nullopt;
        }
        return (*_options.enteredNodes)[node];
    }

    void WriteNode(const GameNode& node, std::size_t number, bool entry, bool reached) {
        const GameNodeActionData* action = node.Action();
        std::string label = node.Id();
        if (action != nullptr) {
            label += "\n" + EnumText(action->Type());
            if (const auto* dialog = action->Dialog()) {
                label += " (" + dialog->Character().Value() + ")";
            } else if (const auto* choices = action->Choices()) {
                label += " (" + choices->Character().Value() + ")";
            } else if (const auto* customize = action->Customize()) {
                label += " (" + EnumText(customize->Mode()) + ")";
            }
        }
        std::vector<std::string> marks;
        if (entry) {
            marks.push_back("entry");
        }
        const bool storable = node.IsStorable(_options.saveFlags);
        if (storable) {
            marks.push_back("saved");
        }
        if (node.Links().empty()) {
            marks.push_back("episode end");
        }
        if (!reached) {
            marks.push_back("unreachable");
        }
        // An entry node that is also storable gets the extra line "[entry, saved]"; a node with no
        // marks gets no brackets.
        if (!marks.empty()) {
            label += "\n[";
            for (std::size_t i = 0; i < marks.size(); ++i) {
                label += (i ? ", " : "") + marks[i];
            }
            label += "]";
        }
        const Shape shape = ShapeOf(node);
        std::string style = shape.style;
        auto addStyle = [&](const char* s) {
            // The comma is added only after an earlier style, since most shapes begin with none:
            // an unreached Dialog node ends up with "rounded,filled,dashed", a reached Narration
            // node with "filled".
            style += (style.empty() ? "" : ",") + std::string(s);
        };
        addStyle("filled");
        if (!reached) {
            addStyle("dashed");
        }
        _out << "    " << Quote(node.Id()) << " [shape=" << shape.shape
             << ", label=" << Quote(label) << ", style=" << Quote(style);
        if (storable) {
            _out << ", peripheries=2";
        }
        if (entry) {
            _out << ", penwidth=2.5";
        }
        const auto entered = Entered(number);
        // Coverage decides the fill when it is known, green for entered and red for not entered.
        // The colour for storable nodes is then lost, but their double outline still marks them.
        if (entered) {
            _out << ", fillcolor=" << Quote(*entered ? "#c8e6c9" : "#ffcdd2");
            if (!reached) {
                _out << ", color=\"#9e9e9e\"";
            }
        } else if (reached) {
            _out << ", fillcolor=" << Quote(storable ? "#fff4c2" : "#ffffff");
        } else {
            _out << ", fillcolor=\"#eeeeee\", color=\"#9e9e9e\", fontcolor=\"#9e9e9e\"";
        }
        _out << "];\n";
    }

    std::string Text(std::string_view key) const {
        // The key itself is shown when no texts were given, when the key has none, or when its
        // text is empty.
        if (_options.texts) {
            auto it = _options.texts->find(std::string(key));
            if (it != _options.texts->end() && !it->second.empty()) {
                return it->second;
            }
        }
        return std::string(key);
    }

    // The label of a link and whether it can ever be followed.
    std::pair<std::string, bool> LinkLabel(const GameNode& node, const GameNodeLink& link) const {
        auto kind = KindOf(link);
        // A transition type that is not recognised is shown as the document writes it and marked
        // as one that cannot be followed.
        if (!kind) {
            return {link.TransitionType().empty() ? std::string("no transition")
                                                  : link.TransitionType(),
                    false};
        }
        const GameNodeActionData* action = node.Action();
        switch (*kind) {
            case GameNodeTransitionType::Wait: {
                const auto& value = link.TransitionValue();
                return {"wait " + (value.IsNumber() ? Seconds(value.AsNumber()) : "?") + " s",
                        true};
            }
            case GameNodeTransitionType::Click:
                return {"tap", true};
            case GameNodeTransitionType::AnimEnd: {
                const auto& value = link.TransitionValue();
                return {"end of " + (value.IsString() ? value.AsString() : std::string("?")), true};
            }
            case GameNodeTransitionType::Passthrough:
                // Left without a label. It counts as followed only when the node's own activator
                // is Passable.
                return {"", ActivatorOf(node) == Activator::Passable};
            case GameNodeTransitionType::Choice:
                // Whether an answer can be given depends on the node's action, which is examined
                // below the switch.
                break;
        }
        auto index = ChoiceIndex(link);
        const std::string number = index ? std::to_string(*index) : std::string("?");
        // The sign is tested before the cast to std::size_t, where -1 would turn into a huge
        // number.
        if (action != nullptr && index && *index >= 0) {
            const auto at = static_cast<std::size_t>(*index);
            if (const auto* choices = action->Choices();
                choices && at < choices->ChoiceData().size()) {
                const ChoiceData& answer = choices->ChoiceData()[at];
                std::string label = "answer " + number + ": " + Shorten(Text(answer.PhraseKey()));
                // Cost can throw; the catch keeps one answer without a readable cost from stopping
                // the whole drawing. Costs below 1 are not shown.
                try {
                    if (answer.Cost() >= 1) {
                        label += "\n" + std::to_string(answer.Cost()) + " " +
                                 answer.ResourceId().Value();
                    }
                } catch (const std::exception&) {
                    label += "\nno cost given";
                }
                return {label, true};
            }
            // Index 0 accepts in every case, but index 1 is a way back only when the node has more
            // than one link. A Customize node whose single link has index 1 falls through to the
            // end.
            if (action->Type() == GameNodeActionType::Customize && at < 2 &&
                (at == 0 || node.Links().size() > 1)) {
                return {at == 0 ? "accept" : "back", true};
            }
            if (action->Type() == GameNodeActionType::Minigame && at < 3) {
                static constexpr const char* kResults[] = {"bad", "normal", "good"};
                return {std::string("result ") + kResults[at], true};
            }
        }
        // The action offers no such answer: index 4 on a question with 3 answers gives "answer 4",
        // marked as never followed.
        return {"answer " + number, false};
    }

    void WriteLink(const GameNode& node, const GameNodeLink& link, std::optional<bool> taken,
                   bool reached, std::size_t& missing) {
        auto [label, followed] = LinkLabel(node, link);
        std::string target;
        if (link.Node() != nullptr) {
            target = Quote(link.Node()->Id());
        } else {
            // A link to no node of the story ends at a red mark of its own.
            target = Quote("missing " + std::to_string(missing++) + ": " + link.NodeId());
            // The running count keeps these names unique, so two links to the same absent id get a
            // mark each, "missing 0: x" and "missing 1: x".
            _out << "  " << target << " [shape=plaintext, fontcolor=\"#c62828\", label="
                 << Quote("missing \"" + link.NodeId() + "\"") << "];\n";
            followed = false;
        }
        _out << "  " << Quote(node.Id()) << " -> " << target;
        std::vector<std::string> attributes;
        if (!label.empty()) {
            attributes.push_back("label=" + Quote(label));
        }
        // The first match wins. In the second branch `taken` asks only whether coverage exists,
        // because a taken link was dealt with before it; so with coverage each untaken link is red
        // and dashed, even one that could be followed. Without coverage, a link that can be
        // followed from a reached node gets no colour of its own.
        if (taken && *taken) {
            attributes.push_back("color=\"#2e7d32\", fontcolor=\"#2e7d32\", penwidth=2");
        } else if (!followed || taken) {
            attributes.push_back("color=\"#c62828\", fontcolor=\"#c62828\", style=dashed");
        } else if (!reached) {
            attributes.push_back("color=\"#9e9e9e\", fontcolor=\"#9e9e9e\"");
        }
        if (!attributes.empty()) {
            _out << " [";
            for (std::size_t i = 0; i < attributes.size(); ++i) {
                _out << (i ? ", " : "") << attributes[i];
            }
            _out << "]";
        }
        _out << ";\n";
    }

    StoryGameSettings& _story;
    const GraphOptions& _options;
    std::ostringstream _out;
};

}  // namespace

// A story that does not bind makes this throw SchemeError; no partial graph is returned.
std::string StoryDot(StoryGameSettings& story, const GraphOptions& options) {
    return DotWriter(story, options).Write();
}

std::optional<std::filesystem::path> FindOnPath(std::string_view program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) {
        return std::nullopt;
    }
    std::string_view folders = path;
    while (true) {
        auto colon = folders.find(':');
        // At the last folder `colon` is npos, and substr then takes all that is left.
        std::string_view folder = folders.substr(0, colon);
        // Empty entries are skipped, though a shell would read them as the current folder.
        if (!folder.empty()) {
            std::filesystem::path candidate = std::filesystem::path(folder) / program;
            std::error_code ec;
            // A folder can pass the X_OK test too, hence the check for a regular file. The error
            // code makes an unreadable entry count as no match instead of throwing.
            if (std::filesystem::is_regular_file(candidate, ec) &&
                ::access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
        if (colon == std::string_view::npos) {
            return std::nullopt;
        }
        folders.remove_prefix(colon + 1);
    }
}

std::string DrawWithGraphviz(std::string_view dotText, std::string_view format,
                             const std::filesystem::path& out) {
    auto dot = FindOnPath("dot");
    if (!dot) {
        return "Graphviz's dot is not installed (no \"dot\" on PATH): install the Debian "
               "package graphviz, or write --format dot and draw it elsewhere";
    }
    int pipeFds[2];
    // Close-on-exec keeps the pipe's write end out of dot; holding a copy of it, dot would never
    // see the end of its input. The duplicate made below on standard input does not carry the flag
    // and stays open.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        return std::string("cannot start dot: ") + std::strerror(errno);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
    // These strings are named because `argv` points into them, so they must live until posix_spawn
    // returns.
    const std::string dotPath = dot->string();
    const std::string type = "-T" + std::string(format);
    const std::string outPath = out.string();
    std::vector<char*> argv = {const_cast<char*>(dotPath.c_str()), const_cast<char*>(type.c_str()),
                               const_cast<char*>("-o"), const_cast<char*>(outPath.c_str()),
                               nullptr};
    pid_t pid = 0;
    const int spawned =
        ::posix_spawn(&pid, dotPath.c_str(), &actions, nullptr, argv.data(), environ);
    // The read end is closed here in the parent too. Were it left open, writing to a dot that has
    // ended would fill the pipe and block instead of failing.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[0]);
    if (spawned != 0) {
        ::close(pipeFds[1]);
        // posix_spawn returns the error number itself, so errno is not consulted.
        return "cannot start " + dotPath + ": " + std::strerror(spawned);
    }
    // dot reads the whole graph before it writes; a dot that ends early closes
    // the pipe, which must not end this process.
    std::size_t written = 0;
    bool broken = false;
    // With SIGPIPE ignored, a write to a closed pipe fails with an error instead of ending the
    // process. The setting holds for the whole process, so the previous one is kept and put back
    // after the last write.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);
    while (written < dotText.size()) {
        // A write may take only part of the text; the loop goes on from what was accepted, and a
        // call interrupted by a signal is tried again.
        ssize_t n = ::write(pipeFds[1], dotText.data() + written, dotText.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            broken = true;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    ::close(pipeFds[1]);
    ::sigaction(SIGPIPE, &previous, nullptr);
    // The write end had to be closed before this wait: dot reads until the end of its input, so
    // each process would otherwise wait for the other.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A broken pipe counts as a failure even when dot exits with 0, since it cannot have read the
    // whole graph.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || broken) {
        return "dot could not draw " + outPath + " (its messages are above)";
    }
    return {};
}

}  // namespace StoriesTool::Lint
