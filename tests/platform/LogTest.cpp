// The engine's log: listeners see every line with its level; the log file gets them too.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "tests/platform/Support.h"

namespace {

using Engine::LogLevel;
namespace Log = Engine::Log;
using Testing::LogCapture;
using Testing::TempDir;

// Sends lines through the log's free functions and looks for them where they come out: in a
// LogCapture, or in a file read back from a temporary folder. The open file, the console level and
// the keys seen by FirstTime belong to the process, not to a test. Tests that change them
// therefore put them back before they end. A file gets lines only between OpenFile and CloseFile.
TEST(LogTest, ListenersSeeEveryLineWithItsLevel) {
    LogCapture log;
    Log::Debug("a debug line");
    Log::Warning("a warning");
    Log::Error("an error");
    Log::Exception(std::runtime_error("an exception"));
    Log::Exception(std::make_exception_ptr(std::logic_error("from a pointer")));
    // An int is no std::exception and has no message, so the line reads "unknown error".
    Log::Exception(std::make_exception_ptr(42));
    Log::Exception(std::exception_ptr{});  // nothing to log
    // Seven calls give six lines, in the order of the calls: the empty pointer adds none.
    std::vector<std::pair<LogLevel, std::string>> expected = {
        {LogLevel::Debug, "a debug line"},       {LogLevel::Warning, "a warning"},
        {LogLevel::Error, "an error"},           {LogLevel::Exception, "an exception"},
        {LogLevel::Exception, "from a pointer"}, {LogLevel::Exception, "unknown error"},
    };
    EXPECT_EQ(log.lines, expected);
}

TEST(LogTest, LevelsHaveNames) {
    EXPECT_STREQ(Engine::ToString(LogLevel::Debug), "debug");
    EXPECT_STREQ(Engine::ToString(LogLevel::Warning), "warning");
    EXPECT_STREQ(Engine::ToString(LogLevel::Error), "error");
    EXPECT_STREQ(Engine::ToString(LogLevel::Exception), "exception");
}

TEST(LogTest, FileGetsEveryLineIncludingThoseBelowTheConsoleLevel) {
    TempDir dir;
    // The test makes no "logs" folder itself, so OpenFile has to create it.
    auto file = dir / "logs" / "stories.log";
    ASSERT_TRUE(Log::OpenFile(file));
    Log::SetConsoleLevel(LogLevel::Error);
    Log::Debug("quiet on the console");
    Log::Warning("Предупреждение");
    Log::Error("broken");
    // The level would otherwise stay at Error for the tests that follow.
    Log::SetConsoleLevel(LogLevel::Debug);
    // Closing comes before reading, so that buffered lines are on disk; the line logged after it
    // must not reach the file.
    Log::CloseFile();
    Log::Debug("after closing");

    auto text = Engine::ReadFile(file);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("quiet on the console"), std::string::npos) << *text;
    EXPECT_NE(text->find("Предупреждение"), std::string::npos) << *text;
    EXPECT_NE(text->find("broken"), std::string::npos) << *text;
    EXPECT_EQ(text->find("after closing"), std::string::npos) << *text;
}

// The file is buffered: what matters most is on disk while the game still runs.
TEST(LogTest, AnErrorReachesTheFileAtOnceWithTheLinesBeforeIt) {
    TempDir dir;
    auto file = dir / "stories.log";
    ASSERT_TRUE(Log::OpenFile(file));
    Log::Debug("the step before");
    Log::Error("the failure");
    // Read while the log is still open: closing would write the buffer out and hide an error line
    // that had not been flushed.
    auto text = Engine::ReadFile(file);
    Log::CloseFile();
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("the step before"), std::string::npos) << *text;
    EXPECT_NE(text->find("the failure"), std::string::npos) << *text;
}

TEST(LogTest, FlushWritesOutTheLinesTheFileHeldBack) {
    TempDir dir;
    auto file = dir / "stories.log";
    ASSERT_TRUE(Log::OpenFile(file));
    Log::Warning("held back");
    // Only Flush can account for the line here, or the log writing it earlier by itself, as
    // CloseFile comes after the read.
    Log::Flush();
    auto text = Engine::ReadFile(file);
    Log::CloseFile();
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("held back"), std::string::npos) << *text;
}

TEST(LogTest, FirstTimeIsTrueOnceForEachKeyUntilForgotten) {
    // Keys named by earlier tests in the same process would make the first answer false.
    Log::ForgetFirstTimes();
    EXPECT_TRUE(Log::FirstTime("clip a"));
    EXPECT_FALSE(Log::FirstTime("clip a"));
    EXPECT_TRUE(Log::FirstTime("clip b"));
    EXPECT_FALSE(Log::FirstTime("clip a"));
    Log::ForgetFirstTimes();
    EXPECT_TRUE(Log::FirstTime("clip a")) << "a new run names it again";
}

// A flood of distinct keys (a story naming a million missing clips) neither
// grows without end nor keeps the log busy.
TEST(LogTest, FirstTimeStopsAnsweringTrueAfterThousandsOfKeys) {
    Log::ForgetFirstTimes();
    int firsts = 0;
    for (int i = 0; i < 100000; ++i) {
        firsts += Log::FirstTime("clip " + std::to_string(i)) ? 1 : 0;
    }
    // The exact cap is left open: a normal run's many keys must fit, and the flood must hit the
    // limit.
    EXPECT_GT(firsts, 1000);
    EXPECT_LT(firsts, 100000);
    // Reaching the cap must not forget the old keys, or they would be named again.
    EXPECT_FALSE(Log::FirstTime("clip 0"));
    Log::ForgetFirstTimes();
}

TEST(LogTest, FileThatCannotBeOpenedIsRefused) {
    TempDir dir;
    EXPECT_FALSE(Log::OpenFile(dir.Path()));  // a folder
    // Closing after a failed open must do no harm; a throw here would fail the test.
    Log::CloseFile();
}

}  // namespace
