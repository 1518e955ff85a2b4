/*
 * Opens a zip archive, vets its directory, and answers lookups by asset, scene or entry name from
 * tables built once at opening. OpenArchive does that work for both Open and Check; afterwards the
 * tables no longer change, so lookups take no lock. Read goes back to the archive for the bytes,
 * under the mutex, using the archive index stored with the entry. Entries are kept sorted by name,
 * which the binary search and the choice of the first match rely on.
 */
#include "framework/resources/Container.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <stdexcept>

namespace Vesk::ResourceSystem {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSceneSuffix = ".scene.json";

std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// "Characters/Anna.json" -> "Characters/Anna"; "a/b" stays "a/b".
std::string WithoutExtension(std::string_view entry) {
    std::size_t slash = entry.rfind('/');
    std::size_t dot = entry.rfind('.');
    // A dot counts only inside the last path part and not as its first character: "a.b/c" and
    // "a/.cfg" stay whole, while "a/x.tar.gz" loses just ".gz".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash) ||
        dot == (slash == std::string_view::npos ? 0 : slash + 1)) {
        return std::string(entry);
    }
    return std::string(entry.substr(0, dot));
}

std::string_view FileName(std::string_view path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

bool IsSafeEntryName(std::string_view name) {
    if (name.empty() || name.size() > ContainerLimits::MaxNameBytes || name.front() == '/' ||
        name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos ||
        name.find(':') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    while (start < name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        // In "a//b" the second part starts and ends at 2, short of the size 4, so the name is
        // refused. In "a/" the start moves to 2, which is the size, and the loop ends.
        std::string_view part = name.substr(start, end - start);
        // An empty part is only allowed as the trailing slash of a folder entry.
        if (part == ".." || part == "." || (part.empty() && end != name.size())) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

std::string Container::Check(const fs::path& file) {
    // Faults from opening and from reading both arrive as exceptions and become the returned text.
    try {
        auto container = OpenArchive(file, file.string(), true);
        // Every entry read whole: a checksum that does not match shows here, before
        // the container is used.
        for (const auto& entry : container->_entries) {
            container->Read(entry.name);
        }
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::shared_ptr<Container> Container::Open(const fs::path& file, std::string name) {
    return OpenArchive(file, std::move(name), false);
}

std::shared_ptr<Container> Container::OpenArchive(const fs::path& file, std::string name,
                                                  bool strict) {
    auto fail = [&](const std::string& what) -> std::runtime_error {
        return std::runtime_error(file.string() + ": " + what);
    };
    int code = 0;
    // The strict check compares every entry's local header with the archive's
    // directory: a thousand reads, worth it for a download, not for each request.
    zip* archive = zip_open(file.c_str(), ZIP_RDONLY | (strict ? ZIP_CHECKCONS : 0), &code);
    if (!archive) {
        throw fail(code == ZIP_ER_NOENT ? std::string("no such container")
                                        : "not a sound container (" + ZipErrorText(code) + ")");
    }
    // The constructor is private, which rules out make_shared. The container takes over the
    // archive before the checks below, so each throw closes it through the destructor.
    std::shared_ptr<Container> container(new Container());
    container->_archive = archive;  // closed by the destructor from here on
    container->_name = std::move(name);
    container->_file = file;

    zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > ContainerLimits::MaxEntries) {
        throw fail("more than " + std::to_string(ContainerLimits::MaxEntries) + " entries");
    }
    std::uint64_t total = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, i, ZIP_FL_ENC_GUESS, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE)) {
            throw fail("entry " + std::to_string(i) + " cannot be read");
        }
        std::string_view entryName(stat.name);
        if (!IsSafeEntryName(entryName)) {
            throw fail("the entry name \"" + std::string(entryName.substr(0, 200)) +
                       "\" leaves the container's folder");
        }
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // Entries made on Unix keep the file mode in the upper 16 bits: 0xA1FF0000 shifted gives
        // 0xA1FF, octal 120777, a link. The system is tested first because those bits need not be
        // a mode elsewhere.
        if (zip_file_get_external_attributes(archive, i, 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16)) {
            throw fail("the entry \"" + std::string(entryName) + "\" is a symbolic link");
        }
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
            throw fail("the entry \"" + std::string(entryName) + "\" is encrypted");
        }
        if (stat.size > ContainerLimits::MaxEntryBytes) {
            throw fail("the entry \"" + std::string(entryName) + "\" is larger than " +
                       std::to_string(ContainerLimits::MaxEntryBytes) + " bytes");
        }
        // The per-entry limit has already been applied, so each step adds at most 256 MiB to a sum
        // of at most 2 GiB and cannot overflow.
        total += stat.size;
        if (total > ContainerLimits::MaxTotalBytes) {
            throw fail("the entries hold more than " +
                       std::to_string(ContainerLimits::MaxTotalBytes) + " bytes");
        }
        if (entryName.back() == '/') {
            continue;  // a folder
        }
        // The archive index is stored because the sort below separates an entry's position from
        // it.
        container->_entries.push_back({std::string(entryName), i, stat.size});
    }
    std::sort(container->_entries.begin(), container->_entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    // Comparing neighbours is enough, since the sort has put equal names side by side. Only full
    // entry names count: "A.json" and "A.png" may both exist and then list the asset name "A"
    // twice.
    for (std::size_t i = 1; i < container->_entries.size(); ++i) {
        if (container->_entries[i].name == container->_entries[i - 1].name) {
            throw fail("the entry \"" + container->_entries[i].name + "\" is there twice");
        }
    }
    for (const auto& entry : container->_entries) {
        if (EndsWith(entry.name, kSceneSuffix)) {
            std::string_view file = FileName(entry.name);
            container->_sceneNames.emplace_back(file.substr(0, file.size() - kSceneSuffix.size()));
        } else if (!EndsWith(entry.name, ".sprite.json")) {  // a sprite's settings, not an asset
            container->_assetNames.push_back(WithoutExtension(entry.name));
            // Both spellings go in, so "Characters/Anna.json" answers to "Characters/Anna" and to
            // "Anna".
            container->_lookup.insert(container->_assetNames.back());
            container->_lookup.insert(std::string(FileName(container->_assetNames.back())));
        }
    }
    return container;
}

Container::~Container() {
    if (_archive) {
        zip_discard(_archive);
    }
}

std::vector<std::string> Container::EntryNames() const {
    std::vector<std::pair<std::uint64_t, std::string>> byIndex;
    for (const auto& e : _entries) {
        byIndex.emplace_back(e.index, e.name);
    }
    // The entries come in name order; sorting the pairs by their first member, the archive index,
    // restores the archive's order.
    std::sort(byIndex.begin(), byIndex.end());
    std::vector<std::string> out;
    for (auto& [index, name] : byIndex) {
        out.push_back(std::move(name));
    }
    return out;
}

const Container::Entry* Container::FindEntry(std::string_view entry) const {
    auto it = std::lower_bound(_entries.begin(), _entries.end(), entry,
                               [](const Entry& e, std::string_view n) { return e.name < n; });
    return it != _entries.end() && it->name == entry ? &*it : nullptr;
}

bool Container::HasEntry(std::string_view entry) const {
    return FindEntry(entry) != nullptr;
}

std::optional<std::string> Container::FindAsset(std::string_view name,
                                                const std::vector<std::string>& extensions) const {
    for (const auto& extension : extensions) {
        std::string exact = std::string(name) + extension;
        if (FindEntry(exact)) {
            return exact;
        }
    }
    // A plain name: the first entry (in name order) whose file is that name.
    if (name.find('/') == std::string_view::npos) {
        // Entry order comes before extension order here: with ".ogg" and ".wav" given, "A/Hit.wav"
        // is chosen over "B/Hit.ogg".
        for (const auto& e : _entries) {
            std::string_view file = FileName(e.name);
            for (const auto& extension : extensions) {
                // The size test makes the name and the extension cover the whole file name without
                // overlap: "Anna" with ".json" needs exactly 9 characters. The scene test keeps
                // "Intro.scene" with ".json" from matching a stage scene.
                if (file.size() == name.size() + extension.size() && file.starts_with(name) &&
                    EndsWith(file, extension) && !EndsWith(e.name, kSceneSuffix)) {
                    return e.name;
                }
            }
        }
    }
    return std::nullopt;
}

bool Container::HasAsset(std::string_view name) const {
    // Extensions play no part here, so this can be true while FindAsset finds nothing for the
    // extensions it is given.
    return _lookup.find(name) != _lookup.end();
}

std::optional<std::string> Container::FindScene(std::string_view name) const {
    for (const auto& e : _entries) {
        std::string_view file = FileName(e.name);
        // The suffix test comes first because the subtraction would wrap around for a file name
        // shorter than the suffix.
        if (EndsWith(e.name, kSceneSuffix) &&
            file.substr(0, file.size() - kSceneSuffix.size()) == name) {
            return e.name;
        }
    }
    return std::nullopt;
}

std::optional<std::string> Container::Read(std::string_view entryName) const {
    const Entry* entry = FindEntry(entryName);
    if (!entry) {
        return std::nullopt;
    }
    std::lock_guard lock(_mutex);
    auto fail = [&](const std::string& what) {
        return std::runtime_error(_file.string() + ": the entry \"" + entry->name + "\" " + what);
    };
    zip_file_t* file = zip_fopen_index(_archive, entry->index, 0);
    if (!file) {
        throw fail(std::string("cannot be opened (") + zip_strerror(_archive) + ")");
    }
    // The size comes from the directory and was held to MaxEntryBytes at opening, which bounds
    // this allocation.
    std::string bytes(static_cast<std::size_t>(entry->size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        zip_int64_t n = zip_fread(file, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            // The error text belongs to the file handle, so it is copied before the handle is
            // closed. A read of 0 bytes here means the entry is shorter than the directory says.
            std::string why = n < 0 ? zip_file_strerror(file) : "ends early";
            zip_fclose(file);
            throw fail("is damaged (" + why + ")");
        }
        done += static_cast<std::size_t>(n);
    }
    // Reading on to the end lets libzip compare the checksum.
    char extra;
    // A sound entry gives 0 here. A 1 means more data than the stated size, and a negative value a
    // read error such as a checksum mismatch. An empty entry skips the loop above and is still
    // checked.
    zip_int64_t tail = zip_fread(file, &extra, 1);
    std::string why = tail < 0 ? zip_file_strerror(file) : std::string();
    int closed = zip_fclose(file);
    if (tail != 0 || closed != 0) {
        throw fail("is damaged (" + (why.empty() ? std::string("bad checksum or length") : why) +
                   ")");
    }
    return bytes;
}

}  // namespace Vesk::ResourceSystem
