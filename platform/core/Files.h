#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// The whole file, or nothing when it cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& path);

struct AtomicWriteOptions {
    // Keep the file being replaced as "<name>.bak" (replaced atomically as well).
    bool keepBackup = false;
};

// Replaces `path` with `contents` so that a crash or power loss at any instant
// leaves either the old or the new file, never a torn one: the bytes go to a
// temporary file beside it, are flushed to disk, and the temporary file is renamed
// over the old one; the folder is flushed too. Throws std::runtime_error naming the
// file on failure (the old file is then left as it was).
void WriteFileAtomically(const std::filesystem::path& path, std::string_view contents,
                         AtomicWriteOptions options = {});

// A file written in pieces (a recording that grows frame by frame) that replaces
// `path` as WriteFileAtomically does, once Commit() is called. Until then the
// bytes go to a temporary file beside it; a writer dropped without Commit()
// removes that file and leaves `path` as it was. Failures throw
// std::runtime_error naming `path`.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::filesystem::path path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void Append(std::string_view bytes);
    // Overwrites bytes already written (a header whose sizes are known last).
    void WriteAt(std::uint64_t offset, std::string_view bytes);
    std::uint64_t Size() const { return _size; }
    // Flushes the file to disk and renames it over `path`.
    void Commit();
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
    std::filesystem::path _temporary;
    int _fd = -1;
    std::uint64_t _size = 0;
};

// "<path>.bak", the backup WriteFileAtomically keeps.
std::filesystem::path BackupPath(const std::filesystem::path& path);

// Moves a damaged file aside as "<name>.broken-<timestamp>" and returns the new
// name; empty when it could not be moved.
std::filesystem::path SetAside(const std::filesystem::path& path);

}  // namespace Engine
