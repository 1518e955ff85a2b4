/*
 * Fills a component registry with the kinds used by window templates, handing the same registry to
 * one registration function after another. The registry overload holds the whole list. The world
 * overload finds the world's registry, runs that list on it, then adds a speech step that needs
 * the world itself.
 */
#include "ui/views/WindowKinds.h"

#include "localization/game/LocalizedText.h"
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

// A window kind added to this list reaches callers of both overloads. A caller that has only a
// registry doesn't get the world-level speech step.
void RegisterWindowKinds(Engine::ComponentRegistry& registry) {
    Vesk::UI::RegisterViewSettingsKind(registry);
    // The window templates name the locale keys of their labels.
    Localization::RegisterLocalizedText(registry);
    Vesk::UI::RegisterShowAnimatorKind(registry);
    RegisterStackKinds(registry);
    RegisterLoadingScreen(registry);
    RegisterTermsOfUseScreen(registry);
    RegisterMainScreenKinds(registry);
    RegisterStoryInfoScreen(registry);
    RegisterSettingsScreen(registry);
    RegisterCustomizationScreen(registry);
    RegisterFadeScreen(registry);
    RegisterMessageViews(registry);
    RegisterNarrationView(registry);
    RegisterChoiceViews(registry);
    RegisterThankForPlayScreen(registry);
    RegisterTapToContinueScreen(registry);
    Components::RegisterSpeechComponents(registry);
    RegisterDialogView(registry);
    RegisterNameWindow(registry);
}

void RegisterWindowKinds(Engine::World& world) {
    // The argument is a registry, so this resolves to the overload above and doesn't recurse.
    RegisterWindowKinds(Engine::ComponentRegistry::Of(world));
    // The speech call in the list sees only the registry, so this world-taking overload has to be
    // called here.
    Components::RegisterSpeechComponents(world);
}

}  // namespace Stories::UI
