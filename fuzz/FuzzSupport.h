#pragma once

// What the fuzz entry points share. Each target defines LLVMFuzzerTestOneInput
// over one reader of outside input. Built for libFuzzer (the fuzz preset) it is
// fuzzed; built with the other presets it is linked with ReplayMain.cpp, which
// feeds it the seed and regression inputs, so that found inputs stay fixed.
//
// An entry point catches only the errors its reader promises for bad input; any
// other exception, a crash, a sanitizer report or a broken round trip is a
// finding.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/core/Log.h"

namespace StoriesFuzz {

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Readers log what they reject; at many thousand inputs a second that is noise.
inline void QuietLog() {
    Engine::Log::SetConsoleLevel(Engine::LogLevel::Exception);
}

// A property of the reader that does not hold: report and stop, as a crash would.
[[noreturn]] inline void Broken(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

}  // namespace StoriesFuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
