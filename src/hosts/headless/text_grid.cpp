// The runner's text grids, read from the display's record of the cells printed.
#include "hosts/headless/text_grid.h"

#include <fstream>

#include "platform/cp437.h"

namespace {

const TextCell& cellAt(const Display& display, int row, int column) {
    return display.cells()[static_cast<size_t>(row) * display.geometry().columns + column];
}

// One text row (0-based) of the last characters printed, code page 437, a blank where none was.
std::string printedRow(const Display& display, int row) {
    std::string line;
    for (int column = 0; column < display.geometry().columns; ++column) {
        const TextCell& c = cellAt(display, row, column);
        line += c.printed ? static_cast<char>(c.ch) : ' ';
    }
    return line;
}

bool rowPrinted(const Display& display, int row) {
    for (int column = 0; column < display.geometry().columns; ++column)
        if (cellAt(display, row, column).printed) return true;
    return false;
}

}  // namespace

bool writeTextFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

std::string textGrid(const Display& display) {
    const ModeGeometry& g = display.geometry();
    std::string chars, colours;
    for (int row = 0; row < g.rows; ++row) {
        chars += toUtf8(printedRow(display, row)) + "\n";
        for (int column = 0; column < g.columns; ++column) {
            const TextCell& c = cellAt(display, row, column);
            colours += c.printed ? "0123456789abcdef"[c.colour & 15] : '.';
        }
        colours += "\n";
    }
    return chars + "\n" + colours;
}

bool writeTextGrid(const Display& display, const std::filesystem::path& file) {
    return writeTextFile(file, textGrid(display));
}

std::string lastPrintedLine(const Display& display) {
    for (int row = display.geometry().rows - 1; row >= 0; --row) {
        if (!rowPrinted(display, row)) continue;
        std::string line = printedRow(display, row);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        return toUtf8(line);
    }
    return {};
}
