/*
 * Loads story documents and answers lookups in the result. Text held by a creator, text in a view
 * and a file each get their own kind of buffer, then go through SchemeReader::Read. A story's
 * graph is bound by its first GetEntry call; until that succeeds FindNode gives null, though
 * NodeCount already works.
 */
#include "scheme/StoryScheme.h"

#include <utility>

#include "scheme/SchemeError.h"
#include "scheme/SchemeReader.h"
#include "scheme/StoryBinder.h"

namespace Stories::Logic::Settings {

const GameNode& Story::GetEntry() {
    if (!_entryNode) {
        Scheme::StoryBinder::Bind(*this);
    }
    return *_entryNode;
}

const GameNode* Story::FindNode(std::string_view id) const {
    return _entryNode ? _nodesById.Find(id) : nullptr;
}

std::size_t Story::NodeCount() const {
    std::size_t count = 0;
    // Counts the scenes' own lists, not the id index, so it needs no binding: scenes of 200 and
    // 150 nodes give 350.
    for (const auto& [key, scene] : _scenes) {
        count += scene.Nodes().size();
    }
    return count;
}

StoryGameSettings* GameSettings::FindStory(const StoryId& id) const {
    const auto* story = _bookData.Find(id);
    return story ? story->get() : nullptr;
}

GameSettingsCreator::GameSettingsCreator(std::string settings, std::string sourceName)
    : _settings(std::move(settings)), _sourceName(std::move(sourceName)) {}

std::unique_ptr<GameSettings> GameSettingsCreator::Create(const ReadOptions& options) {
    std::size_t size = _settings.size();
    // Growing the buffer may move the text, so data() and capacity() are read only afterwards. The
    // length passed on stays `size`; the padding shows in the capacity alone.
    _settings.reserve(size + simdjson::SIMDJSON_PADDING);
    return Scheme::SchemeReader::Read(
        simdjson::padded_string_view(_settings.data(), size, _settings.capacity()), _sourceName,
        options);
}

std::unique_ptr<GameSettings> LoadGameSettings(const std::filesystem::path& file,
                                               const ReadOptions& options) {
    // Its pages are handed back as the scenes are read, lowering the peak.
    auto document =
        Scheme::StoryDocumentFile::Open(file.string(), Scheme::SchemeReader::kMaxDocumentBytes + 1);
    if (!document) {
        Scheme::SchemeError error("the story document cannot be read");
        error.SetSource(file.string());
        throw error;
    }
    return Scheme::SchemeReader::Read(*document, file.string(), options);
}

std::unique_ptr<GameSettings> ParseGameSettings(std::string_view text,
                                                const std::string& sourceName,
                                                const ReadOptions& options) {
    // This copy is gone on return, so nothing in the settings may point into it.
    simdjson::padded_string padded(text);
    return Scheme::SchemeReader::Read(padded, sourceName, options);
}

}  // namespace Stories::Logic::Settings
