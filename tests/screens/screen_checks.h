// Readers of the text grid for the menu screens' tests: an item's text and colour at its place.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"
#include "platform/display.h"

// The code page 437 characters printed at (row, column) onwards, `length` cells ('\0' where nothing was).
inline std::string cellsAt(const Display& d, int row, int column, std::size_t length) {
    const ModeGeometry& g = d.geometry();
    std::string s;
    for (std::size_t i = 0; i < length && column + static_cast<int>(i) <= g.columns; ++i) {
        const TextCell& c = d.cells()[static_cast<std::size_t>(row - 1) * g.columns + (column - 1) + i];
        s += c.printed ? static_cast<char>(c.ch) : '\0';
    }
    return s;
}

// The item (UTF-8 text) stands at (row, column) with every one of its cells, blanks included, in `colour`.
inline ::testing::AssertionResult itemAt(const Display& d, int row, int column, int colour,
                                         const std::string& utf8Text) {
    const std::string expected = cp437(utf8Text);
    const std::string found = cellsAt(d, row, column, expected.size());
    if (found != expected) {
        return ::testing::AssertionFailure() << "row " << row << " column " << column << ": '" << toUtf8(found)
                                             << "' instead of '" << utf8Text << "'";
    }
    const ModeGeometry& g = d.geometry();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const TextCell& c = d.cells()[static_cast<std::size_t>(row - 1) * g.columns + (column - 1) + i];
        if (c.colour != colour) {
            return ::testing::AssertionFailure() << "row " << row << " column " << column + i << " of '" << utf8Text
                                                 << "' in colour " << int(c.colour) << " instead of " << colour;
        }
    }
    return ::testing::AssertionSuccess();
}

// Nothing was printed into the cell.
inline bool cellEmpty(const Display& d, int row, int column) {
    const ModeGeometry& g = d.geometry();
    return !d.cells()[static_cast<std::size_t>(row - 1) * g.columns + (column - 1)].printed;
}

// Nothing was printed into the columns 1 to 32 of the row (the part of the panel's brown frame).
inline bool leftPartEmpty(const Display& d, int row) {
    for (int column = 1; column <= 32; ++column) {
        if (!cellEmpty(d, row, column)) return false;
    }
    return true;
}
