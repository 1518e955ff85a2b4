#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "logic/GameState.h"
#include "scheme/StoryScheme.h"

namespace Stories::Logic {

// What the customization screen asks.
class IPlayerQuery {
public:
    virtual ~IPlayerQuery() = default;
    virtual bool IsNameValid(std::string_view name) const = 0;
    virtual Scheme::OrderedMap<Data::HairId, Settings::LookItemPtr> GetAllHairs(
        const Data::BodyColorId& bodyColorId) const = 0;
    virtual Scheme::OrderedMap<Data::HairColorId, Settings::LookItemPtr> GetAllHairColors(
        const Data::HairId& hairId) const = 0;
    virtual Scheme::OrderedMap<Data::EmotionCircleId, Settings::LookItemPtr> GetAllEmotionCircles()
        const = 0;
    virtual Scheme::OrderedMap<Data::EyesColorId, Settings::LookItemPtr> GetAllEyeColors()
        const = 0;
    virtual std::optional<Settings::LookSkin> GetLook(const Data::CharacterId& id) = 0;
};

// The player's name, the characters' looks (shared within a character group)
// and the look items recorded as bought, over the current story's player
// settings and characters.
class PlayerModule final : public IPlayerQuery {
public:
    // Throws std::out_of_range when the scheme has no story `storyId`.
    PlayerModule(StaticGameState& state, Settings::IGameSettings& settings,
                 const Data::StoryId& storyId);

    // Commands.
    void ChangeName(const std::string& name);
    void ClearName();
    void SetBodyColor(const Data::CharacterId& id, const Data::BodyColorId& bodyColorId);
    void SetHair(const Data::CharacterId& id, const Data::HairId& hairId);
    void SetHairColor(const Data::CharacterId& id, const Data::HairColorId& hairColorId);
    void SetEyesColor(const Data::CharacterId& id, const Data::EyesColorId& eyeColorId);
    void SetEmotionCircle(const Data::CharacterId& id,
                          const Data::EmotionCircleId& emotionCircleId);
    void SetFrame(const Data::CharacterId& id, const Data::FrameId& frameId);
    void ClearCharactersLocks();
    void RefreshStory(const Data::StoryId& storyId);

    // Queries.
    bool IsNameValid(std::string_view name) const override;
    int GetPlayerNameMinValideLength() const;
    int GetPlayerNameMaxValideLength() const;
    Scheme::OrderedMap<Data::BodyColorId, Settings::LookItemPtr> GetAllBodyColors() const;
    Scheme::OrderedMap<Data::HairId, Settings::LookItemPtr> GetAllHairs(
        const Data::BodyColorId& bodyColorId) const override;
    Scheme::OrderedMap<Data::HairColorId, Settings::LookItemPtr> GetAllHairColors(
        const Data::HairId& hairId) const override;
    Scheme::OrderedMap<Data::EyesColorId, Settings::LookItemPtr> GetAllEyeColors() const override;
    Scheme::OrderedMap<Data::EmotionCircleId, Settings::LookItemPtr> GetAllEmotionCircles()
        const override;
    Scheme::OrderedMap<Data::FrameId, Settings::LookItemPtr> GetAllFrames() const;
    Data::HairId GetDefaultBodyHair(const Data::BodyColorId& bodyColorId) const;
    // The bought items' list (the state's own list object); none when the state
    // has none yet.
    const std::shared_ptr<ItemList>& GetBoughtItems() const { return _boughtItems; }
    // The character's saved look. Throws std::out_of_range when none is saved.
    const Settings::LookState& GetLookState(const Data::CharacterId& id) const;
    // The skins the character wears: the saved look, with the group's default
    // look for the parts not chosen. None for a character without a group. Adds
    // an empty saved look for a character seen for the first time.
    std::optional<Settings::LookSkin> GetLook(const Data::CharacterId& id) override;
    void MakeSureCharacterLookExist(const Data::CharacterId& id);

    // The number of UTF-16 code units of a UTF-8 text: what the name limits count.
    static std::size_t TextLength(std::string_view text);

private:
    template <class Id>
    void SetPart(const Data::CharacterId& id, const Id& partId, bool checkId, bool recordBought);
    void RecordBought(const std::string& itemId);
    const Settings::CharacterData& Character(const Data::CharacterId& id) const;

    StaticGameState& _state;
    Settings::IGameSettings& _settings;
    Settings::StoryGameSettings* _storySettings;
    std::shared_ptr<ItemList> _boughtItems;
};

// The story's settings in the scheme; throws std::out_of_range naming the story.
Settings::StoryGameSettings& FindStorySettings(const Settings::IGameSettings& settings,
                                               const Data::StoryId& storyId);

}  // namespace Stories::Logic
