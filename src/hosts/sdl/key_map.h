// Window key events turned into the PC's key strings: a character for every key that types one, code 0
// and the PC scan code for the keys that type none. Plain functions, so that the tests can check them.
#pragma once

#include <SDL2/SDL_keycode.h>

#include <cstdint>
#include <string>

// What a key press asks of the window itself rather than of the game.
// Alt+Enter switches full screen; Print Screen and F12 save a picture; F10 goes to the next way of scaling.
enum class WindowAction { None, ToggleFullScreen, Screenshot, CycleScaling };

struct KeyPress {
    WindowAction action = WindowAction::None;
    std::string keyString;  // "" when the key gives the game nothing
};

// A key press as the window reports it, with the modifier state and whether a text input event of the
// same keystroke follows it. Keys that type text give nothing here: their text input event carries their
// character (with the shift state and the player's own layout), so each keystroke is queued once.
KeyPress mapKeyDown(SDL_Keycode key, uint16_t modifiers, bool textFollows);
