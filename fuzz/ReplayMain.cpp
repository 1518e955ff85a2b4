// Runs a fuzz entry point over files: each argument is a file, or a folder whose
// files (recursively, in name order) are read one by one. A folder that does not
// exist is skipped with a note; no input at all is a failure, since it means the
// corpus was not where it was looked for.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"

namespace fs = std::filesystem;

namespace {

bool Replay(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", file.string().c_str());
        return false;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(data.data(), data.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t replayed = 0;
    bool ok = true;
    for (int a = 1; a < argc; ++a) {
        fs::path path = argv[a];
        std::error_code error;
        if (fs::is_regular_file(path, error)) {
            ok = Replay(path) && ok;
            ++replayed;
            continue;
        }
        if (!fs::is_directory(path, error)) {
            std::printf("replay: no %s, skipped\n", path.string().c_str());
            continue;
        }
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(path)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            ok = Replay(file) && ok;
            ++replayed;
        }
    }
    std::printf("replay: %zu inputs\n", replayed);
    if (replayed == 0) {
        std::fprintf(stderr, "replay: no inputs given\n");
        return 1;
    }
    return ok ? 0 : 1;
}
