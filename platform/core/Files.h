#pragma once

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

// "<path>.bak", the backup WriteFileAtomically keeps.
std::filesystem::path BackupPath(const std::filesystem::path& path);

// Moves a damaged file aside as "<name>.broken-<timestamp>" and returns the new
// name; empty when it could not be moved.
std::filesystem::path SetAside(const std::filesystem::path& path);

}  // namespace Engine
