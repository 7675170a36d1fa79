// Window key events to PC key strings.
#include "hosts/sdl/key_map.h"

#include "platform/keyboard.h"

namespace {

namespace sc = scanCodes;

// The PC scan code of a key that types no character, or 0 for a key that has none here.
int scanCodeOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_UP: return sc::kUp;
        case SDLK_DOWN: return sc::kDown;
        case SDLK_LEFT: return sc::kLeft;
        case SDLK_RIGHT: return sc::kRight;
        case SDLK_HOME: return sc::kHome;
        case SDLK_END: return sc::kEnd;
        case SDLK_PAGEUP: return sc::kPageUp;
        case SDLK_PAGEDOWN: return sc::kPageDown;
        case SDLK_INSERT: return sc::kInsert;
        case SDLK_DELETE: return sc::kDelete;
        default: break;
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) return sc::function(static_cast<int>(key - SDLK_F1) + 1);
    return 0;
}

// The keypad without Num Lock: the cursor keys printed on its keys.
int keypadScanCodeOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_KP_7: return sc::kHome;
        case SDLK_KP_8: return sc::kUp;
        case SDLK_KP_9: return sc::kPageUp;
        case SDLK_KP_4: return sc::kLeft;
        case SDLK_KP_6: return sc::kRight;
        case SDLK_KP_1: return sc::kEnd;
        case SDLK_KP_2: return sc::kDown;
        case SDLK_KP_3: return sc::kPageDown;
        case SDLK_KP_0: return sc::kInsert;
        case SDLK_KP_PERIOD: return sc::kDelete;
        default: return 0;
    }
}

}  // namespace

KeyPress mapKeyDown(SDL_Keycode key, uint16_t modifiers, bool textFollows) {
    KeyPress press;
    const bool alt = (modifiers & KMOD_ALT) != 0;
    if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && alt) {
        press.action = WindowAction::ToggleFullScreen;
        return press;
    }
    if (key == SDLK_PRINTSCREEN || key == SDLK_F12) {
        press.action = WindowAction::Screenshot;
        return press;
    }
    if (key == SDLK_F10) {
        press.action = WindowAction::CycleScaling;
        return press;
    }
    if (textFollows) return press;  // the text input event carries this keystroke

    switch (key) {
        case SDLK_ESCAPE: press.keyString = keys::kEsc; return press;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: press.keyString = keys::kEnter; return press;
        case SDLK_BACKSPACE: press.keyString = keys::kBackspace; return press;
        case SDLK_TAB:
            // Shift+Tab is the PC's back tab: code 0 and scan code 15.
            press.keyString = (modifiers & KMOD_SHIFT) ? keys::scan(15) : keys::kTab;
            return press;
        default: break;
    }
    if (const int scan = scanCodeOf(key)) {
        press.keyString = keys::scan(scan);
    } else if (const int keypad = keypadScanCodeOf(key); keypad && !(modifiers & KMOD_NUM)) {
        press.keyString = keys::scan(keypad);
    }
    return press;
}
