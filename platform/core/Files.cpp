/*
 * Replaces files by writing a uniquely named temporary in the same folder, syncing it and renaming
 * it over the target, then syncing the folder so that the rename itself reaches the disk. Content
 * known in full goes through one function that can also keep a backup; the piecewise writer holds
 * a descriptor open from construction until it is committed or destroyed. Write errors are thrown
 * under the final name, while trouble with folders or backups is passed over. Reading and setting
 * aside signal failure through an empty result.
 */
#include "platform/core/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Engine {

namespace fs = std::filesystem;

namespace {

// Takes the error as an argument because cleanup done before the throw, such as close or remove,
// may overwrite errno.
[[noreturn]] void Fail(const fs::path& path, const std::string& what, int error) {
    throw std::runtime_error("Cannot write " + path.string() + ": " + what + ": " +
                             std::strerror(error));
}

// An empty parent path means the current directory, as for a bare "save.json", so "." is synced
// instead. Failure is ignored because the file has already been replaced by then.
void SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Writes a whole new file and flushes it to disk. Failures name `target`, the
// file the caller is replacing, not the temporary one.
void WriteNew(const fs::path& path, const fs::path& target, std::string_view contents) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Fail(target, "open", errno);
    }
    const char* data = contents.data();
    std::size_t left = contents.size();
    // write may take fewer bytes than asked: with 10 left and 4 written, data moves on by 4 and
    // the loop asks for the other 6.
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            int error = errno;
            ::close(fd);
            Fail(target, "write", error);
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    // Has to succeed before the caller renames this file: otherwise the new name could reach the
    // disk ahead of the contents, and a power loss would leave a partial file.
    if (::fsync(fd) != 0) {
        int error = errno;
        ::close(fd);
        Fail(target, "flush", error);
    }
    if (::close(fd) != 0) {
        Fail(target, "close", errno);
    }
}

}  // namespace

std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream buffer;
    // An empty file inserts no characters, which sets failbit on buffer but not on in, so the
    // result is an empty string and not nullopt.
    buffer << in.rdbuf();
    if (in.bad()) {
        return std::nullopt;
    }
    return std::move(buffer).str();
}

fs::path BackupPath(const fs::path& path) {
    fs::path backup = path;
    backup += ".bak";
    return backup;
}

namespace {

fs::path TemporaryBeside(const fs::path& path) {
    fs::path temporary = path;
    // Unique per process and per write, so concurrent writers never share one.
    static std::atomic<unsigned> writes{0};
    temporary += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++writes);
    return temporary;
}

// With positioned set, pwrite leaves the descriptor's own position alone, so a later Append still
// continues at the end. The descriptor stays open on failure; the AtomicFileWriter destructor
// closes it and removes the temporary.
void WriteAll(int fd, const fs::path& target, const char* data, std::size_t left,
              std::uint64_t offset, bool positioned) {
    while (left > 0) {
        ssize_t n = positioned ? ::pwrite(fd, data, left, static_cast<off_t>(offset))
                               : ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail(target, "write", errno);
        }
        data += n;
        offset += static_cast<std::uint64_t>(n);
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(fs::path path) : _path(std::move(path)) {
    std::error_code ec;
    if (!_path.parent_path().empty()) {
        fs::create_directories(_path.parent_path(), ec);
    }
    _temporary = TemporaryBeside(_path);
    _fd = ::open(_temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (_fd < 0) {
        Fail(_path, "open", errno);
    }
}

AtomicFileWriter::~AtomicFileWriter() {
    if (_fd >= 0) {
        ::close(_fd);
        std::error_code ec;
        fs::remove(_temporary, ec);
    }
}

void AtomicFileWriter::Append(std::string_view bytes) {
    if (_fd < 0) {
        throw std::logic_error("Cannot write " + _path.string() + ": it was committed");
    }
    WriteAll(_fd, _path, bytes.data(), bytes.size(), 0, false);
    _size += bytes.size();
}

void AtomicFileWriter::WriteAt(std::uint64_t offset, std::string_view bytes) {
    if (_fd < 0) {
        throw std::logic_error("Cannot write " + _path.string() + ": it was committed");
    }
    // Overwriting may reach the end of the written bytes but not pass it: with 100 written, 8
    // bytes at offset 92 fit and at offset 93 are refused.
    if (offset + bytes.size() > _size) {
        throw std::invalid_argument("Cannot write " + _path.string() +
                                    ": past the bytes written so far");
    }
    WriteAll(_fd, _path, bytes.data(), bytes.size(), offset, true);
}

void AtomicFileWriter::Commit() {
    if (_fd < 0) {
        return;
    }
    // The descriptor is given up before any step can fail, so the destructor will not close it a
    // second time. Each failure below must therefore remove the temporary itself.
    int fd = _fd;
    _fd = -1;
    std::error_code ec;
    if (::fsync(fd) != 0) {
        int error = errno;
        ::close(fd);
        fs::remove(_temporary, ec);
        Fail(_path, "flush", error);
    }
    if (::close(fd) != 0) {
        int error = errno;
        fs::remove(_temporary, ec);
        Fail(_path, "close", error);
    }
    if (::rename(_temporary.c_str(), _path.c_str()) != 0) {
        int error = errno;
        fs::remove(_temporary, ec);
        Fail(_path, "rename", error);
    }
    SyncFolder(_path.parent_path());
}

void WriteFileAtomically(const fs::path& path, std::string_view contents,
                         AtomicWriteOptions options) {
    fs::path folder = path.parent_path();
    std::error_code ec;
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
    }
    fs::path temporary = path;
    // Unique per process and per write, so concurrent writers never share one.
    static std::atomic<unsigned> writes{0};
    std::string unique = std::to_string(::getpid()) + "-" + std::to_string(++writes);
    temporary += ".tmp-" + unique;
    try {
        WriteNew(temporary, path, contents);
        // The new contents are already flushed here, so a failed write leaves the old backup
        // alone. If the link cannot be made, the replacement goes on without a fresh backup.
        if (options.keepBackup && fs::exists(path, ec)) {
            // A hard link keeps the current file as the backup without a moment in
            // which neither name holds a complete file; rename replaces atomically.
            fs::path backupTemporary = BackupPath(path);
            backupTemporary += ".tmp-" + unique;
            fs::remove(backupTemporary, ec);
            if (::link(path.c_str(), backupTemporary.c_str()) == 0) {
                if (::rename(backupTemporary.c_str(), BackupPath(path).c_str()) != 0) {
                    fs::remove(backupTemporary, ec);
                }
            }
        }
        if (::rename(temporary.c_str(), path.c_str()) != 0) {
            Fail(path, "rename", errno);
        }
    } catch (...) {
        fs::remove(temporary, ec);
        throw;
    }
    SyncFolder(folder);
}

fs::path SetAside(const fs::path& path) {
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    // A rename replaces its target: count up past names already taken, so that a
    // file damaged twice within a second does not bury the first copy.
    std::error_code ec;
    fs::path target;
    for (auto n = stamp;; ++n) {
        target = path;
        // If the stamp is 1700000000 and that name is taken, 1700000001 is tried next.
        // symlink_status also counts a dangling link as taken.
        target += ".broken-" + std::to_string(n);
        if (!fs::exists(fs::symlink_status(target, ec))) {
            break;
        }
    }
    fs::rename(path, target, ec);
    if (ec) {
        return {};
    }
    SyncFolder(path.parent_path());
    return target;
}

}  // namespace Engine
