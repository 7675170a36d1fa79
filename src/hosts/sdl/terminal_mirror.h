// The launching terminal as the start-up text mode: the text grid written out with ANSI escape
// sequences, its 16 colours mapped from VGA order, code page 437 shown as UTF-8. Builds the output as
// text and writes nothing itself, so that the tests can read it.
#pragma once

#include <string>
#include <vector>

#include "platform/display.h"

// The ANSI foreground code of a VGA colour: 30 to 37 for 0 to 7, 90 to 97 for the bright 8 to 15.
// VGA counts blue, green, red as bits 1, 2, 4; ANSI counts red, green, blue.
int ansiForeground(int vgaColour);
// The select-graphic-rendition sequence for text in that VGA colour on black.
std::string ansiColour(int vgaColour);
// Back to the terminal's own colours.
inline constexpr const char* kAnsiReset = "\x1b[0m";

class TerminalMirror {
public:
    // The output that brings the terminal from what it shows to this grid of columns x rows cells, and
    // puts its cursor at the text cursor. Only the cells that changed are written; the first time, after
    // forget(), and whenever the grid is blank, the terminal is cleared first. Cells beyond the
    // terminal's own size (terminalColumns x terminalRows, 0 for unknown) are left out.
    std::string update(const std::vector<TextCell>& cells, int columns, int rows, int cursorRow, int cursorColumn,
                       int terminalColumns = 0, int terminalRows = 0);
    // The terminal may have been written to by others (the window showed a graphics mode meanwhile):
    // the next update redraws everything.
    void forget() { known_ = false; }

private:
    void clear(std::string& out, int columns, int rows);
    void writeRow(std::string& out, const std::vector<TextCell>& cells, int row, int shownColumns, int& colour);
    void writeCell(std::string& out, const std::vector<TextCell>& cells, int row, int column, int& colour);

    std::vector<TextCell> shown_;  // what the terminal shows, as cells
    int columns_ = 0, rows_ = 0;
    bool known_ = false;
    bool blank_ = false;  // the terminal was cleared and nothing was written since
};
