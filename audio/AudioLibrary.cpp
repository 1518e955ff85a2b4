/*
 * Turns the manifest text into a lookup table from audio id to element, and works out where a
 * localized clip lies for a given language. ReadManifest checks the text and reports problems at
 * their place in it, then the constructor fills the map, which Find reads. An id is the last
 * segment of a clip's path, so it must be unique across all types, not just within one. The path
 * checks keep every manifest path relative and free of parent folders.
 */
#include "audio/AudioLibrary.h"

#include <stdexcept>
#include <unordered_set>

#include "platform/core/JsonReader.h"

namespace Stories::Audio {

namespace {

// "music/calm/rain" gives "rain"; a path without a slash is returned whole.
std::string_view LastSegment(std::string_view path) {
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Why `path` cannot name a clip of the bundled data; empty when it can.
std::string PathProblem(std::string_view path) {
    if (path.empty()) {
        return "the path is empty";
    }
    if (path.size() > AudioLibrary::kMaxPathBytes) {
        return "the path is longer than " + std::to_string(AudioLibrary::kMaxPathBytes) + " bytes";
    }
    if (path.front() == '/') {
        return "the path must be relative to the data folder, not start with \"/\"";
    }
    if (path.find('\\') != std::string_view::npos) {
        return "the path must separate folders with \"/\", not \"\\\"";
    }
    if (path.find('\0') != std::string_view::npos) {
        return "the path holds a zero byte";
    }
    std::size_t start = 0;
    // The bound is inclusive so that a trailing slash is seen. For "music/" (6 bytes) the second
    // pass starts at 6 and finds an empty segment; a plain "rain" moves start to 5, past its size
    // of 4, and ends.
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        std::string_view segment = path.substr(start, end - start);
        if (segment.empty()) {
            return end == path.size() ? "the path ends in \"/\", so it names no clip"
                                      : "the path has an empty folder (\"//\")";
        }
        if (segment == "." || segment == "..") {
            return "the path must stay inside the data folder (no \".\" or \"..\" folders)";
        }
        // PathIn never replaces the last segment, so a path ending in the language folder would
        // have no clip name after it.
        if (end == path.size() && segment == AudioLibrary::kLanguageFolder) {
            return "the path ends in the language folder, so it names no clip";
        }
        start = end + 1;
    }
    return {};
}

// Written by hand for the error message, so a new audio type has to be added here as well.
std::string TypeNames() {
    return "None, Music, Sound, Effect, All";
}

// Accepts a name or a number. Fail and Wrong must not return, since no value follows them.
AudioPriority ReadPriority(const Engine::JsonCursor& at) {
    if (at->IsString()) {
        if (auto priority = AudioPriorityFromName(at.String())) {
            return *priority;
        }
        at.Fail("\"" + at.String() + "\" is no audio priority (High, Normal, Low)");
    }
    if (at->IsNumber()) {
        // The cast relies on the priorities having the values 1 to 3; the range check keeps out
        // any other number.
        return static_cast<AudioPriority>(at.IntegerIn(1, 3));
    }
    at.Wrong("an audio priority (High, Normal, Low or 1 to 3)");
}

AudioResource ReadResource(const Engine::JsonCursor& at) {
    AudioResource resource;
    // Unknown keys are refused, so a misspelt "priority" is reported instead of silently leaving
    // the default. When the key is absent, the default of AudioResource stays.
    at.ForEachMember(
        [&](const Engine::JsonCursor& member) {
            if (member.Key() == "path") {
                resource.path = member.String();
                if (auto problem = PathProblem(resource.path); !problem.empty()) {
                    member.Fail(problem);
                }
            } else if (member.Key() == "priority") {
                resource.priority = ReadPriority(member);
            } else {
                member.Fail("unknown key \"" + std::string(member.Key()) +
                            "\" (an audio resource has \"path\" and \"priority\")");
            }
        },
        {"path"});
    return resource;
}

}  // namespace

// The id is taken from _path because the parameter has been moved from by then; this needs _path
// to be declared before _id.
AudioElement::AudioElement(AudioType type, AudioPriority priority, std::string path)
    : _type(type), _priority(priority), _path(std::move(path)), _id(LastSegment(_path)) {}

bool AudioElement::IsLocalized() const {
    return _path.find(std::string(AudioLibrary::kLanguageFolder) + "/") != std::string::npos;
}

// Rebuilds the path segment by segment, replacing each whole segment equal to the language folder.
// With "en", a path of "voice", the language folder and "hello" becomes "voice/en/hello"; a path
// without that folder comes back unchanged.
std::string AudioElement::PathIn(std::string_view languageFolder) const {
    std::string out;
    std::string_view path = _path;
    std::string_view marker = AudioLibrary::kLanguageFolder;
    std::size_t start = 0;
    while (start < path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        std::string_view segment = path.substr(start, end - start);
        // The last segment is the clip's name and stays as written.
        out += (segment == marker && end < path.size()) ? languageFolder : segment;
        // Adds a slash only between segments, so the result does not end in one.
        if (end < path.size()) {
            out += '/';
        }
        start = end + 1;
    }
    return out;
}

AudioLibrary::AudioLibrary(const AudioManifest& manifest) {
    for (const auto& [type, resources] : manifest) {
        for (const auto& resource : resources) {
            AudioElement element(type, resource.priority, resource.path);
            // Copied before the element is moved, because the message below still needs the id
            // when the insertion is refused.
            AudioId id = element.Id();
            if (!_audios.emplace(id, std::move(element)).second) {
                throw std::invalid_argument("An item with the same key has already been added: " +
                                            id.Value());
            }
        }
    }
}

AudioManifest AudioLibrary::ReadManifest(std::string_view text, std::string_view source) {
    // The size and depth limits are handed to the parser, so they apply before any entry is looked
    // at.
    Engine::JsonLimits limits;
    limits.maxBytes = kMaxTextBytes;
    limits.maxDepth = 16;
    Engine::JsonDocument document = Engine::JsonDocument::Parse(text, std::string(source), limits);
    Engine::JsonCursor root(document.root, document.Source());

    AudioManifest manifest;
    // The count and the id set live outside the loop over types, so the limit and the uniqueness
    // rule cover the whole manifest.
    std::size_t count = 0;
    std::unordered_set<std::string> ids;
    root.ForEachMember([&](const Engine::JsonCursor& member) {
        auto type = AudioTypeFromName(member.Key());
        if (!type) {
            member.Fail("\"" + std::string(member.Key()) + "\" is no audio type (" + TypeNames() +
                        ")");
        }
        std::vector<AudioResource> resources;
        member.ForEachItem([&](const Engine::JsonCursor& item) {
            // Counted before reading: exactly kMaxElements entries pass and the next one fails.
            if (++count > kMaxElements) {
                item.Fail("more than " + std::to_string(kMaxElements) + " audio resources");
            }
            AudioResource resource = ReadResource(item);
            std::string id(LastSegment(resource.path));
            // The constructor refuses duplicates too, but here the error can point at the entry.
            // "day/rain" under Music and "night/rain" under Sound clash, both having the id
            // "rain".
            if (!ids.insert(id).second) {
                item.Fail("a second clip with the id \"" + id +
                          "\" (ids are the last part of the path and must be unique)");
            }
            resources.push_back(std::move(resource));
        });
        manifest.emplace_back(*type, std::move(resources));
    });
    return manifest;
}

AudioLibrary AudioLibrary::FromJson(std::string_view text, std::string_view source) {
    return AudioLibrary(ReadManifest(text, source));
}

// The pointer leads into the map, so it must not be kept beyond the library's life or its
// replacement.
const AudioElement* AudioLibrary::Find(const AudioId& id) const {
    auto found = _audios.find(id);
    return found == _audios.end() ? nullptr : &found->second;
}

}  // namespace Stories::Audio
