// Whole-file reading, atomic replacement with an optional backup, setting aside.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <stdexcept>
#include <string>

#include "platform/core/Files.h"
#include "tests/platform/Support.h"

namespace {

namespace fs = std::filesystem;
using Engine::BackupPath;
using Engine::ReadFile;
using Engine::SetAside;
using Engine::WriteFileAtomically;
using Lines = std::vector<std::string>;
using Testing::TempDir;

// Binary mode keeps "\r\n" and the other bytes as given. The unnamed stream is destroyed at the
// end of the statement, which flushes and closes the file before a following ReadFile. An existing
// file is truncated in place, so test data is set up without the atomic writer under test.
void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class FilesTest : public ::testing::Test {
protected:
    TempDir dir;
    // Must stay below dir: members are initialised in declaration order, and this one is built
    // from it. The file itself does not exist until a test writes it.
    fs::path file = dir / "save.json";
};

TEST_F(FilesTest, ReadFileGivesTheWholeFileOrNothing) {
    EXPECT_EQ(ReadFile(file), std::nullopt);
    // The length has to be passed: from the pointer alone the string would stop at the embedded
    // null and hold just "a". The eight bytes also cover both line endings and a byte that is not
    // valid UTF-8.
    std::string binary("a\0b\nc\r\n\xff", 8);
    Write(file, binary);
    EXPECT_EQ(ReadFile(file), binary);
    Write(file, "");
    // An empty file gives an optional holding "", which differs from the nullopt a missing file
    // gave above.
    EXPECT_EQ(ReadFile(file), "");
}

TEST_F(FilesTest, WriteFileAtomicallyReplacesTheContentsAndLeavesNoTemporaryFile) {
    // The order matters: a short text after a long one would show a leftover tail if the old file
    // were overwritten in place, and the last round replaces two bytes with none.
    const std::string contents[] = {"first, rather long contents", "short",
                                    std::string("\0\x01", 2), ""};
    for (const auto& text : contents) {
        WriteFileAtomically(file, text);
        EXPECT_EQ(ReadFile(file), text);
        // The whole folder listing is compared, so a temporary file left behind under whatever
        // name fails the test.
        EXPECT_EQ(dir.Entries(), (Lines{"save.json"}));
    }
}

TEST_F(FilesTest, WriteFileAtomicallyCreatesMissingFolders) {
    auto deep = dir / "a" / "b" / "c.txt";
    WriteFileAtomically(deep, "deep");
    EXPECT_EQ(ReadFile(deep), "deep");
}

TEST_F(FilesTest, BackupKeepsTheContentsBeingReplaced) {
    // The suffix is added to the full name and does not replace the extension: save.json gives
    // save.json.bak.
    EXPECT_EQ(BackupPath(file), dir / "save.json.bak");
    WriteFileAtomically(file, "one", {.keepBackup = true});
    EXPECT_EQ(dir.Entries(), (Lines{"save.json"}));  // nothing to keep yet
    WriteFileAtomically(file, "two", {.keepBackup = true});
    EXPECT_EQ(ReadFile(BackupPath(file)), "one");
    // One generation is kept: after "one", "two", "three" the backup holds "two", and "one" is
    // gone.
    WriteFileAtomically(file, "three", {.keepBackup = true});
    EXPECT_EQ(ReadFile(file), "three");
    EXPECT_EQ(ReadFile(BackupPath(file)), "two");
    WriteFileAtomically(file, "four");  // without: the backup stays as it was
    EXPECT_EQ(ReadFile(BackupPath(file)), "two");
    EXPECT_EQ(dir.Entries(), (Lines{"save.json", "save.json.bak"}));
}

TEST_F(FilesTest, FailureNamesTheFileAndLeavesTheOldOneAlone) {
    WriteFileAtomically(file, "old");
    // The folder loses its write bit while the file keeps its own mode. Read and execute stay, so
    // the old contents and the listing can still be checked at the end.
    fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    // Root is not held back by mode bits, and CanCreateIn asks the folder directly. Where creation
    // still works, the expected failure cannot happen, so the test is skipped.
    if (::geteuid() == 0 || Testing::CanCreateIn(dir.Path())) {
        GTEST_SKIP() << "the folder stays writable for this user";
    }
    try {
        WriteFileAtomically(file, "new", {.keepBackup = true});
        ADD_FAILURE() << "wrote into a read-only folder";
    } catch (const std::runtime_error& e) {
        std::string message = e.what();
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means "begins with"; this idiom returns in the tests below.
        EXPECT_EQ(message.rfind("Cannot write " + file.string() + ": ", 0), 0u) << message;
        EXPECT_NE(message.find("Permission denied"), std::string::npos) << message;
    }
    EXPECT_EQ(ReadFile(file), "old");
    // A backup was asked for, yet the failed write must leave neither a .bak nor a temporary file.
    EXPECT_EQ(dir.Entries(), (Lines{"save.json"}));
}

TEST_F(FilesTest, FailureWhenTheFolderIsAFileNamesTheFile) {
    Write(dir / "plain", "not a folder");
    // The parent is a regular file, so this path can be neither opened nor made possible by
    // creating folders.
    auto inside = dir / "plain" / "save.json";
    try {
        WriteFileAtomically(inside, "new");
        ADD_FAILURE() << "wrote below a plain file";
    } catch (const std::runtime_error& e) {
        std::string message = e.what();
        EXPECT_EQ(message.rfind("Cannot write " + inside.string() + ": ", 0), 0u) << message;
    }
    EXPECT_EQ(dir.Entries(), (Lines{"plain"}));
}

TEST_F(FilesTest, AWriterInPiecesReplacesTheFileOnlyWhenCommitted) {
    Write(file, "old");
    {
        // The inner scope ends the writer before the folder is listed, so its destructor is
        // covered by the check too.
        Engine::AtomicFileWriter writer(file);
        writer.Append("head ");
        writer.Append("and body");
        // Overwrites four bytes at the start without adding to the length: "head " is 5 and "and
        // body" is 8, so Size stays 13.
        writer.WriteAt(0, "HEAD");
        EXPECT_EQ(writer.Size(), 13u);
        EXPECT_EQ(ReadFile(file), "old");  // nothing replaced before the commit
        writer.Commit();
    }
    EXPECT_EQ(ReadFile(file), "HEAD and body");
    EXPECT_EQ(dir.Entries(), (Lines{"save.json"}));
}

TEST_F(FilesTest, AWriterDroppedWithoutCommitLeavesTheOldFile) {
    Write(file, "old");
    {
        Engine::AtomicFileWriter writer(file);
        // Leaving the scope without Commit must discard the bytes written so far, together with
        // the file that held them.
        writer.Append("half of a new file");
    }
    EXPECT_EQ(ReadFile(file), "old");
    EXPECT_EQ(dir.Entries(), (Lines{"save.json"}));
}

TEST_F(FilesTest, AWriterBelowAPlainFileNamesTheFile) {
    Write(dir / "plain", "not a folder");
    auto inside = dir / "plain" / "run.wav";
    try {
        // The constructor itself reports the failure, before anything is appended, and the message
        // names "open" as the step that failed.
        Engine::AtomicFileWriter writer(inside);
        ADD_FAILURE() << "opened below a plain file";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Cannot write " + inside.string() + ": open", 0), 0u)
            << e.what();
    }
}

TEST_F(FilesTest, SetAsideMovesADamagedFileToANumberedName) {
    Write(file, "damaged");
    auto aside = SetAside(file);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(aside.parent_path(), dir.Path());
    // regex_match has to cover the whole name, so after "broken-" nothing but digits may follow.
    EXPECT_TRUE(
        std::regex_match(aside.filename().string(), std::regex(R"(save\.json\.broken-\d+)")))
        << aside;
    EXPECT_EQ(ReadFile(aside), "damaged");
    // The file has already been moved, so this second call finds none and answers with an empty
    // path instead of throwing.
    EXPECT_EQ(SetAside(file), fs::path()) << "nothing to set aside";
}

TEST_F(FilesTest, SetAsideTwiceKeepsBothDamagedFiles) {
    Write(file, "first");
    auto one = SetAside(file);
    Write(file, "second");
    auto two = SetAside(file);
    ASSERT_FALSE(two.empty());
    // Both calls start from the same name, so the numbers must differ or the second move would
    // replace the first damaged file.
    EXPECT_NE(one, two);
    EXPECT_EQ(ReadFile(one), "first");
    EXPECT_EQ(ReadFile(two), "second");
    EXPECT_TRUE(std::regex_match(two.filename().string(), std::regex(R"(save\.json\.broken-\d+)")))
        << two;
}

}  // namespace
