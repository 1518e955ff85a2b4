// stories diff OLD NEW: what a new version of a story document does to the
// players' saved games.

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "apps/stories/lint/GameData.h"
#include "apps/stories/lint/StoryDiff.h"
#include "commands.h"
#include "scheme/SchemeError.h"
#include "scheme/SchemeReader.h"
#include "scheme/StoryDocumentFile.h"

namespace {

using namespace StoriesTool::Lint;

// The fields are bound to the command line in AddDiff. Here the bundled data folder is itself the
// default, so RunDiff needs no fallback for an empty path.
struct DiffOptions {
    std::string before;
    std::string after;
    std::string assets = STORIES_ASSETS_DIR;
    std::string format = "text";
};

// Keeps a document's text beside the settings read from it, because placing a finding needs both.
// RunDiff holds one for each version until the findings are placed.
struct ReadDocument {
    std::unique_ptr<Stories::Scheme::StoryDocumentFile> file;
    std::unique_ptr<Stories::Logic::Settings::GameSettings> settings;

    // Restores the document before each reading of its text. The view refers to memory of the file
    // object and must not be used after that is gone.
    std::string_view Text() {
        file->Restore();
        auto text = file->Text();
        return {text.data(), text.size()};
    }
};

// The document read, or the exit code after saying why not.
int Read(const std::string& path, ReadDocument& out) {
    // Asking for one byte more than the reader accepts lets a document over the limit be told from
    // one exactly at it.
    out.file = Stories::Scheme::StoryDocumentFile::Open(
        path, Stories::Scheme::SchemeReader::kMaxDocumentBytes + 1);
    if (!out.file) {
        std::cerr << "stories diff: " << StoriesTool::CannotOpen(path) << "\n";
        // A document that cannot be opened gives the usage code, while one that opens but does not
        // read gives the failure code below.
        return StoriesTool::kExitUsage;
    }
    try {
        out.settings = Stories::Scheme::SchemeReader::Read(*out.file, path);
    } catch (const Stories::Scheme::SchemeError& e) {
        std::cerr << e.what() << "\n";
        return StoriesTool::kExitFailed;
    }
    return StoriesTool::kExitOk;
}

// Reads both versions, compares their settings, places each finding in the document it is about
// and prints them together.
int RunDiff(const DiffOptions& o) {
    ReadDocument before;
    ReadDocument after;
    // The old document goes first, so a fault in it ends the command before the new one is opened.
    if (int code = Read(o.before, before); code != StoriesTool::kExitOk) {
        return code;
    }
    if (int code = Read(o.after, after); code != StoriesTool::kExitOk) {
        return code;
    }
    // Two lists are needed because a line and column mean something in one document only: each
    // list is placed against its own text and path.
    FindingList inBefore;
    FindingList inAfter;
    DiffGameSettings(*before.settings, *after.settings, SaveFlagsOf(o.assets), inBefore, inAfter);
    inBefore.Place(
        before.settings.get(), [&] { return before.Text(); }, o.before);
    inAfter.Place(
        after.settings.get(), [&] { return after.Text(); }, o.after);
    // This copies the findings, so both lists must have been placed before it. Those about the old
    // document come first.
    std::vector<Finding> all = inBefore.Findings();
    all.insert(all.end(), inAfter.Findings().begin(), inAfter.Findings().end());
    // An error in either list counts: one in the old and two in the new document give 3, and the
    // command fails.
    const std::size_t errors = inBefore.Count(Severity::Error) + inAfter.Count(Severity::Error);
    if (o.format == "json") {
        std::cout << FormatJson(all) << "\n";
    } else {
        for (const Finding& finding : all) {
            std::cout << FormatText(finding) << "\n";
        }
        std::cout << o.before << " -> " << o.after << ": "
                  << FormatCounts(
                         errors,
                         inBefore.Count(Severity::Warning) + inAfter.Count(Severity::Warning),
                         inBefore.Count(Severity::Note) + inAfter.Count(Severity::Note))
                  << (errors ? "; a saved game would be sent back" : "") << "\n";
    }
    return errors == 0 ? StoriesTool::kExitOk : StoriesTool::kExitFailed;
}

// The options are shared with the returned function because parsing fills them only after this
// function has ended.
StoriesTool::CommandRunner AddDiff(CLI::App& tool) {
    auto* command = tool.add_subcommand(
        "diff",
        "What a new version of a story document does to saved games: storable nodes dropped, "
        "not found again or moved to another scene, scenes whose first node changes, look "
        "items removed");
    auto o = std::make_shared<DiffOptions>();
    // Names without dashes make these positional arguments: the first path is the old document and
    // the second the new one.
    command->add_option("OLD", o->before, "the story document players have saved games of")
        ->required();
    command->add_option("NEW", o->after, "the new version")->required();
    command
        ->add_option("--assets", o->assets,
                     "the game's data folder, whose configuration's save flags say which nodes "
                     "a save records (default: the bundled data)")
        ->check(CLI::ExistingDirectory);
    command->add_option("--format", o->format, "text (default) or json")
        ->check(CLI::IsMember({"text", "json"}));
    command->footer(
        "Each change is one line on standard output, placed in the document it is about:\n"
        "  FILE:LINE:COLUMN: SEVERITY: story \"S\", scene \"A\", node \"N\": what changes: what "
        "happens to\n  a player saved there (at /json/pointer)\n"
        "error: the saved game is sent back to the start of its story; warning: the player "
        "sees\nsomething else (another stage, a lost look); note: nothing saved changes.\n"
        "Exit codes: 0 no saved game is sent back; 1 one would be (or a document does not "
        "read);\n2 bad command line or a document cannot be opened.");
    return [o] { return RunDiff(*o); };
}

// Registration happens while static objects are initialized, so adding the command needs no call
// from elsewhere.
const bool registered = StoriesTool::RegisterCommand("diff", &AddDiff);

}  // namespace
