#pragma once

// Asset containers: zip archives of assets and stage scenes.
//
// An entry's name is its path inside the archive ("Characters/Anna.json",
// "Sprites/Anna.png"); an asset's name is the entry's path without its extension
// ("Characters/Anna"), and a plain name ("Anna") finds the entry whose file name
// without extension is that name. Entries named "*.scene.json" are stage scenes
// (templates with several roots), not assets.
//
// Opening checks the archive's directory first: a damaged archive, an entry that
// would climb out of its folder (absolute, "..", a backslash, a drive), a
// symbolic link, an encrypted entry, or more entries or bytes than the limits is
// refused with a message naming the file, so nothing is ever taken out of an
// unsound container. An entry whose bytes are damaged is refused when it is
// read (its checksum is compared); Check() reads them all.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace Vesk::ResourceSystem {

struct ContainerLimits {
    static constexpr std::size_t MaxEntries = 65'536;
    static constexpr std::uint64_t MaxEntryBytes = std::uint64_t{256} << 20;
    static constexpr std::uint64_t MaxTotalBytes = std::uint64_t{2} << 30;
    static constexpr std::size_t MaxNameBytes = 1024;
};

class Container {
public:
    // Opens and checks the archive at `file`; `name` is how the container is known
    // (its address or its path), used to find it open again. Fails with
    // std::runtime_error naming `file` and the fault.
    static std::shared_ptr<Container> Open(const std::filesystem::path& file, std::string name);
    // The fault that keeps `file` from being a sound container, or empty when
    // it is one. Stricter than Open: every local header is compared with the
    // directory and every entry is read and its checksum compared (a download
    // is checked so before it replaces anything).
    static std::string Check(const std::filesystem::path& file);

    ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    const std::string& Name() const { return _name; }
    const std::filesystem::path& File() const { return _file; }
    // The asset names (entry paths without extension), scenes left out.
    const std::vector<std::string>& AssetNames() const { return _assetNames; }
    // The scene names (file names without ".scene.json").
    const std::vector<std::string>& SceneNames() const { return _sceneNames; }
    // Entry paths in archive order.
    std::vector<std::string> EntryNames() const;

    // The entry holding asset `name` with one of `extensions`, or none.
    std::optional<std::string> FindAsset(std::string_view name,
                                         const std::vector<std::string>& extensions) const;
    bool HasAsset(std::string_view name) const;
    std::optional<std::string> FindScene(std::string_view name) const;
    bool HasEntry(std::string_view entry) const;

    // The bytes of an entry; none when absent. Fails with std::runtime_error
    // naming the container and the entry when the entry cannot be read whole.
    std::optional<std::string> Read(std::string_view entry) const;

private:
    Container() = default;
    static std::shared_ptr<Container> OpenArchive(const std::filesystem::path& file,
                                                  std::string name, bool strict);
    struct Entry {
        std::string name;
        std::uint64_t index = 0;
        std::uint64_t size = 0;
    };
    const Entry* FindEntry(std::string_view entry) const;

    std::string _name;
    std::filesystem::path _file;
    zip* _archive = nullptr;
    std::vector<Entry> _entries;  // sorted by name
    std::vector<std::string> _assetNames;
    std::vector<std::string> _sceneNames;
    std::set<std::string, std::less<>> _lookup;  // asset names and their file names
    mutable std::mutex _mutex;  // libzip's archive is not safe for concurrent reads
};

using ContainerPtr = std::shared_ptr<Container>;

// A safe entry name: relative, no "." or ".." part, no backslash, no drive, no NUL,
// not empty, at most ContainerLimits::MaxNameBytes.
bool IsSafeEntryName(std::string_view name);

}  // namespace Vesk::ResourceSystem
