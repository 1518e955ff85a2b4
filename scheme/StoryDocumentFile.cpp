/*
 * Copies a file into private anonymous pages, lets a parser read the text in place and drops the
 * pages the reader has finished with. Open fills the memory through ReadAt; Release drops whole
 * pages and notes their offsets in _released; Restore refills those offsets from the descriptor,
 * which therefore stays open until the destructor. Release needs its ranges in ascending order, as
 * text before the end of the last noted range is skipped.
 */
#include "scheme/StoryDocumentFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Stories::Scheme {

namespace {

std::size_t PageSize() {
    static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

// Reads `size` bytes at `offset`; returns how many could be read.
std::size_t ReadAt(int fd, char* out, std::size_t size, std::size_t offset) {
    std::size_t done = 0;
    // pread may return fewer bytes than asked, so the loop goes on until the size is reached, the
    // file ends or a real error stops it.
    while (done < size) {
        const ssize_t got = pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

}  // namespace

std::unique_ptr<StoryDocumentFile> StoryDocumentFile::Open(const std::string& path,
                                                           std::size_t atMost) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        close(fd);
        errno = error;
        return nullptr;
    }
    const auto size = std::min(static_cast<std::size_t>(info.st_size), atMost);
    const std::size_t page = PageSize();
    // Zeros past the end: the padding the parser reads beyond the text.
    const std::size_t mapped = (size + simdjson::SIMDJSON_PADDING + page - 1) / page * page;
    // Dropped pages read as zeros because the memory is anonymous; a mapping of the file would
    // show its contents again. With 4096-byte pages, 5000 bytes and 64 of padding map 8192.
    void* data = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) {
        const int error = errno;
        close(fd);
        errno = error;
        return nullptr;
    }
    std::unique_ptr<StoryDocumentFile> file(
        new StoryDocumentFile(fd, static_cast<char*>(data), size, mapped));
    if (ReadAt(fd, file->_data, size, 0) != size) {
        // Saved first, because reset runs the destructor, whose munmap and close may overwrite
        // errno.
        const int error = errno != 0 ? errno : EIO;
        file.reset();
        errno = error;
        return nullptr;
    }
    return file;
}

StoryDocumentFile::~StoryDocumentFile() {
    munmap(_data, _mapped);
    close(_fd);
}

simdjson::padded_string_view StoryDocumentFile::Text() const {
    return simdjson::padded_string_view(_data, _size, _mapped);
}

void StoryDocumentFile::Release(const char* begin, const char* end) {
    if (begin < _data || end > _data + _size || begin >= end) {
        return;
    }
    const std::size_t page = PageSize();
    // Whole pages only.
    std::size_t from = (static_cast<std::size_t>(begin - _data) + page - 1) / page * page;
    // The start rounds up and the end down, so no byte outside the range is lost: with 4096-byte
    // pages, 100 to 13000 gives 4096 to 12288.
    const std::size_t to = static_cast<std::size_t>(end - _data) / page * page;
    if (!_released.empty()) {
        from = std::max(from, _released.back().second);  // handed back already
    }
    if (from >= to || madvise(_data + from, to - from, MADV_DONTNEED) != 0) {
        return;
    }
    // Adjoining ranges merge, which keeps the list short and in order.
    if (!_released.empty() && _released.back().second == from) {
        _released.back().second = to;
    } else {
        _released.emplace_back(from, to);
    }
}

void StoryDocumentFile::Restore() {
    for (const auto& [from, to] : _released) {
        const std::size_t read = ReadAt(_fd, _data + from, to - from, from);
        std::memset(_data + from + read, ' ', to - from - read);
    }
    _released.clear();
}

std::size_t StoryDocumentFile::ReleasedBytes() const {
    std::size_t bytes = 0;
    for (const auto& [from, to] : _released) {
        bytes += to - from;
    }
    return bytes;
}

}  // namespace Stories::Scheme
