// The page's key events turned into the PC's key strings, as the window turns its own: a character for
// every key that types one, code 0 and the PC scan code for the keys that type none. Plain functions
// without Emscripten, so that the tests can check them on any machine.
#pragma once

#include <string>
#include <string_view>

// A keydown event as the page reports it: KeyboardEvent.key (the character from the player's own layout,
// or the key's name; the keypad without Num Lock names its cursor keys) and the modifiers.
struct DomKeyDown {
    std::string_view key;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool meta = false;
};

// What a key press asks of the page itself rather than of the game.
enum class PageAction { None, ToggleFullScreen };

struct PageKey {
    PageAction action = PageAction::None;
    std::string keyString;      // "" when the key gives the game nothing
    bool browserKeeps = false;  // the browser's own default goes on (its shortcuts with Ctrl or Meta, F12)
};

// The key string of a keydown while the game has the focus. Keys held down repeat as the browser repeats
// them, one keydown each. Ctrl with a character gives nothing, as it types no character in the window.
PageKey mapDomKeyDown(const DomKeyDown& event);
