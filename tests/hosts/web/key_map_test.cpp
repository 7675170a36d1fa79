// The page's keydown events to the PC's key strings, and the keys the page keeps for itself.
#include <gtest/gtest.h>

#include "hosts/web/key_map.h"
#include "platform/keyboard.h"

namespace {

std::string scan(int code) { return std::string(1, '\0') + static_cast<char>(code); }

DomKeyDown plain(std::string_view key) { return DomKeyDown{key}; }

}  // namespace

TEST(WebKeyMap, KeysAndCharacters) {
    struct Case {
        DomKeyDown event;
        std::string expected;
    } const cases[] = {
        {plain("Escape"), "\x1b"},
        {plain("Enter"), "\r"},
        {plain("Backspace"), "\b"},
        {plain("Tab"), ""},
        {{"Tab", true}, ""},
        {plain("ArrowUp"), scan(72)},
        {plain("ArrowDown"), scan(80)},
        {plain("ArrowLeft"), scan(75)},
        {plain("ArrowRight"), scan(77)},
        {{"ArrowLeft", true}, scan(75)},
        {plain("Home"), scan(71)},
        {plain("End"), scan(79)},
        {plain("PageUp"), scan(73)},
        {plain("PageDown"), scan(81)},
        {plain("Insert"), scan(82)},
        {plain("Delete"), scan(83)},
        {plain("F1"), scan(59)},
        {plain("F10"), scan(68)},
        {plain("F12"), scan(134)},
        // Characters come from the player's own layout, with their case, in code page 437.
        {plain("a"), "a"},
        {{"A", true}, "A"},
        {plain(" "), " "},
        {plain("1"), "1"},
        {plain("\xc3\xa4"), "\x84"},   // ä
        {plain("\xc3\xb6"), "\x94"},   // ö
        {plain("\xc3\xa5"), "\x86"},   // å
        {{"\xc3\x84", true}, "\x8e"},  // Ä
        {{"\xc3\x96", true}, "\x99"},  // Ö
        {{"\xc3\x85", true}, "\x8f"},  // Å
        {plain("\xe2\x82\xac"), ""},   // € has no code
        // Alt types as without it; Ctrl with Alt is AltGr, which types characters.
        {{"a", false, false, true}, "a"},
        {{"@", false, true, true}, "@"},
        // Ctrl or Meta with a character types nothing; keys without a character still count.
        {{"a", false, true}, ""},
        {{"a", false, false, false, true}, ""},
        {{"ArrowLeft", false, true}, scan(75)},
        // Keys the PC has no key string for, and names that only look like function keys.
        {plain("Shift"), ""},
        {plain("CapsLock"), ""},
        {plain("Dead"), ""},
        {plain("Unidentified"), ""},
        {plain("F13"), ""},
        {plain("F0"), ""},
        {plain("F01"), ""},
        {plain("Fn"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.event.key));
        const PageKey key = mapDomKeyDown(c.event);
        EXPECT_EQ(key.keyString, c.expected);
        EXPECT_EQ(key.action, PageAction::None);
    }
    EXPECT_EQ(mapDomKeyDown(plain("ArrowRight")).keyString, keys::kRight);
}

TEST(WebKeyMap, PageActions) {
    // F11 and Alt+Enter switch the page to full screen and back; neither is also a game key.
    for (const DomKeyDown& e : {plain("F11"), DomKeyDown{"Enter", false, false, true}}) {
        SCOPED_TRACE(std::string(e.key));
        const PageKey key = mapDomKeyDown(e);
        EXPECT_EQ(key.action, PageAction::ToggleFullScreen);
        EXPECT_EQ(key.keyString, "");
        EXPECT_FALSE(key.browserKeeps);
    }
}

TEST(WebKeyMap, TheBrowserKeepsOnlyItsShortcuts) {
    // The keys that would scroll or move the page are the game's while it has the focus.
    for (std::string_view name :
         {"ArrowUp", "ArrowDown", " ", "Backspace", "PageDown", "Home", "F1", "F5", "F10", "Shift", "a"}) {
        SCOPED_TRACE(std::string(name));
        EXPECT_FALSE(mapDomKeyDown(plain(name)).browserKeeps);
    }
    EXPECT_FALSE(mapDomKeyDown({"ArrowLeft", false, false, true}).browserKeeps);  // Alt+Left would go back
    EXPECT_TRUE(mapDomKeyDown({"r", false, true}).browserKeeps);                  // Ctrl+R reloads
    EXPECT_TRUE(mapDomKeyDown({"w", false, false, false, true}).browserKeeps);    // Meta+W
    EXPECT_TRUE(mapDomKeyDown(plain("F12")).browserKeeps);                        // developer tools
    // Tab and Shift+Tab move the focus from the picture to the page's controls and back.
    EXPECT_TRUE(mapDomKeyDown(plain("Tab")).browserKeeps);
    EXPECT_TRUE(mapDomKeyDown({"Tab", true}).browserKeeps);
    EXPECT_FALSE(mapDomKeyDown({"@", false, true, true}).browserKeeps);  // AltGr
}
