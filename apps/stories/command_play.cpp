// stories play [--script FILE | --auto [--seed S]] [options]
//
// Runs the game headless on the deterministic clock, from its first frame, driven
// by a script or by the auto-player, and writes what happens as JSON Lines: for
// tests, tools and benchmarks that play the game as a player would.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "apps/session/HeadlessPlay.h"
#include "apps/session/PlayScript.h"
#include "commands.h"
#include "platform/core/EventSink.h"
#include "platform/core/Http.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"

namespace StoriesTool {
namespace {

namespace fs = std::filesystem;
using Stories::Session::ScriptStep;

// Checks a play command line, turns it into the session's PlayOptions and runs the session, with
// its transcript going to a file or to standard output. AddPlay binds the parser to a shared
// PlayCommandOptions, and its runner calls RunPlay. RunPlay works in a fixed order: it checks
// values and reads the script, then makes folders, then opens the transcript and the log, and
// plays last. A mistake in the options or the script is thus reported before a folder is made or
// an old transcript is emptied. The assets and data paths are set in the engine for the whole
// process, and must be set before the log is opened and the game starts.
struct PlayCommandOptions {
    std::string assets;
    std::string data;
    std::string scheme;
    std::string story;
    std::string lang;
    std::string script;
    bool autoPlay = false;
    std::uint64_t seed = 0;
    double step = 1.0 / 60.0;
    bool stepGiven = false;
    std::int64_t maxFrames = 0;
    bool noDraw = false;
    std::string size = "540x960";
    std::string screenshots;
    std::string transcript;
    std::string audioOut;
    std::optional<std::int32_t> notification;
    std::vector<std::string> picks;
    std::vector<std::string> holds;
};

// "NODE=N": the answer N (from 1) at the node's first visit.
bool ReadPick(const std::string& text, std::map<std::string, int>& picks) {
    // The last '=' divides the text, so a node id may itself contain one: "a=b=2" is answer 2 at
    // node "a=b". Text with no '=', with nothing before it or with nothing after it is refused.
    const auto at = text.rfind('=');
    if (at == std::string::npos || at == 0 || at + 1 == text.size()) {
        return false;
    }
    int index = 0;
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        // The bound is tested before the next digit is added, so the index cannot overflow: 99999
        // may still grow to 999999, but a seventh digit is refused. Signs and spaces are refused
        // too, as they are not digits.
        if (text[i] < '0' || text[i] > '9' || index > 99999) {
            return false;
        }
        index = index * 10 + (text[i] - '0');
    }
    // Answers are counted from 1, so "n1=0" is an error and not the first answer.
    if (index < 1) {
        return false;
    }
    // If a node is named twice, the later pick replaces the earlier one.
    picks[text.substr(0, at)] = index;
    return true;
}

// The frame length of a run that plays by itself and draws nothing, where no
// finer frames are needed (Engine::RealClock's longest frame).
constexpr double kCoarseStep = 1.0 / 3.0;

// Returns the exit code as well as printing, so that a check can report and leave in one
// statement.
int Usage(const std::string& text) {
    std::cerr << "stories play: " << text << "\n";
    return kExitUsage;
}

int RunPlay(const PlayCommandOptions& o) {
    // True when both or neither are given. With neither, the script is empty and autoPlay is
    // false, so true == true; with both, false == false. Exactly one of them makes the two sides
    // differ.
    if (o.script.empty() == !o.autoPlay) {
        return Usage("give either --script FILE (- for standard input) or --auto");
    }
    // The finiteness test is needed for NaN, which compares false with everything and would slip
    // past both bounds.
    if (!std::isfinite(o.step) || o.step <= 0 || o.step > 1) {
        return Usage("--step must be a frame length above 0 and at most 1 second");
    }
    if (o.noDraw && !o.screenshots.empty()) {
        return Usage("--screenshots needs the pictures drawn; leave out --no-draw");
    }
    // As for `stories render`: past this a picture is gigabytes.
    int width = 0, height = 0;
    {
        char x = 0;
        std::istringstream size(o.size);
        // The whole text has to be used up: "540x960" ends right after the second number, while
        // "540x960px" leaves characters behind, so eof is not set and the size is refused.
        if (!(size >> width >> x >> height) || x != 'x' || !size.eof() || width < 1 || height < 1 ||
            width > 8192 || height > 8192) {
            return Usage("--size must be WIDTHxHEIGHT, from 1x1 to 8192x8192, got \"" + o.size +
                         "\"");
        }
    }
    // Set before the folder is checked, since the check asks the engine for its path and so covers
    // the default folder as well as a given one.
    if (!o.assets.empty()) {
        Engine::SetAssetsPath(o.assets);
    }
    std::error_code ec;
    if (!fs::is_directory(Engine::AssetsPath(), ec)) {
        return Usage(
            "the bundled data folder " + Engine::AssetsPath().string() +
            (fs::exists(Engine::AssetsPath(), ec) ? " is not a folder" : " does not exist"));
    }
    if (!o.scheme.empty() && !fs::is_regular_file(o.scheme, ec)) {
        return Usage(CannotOpen(o.scheme));
    }

    Stories::Session::PlayOptions play;
    play.lang = o.lang;
    play.scheme = o.scheme;
    play.story = o.story;
    play.seed = o.seed;
    play.step = o.step;
    // A typed --step wins over the coarse frames, even if it equals the default. At the default
    // step one coarse frame covers the time of 20 fine ones, as 1/3 s is 20 times 1/60 s.
    if (o.autoPlay && o.noDraw && !o.stepGiven) {
        // Nobody watches and nobody steers: a frame as long as the window's
        // clock ever makes one, where nothing needs them finer.
        play.coarseStep = kCoarseStep;
    }
    // 0 can only mean that --max-frames was not given, as the option itself accepts nothing below
    // 1.
    play.maxFrames = o.maxFrames;
    play.draw = !o.noDraw;
    play.width = width;
    play.height = height;
    play.audioOut = o.audioOut;
    play.screenshots = o.screenshots;
    play.notification = o.notification;
    for (const auto& pick : o.picks) {
        if (!ReadPick(pick, play.picks)) {
            return Usage("--pick " + pick + ": give NODE=N, N the answer counted from 1");
        }
    }
    play.holds.insert(o.holds.begin(), o.holds.end());

    // The script is read to its end before the game starts, so a bad line is reported at once and
    // not in the middle of a run. With --auto, play.script is left unset.
    if (!o.script.empty()) {
        std::ifstream file;
        std::istream* in = &std::cin;
        if (o.script != "-") {
            // Asked before opening because on some platforms a folder opens as a stream without
            // complaint and fails only when it is read.
            if (!fs::is_regular_file(o.script, ec)) {
                return Usage(CannotOpen(o.script));
            }
            file.open(o.script, std::ios::binary);
            if (!file) {
                return Usage(CannotOpen(o.script));
            }
            in = &file;
        }
        try {
            play.script = Stories::Session::ReadScript(*in);
        } catch (const Stories::Session::ScriptError& e) {
            return Usage((o.script == "-" ? std::string("standard input") : o.script) + ": " +
                         e.what());
        }
        // A shot without a folder could only fail once the run had reached it, so the steps are
        // looked through now and the script line is named.
        for (const auto& step : *play.script) {
            if (step.kind == ScriptStep::Kind::Shot && o.screenshots.empty()) {
                return Usage(o.script + ": script line " + std::to_string(step.line) +
                             ": shot needs a screenshot folder (--screenshots DIR)");
            }
        }
    }
    if (!o.screenshots.empty()) {
        // The error code is not looked at, because the next check decides: a folder that was
        // already there is fine, and a plain file of that name is refused.
        fs::create_directories(o.screenshots, ec);
        if (!fs::is_directory(o.screenshots, ec)) {
            return Usage("cannot use the screenshot folder " + o.screenshots);
        }
    }
    if (!o.data.empty()) {
        fs::create_directories(o.data, ec);
        if (!fs::is_directory(o.data, ec)) {
            return Usage("cannot use the data folder " + o.data);
        }
        // Has to come before the log is opened below, as the log's place is taken from the
        // persistent data path.
        Engine::SetPersistentDataPath(o.data);
    }

    std::ofstream transcriptFile;
    std::ostream* out = &std::cout;
    // No --transcript and "-" mean the same, standard output. A named file is emptied on opening,
    // which is why this waits until the options and the script have been accepted.
    if (!o.transcript.empty() && o.transcript != "-") {
        transcriptFile.open(o.transcript, std::ios::binary | std::ios::trunc);
        if (!transcriptFile) {
            return Usage("cannot write the transcript " + o.transcript);
        }
        out = &transcriptFile;
    }
    // The log goes to standard error; standard output may be the transcript.
    Engine::Log::OpenFile(Engine::PersistentDataPath() / "stories.log");
    Stories::Session::PlayResult result;
    try {
        result = Stories::Session::Play(play, *out);
    } catch (const std::runtime_error& e) {
        // An output that cannot be made (the sound's file).
        return Usage(e.what());
    }
    // Flushed before the stream's state is tested: text still in the buffer has not met the disk
    // yet, and a full disk would otherwise go unnoticed.
    out->flush();
    Engine::Log::Flush();
    // Only a transcript file is tested here, not standard output. A failed write takes the place
    // of the run's own exit code, since the record of the run is incomplete.
    if (transcriptFile.is_open() && !transcriptFile) {
        std::cerr << "stories play: cannot write the transcript " << o.transcript << "\n";
        return kExitUsage;
    }
    return result.exitCode;
}

CommandRunner AddPlay(CLI::App& tool) {
    // Held by the runner and by the --step callback as well as by this function, so the fields the
    // parser writes to are still there when the command runs.
    auto o = std::make_shared<PlayCommandOptions>();
    auto* cmd = tool.add_subcommand(
        "play",
        "Play the game headless from its first frame, by a script or by itself, "
        "writing what happens as JSON Lines");
    cmd->add_option("--assets", o->assets, "The bundled data folder (default: the build's data/)");
    cmd->add_option("--data", o->data,
                    "The persistent data folder (progress, preferences, log; default: the "
                    "game's)");
    cmd->add_option("--scheme", o->scheme, "Another story document to play");
    cmd->add_option("--story", o->story, "The story to play (default: the current story)");
    // STORIES_LANG is consulted only when the option is missing from the command line. Either case
    // is accepted, so "RU" passes the check.
    cmd->add_option("--lang", o->lang,
                    "The language of the texts: en or ru (default: the system's; Russian gives "
                    "ru, any other en)")
        ->envname("STORIES_LANG")
        ->check(CLI::IsMember({"en", "ru"}, CLI::ignore_case));
    // Goes straight to the engine while the command line is parsed and has no field in the
    // options, so RunPlay does not handle it. The address is checked first, whether it comes from
    // the option or from the environment.
    cmd->add_option_function<std::string>(
           "--collector", [](const std::string& url) { Engine::SetCollectorAddress(url); },
           "An http or https address the analytics events are also posted to (default: none; "
           "they are kept in the data folder's Analytics files either way)")
        ->envname("STORIES_COLLECTOR")
        ->check([](const std::string& url) {
            return Engine::Http::IsWebAddress(url)
                       ? std::string()
                       : "the collector address must be http:// or https://";
        });
    auto* script = cmd->add_option("--script", o->script,
                                   "The play script (- for standard input): one command a line, "
                                   "tap, tap X Y, answer N, name TEXT, back, wait SECONDS, until "
                                   "EVENT [KEY=VALUE], auto until EVENT [KEY=VALUE] (plays by "
                                   "itself meanwhile), shot NAME, pause, resume, focus on|off, "
                                   "quit; # starts a comment; the run goes on past the end of "
                                   "the story to the script's end");
    auto* autoPlay = cmd->add_flag("--auto", o->autoPlay,
                                   "Play by itself until the episode ends: accepts the terms, "
                                   "presses play on the home window, taps, answers by the seed, "
                                   "the proposed name");
    // The parser refuses the two together; giving neither is caught by RunPlay, which also tests
    // for both.
    autoPlay->excludes(script);
    cmd->add_option("--seed", o->seed, "With --auto: the seed of its picks (default 0)")
        ->needs(autoPlay);
    cmd->add_option("--pick", o->picks,
                    "With --auto: NODE=N gives answer N (from 1) at the node's first visit "
                    "(repeatable)")
        ->needs(autoPlay);
    cmd->add_option("--hold", o->holds,
                    "With --auto: tap nothing at the node's first visit, so that a link that "
                    "waits is followed (repeatable)")
        ->needs(autoPlay);
    // A callback instead of a plain binding, because the value alone cannot tell a typed 1/60 from
    // the default, and RunPlay chooses coarse frames only when nothing was typed.
    cmd->add_option_function<double>(
        "--step",
        [o](double step) {
            o->step = step;
            o->stepGiven = true;
        },
        "The frame's length in game seconds (default 1/60; with --auto --no-draw and no "
        "--audio-out, frames of 1/3 s, the longest the window's clock makes, except while the "
        "rhythm game or a customization screen plays, which keep 1/60: the transcript's "
        "events and their order are the same, in fewer frames)");
    cmd->add_option("--max-frames", o->maxFrames, "End after this many frames (a failure)")
        ->check(CLI::Range(std::int64_t{1}, std::int64_t{1'000'000'000'000}));
    cmd->add_flag("--no-draw", o->noDraw, "Draw nothing (faster; no screenshots)");
    cmd->add_option("--size", o->size,
                    "The drawn picture's size in pixels, WIDTHxHEIGHT (default 540x960; taps and "
                    "scripts keep their 1080x1920 reference coordinates)");
    cmd->add_option("--screenshots", o->screenshots,
                    "The folder of the script's shot pictures (made if missing); the last "
                    "frame goes there as end.png");
    cmd->add_option("--transcript", o->transcript,
                    "The JSON Lines file of what happens (default: standard output)");
    cmd->add_option("--audio-out", o->audioOut, "Write the sound of the run as a WAV file");
    // Bound to an optional, so that leaving the option out differs from giving the id 0.
    cmd->add_option("--notification", o->notification,
                    "Start as if opened from the local notification of this id (the statistics "
                    "report the launch)");
    cmd->footer(
        "Transcript lines: {\"frame\":N,\"time\":SECONDS,\"event\":...} with the events node, "
        "window, phrase, question, answer, narration, follow (the link taken), balance, save, "
        "notification (action scheduled or cancelled, id, delay), error (every error logged) and, "
        "last, end with its reason: script, episode, stuck or frames.\n"
        "Exit codes: 0 the script or the episode ended; 1 an error was logged, nothing "
        "changed for 60 s of game time (stuck) or --max-frames ran out; 2 bad command line or "
        "a bad script line (named by its number), or an output that cannot be written.");
    return [o] { return RunPlay(*o); };
}

// Registration happens while the program's static objects are set up, before main parses anything;
// the variable exists just to make that call.
const bool registered = RegisterCommand("play", &AddPlay);

}  // namespace
}  // namespace StoriesTool
