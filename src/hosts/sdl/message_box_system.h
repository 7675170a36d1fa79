// How each system shows a message box (message_box_posix.cpp, message_box_windows.cpp).
#pragma once

#include <SDL2/SDL_messagebox.h>

enum class BoxRun { Shown, Unshown, Stopped };
// Shows the box and waits for the player's button (its id in chosen). On Linux the box is a program of
// its own (this one, started again with the box's text), so that a stop signal ends the wait and takes
// the box away, and no box outlives its game, however the game ends.
BoxRun runMessageBox(const SDL_MessageBoxData& box, int& chosen);
