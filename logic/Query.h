/*
 * Gives callers one object to ask about the player, the stories, the funds and the characters. It
 * implements three query interfaces, so code that needs only one group of answers can depend on
 * that interface alone. Its only data is a reference to the modules, which do the work and hold
 * what is asked about.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "logic/Logic.h"

namespace Stories::Logic {

// Read-only answers about the player's progress and the current story; each
// forwards to one module.
class Query final : public IPlayerQuery, public IStoriesQuery, public ICharactersQuery {
public:
    // Only binds the reference and calls no module. The modules must outlive this object.
    explicit Query(LogicModules& modules) : _modules(modules) {}

    // Player.
    bool IsNameValid(std::string_view name) const override;
    int GetPlayerNameMaxValideLength() const;
    int GetPlayerNameMinValideLength() const;
    // Not part of IPlayerQuery, so code holding only that interface cannot ask this; the methods
    // here without override need the Query type itself.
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
    const std::shared_ptr<ItemList>& GetBoughtItems() const;
    // Not const, like GetSavedNode, GetNode and GetStartNode below, so none of them can be called
    // through a const Query.
    std::optional<Settings::LookSkin> GetLook(const Data::CharacterId& id) override;
    const Settings::LookState& GetLookState(const Data::CharacterId& id) const;

    // Stories.
    // Always true in this version; logs "NOT IMPLEMENTED YET!!!" as an error.
    bool IsStoryFinished(const Data::StoryId& story) const;
    const Data::StoryId& GetCurrentStory() const override;
    bool IsBountyTaken() const;
    bool IsItLastScreen() const;
    Settings::ResumePoint GetSavedNode(const Data::StoryId& story) override;
    Settings::ResumePoint GetNode(const Data::StoryId& story, const std::string& nodeId) override;
    const Settings::GameNode& GetStartNode(const Data::StoryId& story) override;
    const Settings::ISceneData* GetSceneData(const Data::SceneId& id) const;
    const Settings::StoryMap& GetAllStories() const;

    // Funds.
    bool IsFundsEnough(const CostData& costData) const;
    const std::shared_ptr<ResourceMap>& GetResources() const;

    // Characters.
    const Settings::CharacterData* GetCharacterData(const Data::CharacterId& id) const override;

private:
    // Const methods do not make the modules const, because constness stops at a reference. The
    // compiler will therefore not object if a const method here calls something that changes a
    // module.
    LogicModules& _modules;
};

}  // namespace Stories::Logic
