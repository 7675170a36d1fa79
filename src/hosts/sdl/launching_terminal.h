// The terminal the game was started from, when standard output is one: it shows the start-up text mode
// and the error lines as the text mode would (terminal_mirror.h builds the output), and is put back to
// its own colours at the end.
#pragma once

#include <cstdint>

#include "hosts/sdl/terminal_mirror.h"
#include "platform/display.h"

class LaunchingTerminal {
public:
    LaunchingTerminal();

    // Standard output is a terminal.
    bool present() const { return present_; }
    // The terminal shows the display's text mode (a message written there would spoil it).
    bool showsTextMode(const Display* display) const {
        return present_ && display && display->mode() == ScreenMode::Text;
    }
    // The display's picture changed: in the text mode, the terminal is brought to it.
    void mirror(const Display& display);
    // The terminal's own colours again.
    void restore();

private:
    bool present_ = false;
    bool inTextMode_ = false;  // the terminal shows the text mode as last mirrored
    TerminalMirror mirror_;
};
