#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/Event.h"

namespace Engine {

enum class LogLevel { Debug, Warning, Error, Exception };

const char* ToString(LogLevel level);

// The engine's log: plain lines at four levels, to the console and, once a data
// folder is known, to a log file in it.
namespace Log {

void Debug(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Exception(const std::exception& error);
void Exception(std::exception_ptr error);

// Also writes to `file` (created if needed, appended to). Returns false, with a
// warning on the console, when the file cannot be opened.
bool OpenFile(const std::filesystem::path& file);
void CloseFile();

// Lowest level written to the console (Debug by default). The file gets every line.
void SetConsoleLevel(LogLevel level);

// Every line logged, for tools and tests that need to see what was logged.
[[nodiscard]] Subscription Listen(std::function<void(LogLevel, const std::string&)> listener);

// Writes out what the log file holds back. The file is buffered: an error is
// written at once, lower levels when the buffer fills, a second after the last
// write out, at Flush and when the file is closed.
void Flush();

// For a message that would repeat the same news many times in a run (one per
// node, say): true the first time `key` is asked about in this process, false
// after that, so that the caller logs it once and says it will not repeat. Past
// a few thousand keys every further key is answered false: such a flood says
// nothing the first thousands did not.
bool FirstTime(std::string_view key);
// Forgets the keys asked about, as a new run would (for tests that run several
// in one process).
void ForgetFirstTimes();

}  // namespace Log
}  // namespace Engine
