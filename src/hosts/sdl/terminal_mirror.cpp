// The launching terminal as the text mode: only the cells that changed are written, in ANSI colours.
#include "hosts/sdl/terminal_mirror.h"

#include <algorithm>

#include "platform/cp437.h"

int ansiForeground(int vgaColour) {
    static const int kAnsiOfVga[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // black blue green cyan red magenta brown grey
    const int c = vgaColour & 15;
    return (c < 8 ? 30 : 90) + kAnsiOfVga[c & 7];
}

std::string ansiColour(int vgaColour) { return "\x1b[0;" + std::to_string(ansiForeground(vgaColour)) + ";40m"; }

namespace {

bool isBlank(const TextCell& c) { return !c.printed || c.ch == ' ' || c.ch == 0 || c.ch == 255; }

// Two cells look alike on a black background: both blank, or the same character in the same colour.
bool looksAlike(const TextCell& a, const TextCell& b) {
    if (isBlank(a) && isBlank(b)) return true;
    return a.printed == b.printed && a.ch == b.ch && (a.colour & 15) == (b.colour & 15);
}

constexpr int kGap = 4;  // unchanged cells written over inside a run

void moveTo(std::string& out, int row, int column) {
    out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// The cell at index i of the game's grid, a blank one beyond its end.
TextCell cellAt(const std::vector<TextCell>& cells, size_t i) { return i < cells.size() ? cells[i] : TextCell{}; }

}  // namespace

std::string TerminalMirror::update(const std::vector<TextCell>& cells, int columns, int rows, int cursorRow,
                                   int cursorColumn, int terminalColumns, int terminalRows) {
    std::string out;
    const bool gridBlank = std::all_of(cells.begin(), cells.end(), isBlank);
    if (!known_ || columns != columns_ || rows != rows_ || (gridBlank && !blank_)) clear(out, columns, rows);

    const int shownRows = terminalRows > 0 ? std::min(rows, terminalRows) : rows;
    const int shownColumns = terminalColumns > 0 ? std::min(columns, terminalColumns) : columns;
    int colour = -1;  // the colour the terminal writes in now, -1 unknown
    for (int r = 0; r < shownRows; ++r) writeRow(out, cells, r, shownColumns, colour);
    moveTo(out, std::clamp(cursorRow, 1, std::max(1, shownRows)),
           std::clamp(cursorColumn, 1, std::max(1, shownColumns)));
    return out;
}

void TerminalMirror::clear(std::string& out, int columns, int rows) {
    out += kAnsiReset;
    out += "\x1b[H\x1b[2J";
    shown_.assign(static_cast<size_t>(columns) * rows, TextCell{});
    columns_ = columns;
    rows_ = rows;
    known_ = true;
    blank_ = true;
}

void TerminalMirror::writeRow(std::string& out, const std::vector<TextCell>& cells, int r, int shownColumns,
                              int& colour) {
    auto changed = [&](int c) {
        const size_t i = static_cast<size_t>(r) * columns_ + c;
        return !looksAlike(cellAt(cells, i), shown_[i]);
    };
    // A short gap of unchanged cells is written over rather than jumped, as a word's blank is shorter
    // than a cursor move.
    auto changedSoon = [&](int from) {
        for (int k = from; k < std::min(shownColumns, from + kGap); ++k)
            if (changed(k)) return true;
        return false;
    };
    int c = 0;
    while (c < shownColumns) {
        if (!changed(c)) {
            ++c;
            continue;
        }
        // A run of changed cells: one cursor move, then the characters.
        moveTo(out, r + 1, c + 1);
        for (; c < shownColumns && (changed(c) || changedSoon(c)); ++c) writeCell(out, cells, r, c, colour);
    }
}

void TerminalMirror::writeCell(std::string& out, const std::vector<TextCell>& cells, int r, int c, int& colour) {
    const size_t i = static_cast<size_t>(r) * columns_ + c;
    const TextCell cell = cellAt(cells, i);
    if (isBlank(cell)) {
        if (colour < 0) {
            out += ansiColour(7);
            colour = 7;
        }
        out += ' ';
    } else {
        if ((cell.colour & 15) != colour) {
            colour = cell.colour & 15;
            out += ansiColour(colour);
        }
        out += toUtf8(std::string(1, static_cast<char>(cell.ch)));
        blank_ = false;
    }
    shown_[i] = cell;
}
