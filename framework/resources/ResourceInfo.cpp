/*
 * Turns the text of a manifest into a list of resource entries and refuses an entry whose paths or
 * address do not suit its storage kind. ReadManifest parses under size and depth limits, reads the
 * members of each item, and checks the paths once the whole item is known. Faults are reported
 * through the JSON cursor at the value or item concerned.
 */
#include "framework/resources/ResourceInfo.h"

#include <set>

#include "platform/core/Http.h"
#include "platform/core/JsonReader.h"

namespace Vesk::ResourceSystem {

namespace {
// A name's position in this list is cast to and from the enum, so the order must follow the enum's
// values. ToString hands out data() as a C string, which works because the names are literals
// ending in NUL.
const std::vector<std::string_view> kStorageNames = {"Local", "Bundle", "EmbedBundle"};

std::string ReadText(const Engine::JsonCursor& at) {
    const std::string& text = at.String();
    if (text.size() > ManifestLimits::MaxTextBytes) {
        at.Fail("a text longer than " + std::to_string(ManifestLimits::MaxTextBytes) + " bytes");
    }
    if (text.find('\0') != std::string::npos) {
        at.Fail("a text with a NUL character");
    }
    return text;
}
}  // namespace

const char* ToString(ResourceStorageType storage) {
    auto index = static_cast<std::size_t>(storage);
    return index < kStorageNames.size() ? kStorageNames[index].data() : "Unknown";
}

std::optional<ResourceStorageType> StorageFromName(std::string_view name) {
    for (std::size_t i = 0; i < kStorageNames.size(); ++i) {
        if (kStorageNames[i] == name) {
            return static_cast<ResourceStorageType>(i);
        }
    }
    return std::nullopt;
}

bool IsContainedPath(std::string_view path, bool allowEmpty) {
    if (path.empty()) {
        return allowEmpty;
    }
    if (path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos || path.find(':') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        // Only a part that is exactly ".." is refused, so "a/../b" fails even though it would
        // resolve inside, while "..a/b", "./a" and "a//b" pass.
        if (path.substr(start, end - start) == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

std::vector<ResourceInfo> ReadManifest(std::string_view text, const std::string& origin) {
    Engine::JsonLimits limits;
    limits.maxBytes = ManifestLimits::MaxBytes;
    limits.maxDepth = 8;
    Engine::JsonDocument document = Engine::JsonDocument::Parse(text, origin, limits);
    Engine::JsonCursor root(document.root, document.Source());
    if (root->IsArray() && root->Size() > ManifestLimits::MaxEntries) {
        root.Fail("more than " + std::to_string(ManifestLimits::MaxEntries) + " entries");
    }
    std::vector<ResourceInfo> entries;
    // Shared by the whole manifest, so a resource name must be unique across storages and not just
    // within one. The set holds copies, which stay valid when the entry is moved into the list.
    std::set<std::string, std::less<>> names;
    root.ForEachItem([&](const Engine::JsonCursor& item) {
        ResourceInfo info;
        item.ForEachMember(
            [&](const Engine::JsonCursor& member) {
                std::string_view key = member.Key();
                if (key == "Storage") {
                    info.Storage =
                        static_cast<ResourceStorageType>(member.EnumIndex(kStorageNames));
                } else if (key == "ContainerPath") {
                    info.ContainerPath = ReadText(member);
                } else if (key == "ResourceName") {
                    info.ResourceName = ReadText(member);
                    if (info.ResourceName.empty()) {
                        member.Fail("an empty resource name");
                    }
                    if (!names.insert(info.ResourceName).second) {
                        member.Fail("the resource name \"" + info.ResourceName +
                                    "\" is given twice");
                    }
                } else if (key == "KeepContainer") {
                    info.KeepContainer = member.Bool();
                }
                // Other keys are notes of the author's and are left alone.
            },
            {"Storage", "ResourceName"});
        // Blames the container path when the item has one, and otherwise the item itself.
        auto failAt = [&](std::string reason) {
            if (const auto* value = item.Find("ContainerPath")) {
                item.Member("ContainerPath", *value).Fail(std::move(reason));
            }
            item.Fail(std::move(reason));
        };
        // What the container path may be depends on the storage, and the two members may come in
        // either order, so this check waits until the item's members have been read.
        switch (info.Storage) {
            case ResourceStorageType::Local:
                // The container path may be empty here, and the resource name is held to the path
                // rules as well, unlike in the other two cases.
                if (!IsContainedPath(info.ContainerPath, true) ||
                    !IsContainedPath(info.ResourceName)) {
                    failAt("the path leaves the bundled data");
                }
                break;
            case ResourceStorageType::EmbedBundle:
                if (!IsContainedPath(info.ContainerPath)) {
                    failAt("the container path leaves the bundled data (or is empty)");
                }
                break;
            case ResourceStorageType::Bundle:
                if (!Engine::Http::IsWebAddress(info.ContainerPath)) {
                    failAt("a container address must be an http or https address");
                }
                break;
        }
        entries.push_back(std::move(info));
    });
    return entries;
}

}  // namespace Vesk::ResourceSystem
