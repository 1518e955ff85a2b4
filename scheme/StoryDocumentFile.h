#pragma once

// A story document read from a file into pages of its own, which the reader hands
// back to the system as it is done with them: a long document would otherwise stay
// resident beside its records (about a third of a tool's peak). Where a problem
// needs its place in the text, the pages handed back are read again from the file,
// which stays open (a file replaced by another meanwhile is still the one read).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <simdjson.h>

namespace Stories::Scheme {

class StoryDocumentFile {
public:
    // Reads a regular file, at most its first `atMost` bytes (a reader refuses a
    // longer text at its limit, so the rest need not be read); nullptr (with errno
    // set) when it cannot be opened or read.
    static std::unique_ptr<StoryDocumentFile> Open(const std::string& path,
                                                   std::size_t atMost = SIZE_MAX);

    ~StoryDocumentFile();
    StoryDocumentFile(const StoryDocumentFile&) = delete;
    StoryDocumentFile& operator=(const StoryDocumentFile&) = delete;

    // The whole text, with SIMDJSON_PADDING readable bytes past its end.
    simdjson::padded_string_view Text() const;

    // Hands back the whole pages inside [begin, end), a part of the text read
    // already; until Restore they read as zeros.
    void Release(const char* begin, const char* end);

    // Reads back every page handed back (for the places of problems); what the file
    // no longer has reads as blanks.
    void Restore();

    // How many bytes of the text are handed back now.
    std::size_t ReleasedBytes() const;

private:
    StoryDocumentFile(int fd, char* data, std::size_t size, std::size_t mapped)
        : _fd(fd), _data(data), _size(size), _mapped(mapped) {}

    int _fd;
    char* _data;
    std::size_t _size;
    std::size_t _mapped;
    std::vector<std::pair<std::size_t, std::size_t>> _released;  // [offset, end), in order
};

}  // namespace Stories::Scheme
