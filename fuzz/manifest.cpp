// The resource manifest: a JSON array of entries naming where each resource is
// stored. Whatever it holds, what is read stays inside the bundled data or is an
// http(s) address.

#include <stdexcept>

#include "framework/resources/ResourceInfo.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/Http.h"
#include "platform/core/JsonReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (StoriesFuzz::QuietLog(), true);
    (void)ready;
    using namespace Vesk::ResourceSystem;
    try {
        auto entries = ReadManifest(StoriesFuzz::Text(data, size), "Resources/manifest");
        if (entries.size() > ManifestLimits::MaxEntries) {
            StoriesFuzz::Broken("more entries than the limit were read");
        }
        for (const auto& e : entries) {
            if (e.ResourceName.empty()) {
                StoriesFuzz::Broken("an entry without a name was read");
            }
            bool safe =
                e.Storage == ResourceStorageType::Bundle
                    ? Engine::Http::IsWebAddress(e.ContainerPath)
                    : IsContainedPath(e.ContainerPath, e.Storage == ResourceStorageType::Local);
            if (!safe) {
                StoriesFuzz::Broken("a container path that leaves its place was read");
            }
        }
    } catch (const Engine::JsonError&) {
    }
    return 0;
}
