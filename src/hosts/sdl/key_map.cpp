#include "hosts/sdl/key_map.h"

#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace {

// The PC scan code of a key that types no character, or 0 for a key that has none here.
int scanCodeOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_UP: return 72;
        case SDLK_DOWN: return 80;
        case SDLK_LEFT: return 75;
        case SDLK_RIGHT: return 77;
        case SDLK_HOME: return 71;
        case SDLK_END: return 79;
        case SDLK_PAGEUP: return 73;
        case SDLK_PAGEDOWN: return 81;
        case SDLK_INSERT: return 82;
        case SDLK_DELETE: return 83;
        case SDLK_F1: return 59;
        case SDLK_F2: return 60;
        case SDLK_F3: return 61;
        case SDLK_F4: return 62;
        case SDLK_F5: return 63;
        case SDLK_F6: return 64;
        case SDLK_F7: return 65;
        case SDLK_F8: return 66;
        case SDLK_F9: return 67;
        case SDLK_F10: return 68;
        case SDLK_F11: return 133;
        case SDLK_F12: return 134;
        default: return 0;
    }
}

// The keypad without Num Lock: the cursor keys printed on its keys.
int keypadScanCodeOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_KP_7: return 71;
        case SDLK_KP_8: return 72;
        case SDLK_KP_9: return 73;
        case SDLK_KP_4: return 75;
        case SDLK_KP_6: return 77;
        case SDLK_KP_1: return 79;
        case SDLK_KP_2: return 80;
        case SDLK_KP_3: return 81;
        case SDLK_KP_0: return 82;
        case SDLK_KP_PERIOD: return 83;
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
    if (key == SDLK_PRINTSCREEN) {
        press.action = WindowAction::Screenshot;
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

std::vector<std::string> keyStringsForText(std::string_view utf8) {
    std::vector<std::string> strings;
    for (char c : cp437(utf8)) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || code == 127) continue;
        strings.emplace_back(1, c);
    }
    return strings;
}
