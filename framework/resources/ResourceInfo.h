#pragma once

// The resource manifest: where each named asset or scene is stored.
//
//   [{"Storage": "EmbedBundle", "ContainerPath": "Bundles/characters.zip",
//     "ResourceName": "Anna", "KeepContainer": true}, ...]
//
// "Storage" is a storage type's name or its number; "ContainerPath" is a folder
// prefix in the bundled data (Local), the container's web address (Bundle) or the
// container file's path in the bundled data (EmbedBundle).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vesk::ResourceSystem {

enum class ResourceStorageType : std::int32_t {
    Local = 0,        // the bundled data
    Bundle = 1,       // a container fetched from a web address
    EmbedBundle = 2,  // a container file in the bundled data
};

const char* ToString(ResourceStorageType storage);
std::optional<ResourceStorageType> StorageFromName(std::string_view name);

struct ResourceInfo {
    ResourceStorageType Storage = ResourceStorageType::Local;
    std::string ContainerPath;
    std::string ResourceName;
    bool KeepContainer = false;

    bool operator==(const ResourceInfo&) const = default;
};

// Limits no honest manifest reaches.
struct ManifestLimits {
    static constexpr std::size_t MaxBytes = std::size_t{4} << 20;
    static constexpr std::size_t MaxEntries = 100'000;
    static constexpr std::size_t MaxTextBytes = 4096;  // a name, a path or an address
};

// Reads a manifest. Every fault raises std::runtime_error as
// "origin:line:col: reason (at /pointer)": a text that is no array of entries, an
// unknown storage, a missing or empty "ResourceName", a name given twice, a
// container path that leaves the bundled data (Local, EmbedBundle) or a Bundle
// address that is not http or https.
std::vector<ResourceInfo> ReadManifest(std::string_view text, const std::string& origin);

// A path inside a folder: relative, no "..", no backslash, no NUL. Empty is
// allowed only where `allowEmpty`.
bool IsContainedPath(std::string_view path, bool allowEmpty = false);

}  // namespace Vesk::ResourceSystem
