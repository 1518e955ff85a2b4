/*
 * Changes and reads the player's name and the characters' looks, with the settings of one story at
 * a time, held in _storySettings. The look setters meet in SetPart, which writes a part id into
 * the saved look of each character of a group. GetLook goes the other way: it takes the saved ids,
 * fills the gaps from the group's default look and merges the skins of six items. Saved looks are
 * made on demand, even by GetLook, so asking for a look can change the saved state.
 */
#include "logic/PlayerModule.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/Log.h"

namespace Stories::Logic {

using Settings::LookItemPtr;
using Settings::LookState;

// A missing entry and an entry holding a null pointer fail alike. PlayerModule keeps the address
// of the result, so the story's settings object must live as long as the module uses it.
Settings::StoryGameSettings& FindStorySettings(const Settings::IGameSettings& settings,
                                               const Data::StoryId& storyId) {
    const auto* story = settings.StoriesData().Find(storyId);
    if (!story || !*story) {
        throw std::out_of_range("The story scheme has no story " + storyId.Value());
    }
    return **story;
}

namespace {

// The reference points into `items`. When the map is a temporary, the result has to be used or
// copied within the same full expression, as GetLook does.
template <class Id>
const LookItemPtr& Item(const Scheme::OrderedMap<Id, LookItemPtr>& items, const Id& id,
                        std::string_view part) {
    const auto* item = items.Find(id);
    if (!item || !*item) {
        throw std::out_of_range("No " + std::string(part) + " item " + id.Value() +
                                " in the story's look settings");
    }
    return *item;
}

// Throws only for a missing key; an empty list is returned as it is, and FirstOf is what refuses
// it. The reference points into `refs`, which must outlive its use.
template <class K, class V>
const V& Ref(const Scheme::OrderedMap<K, V>& refs, const K& key, std::string_view what) {
    const auto* list = refs.Find(key);
    if (!list) {
        throw std::out_of_range("No " + std::string(what) + " for " + key.Value());
    }
    return *list;
}

template <class T>
const T& FirstOf(const std::vector<T>& list, std::string_view what, const std::string& owner) {
    if (list.empty()) {
        throw std::out_of_range("The " + std::string(what) + " of " + owner + " is empty");
    }
    return list.front();
}

}  // namespace

// _boughtItems points at the state's own list object, so an item that RecordBought adds appears in
// the state as well. The pointer is taken once, here, so the saved state has to be filled before
// the module is built.
PlayerModule::PlayerModule(StaticGameState& state, Settings::IGameSettings& settings,
                           const Data::StoryId& storyId)
    : _state(state),
      _settings(settings),
      _storySettings(&FindStorySettings(settings, storyId)),
      _boughtItems(state.BoughtItems()) {}

void PlayerModule::ChangeName(const std::string& name) {
    // A refused name leaves the saved one as it was.
    if (!IsNameValid(name)) {
        throw std::invalid_argument("Name length of " + name + " is out of bounds!");
    }
    _state.SetName(name);
}

void PlayerModule::ClearName() {
    _state.SetName(std::nullopt);
}

const Settings::CharacterData& PlayerModule::Character(const Data::CharacterId& id) const {
    const auto* character = _storySettings->Characters().Characters().Find(id);
    if (!character) {
        throw std::out_of_range("No character " + id.Value() + " in the story");
    }
    return *character;
}

// Leaves an existing look alone. After this call the look for `id` can be found, and SetPart and
// GetLook rely on that when they dereference the result of Find without a check.
void PlayerModule::MakeSureCharacterLookExist(const Data::CharacterId& id) {
    if (!_state.Looks()) {
        _state.SetLooks(std::make_shared<LookMap>());
    }
    if (!_state.Looks()->Contains(id.Value())) {
        _state.Looks()->Insert(id.Value(), LookState());
    }
}

void PlayerModule::RecordBought(const std::string& itemId) {
    if (!_boughtItems) {
        // A state read with "boughtItems": null has no list: the new one becomes
        // the state's list too, so that the item is saved.
        _boughtItems = std::make_shared<ItemList>();
        _state.SetBoughtItems(_boughtItems);
        _boughtItems->push_back(itemId);
        return;
    }
    // SetPart comes here once for each character of the group. Without this search, a frame set
    // for a group of three would be listed three times.
    const auto& saved = _state.BoughtItems();
    if (!saved || std::find(saved->begin(), saved->end(), itemId) == saved->end()) {
        _boughtItems->push_back(itemId);
    }
}

// Gives the part to all characters of the story whose group equals that of `id`, itself included.
// An unknown character throws before any look is touched. `partId` is stored without being looked
// up in the settings; GetLook is where a part without an item throws.
template <class Id>
void PlayerModule::SetPart(const Data::CharacterId& id, const Id& partId, bool checkId,
                           bool recordBought) {
    if (checkId && id.IsUndefined()) {
        throw std::invalid_argument("Character Id is not defined");
    }
    const auto& group = Character(id).Group();
    for (const auto& [otherId, other] : _storySettings->Characters().Characters()) {
        if (other.Group() != group) {
            continue;
        }
        MakeSureCharacterLookExist(otherId);
        // Find cannot answer null here, since the look was made just above. The look is replaced
        // inside the same map object, so observers of Looks are not notified by this.
        LookState* look = _state.Looks()->Find(otherId.Value());
        *look = look->Copy(partId);
        if (recordBought) {
            RecordBought(partId.Value());
        }
    }
}

// This setter and those for hair, hair color and eyes refuse an undefined character id and leave
// the list of bought items alone.
void PlayerModule::SetBodyColor(const Data::CharacterId& id, const Data::BodyColorId& bodyColorId) {
    SetPart(id, bodyColorId, true, false);
}
void PlayerModule::SetHair(const Data::CharacterId& id, const Data::HairId& hairId) {
    SetPart(id, hairId, true, false);
}
void PlayerModule::SetHairColor(const Data::CharacterId& id, const Data::HairColorId& hairColorId) {
    SetPart(id, hairColorId, true, false);
}
void PlayerModule::SetEyesColor(const Data::CharacterId& id, const Data::EyesColorId& eyeColorId) {
    SetPart(id, eyeColorId, true, false);
}
// The circle and the frame are recorded as bought. SetPart's check for an undefined id is off for
// them, so an id the story does not have is refused by Character with std::out_of_range instead.
void PlayerModule::SetEmotionCircle(const Data::CharacterId& id,
                                    const Data::EmotionCircleId& emotionCircleId) {
    SetPart(id, emotionCircleId, false, true);
}
void PlayerModule::SetFrame(const Data::CharacterId& id, const Data::FrameId& frameId) {
    SetPart(id, frameId, false, true);
}

void PlayerModule::ClearCharactersLocks() {
    const auto& looks = _state.Looks();
    // Unlike the setters, this does not make a missing map; through Logic::Execute the exception
    // becomes a failed command.
    if (!looks) {
        throw std::logic_error("No looks to clear: the looks map has not been made yet");
    }
    // Covers the characters of the current story only: looks saved under other ids stay, and so do
    // the bought items.
    for (const auto& [id, character] : _storySettings->Characters().Characters()) {
        if (auto* look = looks->Find(id.Value())) {
            *look = LookState();
        } else {
            looks->Insert(id.Value(), LookState());
        }
    }
}

void PlayerModule::RefreshStory(const Data::StoryId& storyId) {
    // The lookup throws before the assignment, so after an unknown id the module still works with
    // the old story.
    _storySettings = &FindStorySettings(_settings, storyId);
}

// Counts UTF-8 text in UTF-16 units. The letter a, an e with an acute accent and the emoji U+1F600
// take 1 + 2 + 4 = 7 bytes and count as 1 + 1 + 2 = 4.
std::size_t PlayerModule::TextLength(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells how long the sequence claims to be. Continuation bytes, 0x80 to
        // 0xBF, fall through to the last case and stand for themselves.
        std::size_t length = lead < 0x80    ? 1
                             : lead >= 0xF0 ? 4
                             : lead >= 0xE0 ? 3
                             : lead >= 0xC0 ? 2
                                            : 1;
        // A sequence is whole when it ends within the text and each byte after the lead has the
        // form 10xxxxxx. The length test comes first, so the loop cannot read past the end. The
        // bytes E2 82 claim three but are two: E2 counts alone, then 82, which makes two units.
        bool whole = i + length <= text.size();
        for (std::size_t k = 1; whole && k < length; ++k) {
            whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        }
        if (!whole) {
            length = 1;  // a stray byte counts as one unit
        }
        units += length == 4 ? 2 : 1;  // beyond the basic plane: a surrogate pair
        i += length;
    }
    return units;
}

bool PlayerModule::IsNameValid(std::string_view name) const {
    // Signed on purpose: comparing a std::size_t with an int limit would turn a negative limit
    // into a huge number.
    auto length = static_cast<long long>(TextLength(name));
    // Both limits are inclusive: with 2 and 12, lengths 2 and 12 pass and 13 does not.
    return length >= GetPlayerNameMinValideLength() && length <= GetPlayerNameMaxValideLength();
}

int PlayerModule::GetPlayerNameMinValideLength() const {
    return _storySettings->Player().Name().NameLengthMin();
}
int PlayerModule::GetPlayerNameMaxValideLength() const {
    return _storySettings->Player().Name().NameLengthMax();
}

Scheme::OrderedMap<Data::BodyColorId, LookItemPtr> PlayerModule::GetAllBodyColors() const {
    return _storySettings->Player().Look().BodyColors();
}
Scheme::OrderedMap<Data::EyesColorId, LookItemPtr> PlayerModule::GetAllEyeColors() const {
    return _storySettings->Player().Look().EyeColors();
}
Scheme::OrderedMap<Data::EmotionCircleId, LookItemPtr> PlayerModule::GetAllEmotionCircles() const {
    return _storySettings->Player().Look().EmotionCircle();
}
Scheme::OrderedMap<Data::FrameId, LookItemPtr> PlayerModule::GetAllFrames() const {
    return _storySettings->Player().Look().Frame();
}

// The body color selects a list of hair ids, and each id is then looked up among the hairs. A body
// color without a list, or a listed hair without an item, throws std::out_of_range.
Scheme::OrderedMap<Data::HairId, LookItemPtr> PlayerModule::GetAllHairs(
    const Data::BodyColorId& bodyColorId) const {
    const auto& look = _storySettings->Player().Look();
    // The maps are held in locals because Ref and Item return references into them, which must
    // stay valid for the whole loop.
    auto refs = look.HairRefs();
    auto hairs = look.Hairs();
    Scheme::OrderedMap<Data::HairId, LookItemPtr> result;
    for (const auto& hair : Ref(refs, bodyColorId, "hairs")) {
        result.Insert(hair, Item(hairs, hair, "hair"));
    }
    return result;
}

// The same two steps as GetAllHairs, one level down: here the hair selects the colors.
Scheme::OrderedMap<Data::HairColorId, LookItemPtr> PlayerModule::GetAllHairColors(
    const Data::HairId& hairId) const {
    const auto& look = _storySettings->Player().Look();
    auto refs = look.HairColorRefs();
    auto colors = look.HairColors();
    Scheme::OrderedMap<Data::HairColorId, LookItemPtr> result;
    for (const auto& color : Ref(refs, hairId, "hair colors")) {
        result.Insert(color, Item(colors, color, "hair color"));
    }
    return result;
}

Data::HairId PlayerModule::GetDefaultBodyHair(const Data::BodyColorId& bodyColorId) const {
    const auto& look = _storySettings->Player().Look();
    auto refs = look.HairRefs();
    const auto* list = refs.Find(bodyColorId);
    if (list && !list->empty()) {
        return list->front();
    }
    // Where GetAllHairs would throw for a body color without a list, this logs it and falls back
    // to the first of all hairs. Only settings with no hairs at all make it throw.
    Engine::Log::Error("Unhandled bodyColorId " + bodyColorId.Value());
    auto hairs = look.Hairs();
    if (hairs.Empty()) {
        throw std::out_of_range("The story's look settings have no hairs");
    }
    return hairs.First().first;
}

// Makes nothing, unlike GetLook: a character without a saved look throws. The reference is to the
// saved look itself, not to a copy.
const LookState& PlayerModule::GetLookState(const Data::CharacterId& id) const {
    const auto& looks = _state.Looks();
    const LookState* look = looks ? looks->Find(id.Value()) : nullptr;
    if (!look) {
        throw std::out_of_range("No saved look for character " + id.Value());
    }
    return *look;
}

namespace {

// The part's id from the saved look, or from the default when not chosen.
template <class Id>
const Id& Chosen(const Id& saved, const LookState* defaults, const Id& (LookState::*part)() const,
                 std::string_view name, const Data::CharacterId& character) {
    if (!saved.IsUndefined()) {
        return saved;
    }
    // The default matters only for a part that is not chosen, so a character with all six parts
    // saved needs no default look for its group.
    if (!defaults) {
        throw std::out_of_range("No default look for the group of character " + character.Value() +
                                ", whose " + std::string(name) + " is not chosen");
    }
    return (defaults->*part)();
}

}  // namespace

std::optional<Settings::LookSkin> PlayerModule::GetLook(const Data::CharacterId& id) {
    // The character is looked up first, so that asking about one the story does
    // not have leaves no look behind for it in the save file.
    const auto& group = Character(id).Group();
    MakeSureCharacterLookExist(id);
    LookState saved = *_state.Looks()->Find(id.Value());
    // Without a group there is no default look to search for, so the answer is none even when
    // parts are saved.
    if (!group) {
        return std::nullopt;
    }
    const auto& player = _storySettings->Player();
    const auto& look = player.Look();
    // A copy, since the default's hair and hair color are overwritten below and the story's
    // settings must not change.
    auto defaultLooks = player.DefaultLooks();
    LookState* defaults = defaultLooks.Find(*group);
    if (defaults) {
        // The default hair is the first one listed for the default body color, and the default
        // hair color the first one listed for that hair. With B1 -> [H2, H5] and H2 -> [C3], body
        // color B1 gives H2 and then C3. The hair must be set first, because the color is looked
        // up by it.
        auto hairRefs = look.HairRefs();
        defaults->SetHair(FirstOf(Ref(hairRefs, defaults->BodyColor(), "hairs"), "hairs",
                                  defaults->BodyColor().Value()));
        auto colorRefs = look.HairColorRefs();
        defaults->SetHairColor(FirstOf(Ref(colorRefs, defaults->Hair(), "hair colors"),
                                       "hair colors", defaults->Hair().Value()));
    }
    auto body = Chosen(saved.BodyColor(), defaults, &LookState::BodyColor, "body color", id);
    auto hair = Chosen(saved.Hair(), defaults, &LookState::Hair, "hair", id);
    auto hairColor = Chosen(saved.HairColor(), defaults, &LookState::HairColor, "hair color", id);
    auto eyes = Chosen(saved.EyeColor(), defaults, &LookState::EyeColor, "eye color", id);
    auto circle =
        Chosen(saved.EmotionCircle(), defaults, &LookState::EmotionCircle, "emotion circle", id);
    auto frame = Chosen(saved.Frame(), defaults, &LookState::Frame, "frame", id);

    Settings::LookSkin skin;
    // Each of the six ids needs an item in the current story's settings, or Item throws and no
    // skin is returned.
    skin.Merge(Item(look.BodyColors(), body, "body color")->Skin(),
               Item(look.Hairs(), hair, "hair")->Skin(),
               Item(look.HairColors(), hairColor, "hair color")->Skin(),
               Item(look.EyeColors(), eyes, "eye color")->Skin(),
               Item(look.EmotionCircle(), circle, "emotion circle")->Skin(),
               Item(look.Frame(), frame, "frame")->Skin());
    return skin;
}

}  // namespace Stories::Logic
