/*
 * Passes questions about the game on to the module that can answer them: Player, Stories, Funds or
 * Characters, reached through the shared LogicModules. Nothing is cached here, so an answer is as
 * current as the module it comes from, and an exception thrown by a module goes straight to the
 * caller.
 */
#include "logic/Query.h"

#include "platform/core/Log.h"

namespace Stories::Logic {

bool Query::IsNameValid(std::string_view name) const {
    return _modules.Player.IsNameValid(name);
}
// The limit counts UTF-16 code units, not bytes: "é" takes two bytes in UTF-8 but counts as one,
// and an emoji of four bytes counts as two.
int Query::GetPlayerNameMaxValideLength() const {
    return _modules.Player.GetPlayerNameMaxValideLength();
}
int Query::GetPlayerNameMinValideLength() const {
    return _modules.Player.GetPlayerNameMinValideLength();
}
Scheme::OrderedMap<Data::BodyColorId, Settings::LookItemPtr> Query::GetAllBodyColors() const {
    return _modules.Player.GetAllBodyColors();
}
Scheme::OrderedMap<Data::HairId, Settings::LookItemPtr> Query::GetAllHairs(
    const Data::BodyColorId& bodyColorId) const {
    return _modules.Player.GetAllHairs(bodyColorId);
}
Scheme::OrderedMap<Data::HairColorId, Settings::LookItemPtr> Query::GetAllHairColors(
    const Data::HairId& hairId) const {
    return _modules.Player.GetAllHairColors(hairId);
}
Scheme::OrderedMap<Data::EyesColorId, Settings::LookItemPtr> Query::GetAllEyeColors() const {
    return _modules.Player.GetAllEyeColors();
}
Scheme::OrderedMap<Data::EmotionCircleId, Settings::LookItemPtr> Query::GetAllEmotionCircles()
    const {
    return _modules.Player.GetAllEmotionCircles();
}
Scheme::OrderedMap<Data::FrameId, Settings::LookItemPtr> Query::GetAllFrames() const {
    return _modules.Player.GetAllFrames();
}
Data::HairId Query::GetDefaultBodyHair(const Data::BodyColorId& bodyColorId) const {
    return _modules.Player.GetDefaultBodyHair(bodyColorId);
}
// Hands out the shared_ptr held by PlayerModule itself, without adding an owner. It is null while
// the state has no list, so test it before use, and copy it to keep the list alive.
const std::shared_ptr<ItemList>& Query::GetBoughtItems() const {
    return _modules.Player.GetBoughtItems();
}
// Can change the state: for a character seen for the first time the player module adds an empty
// saved look. That is why neither this method nor the interface's is const.
std::optional<Settings::LookSkin> Query::GetLook(const Data::CharacterId& id) {
    return _modules.Player.GetLook(id);
}
// Adds nothing, unlike GetLook: with no saved look for the character, std::out_of_range reaches
// the caller.
const Settings::LookState& Query::GetLookState(const Data::CharacterId& id) const {
    return _modules.Player.GetLookState(id);
}

bool Query::IsStoryFinished(const Data::StoryId&) const {
    Engine::Log::Error("NOT IMPLEMENTED YET!!!");
    return true;
}
const Data::StoryId& Query::GetCurrentStory() const {
    return _modules.Stories.GetCurrentStory();
}
bool Query::IsBountyTaken() const {
    return _modules.Stories.IsBountyTaken();
}
bool Query::IsItLastScreen() const {
    return _modules.Stories.IsItLastScreeen();
}
Settings::ResumePoint Query::GetSavedNode(const Data::StoryId& story) {
    return _modules.Stories.GetSavedNode(story);
}
Settings::ResumePoint Query::GetNode(const Data::StoryId& story, const std::string& nodeId) {
    return _modules.Stories.GetNode(story, nodeId);
}
const Settings::GameNode& Query::GetStartNode(const Data::StoryId& story) {
    return _modules.Stories.GetStartNode(story);
}
const Settings::ISceneData* Query::GetSceneData(const Data::SceneId& id) const {
    return _modules.Stories.GetSceneData(id);
}
const Settings::StoryMap& Query::GetAllStories() const {
    return _modules.Stories.GetAllStories();
}

bool Query::IsFundsEnough(const CostData& costData) const {
    return _modules.Funds.IsFundsEnough(costData);
}
// Returns a reference, so GetResource has to return one as well; a shared_ptr returned by value
// there would be destroyed before the caller could use it.
const std::shared_ptr<ResourceMap>& Query::GetResources() const {
    return _modules.Funds.GetResource();
}

const Settings::CharacterData* Query::GetCharacterData(const Data::CharacterId& id) const {
    return _modules.Characters.GetCharacterData(id);
}

}  // namespace Stories::Logic
