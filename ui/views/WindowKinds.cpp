#include "ui/views/WindowKinds.h"

#include "platform/ui/Template.h"
#include "ui/components/SpeechComponents.h"
#include "ui/framework/StateShowAnimator.h"
#include "ui/framework/UIComponents.h"
#include "ui/framework/UIViewSettings.h"
#include "ui/views/ChoiceBubblesContainer.h"
#include "ui/views/CustomizationScreen.h"
#include "ui/views/DialogView.h"
#include "ui/views/FadeScreen.h"
#include "ui/views/LoadingScreen.h"
#include "ui/views/MainScreen.h"
#include "ui/views/MessageScreen.h"
#include "ui/views/NameWindow.h"
#include "ui/views/NarrationView.h"
#include "ui/views/SettingsScreen.h"
#include "ui/views/StoryInfoScreen.h"
#include "ui/views/TapToContinueScreen.h"
#include "ui/views/TermsOfUseScreen.h"
#include "ui/views/ThankForPlayScreen.h"

namespace Stories::UI {

using namespace Views;

void RegisterWindowKinds(Engine::ComponentRegistry& registry) {
    Vesk::UI::RegisterViewSettingsKind(registry);
    Vesk::UI::RegisterShowAnimatorKind(registry);
    RegisterStackKinds(registry);
    registry.Register<LoadingScreen>("LoadingScreen");
    registry.Register<TermsOfUseScreen>("TermsOfUseScreen");
    registry.Register<MainScreen>("MainScreen");
    registry.Register<StoryInfoScreen>("StoryInfoScreen");
    registry.Register<SettingsScreen>("SettingsScreen");
    registry.Register<CustomizationScreen>("CustomizationScreen");
    registry.Register<FadeScreen>("FadeScreen");
    registry.Register<MessageScreen>("MessageScreen");
    registry.Register<NarrationView>("NarrationView");
    RegisterChoiceViews(registry);
    registry.Register<ThankForPlayScreen>("ThankForPlayScreen");
    registry.Register<TapToContinueScreen>("TapToContinueScreen");
    Components::RegisterSpeechComponents(registry);
    RegisterDialogView(registry);
    registry.Register<NameWindow>("NameWindow");
}

void RegisterWindowKinds(Engine::World& world) {
    RegisterWindowKinds(Engine::ComponentRegistry::Of(world));
    Components::RegisterSpeechComponents(world);
}

}  // namespace Stories::UI
