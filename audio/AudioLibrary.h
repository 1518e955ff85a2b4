#pragma once

// The audio library: every playable clip by its id, built from the audio
// manifest ("Audio/manifest", data/Audio/manifest.json):
//
//   {
//     "Music": [{"path": "Audio/Music/music_rain_1", "priority": "Normal"}],
//     "Sound": [{"path": "Audio/Sounds/sfx_click", "priority": "Low"},
//               {"path": "Audio/Voices/{language}/Tickets, please.", "priority": "High"}]
//   }
//
// Member names are audio type names (letter case ignored); each element names a
// clip by its resource path without extension and gives its priority (a name or
// its number; "Normal" when left out). A clip's id is the last segment of its
// path, so two clips whose paths end alike cannot both be in one manifest. A
// folder written "{language}" is the current language's folder ("En", "Ru"):
// voice lines keep one id in every language.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "audio/AudioTypes.h"
#include "scheme/Ids.h"

namespace Stories::Audio {

// One element of the manifest as written.
struct AudioResource {
    std::string path;
    AudioPriority priority = AudioPriority::Normal;
};

// The manifest as read: its members in file order, each with its elements.
using AudioManifest = std::vector<std::pair<AudioType, std::vector<AudioResource>>>;

// One playable clip. Immutable.
class AudioElement {
public:
    AudioElement(AudioType type, AudioPriority priority, std::string path);

    AudioType Type() const { return _type; }
    AudioPriority Priority() const { return _priority; }
    // The resource path as written (with "{language}" where it has one).
    const std::string& Path() const { return _path; }
    // The part of the path after its last "/" (the whole path when it has none).
    const AudioId& Id() const { return _id; }
    bool IsLocalized() const;
    // The path with the language folder put in.
    std::string PathIn(std::string_view languageFolder) const;

private:
    AudioType _type;
    AudioPriority _priority;
    std::string _path;
    AudioId _id;
};

class AudioLibrary {
public:
    // Limits no honest manifest reaches.
    static constexpr std::size_t kMaxTextBytes = std::size_t{4} << 20;
    static constexpr std::size_t kMaxElements = 100'000;
    static constexpr std::size_t kMaxPathBytes = 1024;
    static constexpr std::string_view kLanguageFolder = "{language}";

    AudioLibrary() = default;
    // Throws std::invalid_argument naming the id when two elements share one.
    explicit AudioLibrary(const AudioManifest& manifest);

    // Reads the manifest text and builds the library. A member name that is no
    // audio type, an element that is not {"path", "priority"}, a path that is
    // empty, absolute, leaves its folder ("..") or ends in "/", and two clips of
    // one id throw Engine::JsonError "source:line:col: reason (at /pointer)".
    static AudioLibrary FromJson(std::string_view text, std::string_view source);
    // The manifest alone, checked as FromJson checks it (ids included).
    static AudioManifest ReadManifest(std::string_view text, std::string_view source);

    const std::unordered_map<AudioId, AudioElement>& Audios() const { return _audios; }
    // The element of `id`, or null.
    const AudioElement* Find(const AudioId& id) const;
    std::size_t Size() const { return _audios.size(); }

private:
    std::unordered_map<AudioId, AudioElement> _audios;
};

}  // namespace Stories::Audio
