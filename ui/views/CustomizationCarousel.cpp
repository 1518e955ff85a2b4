/*
 * Runs a horizontal strip of toggle items that can be dragged, coasts after release and then
 * glides the selected item to the centre. Initialize stores the data, and the items are spawned
 * once both the factory and the container's width are known. Drag events only add up movement;
 * Update applies it once a frame through DragMove and UpdatePositions, going from Drag to Inertia
 * to Off. The item list runs in strip order and is rotated as items wrap from one end to the
 * other. The selection lives in the toggles alone, so Selected looks it up each time.
 */
#include "ui/views/CustomizationCarousel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "audio/IAudioController.h"
#include "platform/core/Log.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Template.h"
#include "platform/ui/Text.h"
#include "resources/SceneObjects.h"
#include "resources/UIResources.h"

namespace Stories::UI::Views {

namespace {
// How long the wrap sound stays muted after the items are spawned.
constexpr float kSoundGuardSeconds = 0.5f;
}

// --- items ----------------------------------------------------------------------------

void CustomizationItem::Awake() {
    // Only switching on is reported, not switching off. Callback and data are read at that moment,
    // so both may be set after Awake.
    if (_toggle) {
        _toggled = _toggle->OnValueChanged().Subscribe([this](bool on) {
            if (on && _callback && _data) {
                _callback(*_data);
            }
        });
    }
}

bool CustomizationItem::IsOn() const {
    return _toggle && _toggle->IsOn();
}

// The price shows only for a positive cost on an item whose Id is not among the bought ones: cost
// 10 shows "10" until it is bought. Without data the price is hidden and an error logged, yet
// DoInitialize still runs, so each override tests Data() itself.
void CustomizationItem::Initialize(const std::optional<CustomizationData>& data,
                                   const std::vector<std::string>& boughtItems) {
    _data = data;
    if (!_data) {
        Engine::Log::Error("No Customization data for this item");
        if (_priceTag) {
            _priceTag->SetActive(false);
        }
    } else {
        const int cost = _data->Cost();
        const bool bought =
            std::find(boughtItems.begin(), boughtItems.end(), _data->Id) != boughtItems.end();
        if (cost <= 0 || bought) {
            if (_priceTag) {
                _priceTag->SetActive(false);
            }
        } else {
            if (_priceTag) {
                _priceTag->SetActive(true);
            }
            if (_price) {
                _price->SetText(std::to_string(cost));
            }
        }
    }
    DoInitialize();
}

bool CustomizationItem::PriceShown() const {
    return _priceTag && _priceTag->ActiveSelf();
}

// A factor on the item's movement, looked up by its place along the strip from 0 to 1. With no
// curve the item moves by exactly the distance asked for.
float CustomizationItem::Speed(float fraction) const {
    return _animationCurve.Empty() ? 1.0f : _animationCurve.Evaluate(fraction);
}

// Keeps the true position but draws the item inside the strip. In a container 600 wide, x = -150
// is remembered as -150 while the item is drawn at 0 with an animation value of 0; x = 300 gives
// 0.5. Spacing and wrapping rely on the unclamped value.
void CustomizationItem::SetPosition(float x, float containerSize) {
    _posX = x;
    const float shown = containerSize > 0 ? std::clamp(x, 0.0f, containerSize) : x;
    Engine::RectTransform::Of(GetGameObject()).SetAnchoredPosition({shown, 0});
    _animValue = containerSize > 0 ? shown / containerSize : 0.5f;
    if (_animator && _animator->HasState(0, kTransformationState)) {
        // The state is held at this fraction, so the item's look follows its position and not
        // time.
        _animator->Freeze(kTransformationState, 0, _animValue);
    }
}

void CustomizationItem::ShowIcon(std::shared_ptr<Engine::Sprite> sprite) {
    if (!_icon) {
        return;
    }
    // Read before the move below, which leaves the pointer empty.
    const bool has = sprite != nullptr;
    _icon->SetSprite(std::move(sprite));
    if (has) {
        _icon->SetNativeSize();
    }
    // With no sprite the image is switched off, so no blank picture is drawn.
    _icon->SetEnabled(has);
}

// Like the other overrides, it runs at the end of Initialize and needs the resources that the
// factory's Create has already set.
void CustomizationBodyColor::DoInitialize() {
    if (Data() && _uiResources) {
        ShowIcon(_uiResources->GetBodyColorIcon(Logic::Data::BodyColorId(Data()->Id)));
    }
}

void CustomizationHair::DoInitialize() {
    if (Data() && _uiResources) {
        ShowIcon(_uiResources->GetHairIcon(Logic::Data::HairId(Data()->Id)));
        // SubId carries the hair colour; when it is empty the icon keeps the tint it had.
        if (_icon && !Data()->SubId.empty()) {
            _icon->SetColor(_uiResources->GetHairColor(Logic::Data::HairColorId(Data()->SubId)));
        }
    }
}

void CustomizationEye::DoInitialize() {
    if (Data() && _uiResources) {
        ShowIcon(_uiResources->GetEyesIcon(Logic::Data::EyesColorId(Data()->Id)));
    }
}

void CustomizationClothes::DoInitialize() {
    if (Data() && _uiResources) {
        ShowIcon(_uiResources->GetEmotionCircleIcon(Logic::Data::EmotionCircleId(Data()->Id)));
    }
}

void CustomizationFrames::DoInitialize() {
    if (Data() && _uiResources) {
        ShowIcon(_uiResources->GetFramesIcon(Logic::Data::FrameId(Data()->Id)));
    }
}

// Returns null when there is no template or the copy holds no CustomizationItem, and the carousel
// skips that entry. A copy without the item is destroyed, so it does not stay in the strip.
CustomizationItem* CustomizationItemsFactory::Create(Engine::GameObject& container) {
    if (!_panelTemplate) {
        return nullptr;
    }
    auto& copy = Resources::SceneObjects::Instantiate(container.GetWorld(), *_panelTemplate,
                                                      &container, true);
    auto* item = copy.GetComponent<CustomizationItem>();
    if (!item) {
        Engine::Log::Error("The item template " + copy.Name() + " has no customization item");
        copy.Destroy();
        return nullptr;
    }
    item->SetUIResources(_uiResources);
    if (auto* toggle = item->GetToggle()) {
        // Switched off silently before the group and callback are attached, so a template saved
        // with its toggle on does not count as a choice.
        toggle->SetIsOnWithoutNotify(false);
        toggle->SetGroup(_toggleGroup);
    }
    item->SetCallback(_toggleCallback);
    return item;
}

// --- carousel -------------------------------------------------------------------------

Engine::GameObject* CustomizationCarousel::Container() const {
    return _container ? _container : &GetGameObject();
}

void CustomizationCarousel::Initialize(std::vector<CustomizationData> datas,
                                       std::shared_ptr<ICarouselFactory<CustomizationData>> factory,
                                       Logic::Data::SkinId defaultSkinId, float swipeFactor,
                                       std::vector<std::string> boughtItems) {
    _datas = std::move(datas);
    _factory = std::move(factory);
    _defaultSkinId = std::move(defaultSkinId);
    _swipeFactor = swipeFactor;
    _boughtItems = std::move(boughtItems);
    // Movement left over from the previous items must not carry the new ones along.
    _dragState = DragState::Off;
    _deltaMove = 0;
    _pendingMove = 0;
    TrySpawnItems();
}

void CustomizationCarousel::Update() {
    // The width is read on the first Update. An Initialize that came earlier found no usable width
    // and spawned nothing, so spawning is tried again here.
    if (!_started) {
        _started = true;
        _containerSize = Engine::RectTransform::Of(*Container()).Size().x;
        TrySpawnItems();
    }
    switch (_dragState) {
        case DragState::Off:
            break;
        case DragState::Drag:
            // Takes the sum of the drag events since the last frame and resets it. A finger that
            // rests gives 0, and the strip stands still.
            _deltaMove = std::exchange(_pendingMove, 0.0f);
            DragMove();
            break;
        case DragState::Inertia:
            InertialMove();
            break;
    }
}

void CustomizationCarousel::OnDisable() {
    // Routines of a disabled host stop: a glide cut short starts again on the
    // next drag or selection.
    _dragState = DragState::Off;
    // A SoundGuard stopped during its wait never reaches the line that restores this flag, and the
    // wrap sound would stay muted.
    _soundIsAvailable = true;
}

void CustomizationCarousel::TrySpawnItems() {
    if (!_factory || _containerSize <= 0) {
        return;
    }
    // An older guard still waiting would end early in the new one's period and bring the sound
    // back too soon.
    if (_soundGuard) {
        StopRoutine(_soundGuard);
    }
    _soundGuard = StartRoutine(SoundGuard());
    // The glide and the list go first because the list holds plain pointers to items that are
    // destroyed just below.
    StopFinalizing();
    _items.clear();
    // Copies first: destroying detaches each child at once.
    std::vector<Engine::GameObject*> children;
    for (const auto& child : Container()->Children()) {
        children.push_back(child.get());
    }
    for (auto* child : children) {
        child->Destroy();
    }
    CustomizationItem* remembered = nullptr;
    for (std::size_t i = 0; i < _datas.size(); ++i) {
        CustomizationItem* item = _factory->Create(*Container());
        if (!item) {
            continue;
        }
        item->Initialize(_datas[i], _boughtItems);
        item->GetGameObject().SetName("CustomizationItem" + std::to_string(i));
        // Items start from the left edge: with a step of 200 they stand at 0, 200 and 400. An
        // entry the factory could not make leaves its place empty.
        item->SetPosition(_settings.stepX * static_cast<float>(i), _containerSize);
        _items.push_back(item);
        // If several entries share the default skin, the first one is taken.
        if (!remembered && _datas[i].Skin == _defaultSkinId) {
            remembered = item;
        }
    }
    if (remembered && remembered->GetToggle()) {
        // This is the notifying setter, unlike the one in Create, so the starting selection also
        // reaches the item's callback.
        remembered->GetToggle()->SetIsOn(true);
    } else {
        Engine::Log::Error("Nothing selected!");
    }
}

Engine::Routine CustomizationCarousel::SoundGuard() {
    _soundIsAvailable = false;
    co_await Engine::WaitSeconds{kSoundGuardSeconds};
    _soundIsAvailable = true;
}

// Pointer movement comes in screen pixels while positions are in canvas units: 30 pixels at a
// scale of 2 become 15 units. Without a canvas or a positive scale the value passes through
// unchanged.
float CustomizationCarousel::PixelsToUnits(float pixels) const {
    if (auto* canvas = GetGameObject().GetComponentInParent<Engine::Canvas>()) {
        const float scale = canvas->ScaleFactor();
        if (scale > 0) {
            return pixels / scale;
        }
    }
    return pixels;
}

void CustomizationCarousel::OnBeginDrag(Engine::PointerEventData& /*e*/) {
    BeginDrag();
}

void CustomizationCarousel::OnDrag(Engine::PointerEventData& e) {
    Drag(PixelsToUnits(e.delta.x));
}

void CustomizationCarousel::OnEndDrag(Engine::PointerEventData& /*e*/) {
    EndDrag();
}

// A glide still under way is not stopped here but by the DragMove of the next Update.
void CustomizationCarousel::BeginDrag() {
    _dragState = DragState::Drag;
    _pendingMove = 0;
}

void CustomizationCarousel::Drag(float dx) {
    // Several events can arrive in one frame, so they are added up: moves of 5 and 7 reach Update
    // as 12.
    _pendingMove += dx;
}

void CustomizationCarousel::EndDrag() {
    // The drag may already be over, since OnDisable sets the state to Off; no fling must start
    // then.
    if (_dragState != DragState::Drag) {
        return;
    }
    // What moved since the last frame still counts towards the fling.
    if (_pendingMove != 0) {
        _deltaMove = std::exchange(_pendingMove, 0.0f);
    }
    _dragState = DragState::Inertia;
}

CustomizationItem* CustomizationCarousel::Selected() const {
    for (auto* item : _items) {
        if (item->IsOn()) {
            return item;
        }
    }
    return nullptr;
}

void CustomizationCarousel::StopFinalizing() {
    if (_finalizingRoutine) {
        StopRoutine(_finalizingRoutine);
        _finalizingRoutine = {};
    }
}

void CustomizationCarousel::DragMove() {
    StopFinalizing();
    if (auto* on = Selected()) {
        const auto it = std::find(_items.begin(), _items.end(), on);
        // The bounds frame the middle of the strip: swipeBounds of 0.2 gives 0.4 and 0.6. A
        // selected item at 0.35 that moves left hands over to its right neighbour. The test uses
        // the positions before this frame's move.
        const float low = (1 - _settings.swipeBounds) * 0.5f;
        const float high = (1 + _settings.swipeBounds) * 0.5f;
        // The selection follows the motion: the right neighbour while moving left,
        // the left one while moving right. Items that the speed curve has drawn
        // apart could otherwise hand the selection back and forth every frame.
        CustomizationItem* next = nullptr;
        if (on->AnimValue() < low && it + 1 != _items.end() && _deltaMove < 0) {
            next = *(it + 1);
        } else if (on->AnimValue() > high && it != _items.begin() && _deltaMove > 0) {
            next = *(it - 1);
        }
        if (next && next->GetToggle()) {
            next->GetToggle()->SetIsOn(true);
        }
    }
    // The factor scales only the distance travelled; the fling's slowing and its end are worked
    // out on the unscaled value.
    UpdatePositions(_deltaMove * _swipeFactor);
}

void CustomizationCarousel::InertialMove() {
    // Each frame takes away a fixed share: at 0.1, a move of 20 becomes 18, then 16.2. At 0 the
    // speed would never fall and a fling above the border would not end.
    _deltaMove = std::lerp(_deltaMove, 0.0f, _settings.moveDeceleration);
    DragMove();
    if (std::abs(_deltaMove) < _settings.moveDecelerationBorder) {
        // Off comes before the glide starts, as another DragMove from Update would stop it again.
        _dragState = DragState::Off;
        CenterSelected();
    }
}

// Moves the whole strip, for drag, fling and glide alike. At most one item wraps in a call.
void CustomizationCarousel::UpdatePositions(float delta) {
    if (_items.empty()) {
        return;
    }
    const float size = _containerSize;
    for (auto* item : _items) {
        const float shown = size > 0 ? std::clamp(item->PosX(), 0.0f, size) / size : 0.5f;
        // Each item moves at its own speed: with a delta of 10 and a curve value of 1.5 at its
        // place, it moves 15 units, so gaps between items widen and narrow on the way.
        const float move = item->Speed(shown) * delta;
        item->SetPosition(item->PosX() + move, size);
    }
    // An item goes round only from beyond the end it leaves, to the end that has
    // room: a ring that fits the strip (three items) keeps one on either side of
    // the centre. The selected item never goes round: in a ring of two it would be
    // the one to go, and its glide to the centre would never end.
    if (delta > 0 && _items.front()->PosX() >= _settings.swapPadding &&
        _items.back()->PosX() > size - _settings.swapPadding && !_items.back()->IsOn()) {
        // For a strip 600 wide, padding 50 and step 200: moving right with the front at 60 and the
        // back at 560, the back item goes to 60 - 200 = -140. A lone item has no neighbour to
        // measure from and goes to 0.
        CustomizationItem* last = _items.back();
        _items.pop_back();
        last->SetPosition(_items.empty() ? 0 : _items.front()->PosX() - _settings.stepX, size);
        _items.insert(_items.begin(), last);
        PlaySwap();
    } else if (delta < 0 && _items.back()->PosX() <= size - _settings.swapPadding &&
               _items.front()->PosX() < _settings.swapPadding && !_items.front()->IsOn()) {
        // The mirror case: moving left with the front at 40 and the back at 540, the front item
        // goes to 540 + 200 = 740.
        CustomizationItem* first = _items.front();
        _items.erase(_items.begin());
        first->SetPosition(_items.empty() ? 0 : _items.back()->PosX() + _settings.stepX, size);
        _items.push_back(first);
        PlaySwap();
    }
    // The item nearest the centre is drawn last, in front of the others.
    std::vector<CustomizationItem*> order = _items;
    const float centre = size / 2;
    // Nearest to the centre first. The stable sort keeps items at equal distance in strip order,
    // so ties do not change the drawing order by chance.
    std::stable_sort(order.begin(), order.end(), [centre](auto* a, auto* b) {
        return std::abs(a->PosX() - centre) < std::abs(b->PosX() - centre);
    });
    // Most moves keep that order: the siblings are put in order only when it
    // changed, since a new order is a change of the tree, which makes drawing
    // and layout walk it afresh.
    bool ordered = true;
    for (std::size_t i = 1; i < order.size() && ordered; ++i) {
        ordered =
            order[i]->GetGameObject().SiblingIndex() < order[i - 1]->GetGameObject().SiblingIndex();
    }
    if (ordered) {
        return;
    }
    // Each call puts its item ahead of those before it, so the sequence ends up reversed: A, B, C
    // sorted by nearness become siblings C, B, A, and A is drawn on top.
    for (auto* item : order) {
        item->GetGameObject().SetAsFirstSibling();
    }
}

void CustomizationCarousel::PlaySwap() {
    // Wraps are counted even while the sound is muted.
    ++_wraps;
    if (_soundIsAvailable && _audioProvider && !_sound.Value().empty()) {
        _audioProvider->Play(_sound, false, 0, 0);
    }
}

void CustomizationCarousel::CenterSelected() {
    auto* item = Selected();
    if (!item) {
        return;
    }
    // An older glide is ended first, or two routines would push the strip at once.
    StopFinalizing();
    if (!GetGameObject().ActiveInHierarchy()) {
        return;  // a routine of an inactive host would not run
    }
    _finalizingRoutine = StartRoutine(FinalizeScroll(Engine::Object::HandleTo(*item)));
}

// Each frame covers a part of the remaining gap, so the glide slows as it nears the centre: with
// finalizingSpeed 100 and the item at 0.3, the strip is asked to move 20 units right. It ends once
// the gap is within finalizingPrecision. The item is held by handle because it can be destroyed
// between frames.
Engine::Routine CustomizationCarousel::FinalizeScroll(Engine::Handle<CustomizationItem> item) {
    while (item && std::abs(0.5f - item->AnimValue()) > _settings.finalizingPrecision) {
        co_await Engine::EndOfFrame{};
        if (!item) {
            co_return;
        }
        UpdatePositions(_settings.finalizingSpeed * (0.5f - item->AnimValue()));
    }
}

// --- template kinds ---------------------------------------------------------------------

void CustomizationItem::Configure(CustomizationItem& item, const Engine::TemplateSettings& s) {
    // All five item kinds share this setup and differ only in DoInitialize. Toggle, price, icon
    // and animator are tested before use by the item's methods.
    item._toggle = s.Component<Engine::Toggle>("toggle");
    item._background = s.Object("background");
    item._animator = s.Component<Engine::Animator>("animator");
    item._animationCurve = s.Curve("animationCurve");
    item._priceTag = s.Object("priceTag");
    item._price = s.Component<Engine::Text>("price");
    item._icon = s.Component<Engine::Image>("icon");
}

void RegisterCustomizationItems(Engine::ComponentRegistry& registry) {
    registry.Register<CustomizationBodyColor>("CustomizationBodyColor",
                                              &CustomizationItem::Configure);
    registry.Register<CustomizationHair>("CustomizationHair", &CustomizationItem::Configure);
    registry.Register<CustomizationEye>("CustomizationEye", &CustomizationItem::Configure);
    registry.Register<CustomizationClothes>("CustomizationClothes", &CustomizationItem::Configure);
    registry.Register<CustomizationFrames>("CustomizationFrames", &CustomizationItem::Configure);
    registry.Register<CustomizationCarousel>(
        "CustomizationCarousel", [](CustomizationCarousel& c, const Engine::TemplateSettings& s) {
            // The struct's own values serve as fallbacks, so a template names only the settings it
            // changes.
            CustomizationCarousel::Settings settings;
            settings.swapPadding = s.Float("swapPadding", settings.swapPadding);
            settings.stepX = s.Float("stepX", settings.stepX);
            settings.finalizingSpeed = s.Float("finalizingSpeed", settings.finalizingSpeed);
            settings.finalizingPrecision =
                s.Float("finalizingPrecision", settings.finalizingPrecision);
            settings.swipeBounds = s.Float("swipeBounds", settings.swipeBounds);
            settings.moveDeceleration = s.Float("moveDeceleration", settings.moveDeceleration);
            settings.moveDecelerationBorder =
                s.Float("moveDecelerationBorder", settings.moveDecelerationBorder);
            c.SetSettings(settings);
            c.SetContainer(s.Object("container"));
            c.SetSound(Audio::AudioId(s.String("sound", "")));
        });
}

}  // namespace Stories::UI::Views
