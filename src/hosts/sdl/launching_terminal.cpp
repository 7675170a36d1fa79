// The launching terminal as the text mode: the mirror's output written to standard output.
#include "hosts/sdl/launching_terminal.h"

#include <cstdio>
#include <string>

#include "hosts/sdl/host_system.h"

namespace {

void writeOut(const std::string& text) {
    if (text.empty()) return;
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

LaunchingTerminal::LaunchingTerminal() : present_(standardOutputIsTerminal()) {}

void LaunchingTerminal::mirror(const Display& display) {
    if (!present_) return;
    if (display.mode() != ScreenMode::Text) {
        inTextMode_ = false;
        return;
    }
    if (!inTextMode_) mirror_.forget();  // back from a graphics mode: draw it all again
    inTextMode_ = true;
    int columns = 0, rows = 0;  // left at 0 x 0 when the terminal cannot say
    terminalSize(columns, rows);
    const ModeGeometry& g = display.geometry();
    writeOut(
        mirror_.update(display.cells(), g.columns, g.rows, display.cursorRow(), display.cursorColumn(), columns, rows));
}

void LaunchingTerminal::restore() {
    if (present_) writeOut(kAnsiReset);
}
