// Window key events to the PC's key strings.
#include <gtest/gtest.h>

#include <SDL2/SDL_keyboard.h>

#include "hosts/sdl/key_map.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace {
std::string scan(int code) { return std::string(1, '\0') + static_cast<char>(code); }
}  // namespace

TEST(SdlKeyMap, KeysWithoutACharacter) {
    struct Case {
        SDL_Keycode key;
        uint16_t modifiers;
        std::string expected;
    } const cases[] = {
        {SDLK_ESCAPE, KMOD_NONE, "\x1b"},
        {SDLK_RETURN, KMOD_NONE, "\r"},
        {SDLK_KP_ENTER, KMOD_NONE, "\r"},
        {SDLK_BACKSPACE, KMOD_NONE, "\b"},
        {SDLK_TAB, KMOD_NONE, "\t"},
        {SDLK_TAB, KMOD_LSHIFT, scan(15)},
        {SDLK_UP, KMOD_NONE, scan(72)},
        {SDLK_DOWN, KMOD_NONE, scan(80)},
        {SDLK_LEFT, KMOD_NONE, scan(75)},
        {SDLK_RIGHT, KMOD_NONE, scan(77)},
        {SDLK_LEFT, KMOD_LSHIFT, scan(75)},
        {SDLK_HOME, KMOD_NONE, scan(71)},
        {SDLK_END, KMOD_NONE, scan(79)},
        {SDLK_PAGEUP, KMOD_NONE, scan(73)},
        {SDLK_PAGEDOWN, KMOD_NONE, scan(81)},
        {SDLK_INSERT, KMOD_NONE, scan(82)},
        {SDLK_DELETE, KMOD_NONE, scan(83)},
        {SDLK_F1, KMOD_NONE, scan(59)},
        {SDLK_F9, KMOD_NONE, scan(67)},
        {SDLK_F11, KMOD_NONE, scan(133)},
        // The keypad without Num Lock gives its cursor keys; with Num Lock its digits come as text.
        {SDLK_KP_8, KMOD_NONE, scan(72)},
        {SDLK_KP_4, KMOD_NONE, scan(75)},
        {SDLK_KP_PERIOD, KMOD_NONE, scan(83)},
        {SDLK_KP_8, KMOD_NUM, ""},
        // Keys that type text give nothing here: their text input event carries them.
        {SDLK_a, KMOD_NONE, ""},
        {SDLK_a, KMOD_LSHIFT, ""},
        {SDLK_SPACE, KMOD_NONE, ""},
        {SDLK_1, KMOD_NONE, ""},
        // Modifier keys alone, and keys the PC has no key string for.
        {SDLK_LSHIFT, KMOD_LSHIFT, ""},
        {SDLK_CAPSLOCK, KMOD_NONE, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.key));
        const KeyPress press = mapKeyDown(c.key, c.modifiers, false);
        EXPECT_EQ(press.keyString, c.expected);
        EXPECT_EQ(press.action, WindowAction::None);
    }
    // The arrows are the game's own key strings.
    EXPECT_EQ(mapKeyDown(SDLK_LEFT, KMOD_NONE, false).keyString, keys::kLeft);
    EXPECT_EQ(mapKeyDown(SDLK_ESCAPE, KMOD_NONE, false).keyString, keys::kEsc);
}

TEST(SdlKeyMap, AKeyWhoseTextFollowsIsQueuedOnce) {
    // Num Lock off as the window saw it, but the keypad typed a digit after all: the text counts.
    EXPECT_EQ(mapKeyDown(SDLK_KP_8, KMOD_NONE, true).keyString, "");
    EXPECT_EQ(mapKeyDown(SDLK_UP, KMOD_NONE, true).keyString, "");
}

TEST(SdlKeyMap, WindowActions) {
    EXPECT_EQ(mapKeyDown(SDLK_RETURN, KMOD_LALT, false).action, WindowAction::ToggleFullScreen);
    EXPECT_EQ(mapKeyDown(SDLK_RETURN, KMOD_RALT, false).action, WindowAction::ToggleFullScreen);
    EXPECT_EQ(mapKeyDown(SDLK_KP_ENTER, KMOD_LALT, false).action, WindowAction::ToggleFullScreen);
    EXPECT_EQ(mapKeyDown(SDLK_RETURN, KMOD_LALT, false).keyString, "");  // not also a game key
    EXPECT_EQ(mapKeyDown(SDLK_PRINTSCREEN, KMOD_NONE, false).action, WindowAction::Screenshot);
    EXPECT_EQ(mapKeyDown(SDLK_PRINTSCREEN, KMOD_NONE, false).keyString, "");
    // F12 saves a picture too (the desktop often takes Print Screen first), F10 changes the scaling;
    // with or without modifiers, neither ever reaches the game.
    for (const uint16_t modifiers : {KMOD_NONE, KMOD_LSHIFT, KMOD_LCTRL}) {
        EXPECT_EQ(mapKeyDown(SDLK_F12, modifiers, false).action, WindowAction::Screenshot);
        EXPECT_EQ(mapKeyDown(SDLK_F12, modifiers, false).keyString, "");
        EXPECT_EQ(mapKeyDown(SDLK_F10, modifiers, false).action, WindowAction::CycleScaling);
        EXPECT_EQ(mapKeyDown(SDLK_F10, modifiers, false).keyString, "");
        EXPECT_EQ(mapKeyDown(SDLK_PRINTSCREEN, modifiers, false).action, WindowAction::Screenshot);
    }
}
