#pragma once

namespace Engine::Screen {

// Whether the screen is kept from dimming and sleeping while the game runs (a
// story is read without touching the screen for long stretches). The backend
// reads it every frame: the desktop window switches the screen saver off.
void SetKeepAwake(bool keepAwake);
bool KeepAwake();

}  // namespace Engine::Screen
