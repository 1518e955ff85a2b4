/*
 * Ties the customization view model to the carousel and answers a headless player about the same
 * window. A mode coming from the model runs OnMode, which picks that mode's list, template,
 * default skin and setter and has the carousel build its items. An item switched on then calls
 * back, gliding to the centre and passing its data to the model's setter. Accept and back clicks
 * go straight to the model. Offer puts the window forward to the play hooks on showing, and
 * OnDisable or OnDisposing takes it back; in between, the query methods read the model and
 * carousel, and Choose and Back press the real buttons where they can.
 */
#include "ui/views/CustomizationScreen.h"

#include <algorithm>

#include "localization/game/TranslationsDictionary.h"
#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Controls.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Rendering.h"
#include "platform/ui/Template.h"
#include "platform/ui/Text.h"

namespace Stories::UI::Views {

namespace {
// The space DragPoint answers in, whatever the real screen size.
constexpr float kReferenceWidth = 1080;
constexpr float kReferenceHeight = 1920;
}  // namespace

void CustomizationScreen::Awake() {
    BasicWindow::Awake();
    // Starts from an empty list, so that a repeated Awake does not leave two handlers on one
    // button.
    _clicks.clear();
    if (_parts.acceptButton) {
        _clicks.push_back(_parts.acceptButton->OnClick().Subscribe([this] {
            // The model is looked up at each click, so a press while there is none does nothing.
            if (const auto& model = ViewModel()) {
                model->Accept();
            }
        }));
    }
    if (_parts.backButton) {
        if (auto* button = _parts.backButton->GetComponent<Engine::Button>()) {
            _clicks.push_back(button->OnClick().Subscribe([this] {
                if (const auto& model = ViewModel()) {
                    model->StepBack();
                }
            }));
        }
    }
    if (_parts.chooseButtonLabel) {
        _parts.chooseButtonLabel->SetText(
            Localization::TranslationsDictionary::UI::Get().ButtonChoose->Translation());
    }
}

// Null when there is no model or when it is another implementation of the interface. The headless
// queries need the concrete class for its selection, cost and Taken() state, and treat null as
// nothing to offer.
ViewModels::CustomizationScreenModel* CustomizationScreen::Model() const {
    return dynamic_cast<ViewModels::CustomizationScreenModel*>(ViewModel().get());
}

void CustomizationScreen::OnIniting(
    std::shared_ptr<ViewModels::ICustomizationScreenModel> viewModel) {
    BasicWindow::OnIniting(std::move(viewModel));
    const auto& model = ViewModel();
    if (!model) {
        return;
    }
    if (_parts.carousel && Environment) {
        try {
            _parts.carousel->SetAudio(&Environment->AudioController());
        } catch (const std::logic_error&) {
            _parts.carousel->SetAudio(
                nullptr);  // a run without sound: the ring goes round silently
        }
    }
    // The handler captures this, so the subscription must not outlive the window; OnDisposing
    // drops it.
    _mode = model->Mode().Subscribe([this](const CustomizeMode& mode) { OnMode(mode); });
    if (_parts.backButton) {
        _parts.backButton->SetActive(model->CanBack());
    }
    if (_parts.avatarPlaceHolder) {
        model->PrepareAvatarForCustomization(*_parts.avatarPlaceHolder);
    }
}

// Rebuilds the carousel for a mode. The switch gathers the four things that differ between modes;
// the code after it is common to them all, so a new mode needs a case here that fills all four.
void CustomizationScreen::OnMode(CustomizeMode mode) {
    const auto& model = ViewModel();
    if (!model) {
        return;
    }
    _shownMode = mode;
    if (_parts.currentModeLabel) {
        // An out_of_range from the lookup is logged and the label keeps its former text; the items
        // are built all the same.
        try {
            _parts.currentModeLabel->SetText(
                Localization::UITranslations::GetCustomizeModeLocale(mode)->Translation());
        } catch (const std::out_of_range& e) {
            Engine::Log::Error(e.what());
        }
    }
    using Setter = void (ViewModels::ICustomizationScreenModel::*)(const CustomizationData&);
    // Points at the model's own list and is used only within this call.
    const ViewModels::CustomizationList* list = nullptr;
    std::shared_ptr<Engine::Template> itemTemplate;
    Logic::Data::SkinId defaultSkin;
    // A pointer to the setter lets one callback below serve every mode.
    Setter setter = nullptr;
    switch (mode) {
        case CustomizeMode::BodyColor:
            list = &model->BodyColors();
            itemTemplate = _parts.bodyColorTemplate;
            defaultSkin = model->BodyColorDefaultSkin();
            setter = &ViewModels::ICustomizationScreenModel::SetBodyColor;
            break;
        case CustomizeMode::HairStyle:
            list = &model->Hairs();
            itemTemplate = _parts.hairTemplate;
            defaultSkin = model->HairsDefaultSkin();
            setter = &ViewModels::ICustomizationScreenModel::SetHair;
            break;
        case CustomizeMode::HairColor:
            list = &model->HairColors();
            itemTemplate = _parts.hairColorTemplate;
            defaultSkin = model->HairColorDefaultSkin();
            setter = &ViewModels::ICustomizationScreenModel::SetHairColor;
            break;
        case CustomizeMode::EyesColor:
            list = &model->EyesColors();
            itemTemplate = _parts.eyeTemplate;
            defaultSkin = model->EyesColorDefaultSkin();
            setter = &ViewModels::ICustomizationScreenModel::SetEyesColor;
            break;
        case CustomizeMode::EmotionCircle:
            list = &model->EmotionCircles();
            itemTemplate = _parts.clothesTemplate;
            defaultSkin = model->EmotionCircleDefaultSkin();
            setter = &ViewModels::ICustomizationScreenModel::SetEmotionCircle;
            break;
        case CustomizeMode::Frame:
            list = &model->Frames();
            itemTemplate = _parts.frameTemplate;
            defaultSkin = model->FrameDefaultSkin();
            setter = &ViewModels::ICustomizationScreenModel::SetFrame;
            break;
        default:
            // With no list to read, going on would dereference null, so the carousel is left as it
            // was.
            Engine::Log::Error("Unhandled mode: " + Logic::Settings::EnumText(mode));
            return;
    }
    // Only logged: the offer is still reported to the hooks below.
    if (!itemTemplate) {
        Engine::Log::Error("The customization screen has no item template for the mode " +
                           Logic::Settings::EnumText(mode));
    }
    const auto bought = model->GetBoughtItems();
    {
        // What the player is offered: each item with what it costs now.
        std::vector<std::pair<std::string, int>> items;
        for (const auto& data : *list) {
            // Only emotion circles and frames become free once bought. A bought frame whose Cost()
            // is 30 is reported as 0, while a bought hair style of 30 is still reported as 30.
            // Purchases are matched on data.Id, though the reported name comes from ItemIdOf.
            const bool free =
                (mode == CustomizeMode::EmotionCircle || mode == CustomizeMode::Frame) &&
                std::find(bought.begin(), bought.end(), data.Id) != bought.end();
            items.emplace_back(ViewModels::ItemIdOf(data, mode), free ? 0 : data.Cost());
        }
        Play::Hooks::Get().Customization(std::string(Logic::Settings::EnumName(mode)), items);
    }
    if (!_parts.carousel) {
        return;
    }
    // The carousel's items keep the callback, so a strong pointer in it would hold the model alive
    // for as long as they exist.
    std::weak_ptr<ViewModels::ICustomizationScreenModel> weak = model;
    auto* carousel = _parts.carousel;
    auto callback = [weak, carousel, setter](const CustomizationData& data) {
        // The glide starts even when the model is gone; the setter runs only while the model
        // lives.
        carousel->CenterSelected();
        if (auto m = weak.lock()) {
            ((*m).*setter)(data);
        }
    };
    const Resources::UIResources* pictures = nullptr;
    // Missing resources are no reason to drop the carousel: the pointer stays null and the items
    // go without pictures.
    try {
        pictures = Environment ? &Environment->UIResources() : nullptr;
    } catch (const std::logic_error& e) {
        Engine::Log::Warning(std::string("The customization items show no icons: ") + e.what());
    }
    auto factory = std::make_shared<CustomizationItemsFactory>(itemTemplate, _parts.skinGroup,
                                                               std::move(callback), pictures);
    carousel->Initialize(*list, std::move(factory), defaultSkin, model->SwipeFactor(), bought);
}

// A plain function, not a coroutine: the offer is made during the call itself, before the base's
// showing routine is handed back.
Engine::Routine CustomizationScreen::OnShowing() {
    Offer();
    return BasicWindow::OnShowing();
}

Engine::Routine CustomizationScreen::OnShowingWithoutAnimation() {
    Offer();
    return BasicWindow::OnShowingWithoutAnimation();
}

// Holding the result in _offer keeps the offer standing; emptying the member withdraws it.
void CustomizationScreen::Offer() {
    _offer = Play::Hooks::Get().OfferCustomization(*this);
}

void CustomizationScreen::OnDisable() {
    _offer = {};
}

// The subscriptions go first, so that no mode change rebuilds the carousel during teardown. The
// avatar is put back before the base class disposes, while the model can still be reached.
void CustomizationScreen::OnDisposing() {
    _offer = {};
    _mode = {};
    if (auto* model = Model()) {
        model->BackToNormalAvatar();
    }
    BasicWindow::OnDisposing();
}

// Finds where a headless player should press to drag: the carousel's centre, or nothing when it
// has no canvas, the screen has no size, or something else would take the press.
std::optional<Engine::Vector2> CustomizationScreen::DragPoint() {
    if (!_parts.carousel) {
        return std::nullopt;
    }
    auto* canvas = _parts.carousel->GetGameObject().GetComponentInParent<Engine::Canvas>();
    if (!canvas) {
        return std::nullopt;
    }
    const auto rect = Engine::RectTransform::Of(_parts.carousel->GetGameObject()).RootRect();
    const auto screen = canvas->CanvasToScreen().Apply(rect.Center());
    const auto size = Engine::Screen::Size(GetWorld());
    if (size.x <= 0 || size.y <= 0) {
        return std::nullopt;
    }
    // A press there reaches the carousel only when nothing in front takes it: a
    // phrase's bubble going away over it, while its hide animation plays, would.
    const auto hits = Engine::RaycastAll(GetWorld(), screen);
    // The front hit is usually an item or a part of one, so the walk goes up its parents until it
    // meets the carousel. Running out of parents means that another object lies in front.
    const Engine::GameObject* hit = hits.empty() ? nullptr : hits.front().gameObject;
    while (hit && hit != &_parts.carousel->GetGameObject()) {
        hit = hit->Parent();
    }
    if (!hit) {
        return std::nullopt;
    }
    // Scales to the reference size and flips y, which then counts from the top. On a 540 by 960
    // screen the point (270, 240) becomes (540, 1440).
    return Engine::Vector2{screen.x * kReferenceWidth / size.x,
                           (size.y - screen.y) * kReferenceHeight / size.y};
}

bool CustomizationScreen::Settled() {
    // Built, with an item on, at rest, and the window in place.
    return _parts.carousel && _parts.carousel->Selected() && _parts.carousel->Settled() &&
           GetGameObject().ActiveInHierarchy();
}

// Reads the model's selection, not the carousel's. The cost is the amount of the first entry only,
// and 0 when the cost is absent or empty.
std::optional<std::pair<std::string, int>> CustomizationScreen::Centred() {
    auto* model = Model();
    if (!model || !model->Selected()) {
        return std::nullopt;
    }
    const int cost = model->SelectedCost() && !model->SelectedCost()->Empty()
                         ? model->SelectedCost()->First().second
                         : 0;
    return std::make_pair(ViewModels::ItemIdOf(*model->Selected(), _shownMode), cost);
}

// Taken() is -1 until a choice has been made, so a node already answered cannot be chosen again.
bool CustomizationScreen::CanChoose() {
    auto* model = Model();
    return model && model->Taken() == -1 && model->CanPaySelected();
}

bool CustomizationScreen::Choose() {
    const auto& model = ViewModel();
    if (!model) {
        return false;
    }
    if (_parts.acceptButton) {
        // As a tap: through the button, so that its sound and look play too.
        auto* mine = Model();
        const int before = mine ? mine->Taken() : -1;
        _parts.acceptButton->Press();
        // True only when this press moved Taken() from -1 to 0. A press the model turned down, or
        // one after an earlier choice, gives false.
        return mine && before == -1 && mine->Taken() == 0;
    }
    return model->Accept();
}

// Relies on OnIniting having set the button's active state from the model.
bool CustomizationScreen::CanBack() {
    return _parts.backButton && _parts.backButton->ActiveSelf();
}

bool CustomizationScreen::Back() {
    auto* model = Model();
    // Refuses once a choice has been taken, so that a late call cannot press back after an accept.
    if (!CanBack() || !model || model->Taken() != -1) {
        return false;
    }
    if (auto* button = _parts.backButton->GetComponent<Engine::Button>()) {
        button->Press();  // as a tap: its sound plays too
    } else {
        // The object has no Button to press, so this makes the call its click handler would have
        // made.
        model->StepBack();
    }
    return model->Taken() == ViewModels::CustomizationScreenModel::kBackChoice;
}

void RegisterCustomizationScreen(Engine::ComponentRegistry& registry) {
    // The item components are registered along with the screen, so one call covers both.
    RegisterCustomizationItems(registry);
    registry.Register<CustomizationScreen>(
        "CustomizationScreen", [](CustomizationScreen& view, const Engine::TemplateSettings& s) {
            CustomizationScreen::Parts parts;
            parts.acceptButton = s.Component<Engine::Button>("acceptButton");
            parts.backButton = s.Object("backButton");
            parts.bodyColorTemplate = s.GetTemplate("bodyColorTemplate");
            parts.hairTemplate = s.GetTemplate("hairTemplate");
            parts.hairColorTemplate = s.GetTemplate("hairColorTemplate");
            parts.clothesTemplate = s.GetTemplate("clothesTemplate");
            parts.frameTemplate = s.GetTemplate("frameTemplate");
            parts.eyeTemplate = s.GetTemplate("eyeTemplate");
            parts.skinGroup = s.Component<Engine::ToggleGroup>("skinGroup");
            parts.carousel = s.Component<CustomizationCarousel>("carousel");
            parts.currentModeLabel = s.Component<Engine::Text>("currentModeLabel");
            parts.chooseButtonLabel = s.Component<Engine::Text>("chooseButtonLabel");
            parts.avatarPlaceHolder = s.Object("avatarPlaceHolder");
            view.SetParts(std::move(parts));
        });
}

}  // namespace Stories::UI::Views
