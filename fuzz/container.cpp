// Asset containers (zip archives): opening checks the archive, then every entry
// is read. Nothing may crash, and every name let through stays inside the
// container's folder.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "framework/resources/Container.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (StoriesFuzz::QuietLog(), true);
    (void)ready;
    using namespace Vesk::ResourceSystem;
    // libzip reads archives from files: one scratch file per process.
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("stories-fuzz-container-" + std::to_string(::getpid()) + ".zip");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        auto container = Container::Open(file, "fuzz");
        for (const auto& name : container->EntryNames()) {
            if (!IsSafeEntryName(name)) {
                StoriesFuzz::Broken("an unsafe entry name was let through");
            }
            try {
                container->Read(name);
            } catch (const std::runtime_error&) {
                // a damaged entry
            }
        }
    } catch (const std::runtime_error&) {
        // not a sound container
    }
    return 0;
}
