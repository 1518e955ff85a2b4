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

[[noreturn]] void Fail(const fs::path& path, const std::string& what, int error) {
    throw std::runtime_error("Cannot write " + path.string() + ": " + what + ": " +
                             std::strerror(error));
}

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
