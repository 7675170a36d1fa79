// The page's keydown events to the PC's key strings: characters in code page 437, named keys to scan codes.
#include "hosts/web/key_map.h"

#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace {

namespace sc = scanCodes;

// The PC scan code of a named key that types no character, or 0 for a key that has none here. The
// keypad without Num Lock reports its cursor keys by these names too.
int scanCodeOf(std::string_view name) {
    struct Named {
        std::string_view name;
        int scanCode;
    };
    static constexpr Named kNamed[] = {
        {"ArrowUp", sc::kUp},    {"ArrowDown", sc::kDown}, {"ArrowLeft", sc::kLeft}, {"ArrowRight", sc::kRight},
        {"Home", sc::kHome},     {"End", sc::kEnd},        {"PageUp", sc::kPageUp},  {"PageDown", sc::kPageDown},
        {"Insert", sc::kInsert}, {"Delete", sc::kDelete},
    };
    for (const Named& n : kNamed)
        if (n.name == name) return n.scanCode;
    // "F1" to "F12"
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
        int n = 0;
        for (char c : name.substr(1)) {
            if (c < '0' || c > '9') return 0;
            n = n * 10 + (c - '0');
        }
        if (n >= 1 && n <= 12 && name[1] != '0') return sc::function(n);
    }
    return 0;
}

// True when the text is one Unicode character (UTF-8): the key types it. A key's name is longer.
bool isOneCharacter(std::string_view utf8) { return !utf8.empty() && decodeUtf8(utf8, 0).length == utf8.size(); }

}  // namespace

PageKey mapDomKeyDown(const DomKeyDown& e) {
    PageKey out;
    // The browser's own shortcuts (Ctrl+R, Ctrl+W, Meta+Q, ...) stay the browser's. Ctrl with Alt is
    // AltGr on some systems, which types characters.
    const bool shortcut = e.meta || (e.ctrl && !e.alt);
    out.browserKeeps = shortcut;

    if ((e.key == "Enter" && e.alt) || e.key == "F11") {
        out.action = PageAction::ToggleFullScreen;
        return out;
    }
    if (isOneCharacter(e.key)) {
        const std::vector<std::string> typed = keyStringsForText(e.key);
        if (!shortcut && typed.size() == 1) out.keyString = typed[0];
        return out;
    }
    if (e.key == "Escape") {
        out.keyString = keys::kEsc;
    } else if (e.key == "Enter") {
        out.keyString = keys::kEnter;
    } else if (e.key == "Backspace") {
        out.keyString = keys::kBackspace;
    } else if (e.key == "Tab") {
        // Tab and Shift+Tab move the focus on from the picture to the page's controls and back.
        out.browserKeeps = true;
    } else if (const int scan = scanCodeOf(e.key)) {
        out.keyString = keys::scan(scan);
        if (scan == sc::function(12)) out.browserKeeps = true;  // the browser's developer tools
    }
    return out;
}
