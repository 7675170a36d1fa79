// Fuzz target: the name entry (inputLine) fed with any keystrokes, in any of the screen modes and from any
// cursor position. It must return what its editing rules make of the keys, and keep the cursor and every
// echoed character on the screen.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/game.h"
#include "platform/keyboard.h"
#include "support/fake_host.h"

namespace {

void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "inputLine property broken: %s\n", what);
    std::abort();
}

constexpr ScreenMode kModes[] = {ScreenMode::Text, ScreenMode::Low320x200, ScreenMode::Menu640x200,
                                 ScreenMode::Field640x480};

// The line that the editing keys make: Enter ends it, Backspace and Left take back one character, ESC
// all of them, any other key adds its first byte while there is room for it.
std::string editedLine(const std::deque<std::string>& keyStrokes, bool& ended) {
    std::string typed;
    ended = false;
    for (const std::string& key : keyStrokes) {
        if (key.empty()) continue;
        if (key == keys::kEnter) {
            ended = true;
            break;
        }
        if (key == keys::kBackspace || key == keys::kLeft) {
            if (!typed.empty()) typed.pop_back();
        } else if (key == keys::kEsc) {
            typed.clear();
        } else if (typed.size() < 255) {
            typed += key[0];
        }
    }
    return typed;
}

// What the name entry takes from the edited line: leading blanks, tabs and line feeds skipped, then a
// quoted text up to the next double quote, or the text up to the first comma.
std::string takenText(const std::string& typed) {
    const size_t first = std::min(typed.find_first_not_of(" \t\n"), typed.size());
    if (first < typed.size() && typed[first] == '"') {
        const size_t close = typed.find('"', first + 1);
        return typed.substr(first + 1, close == std::string::npos ? std::string::npos : close - first - 1);
    }
    return typed.substr(first, typed.find(',', first) - first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    FakeHost host;
    Game g(host, host);
    Display& d = g.display;
    d.setScreenMode(kModes[data[0] % 4]);
    const ModeGeometry& geometry = d.geometry();
    d.moveCursor(1 + data[1] % geometry.rows, 1 + data[2] % geometry.columns);
    // The keystrokes: a byte 0 and the byte after it are a key without a character (its scan code), a
    // byte 255 a read that finds no key, any other byte the character it is.
    for (size_t i = 3; i < size; ++i) {
        if (data[i] == 0 && i + 1 < size) {
            host.keys.push_back(keys::scan(data[++i]));
        } else if (data[i] == 255) {
            host.keys.push_back("");
        } else {
            host.keys.push_back(std::string(1, static_cast<char>(data[i])));
        }
    }
    bool ended = false;
    const std::string typed = editedLine(host.keys, ended);

    std::string line;
    try {
        line = inputLine(d, g.keyboard);
    } catch (const HostStop&) {
        require(!ended, "the keys ran out only without an Enter");
        return 0;
    }
    require(ended, "the line ended at an Enter");
    require(line == takenText(typed), "the line is what the editing keys made");
    require(d.cursorRow() >= 1 && d.cursorRow() <= geometry.rows, "the cursor's row is on the screen");
    require(d.cursorColumn() >= 1 && d.cursorColumn() <= geometry.columns, "the cursor's column is on the screen");
    require(d.cells().size() == static_cast<size_t>(geometry.rows) * geometry.columns, "the text grid keeps its size");
    return 0;
}
