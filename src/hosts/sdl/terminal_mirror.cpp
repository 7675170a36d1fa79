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

}  // namespace

std::string TerminalMirror::update(const std::vector<TextCell>& cells, int columns, int rows, int cursorRow,
                                   int cursorColumn, int terminalColumns, int terminalRows) {
    std::string out;
    const TextCell empty{};
    auto cellAt = [&](const std::vector<TextCell>& grid, int r, int c) -> const TextCell& {
        const size_t i = static_cast<size_t>(r) * columns + c;
        return i < grid.size() ? grid[i] : empty;
    };

    const bool gridBlank = std::all_of(cells.begin(), cells.end(), isBlank);
    if (!known_ || columns != columns_ || rows != rows_ || (gridBlank && !blank_)) {
        out += kAnsiReset;
        out += "\x1b[H\x1b[2J";
        shown_.assign(static_cast<size_t>(columns) * rows, TextCell{});
        columns_ = columns;
        rows_ = rows;
        known_ = true;
        blank_ = true;
    }

    const int shownRows = terminalRows > 0 ? std::min(rows, terminalRows) : rows;
    const int shownColumns = terminalColumns > 0 ? std::min(columns, terminalColumns) : columns;
    int colour = -1;  // the colour the terminal writes in now, -1 unknown
    for (int r = 0; r < shownRows; ++r) {
        int c = 0;
        while (c < shownColumns) {
            if (looksAlike(cellAt(cells, r, c), cellAt(shown_, r, c))) {
                ++c;
                continue;
            }
            // A run of changed cells: one cursor move, then the characters. A short gap of unchanged
            // cells is written over rather than jumped, as a word's blank is shorter than a cursor move.
            moveTo(out, r + 1, c + 1);
            auto changedSoon = [&](int from) {
                for (int k = from; k < std::min(shownColumns, from + kGap); ++k)
                    if (!looksAlike(cellAt(cells, r, k), cellAt(shown_, r, k))) return true;
                return false;
            };
            while (c < shownColumns && (!looksAlike(cellAt(cells, r, c), cellAt(shown_, r, c)) || changedSoon(c))) {
                const TextCell& cell = cellAt(cells, r, c);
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
                shown_[static_cast<size_t>(r) * columns + c] = cell;
                ++c;
            }
        }
    }
    moveTo(out, std::clamp(cursorRow, 1, std::max(1, shownRows)), std::clamp(cursorColumn, 1, std::max(1, shownColumns)));
    return out;
}
