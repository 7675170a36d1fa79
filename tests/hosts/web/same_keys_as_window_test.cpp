// The same key gives the same PC key string in the window and in the page.
#include <gtest/gtest.h>

#include <SDL2/SDL_keyboard.h>

#include "hosts/sdl/key_map.h"
#include "hosts/web/key_map.h"
#include "platform/keyboard.h"

namespace {

std::string scan(int code) { return std::string(1, '\0') + static_cast<char>(code); }

// The window's key string of one keystroke: its key event, and the text input event behind it if any.
std::string windowKeyString(SDL_Keycode key, uint16_t modifiers, const char* text) {
    std::string out = mapKeyDown(key, modifiers, text != nullptr).keyString;
    if (text)
        for (const std::string& k : keyStringsForText(text)) out += k;
    return out;
}

}  // namespace

// F10 and F12 are the window's own keys (its scaling and its screenshots), the page's F11 its full
// screen and its Tab the move to the page's controls: the keys the game can have are compared here.
TEST(SameKeys, WindowAndPageGiveTheSameKeyString) {
    struct Case {
        const char* what;
        SDL_Keycode sdlKey;
        uint16_t sdlModifiers;
        const char* sdlText;  // the text input event that follows the key event, or none
        DomKeyDown dom;
        std::string expected;
    } const cases[] = {
        {"a", SDLK_a, KMOD_NONE, "a", {"a"}, "a"},
        {"Shift+a", SDLK_a, KMOD_LSHIFT, "A", {"A", true}, "A"},
        {"ä", 0xE4, KMOD_NONE, "\xc3\xa4", {"\xc3\xa4"}, "\x84"},
        {"ö", 0xF6, KMOD_NONE, "\xc3\xb6", {"\xc3\xb6"}, "\x94"},
        {"å", 0xE5, KMOD_NONE, "\xc3\xa5", {"\xc3\xa5"}, "\x86"},
        {"Shift+ä", 0xE4, KMOD_LSHIFT, "\xc3\x84", {"\xc3\x84", true}, "\x8e"},
        {"Shift+ö", 0xF6, KMOD_LSHIFT, "\xc3\x96", {"\xc3\x96", true}, "\x99"},
        {"Shift+å", 0xE5, KMOD_LSHIFT, "\xc3\x85", {"\xc3\x85", true}, "\x8f"},
        {"€ (no code)", SDLK_e, KMOD_RALT, "\xe2\x82\xac", {"\xe2\x82\xac", false, false, true}, ""},
        {"space", SDLK_SPACE, KMOD_NONE, " ", {" "}, " "},
        {"digit", SDLK_1, KMOD_NONE, "1", {"1"}, "1"},
        {"Ctrl+a", SDLK_a, KMOD_LCTRL, nullptr, {"a", false, true}, ""},
        {"Escape", SDLK_ESCAPE, KMOD_NONE, nullptr, {"Escape"}, "\x1b"},
        {"Enter", SDLK_RETURN, KMOD_NONE, nullptr, {"Enter"}, "\r"},
        {"keypad Enter", SDLK_KP_ENTER, KMOD_NONE, nullptr, {"Enter"}, "\r"},
        {"Backspace", SDLK_BACKSPACE, KMOD_NONE, nullptr, {"Backspace"}, "\b"},
        {"Up", SDLK_UP, KMOD_NONE, nullptr, {"ArrowUp"}, scan(72)},
        {"Down", SDLK_DOWN, KMOD_NONE, nullptr, {"ArrowDown"}, scan(80)},
        {"Left", SDLK_LEFT, KMOD_NONE, nullptr, {"ArrowLeft"}, scan(75)},
        {"Right", SDLK_RIGHT, KMOD_NONE, nullptr, {"ArrowRight"}, scan(77)},
        {"Ctrl+Left", SDLK_LEFT, KMOD_LCTRL, nullptr, {"ArrowLeft", false, true}, scan(75)},
        {"Home", SDLK_HOME, KMOD_NONE, nullptr, {"Home"}, scan(71)},
        {"End", SDLK_END, KMOD_NONE, nullptr, {"End"}, scan(79)},
        {"Page Up", SDLK_PAGEUP, KMOD_NONE, nullptr, {"PageUp"}, scan(73)},
        {"Page Down", SDLK_PAGEDOWN, KMOD_NONE, nullptr, {"PageDown"}, scan(81)},
        {"Insert", SDLK_INSERT, KMOD_NONE, nullptr, {"Insert"}, scan(82)},
        {"Delete", SDLK_DELETE, KMOD_NONE, nullptr, {"Delete"}, scan(83)},
        {"F1", SDLK_F1, KMOD_NONE, nullptr, {"F1"}, scan(59)},
        {"F9", SDLK_F9, KMOD_NONE, nullptr, {"F9"}, scan(67)},
        {"keypad 8 without Num Lock", SDLK_KP_8, KMOD_NONE, nullptr, {"ArrowUp"}, scan(72)},
        {"keypad . without Num Lock", SDLK_KP_PERIOD, KMOD_NONE, nullptr, {"Delete"}, scan(83)},
        {"keypad 8 with Num Lock", SDLK_KP_8, KMOD_NUM, "8", {"8"}, "8"},
        {"Shift alone", SDLK_LSHIFT, KMOD_LSHIFT, nullptr, {"Shift", true}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(windowKeyString(c.sdlKey, c.sdlModifiers, c.sdlText), c.expected);
        EXPECT_EQ(mapDomKeyDown(c.dom).keyString, c.expected);
    }
}

TEST(SameKeys, AltEnterSwitchesFullScreenInBoth) {
    EXPECT_EQ(mapKeyDown(SDLK_RETURN, KMOD_LALT, false).action, WindowAction::ToggleFullScreen);
    EXPECT_EQ(mapDomKeyDown({"Enter", false, false, true}).action, PageAction::ToggleFullScreen);
}
