#pragma once

// Helpers of the resource tests: a world with its hub, a bundled data folder of
// the test's own, zip containers written by the test, and stepping frames until
// a request is done.

#include <sys/stat.h>
#include <zip.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "framework/common/FrameEventProvider.h"
#include "platform/core/Files.h"
#include "platform/core/World.h"
#include "tests/platform/Support.h"

namespace ResourceTesting {

namespace fs = std::filesystem;

struct ZipEntry {
    std::string name;
    std::string bytes;
    bool symlink = false;
};

// Writes a zip archive of `entries` at `file`.
inline void WriteZip(const fs::path& file, const std::vector<ZipEntry>& entries) {
    fs::create_directories(file.parent_path());
    int code = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        throw std::runtime_error("cannot write " + file.string());
    }
    for (const auto& e : entries) {
        zip_source_t* source = zip_source_buffer(archive, e.bytes.data(), e.bytes.size(), 0);
        zip_int64_t index = zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("cannot add " + e.name);
        }
        if (e.symlink) {
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                             ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
        }
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot close " + file.string());
    }
}

inline std::string ZipBytes(const fs::path& scratch, const std::vector<ZipEntry>& entries) {
    WriteZip(scratch, entries);
    auto bytes = Engine::ReadFile(scratch);
    fs::remove(scratch);
    return *bytes;
}

// A picture file of the bundled data (a 2D sprite), for containers of pictures.
inline std::string PictureBytes(const std::string& name = "Star") {
    return *Engine::ReadFile(fs::path(STORIES_DATA_DIR) / "Sprites" / (name + ".png"));
}

class WorldFixture {
public:
    Engine::World world{std::make_unique<Engine::FixedStepClock>(0.1)};
    Engine::GameObject& hubObject = world.CreateObject("UpdateProvider");
    Vesk::Common::FrameEventProvider& hub =
        hubObject.AddComponent<Vesk::Common::FrameEventProvider>();
    Testing::TempDir data;
    Testing::TempDir downloads;
    Testing::LogCapture log;

    // Frames until `done()` holds, at most `frames`; true when it held. With
    // `realPause`, each frame also waits that long, for work on other threads
    // (a download).
    template <class F>
    bool RunUntil(F done, int frames = 200,
                  std::chrono::milliseconds realPause = std::chrono::milliseconds(0)) {
        for (int i = 0; i < frames; ++i) {
            if (done()) {
                return true;
            }
            world.Frame();
            if (realPause.count() > 0) {
                std::this_thread::sleep_for(realPause);
            }
        }
        return done();
    }
    void Write(const std::string& path, const std::string& text) {
        fs::create_directories((data.Path() / path).parent_path());
        Engine::WriteFileAtomically(data.Path() / path, text);
    }
};

}  // namespace ResourceTesting
