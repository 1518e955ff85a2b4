#pragma once

namespace Stories::Logic::Input {

// What the system back button (Escape on the desktop, the phone's back key) and
// the main screen's home button do. Held by the service container.
class IBackButtonHandler {
public:
    virtual ~IBackButtonHandler() = default;
    // Closes what the window stack lets go of first; else leaves a running story
    // for the home window; else steps back a screen or, on the home window, quits.
    virtual void BackButtonAction() = 0;
};

}  // namespace Stories::Logic::Input
