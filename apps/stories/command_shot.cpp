// stories shot: what the player sees at a node, headless: the game started as a
// returning player resumes there, with the characters, looks and windows of that
// arrival (or the looks of a given save), drawn into a PNG.

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "apps/session/HeadlessPlay.h"
#include "apps/stories/lint/GameData.h"
#include "commands.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"

namespace {

namespace fs = std::filesystem;

// A save larger than this is no save of the game's.
constexpr std::uintmax_t kMaxSaveBytes = 64ull << 20;

// The initial values double as the defaults of the command line, because CLI11 writes a field only
// when its option is given. An empty scheme or save means the option was left out, and RunShot
// branches on that.
struct ShotOptions {
    std::string assets = STORIES_ASSETS_DIR;
    std::string scheme;
    std::string story;
    std::string node;
    std::string lang = "en";
    std::string save;
    std::string size = "1080x1920";
    double seconds = 2.0;
    std::string out;
};

int Usage(const std::string& text) {
    std::cerr << "stories shot: " << text << "\n";
    return StoriesTool::kExitUsage;
}

// std::stoi stops at the first character that is no digit, so each half also compares how many
// characters were used with its own length. For "1080x1920" the x is at 4, the first half uses 4
// and the second 9 - 4 - 1 = 4. "1080x19a" fails, as only 2 of 3 characters are used. The outputs
// may already be changed when the result is false, so use them only after true.
bool ReadSize(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string::npos) {
        return false;
    }
    try {
        std::size_t used = 0;
        width = std::stoi(text.substr(0, x), &used);
        if (used != x) {
            return false;
        }
        height = std::stoi(text.substr(x + 1), &used);
        if (used != text.size() - x - 1) {
            return false;
        }
    } catch (const std::exception&) {
        // std::stoi throws on a half without a number, as in "x1920", and on one too large for an
        // int; both count as a malformed size.
        return false;
    }
    return width >= 1 && height >= 1 && width <= 8192 && height <= 8192;
}

// The story and the node must be in the document; said here, by name, rather
// than by a run that resumes at the start.
int CheckNode(const std::string& file, const std::string& storyId, const std::string& nodeId) {
    StoriesTool::Lint::OpenedStory opened;
    // OpenStory writes its own messages to the stream it is given, so a nonzero code is passed on
    // without another line.
    if (int code = StoriesTool::Lint::OpenStory(file, storyId, {}, opened, std::cerr)) {
        return code;
    }
    if (opened.story->StoryRecord().Graph().FindNode(nodeId) == nullptr) {
        std::cerr << file << ": story \"" << storyId << "\" has no node \"" << nodeId << "\"\n";
        return StoriesTool::kExitFailed;
    }
    return StoriesTool::kExitOk;
}

// A folder of its own for the run's progress, gone with the object.
class ScratchFolder {
public:
    // The process id in the name keeps two runs at the same time apart. Whatever an earlier
    // process with the same id left there is removed first, so the run starts without old
    // progress. Failures are not thrown: RunShot checks that the folder is there before it uses
    // it.
    ScratchFolder() {
        std::error_code ec;
        _path = fs::temp_directory_path(ec) / ("stories_shot_" + std::to_string(::getpid()));
        fs::remove_all(_path, ec);
        fs::create_directories(_path, ec);
    }
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(_path, ec);
    }
    const fs::path& Path() const { return _path; }

private:
    fs::path _path;
};

// Checks the arguments from the cheapest to the costliest, so that a wrong size, output folder or
// node is reported before the game is started.
int RunShot(const ShotOptions& o) {
    int width = 0;
    int height = 0;
    if (!ReadSize(o.size, width, height)) {
        return Usage("--size must be WIDTHxHEIGHT between 1x1 and 8192x8192");
    }
    const fs::path out = o.out;
    std::error_code ec;
    // A bare name such as "shot.png" has no parent path and goes into the current folder, so there
    // is no folder to check.
    if (out.has_parent_path() && !fs::is_directory(out.parent_path(), ec)) {
        return Usage("cannot write " + o.out + ": the folder " + out.parent_path().string() +
                     " does not exist");
    }
    const fs::path assets = o.assets;
    const std::string file =
        o.scheme.empty() ? StoriesTool::Lint::DefaultStoryDocument(assets).string() : o.scheme;
    if (int code = CheckNode(file, o.story, o.node); code != StoriesTool::kExitOk) {
        return code;
    }

    // Must live until Play has returned, since the game keeps its progress in this folder. Each
    // return below removes it, the failing ones too.
    ScratchFolder data;
    if (!fs::is_directory(data.Path(), ec)) {
        return Usage("cannot make a data folder for the run in " + data.Path().string());
    }
    if (!o.save.empty()) {
        // The run plays on a copy: the given save is only read.
        if (!fs::is_regular_file(o.save, ec)) {
            return Usage(StoriesTool::CannotOpen(o.save));
        }
        // The limit is 64 << 20 = 67108864 bytes; the message shifts it back by 20 to say 64 MB.
        if (fs::file_size(o.save, ec) > kMaxSaveBytes) {
            return Usage(o.save + " is larger than a save of the game (" +
                         std::to_string(kMaxSaveBytes >> 20) + " MB)");
        }
        // The copy has to lie where the game looks for its save inside the data folder, and to be
        // there before Play starts. That place depends on the assets, and its parent folders may
        // not exist yet in the fresh folder.
        const fs::path copy = data.Path() / StoriesTool::Lint::SaveFileOf(assets);
        fs::create_directories(copy.parent_path(), ec);
        if (!fs::copy_file(o.save, copy, fs::copy_options::overwrite_existing, ec)) {
            return Usage("cannot read the save " + o.save + ": " + ec.message());
        }
    }
    // Both paths are set before Play, so that the run reads the chosen data and writes its
    // progress into the scratch folder.
    Engine::SetAssetsPath(assets);
    Engine::SetPersistentDataPath(data.Path());
    // What the game says on its way is no business of a picture; its warnings
    // and errors are.
    Engine::Log::SetConsoleLevel(Engine::LogLevel::Warning);

    Stories::Session::PlayOptions play;
    play.lang = o.lang;
    play.scheme = o.scheme.empty() ? fs::path() : fs::absolute(o.scheme, ec);
    play.story = o.story;
    play.startNode = o.node;
    play.draw = true;
    play.width = width;
    play.height = height;
    // Start-up, the scene's load and the wait at the node are well within this.
    play.maxFrames = static_cast<std::int64_t>((120 + o.seconds) * 60);
    // The node shown is the one the run starts at. Its wait also feeds the frame limit above: the
    // default 2 seconds give (120 + 2) * 60 = 7320 frames, the longest wait of 600 gives 43200.
    play.nodeShot = Stories::Session::PlayOptions::NodeShot{o.node, out, o.seconds};

    // The transcript is collected and then dropped, which leaves standard output to the line about
    // the picture.
    std::ostringstream transcript;
    Stories::Session::PlayResult result;
    try {
        result = Stories::Session::Play(play, transcript);
    } catch (const std::runtime_error& e) {
        return Usage(e.what());
    }
    if (!result.shotTaken) {
        std::cerr << "stories shot: no picture of node \"" << o.node << "\": the run ended ("
                  << Stories::Session::ToString(result.reason) << ") before it showed the node\n";
        return fs::exists(out, ec) ? StoriesTool::kExitFailed : StoriesTool::kExitUsage;
    }
    std::cout << "wrote " << o.out << " (" << width << "x" << height << "): story \"" << o.story
              << "\", node \"" << o.node << "\"";
    // Logged errors do not take the picture back: it stays written and is reported with their
    // number, but the exit code becomes 1.
    if (result.errors > 0) {
        std::cout << ", with " << result.errors << " error" << (result.errors == 1 ? "" : "s")
                  << " logged (above)";
    }
    std::cout << "\n";
    return result.errors == 0 ? StoriesTool::kExitOk : StoriesTool::kExitFailed;
}

StoriesTool::CommandRunner AddShot(CLI::App& tool) {
    auto* command = tool.add_subcommand(
        "shot",
        "What the player sees at a node, headless: the game resumed there, with its characters, "
        "looks and windows, drawn into a PNG");
    // CLI11 keeps references to these fields and fills them while parsing, after this function has
    // returned. The shared pointer, also held by the returned function, keeps them alive until the
    // command has run.
    auto o = std::make_shared<ShotOptions>();
    command->add_option("--assets", o->assets, "the game's data folder (default: the bundled data)")
        ->check(CLI::ExistingDirectory);
    command->add_option("--scheme", o->scheme,
                        "the story document (default: the one the data folder's configuration "
                        "names)");
    command->add_option("--story", o->story, "the story")->required();
    command->add_option("--node", o->node, "the node to show")->required();
    command->add_option("--lang", o->lang, "the language of the texts: en (default) or ru")
        ->check(CLI::IsMember({"en", "ru"}));
    command->add_option("--save", o->save,
                        "a save file whose looks, name and balance the player has (only read: "
                        "the run plays on a copy)");
    command->add_option("--size", o->size, "the picture's size (default 1080x1920)");
    // The upper bound also keeps the frame limit that RunShot works out from the seconds within a
    // known size.
    command
        ->add_option("--seconds", o->seconds,
                     "game seconds after arriving at the node (default 2; a node that moves on "
                     "earlier is shown in its last frame)")
        ->check(CLI::Range(0.0, 600.0));
    command->add_option("--out", o->out, "the PNG file to write")->required();
    command->footer(
        "The game starts with a fresh data folder (or a copy of --save), its terms accepted, "
        "resumes the story\nat the node as a returning player would, and touches nothing.\n"
        "Exit codes: 0 written; 1 no such story or node, the document does not bind, or an error "
        "was logged\n(the picture is written all the same); 2 bad command line, or a file that "
        "cannot be opened or written.");
    return [o] { return RunShot(*o); };
}

// The variable exists for its initialiser, which registers the command during static
// initialisation.
const bool registered = StoriesTool::RegisterCommand("shot", &AddShot);

}  // namespace
