/*
 * Runs one visit to a screen where a character's look is changed part by part and previewed on the
 * stage. OnIniting reads the default skins, then Reset fills the list of the current mode and
 * picks its first entry as the initial id. A Set method records the entry and its price through
 * Select, keeps its id and previews it through ChangeLook. Accept then pays and hands the kept ids
 * to the logic's commands. _currentChoiceIndx ties the visit together: it is -1 while the visit is
 * open, and once Accept or StepBack has set it, neither changes it again.
 */
#include "ui/viewmodels/CustomizationScreenModel.h"

#include <algorithm>
#include <stdexcept>

#include "framework/common/PlayHooks.h"
#include "gameplay/entity/IGameScene.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "ui/viewmodels/MainScreenModel.h"

namespace Stories::UI::ViewModels {

using Logic::Settings::CustomizeMode;
using Logic::Settings::LookSkin;

// Accept passes this name to the play hooks with the stored item. A value outside the six modes
// gives an empty name here, where Reset and Accept throw.
std::string_view LookPartOf(CustomizeMode mode) {
    switch (mode) {
        case CustomizeMode::BodyColor:
            return "bodyColor";
        case CustomizeMode::HairStyle:
            return "hair";
        case CustomizeMode::HairColor:
            return "hairColor";
        case CustomizeMode::EyesColor:
            return "eyeColor";
        case CustomizeMode::EmotionCircle:
            return "emotionCircle";
        case CustomizeMode::Frame:
            return "frame";
    }
    return "";
}

namespace {

// Being noreturn, it can stand alone in a default branch: control never falls out of the switch
// behind it.
[[noreturn]] void Unhandled(CustomizeMode mode) {
    throw std::out_of_range("Unhandled mode: " + Logic::Settings::EnumText(mode));
}

template <class Id, class Make>
CustomizationList Entries(const Scheme::OrderedMap<Id, Logic::Settings::LookItemPtr>& items,
                          Make make) {
    // Entries keep the order of the map, so front() of the result is the first item of the
    // catalogue that is not null. Null items are skipped, so the list may be shorter than the
    // reserved size.
    CustomizationList list;
    list.reserve(items.Size());
    for (const auto& [id, item] : items) {
        if (item) {
            list.push_back(make(id, *item));
        }
    }
    return list;
}

// The skin of `id` among `items`; empty when it is not there.
template <class Id>
Logic::Data::SkinId SkinOf(const Scheme::OrderedMap<Id, Logic::Settings::LookItemPtr>& items,
                           const Id& id) {
    // Two checks are needed: Find gives null for a missing id, and an id that is present may still
    // hold a null item.
    const auto* item = items.Find(id);
    return item && *item ? Logic::Data::SkinId((*item)->Skin()) : Logic::Data::SkinId();
}

}  // namespace

void CustomizationScreenModel::OnIniting() {
    _currentChoiceIndx = -1;
    _costData.reset();
    _selected.reset();
    // The range check stands before the try on purpose: std::out_of_range is a std::exception, so
    // inside it the catch below would turn a bad mode into a screen without offers.
    if (static_cast<int>(_currentMode) < 0 ||
        static_cast<int>(_currentMode) > static_cast<int>(CustomizeMode::Frame)) {
        Unhandled(_currentMode);
    }
    try {
        auto& query = Environment->Logic().Query();
        // The default skins come first because Reset relies on them: WornBodyColor and WornHair
        // compare catalogue items with these values when the character has no stored choice.
        if (auto look = query.GetLook(_characterId)) {
            _bodyColorDefaultSkin = Logic::Data::SkinId(look->BodyColorSkin());
            _eyesColorDefaultSkin = Logic::Data::SkinId(look->EyesColorSkin());
            _hairsDefaultSkin = Logic::Data::SkinId(look->HairSkin());
            _hairColorDefaultSkin = Logic::Data::SkinId(look->HairColorSkin());
            _emotionCircleDefaultSkin = Logic::Data::SkinId(look->EmotionCircle());
            _frameDefaultSkin = Logic::Data::SkinId(look->Frame());
        } else {
            Engine::Log::Error("The character " + _characterId.ToString() +
                               " has no look to customize: it belongs to no character group");
        }
        // Found before Reset, which in the BodyColor mode changes the state of the main screen
        // through it.
        _mainScreenModel = FindMainScreenModel(*Environment);
        Reset(_currentMode);
    } catch (const std::exception& e) {
        // A story whose look the catalogue cannot build, or a screen shown without
        // the game's logic (a window drawn on its own): the screen offers nothing,
        // and its "Choose" lets the player go on.
        Engine::Log::Error("The customization screen of " + _characterId.ToString() +
                           " has no items to offer: " + e.what());
        // From here on ChangeLook does nothing, GetBoughtItems returns an empty list, and Accept
        // succeeds without paying or storing.
        _offerless = true;
    }
    // Published last, so that whoever reacts to the mode finds the lists and default skins already
    // filled.
    _mode.SetValue(_currentMode);
}

// Looks just at the list of the current mode. SetHair, for example, also fills _hairColors, but
// that does not count while the mode is HairStyle.
bool CustomizationScreenModel::HasItems() const {
    switch (_currentMode) {
        case CustomizeMode::BodyColor:
            return !_bodyColors.empty();
        case CustomizeMode::HairStyle:
            return !_hairs.empty();
        case CustomizeMode::HairColor:
            return !_hairColors.empty();
        case CustomizeMode::EyesColor:
            return !_eyesColors.empty();
        case CustomizeMode::EmotionCircle:
            return !_emotionCircles.empty();
        case CustomizeMode::Frame:
            return !_frames.empty();
    }
    return false;
}

// After an accepted frame this finds the placeholder handle already empty and does nothing,
// because Accept has put the avatar back itself.
void CustomizationScreenModel::OnClosing() {
    BackToNormalAvatar();
}

// Sets the initial ids but not _costData. With items on offer, Accept therefore keeps returning
// false until a Set method has selected an entry, even though an id is already in place.
void CustomizationScreenModel::Reset(CustomizeMode mode) {
    auto& query = Environment->Logic().Query();
    switch (mode) {
        case CustomizeMode::BodyColor: {
            _bodyColors = Entries(query.GetAllBodyColors(), CustomizationData::BodyColor);
            if (_mainScreenModel) {
                _mainScreenModel->ChangeState(MainScreenState::SceneStatic);
            }
            if (!_bodyColors.empty()) {
                _bodyColorId = Logic::Data::BodyColorId(_bodyColors.front().Id);
                // Hair depends on the body colour, so the first body's default hair and hair
                // colour are chosen and previewed along with it.
                SetDefaultHair(_bodyColors.front());
            }
            break;
        }
        case CustomizeMode::HairStyle:
        case CustomizeMode::EyesColor: {
            if (mode == CustomizeMode::EyesColor) {
                _eyesColors = Entries(query.GetAllEyeColors(), CustomizationData::EyesColor);
                // The stored eye colour stands until the player accepts another:
                // opening the screen (and stepping back from it) keeps it.
                if (!_eyesColors.empty()) {
                    _eyeColorId = Logic::Data::EyesColorId(_eyesColors.front().Id);
                }
                break;
            }
            // The hairs on offer are those of one body colour, so the worn body has to be known
            // before the catalogue is asked.
            _bodyColorId = WornBodyColor();
            auto hairs = query.GetAllHairs(_bodyColorId);
            _hairs.clear();
            for (const auto& [hairId, item] : hairs) {
                if (!item) {
                    continue;
                }
                auto colours = query.GetAllHairColors(hairId);
                // Each hair entry carries the first colour of that hair as its second id, or an
                // undefined one when the hair has no colours.
                const auto colour =
                    colours.Empty() ? Logic::Data::HairColorId() : colours.First().first;
                _hairs.push_back(CustomizationData::Hair(hairId, colour, *item));
            }
            // The catalogue comes by value: keep it while the item found in it is read.
            const auto bodies = query.GetAllBodyColors();
            const auto* body = bodies.Find(_bodyColorId);
            if (body && *body) {
                SetDefaultHair(CustomizationData::BodyColor(_bodyColorId, **body));
            } else if (!_bodyColorId.IsUndefined()) {
                Engine::Log::Error("The body colour " + _bodyColorId.ToString() + " of character " +
                                   _characterId.ToString() + " is not in the catalogue");
            }
            break;
        }
        case CustomizeMode::HairColor: {
            // The hair stays fixed in this mode, but its id is still needed: it selects the
            // colours to list, and Accept stores it together with the chosen colour.
            _hairId = WornHair();
            _hairColors.clear();
            for (const auto& [colourId, item] : query.GetAllHairColors(_hairId)) {
                if (item) {
                    _hairColors.push_back(CustomizationData::Hair(_hairId, colourId, *item));
                }
            }
            if (!_hairColors.empty()) {
                _hairColorId = Logic::Data::HairColorId(_hairColors.front().SubId);
            }
            break;
        }
        case CustomizeMode::EmotionCircle:
            _emotionCircles =
                Entries(query.GetAllEmotionCircles(), CustomizationData::EmotionCircle);
            if (!_emotionCircles.empty()) {
                _emothinCircleId = Logic::Data::EmotionCircleId(_emotionCircles.front().Id);
            }
            break;
        case CustomizeMode::Frame:
            _frames = Entries(query.GetAllFrames(), CustomizationData::Frame);
            if (!_frames.empty()) {
                _frameId = Logic::Data::FrameId(_frames.front().Id);
            }
            break;
        default:
            Unhandled(mode);
    }
}

// Prefers the stored choice, then the catalogue item whose skin equals the default skin read by
// OnIniting. When nothing matches, the undefined id is returned, so callers must be ready for it.
Logic::Data::BodyColorId CustomizationScreenModel::WornBodyColor() const {
    auto& query = Environment->Logic().Query();
    auto stored = query.GetLookState(_characterId).BodyColor();
    if (!stored.IsUndefined()) {
        return stored;
    }
    // Never chosen: the one the character wears by its group's default look.
    for (const auto& [id, item] : query.GetAllBodyColors()) {
        if (item && item->Skin() == _bodyColorDefaultSkin.Value()) {
            return id;
        }
    }
    return stored;
}

// Works like WornBodyColor, but searches just the hairs of the worn body and has one more
// fallback: when no hair has the default skin, the default hair of that body is taken.
Logic::Data::HairId CustomizationScreenModel::WornHair() const {
    auto& query = Environment->Logic().Query();
    auto stored = query.GetLookState(_characterId).Hair();
    if (!stored.IsUndefined()) {
        return stored;
    }
    const auto body = WornBodyColor();
    for (const auto& [id, item] : query.GetAllHairs(body)) {
        if (item && item->Skin() == _hairsDefaultSkin.Value()) {
            return id;
        }
    }
    return query.GetDefaultBodyHair(body);
}

// Moves the hair id, the hair colour id and both default skins to what belongs to the given body,
// then previews them. It leaves _selected and _costData alone, so the entry to be paid for stays
// the one the player picked.
void CustomizationScreenModel::SetDefaultHair(const CustomizationData& data) {
    auto& query = Environment->Logic().Query();
    const Logic::Data::BodyColorId body(data.Id);
    _hairId = query.GetDefaultBodyHair(body);
    _hairsDefaultSkin = SkinOf(query.GetAllHairs(body), _hairId);
    auto colours = query.GetAllHairColors(_hairId);
    if (!colours.Empty()) {
        _hairColorId = colours.First().first;
        _hairColorDefaultSkin = SkinOf(colours, _hairColorId);
    }
    const auto hair = _hairsDefaultSkin.Value();
    const auto colour = _hairColorDefaultSkin.Value();
    // The lambda refers to local variables, so it may be run only before this method returns.
    ChangeLook(
        [&](LookSkin skin) { return skin.CopyReplacingHair(hair).CopyReplacingHairColor(colour); });
}

// Each Set method goes through here first, which keeps _selected and _costData describing the same
// entry. freeWhenBought is set for emotion circles and frames, the parts that are not charged
// again once bought.
void CustomizationScreenModel::Select(const CustomizationData& data, bool freeWhenBought) {
    _selected = data;
    _costData = data.CostData;
    if (freeWhenBought && !_costData->Empty()) {
        const auto bought = GetBoughtItems();
        if (std::find(bought.begin(), bought.end(), data.Id) != bought.end()) {
            Logic::CostData free;
            // The resource is kept and just the amount becomes 0. A bought frame priced at 30 thus
            // gets a price of 0 in the same resource, which CanPaySelected accepts without asking
            // for the balance.
            free.Insert(_costData->First().first, 0);
            _costData = std::move(free);
        }
    }
}

void CustomizationScreenModel::SetBodyColor(const CustomizationData& data) {
    Select(data, false);
    _bodyColorId = Logic::Data::BodyColorId(data.Id);
    const auto skin = data.Skin.Value();
    ChangeLook([&](LookSkin look) { return look.CopyReplacingBody(skin); });
    // Comes after the body change, since the default hair is looked up for the new body and
    // replaces whatever hair was previewed before.
    SetDefaultHair(data);
}

void CustomizationScreenModel::SetHair(const CustomizationData& data) {
    Select(data, false);
    auto& query = Environment->Logic().Query();
    _hairId = Logic::Data::HairId(data.Id);
    // The colours belong to one hair, so the list is rebuilt for the new hair and its first colour
    // chosen. Accept stores hair and colour as a pair, and an id left from another hair would not
    // fit.
    _hairColors.clear();
    for (const auto& [colourId, item] : query.GetAllHairColors(_hairId)) {
        if (item) {
            _hairColors.push_back(CustomizationData::Hair(_hairId, colourId, *item));
        }
    }
    std::string colourSkin;
    if (!_hairColors.empty()) {
        _hairColorId = Logic::Data::HairColorId(_hairColors.front().SubId);
        colourSkin = _hairColors.front().Skin.Value();
        _hairColorDefaultSkin = _hairColors.front().Skin;
    }
    const auto hair = data.Skin.Value();
    ChangeLook([&](LookSkin look) {
        return look.CopyReplacingHair(hair).CopyReplacingHairColor(colourSkin);
    });
}

void CustomizationScreenModel::SetHairColor(const CustomizationData& data) {
    Select(data, false);
    // SubId is the colour here. The entries of _hairColors are built with the hair as Id and the
    // colour as SubId, so Id would name the hair again.
    _hairColorId = Logic::Data::HairColorId(data.SubId);
    const auto skin = data.Skin.Value();
    ChangeLook([&](LookSkin look) { return look.CopyReplacingHairColor(skin); });
}

void CustomizationScreenModel::SetEyesColor(const CustomizationData& data) {
    Select(data, false);
    _eyeColorId = Logic::Data::EyesColorId(data.Id);
    const auto skin = data.Skin.Value();
    ChangeLook([&](LookSkin look) { return look.CopyReplacingEyeColor(skin); });
}

void CustomizationScreenModel::SetEmotionCircle(const CustomizationData& data) {
    Select(data, true);
    _emothinCircleId = Logic::Data::EmotionCircleId(data.Id);
    const auto skin = data.Skin.Value();
    ChangeLook([&](LookSkin look) { return look.CopyReplacingEmotionCircle(skin); });
}

void CustomizationScreenModel::SetFrame(const CustomizationData& data) {
    Select(data, true);
    _frameId = Logic::Data::FrameId(data.Id);
    const auto skin = data.Skin.Value();
    ChangeLook([&](LookSkin look) { return look.CopyReplacingFrame(skin); });
}

// The starting look for ChangeLook when the stage character has no skin of its own. It is a
// default-constructed look when the query knows none.
LookSkin CustomizationScreenModel::CurrentLook() const {
    if (auto look = Environment->Logic().Query().GetLook(_characterId)) {
        return *look;
    }
    return {};
}

// Previews only and stores nothing. Without an environment, offers or a running scene it returns
// quietly, so the Set methods can still record a choice. Of the exceptions, just
// std::invalid_argument is absorbed; others reach the caller.
void CustomizationScreenModel::ChangeLook(const std::function<LookSkin(LookSkin)>& change) {
    if (!Environment) {
        return;
    }
    if (_offerless) {
        return;
    }
    auto& scene = Environment->SceneController();
    if (!scene.Data().Value()) {
        return;  // no scene plays (a screen shown on its own): nothing to preview on
    }
    try {
        scene.ChangeCharacter(_characterId, [&](const Logic::Settings::VariantCharacterPtr& v) {
            const LookSkin* worn = v ? v->Skin() : nullptr;
            // The change starts from the look worn on the stage, so parts previewed earlier stay
            // when another part is replaced.
            LookSkin look = change(worn ? *worn : CurrentLook());
            Logic::Settings::VariantCharacterPtr changed = v->CopyReplacingLook(std::move(look));
            return changed;
        });
    } catch (const std::invalid_argument& e) {
        // The node does not put the character on the stage: the screen still
        // chooses, the stage just shows no preview.
        Engine::Log::Warning(std::string("No preview of the look on the stage: ") + e.what());
    }
}

bool CustomizationScreenModel::CanPaySelected() const {
    if (!_costData || !Environment) {
        return false;
    }
    // An empty price or a first amount of 0 or less counts as free, and the balance is not asked.
    if (_costData->Empty() || _costData->First().second <= 0) {
        return true;
    }
    try {
        return Environment->Logic().Query().IsFundsEnough(*_costData);
    } catch (const std::exception&) {
        return false;  // a price in a resource the balance does not hold
    }
}

bool CustomizationScreenModel::Accept() {
    if (!Environment || _currentChoiceIndx != -1) {
        // One accept per visit: the node follows one link, so a second tap before
        // it moves on must neither store again nor pay again.
        return false;
    }
    // A price recorded by a Set method leads on to payment even if the list of the mode is empty.
    if (_offerless || (!HasItems() && !_costData)) {
        // Nothing to choose from: the story goes on, with the look as it was.
        _currentChoiceIndx = kAcceptChoice;
        return true;
    }
    if (!_costData || !CanPaySelected()) {
        return false;  // nothing selected, or too few crystals: the screen stays
    }
    auto& commands = Environment->Logic().Commands();
    // Set before the payment and the commands, so from this point a second Accept or a StepBack
    // has no effect, and Match(0) is true.
    _currentChoiceIndx = kAcceptChoice;
    const int cost = _costData->Empty() ? 0 : _costData->First().second;
    // An entry with amount 0, as Select makes for bought items, still goes to SpendFunds; only an
    // empty price skips it.
    if (!_costData->Empty()) {
        commands.SpendFunds(*_costData);
    }
    std::string item;
    switch (_currentMode) {
        case CustomizeMode::BodyColor:
            commands.SetBodyColor(_characterId, _bodyColorId);
            // Reset moved the main screen to SceneStatic for this mode; accepting moves it on to
            // Customization.
            if (_mainScreenModel) {
                _mainScreenModel->ChangeState(MainScreenState::Customization);
            }
            item = _bodyColorId.Value();
            break;
        case CustomizeMode::HairStyle:
        case CustomizeMode::HairColor:
            // Both hair modes store the pair, since choosing a hair also chooses a colour. The
            // reported item is just the part that the mode is about.
            commands.SetHair(_characterId, _hairId);
            commands.SetHairColor(_characterId, _hairColorId);
            item =
                _currentMode == CustomizeMode::HairStyle ? _hairId.Value() : _hairColorId.Value();
            break;
        case CustomizeMode::EyesColor:
            commands.SetEyesColor(_characterId, _eyeColorId);
            item = _eyeColorId.Value();
            break;
        case CustomizeMode::EmotionCircle:
            commands.SetEmotionCircle(_characterId, _emothinCircleId);
            item = _emothinCircleId.Value();
            break;
        case CustomizeMode::Frame:
            commands.SetFrame(_characterId, _frameId);
            item = _frameId.Value();
            BackToNormalAvatar();
            break;
        default:
            Unhandled(_currentMode);
    }
    // Reported after the commands, so an exception from one of them leaves the choice unreported.
    // For a price of 30 the reported cost is 30, for a bought or free item 0.
    Play::Hooks::Get().Look(_characterId.Value(), std::string(LookPartOf(_currentMode)), item,
                            cost);
    return true;
}

void CustomizationScreenModel::StepBack() {
    if (_currentChoiceIndx != -1) {
        return;  // accepted already: the accept link is the one taken
    }
    // Match(1) is now true, and a later Accept returns false because the index is no longer -1.
    _currentChoiceIndx = kBackChoice;
}

float CustomizationScreenModel::SwipeFactor() const {
    try {
        return Environment ? Environment->Config().CustomizationSwipeFactor : 1.0f;
    } catch (const std::logic_error&) {
        return 1.0f;  // a screen drawn without the game's configuration
    }
}

std::vector<std::string> CustomizationScreenModel::GetBoughtItems() const {
    if (!Environment || _offerless) {
        return {};
    }
    const auto& bought = Environment->Logic().Query().GetBoughtItems();
    // Returns a copy, and an empty list when the query holds no record, so callers need no null
    // check.
    return bought ? *bought : std::vector<std::string>{};
}

// Looks the avatar up on each call and keeps no pointer. Null means no environment, no character,
// no active scene or no stages, and both callers check for it.
Gameplay::Entity::IAvatar* CustomizationScreenModel::Avatar() const {
    if (!Environment || _characterId.IsUndefined()) {
        return nullptr;
    }
    try {
        auto* scene = Gameplay::Entity::ActiveGameScene(Environment->SceneInitializer());
        return scene ? scene->GetAvatar(_characterId) : nullptr;
    } catch (const std::logic_error&) {
        return nullptr;  // no stages in this run (a window drawn on its own)
    }
}

void CustomizationScreenModel::PrepareAvatarForCustomization(Engine::GameObject& placeholder) {
    auto* avatar = Avatar();
    if (!avatar) {
        Engine::Log::Warning("The stage has no avatar of " + _characterId.ToString() +
                             " for the customization screen");
        return;
    }
    if (Engine::GameObject* portrait = avatar->ViewObject()) {
        portrait->SetParent(&placeholder);
        portrait->SetActive(true);
    }
    avatar->Customize();
    avatar->PrepareForCustom();
    // The handle marks that this screen holds the avatar. It stays empty when there was none, and
    // BackToNormalAvatar then leaves the stage alone.
    _avatarPlaceholder = Engine::Object::HandleTo(placeholder);
}

void CustomizationScreenModel::BackToNormalAvatar() {
    Engine::GameObject* placeholder = _avatarPlaceholder.Get();
    // Emptied before anything else is done, so a second call stops at the null check below.
    _avatarPlaceholder.Reset();
    if (!placeholder) {
        return;
    }
    if (auto* avatar = Avatar()) {
        Engine::GameObject* portrait = avatar->ViewObject();
        // A different parent means that the portrait has been moved on since this screen took it.
        if (portrait && portrait->Parent() != placeholder) {
            // The next node's screen, opened while this one played its way out,
            // holds the portrait in its customization pose now: leave it there.
            return;
        }
        avatar->BackToNormalFromCustom();
        // Out of the screen, which goes away with its children: the portrait
        // waits apart from the stage for the next bubble that takes it.
        avatar->DetachCharacterFromView();
        // The view object is asked for again because the avatar has just been detached from its
        // view; the earlier pointer is not relied on.
        if ((portrait = avatar->ViewObject())) {
            portrait->SetActive(false);
        }
    }
}

}  // namespace Stories::UI::ViewModels
