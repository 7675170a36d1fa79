// The display: modes, the framebuffer and the text grid record, and text output at the cursor with the
// PC's wrap and scroll rules. The drawing primitives are in primitives.cpp.
#include "platform/display.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "platform/fonts.h"
#include "platform/number_format.h"

const uint32_t kVgaPalette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                  0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

namespace {

constexpr uint64_t kEveryByte = 0x0101010101010101;

// For each glyph row (the leftmost pixel in the highest bit), its eight pixels as bytes of 0xFF where the
// glyph has ink and 0 elsewhere, in the order they lie in the framebuffer.
constexpr std::array<uint64_t, 256> glyphRowMasks() {
    std::array<uint64_t, 256> masks{};
    for (int bits = 0; bits < 256; ++bits)
        for (int x = 0; x < 8; ++x) {
            const int byte = std::endian::native == std::endian::little ? x : 7 - x;
            if (bits & (0x80 >> x)) masks[bits] |= uint64_t{0xFF} << (8 * byte);
        }
    return masks;
}
constexpr std::array<uint64_t, 256> kGlyphRowMasks = glyphRowMasks();

// The glyphs of `text` into the cells side by side whose first top-left pixel is `line`, on a screen `width`
// pixels wide: pixel row by pixel row, so that each row of the cells is written in one sweep.
template <int kHeight>
void drawGlyphs(uint8_t* line, std::string_view text, const uint8_t (*font)[kHeight], uint64_t ink, int width) {
    for (int y = 0; y < kHeight; ++y, line += width)
        for (size_t i = 0; i < text.size(); ++i) {
            const uint64_t eight = kGlyphRowMasks[font[static_cast<uint8_t>(text[i])][y]] & ink;
            std::memcpy(line + 8 * i, &eight, sizeof eight);
        }
}

// A cell that nothing was printed into: the text mode blanks it in the current colour, the graphics modes in black.
TextCell blankCell(ScreenMode mode, int colour) {
    return TextCell{' ', static_cast<uint8_t>(mode == ScreenMode::Text ? colour : 0), false};
}

}  // namespace

Display::Display() { clearAll(); }

// --- Modes and clearing ---

void Display::clearAll() {
    const ModeGeometry& g = geometry();
    pixels_.assign(static_cast<size_t>(g.width) * g.height, 0);
    cells_.assign(static_cast<size_t>(g.columns) * g.rows, blankCell(mode_, colour_));
    rowDrawing_.assign(static_cast<size_t>(g.rows), ++drawings_);
    glyphDrawing_.assign(cells_.size(), 0);
    rowVersions_.assign(static_cast<size_t>(g.height), version_ + 1);
    cursorRow_ = cursorColumn_ = 1;
    scrollPending_ = false;
    changed();
}

void Display::setScreenMode(ScreenMode mode) {
    if (mode != mode_) {
        mode_ = mode;
        clearAll();
    }
    colour_ = 15;
}

void Display::clearScreen() { clearAll(); }

void Display::restoreStartupMode() {
    if (mode_ != startupMode()) {
        mode_ = startupMode();
        clearAll();
    }
}

void Display::setColour(int colour) { colour_ = colour & 15; }

void Display::moveCursor(int row, int column) {
    const ModeGeometry& g = geometry();
    cursorRow_ = std::clamp(row, 1, g.rows);
    cursorColumn_ = std::clamp(column, 1, g.columns);
    scrollPending_ = false;
}

uint8_t Display::pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * geometry().width + x]; }

// --- Text output ---

void Display::printText(std::string_view text) {
    const int n = static_cast<int>(text.size());
    if (n == 0) return;
    const int columns = geometry().columns;
    // An item that fits on an empty row is never split: it starts on a new row instead.
    if (cursorColumn_ + n - 1 > columns && n <= columns) endLine();
    // Most items end before the last column with no scroll waiting: they are drawn in one go.
    if (!scrollPending_ && cursorColumn_ + n - 1 < columns) {
        drawCells(cursorRow_, cursorColumn_, text, colour_);
        cursorColumn_ += n;
        return;
    }
    for (int i = 0; i < n; ++i) {
        doPendingScroll();
        putChar(static_cast<uint8_t>(text[i]));
        advanceCursor(i == n - 1);
    }
}

void Display::printNumber(double value) { printText(formatNumber(static_cast<float>(value), 7) + " "); }

void Display::endLine() {
    doPendingScroll();
    const int rows = geometry().rows;
    cursorColumn_ = 1;
    if (cursorRow_ >= rows - 1) {
        cursorRow_ = rows - 1;
        scrollWindow();
    } else {
        ++cursorRow_;
    }
}

void Display::putChar(uint8_t ch) {
    const char one = static_cast<char>(ch);
    drawCells(cursorRow_, cursorColumn_, std::string_view(&one, 1), colour_);
}

// One column on; past the last column to the start of the next row. Leaving the scrolling window at its
// bottom (or wrapping on the last row, which lies outside it) keeps the cursor on the window's last row and
// scrolls; after the last character of an item that scroll waits for the next character or line end.
void Display::advanceCursor(bool lastOfItem) {
    const ModeGeometry& g = geometry();
    if (++cursorColumn_ <= g.columns) return;
    cursorColumn_ = 1;
    if (cursorRow_ >= g.rows - 1) {
        cursorRow_ = g.rows - 1;
        if (lastOfItem) scrollPending_ = true;
        else scrollWindow();
    } else {
        ++cursorRow_;
    }
}

void Display::doPendingScroll() {
    if (!scrollPending_) return;
    scrollPending_ = false;
    scrollWindow();
}

// Rows 2 to R-1 move up by one row, row R-1 becomes blank and row R stays as it is.
void Display::scrollWindow() {
    const ModeGeometry& g = geometry();
    const int windowRows = g.rows - 1;
    if (windowRows < 1) return;
    const size_t rowCells = static_cast<size_t>(g.columns);
    std::copy(cells_.begin() + rowCells, cells_.begin() + rowCells * windowRows, cells_.begin());
    std::fill(cells_.begin() + rowCells * (windowRows - 1), cells_.begin() + rowCells * windowRows,
              blankCell(mode_, colour_));
    std::copy(glyphDrawing_.begin() + rowCells, glyphDrawing_.begin() + rowCells * windowRows, glyphDrawing_.begin());
    std::copy(rowDrawing_.begin() + 1, rowDrawing_.begin() + windowRows, rowDrawing_.begin());
    rowDrawing_[windowRows - 1] = ++drawings_;
    if (!pixels_.empty()) {
        const size_t rowPixels = static_cast<size_t>(g.width) * g.cellHeight;
        std::copy(pixels_.begin() + rowPixels, pixels_.begin() + rowPixels * windowRows, pixels_.begin());
        std::fill(pixels_.begin() + rowPixels * (windowRows - 1), pixels_.begin() + rowPixels * windowRows, 0);
        drawnOver(0, static_cast<long>(windowRows) * g.cellHeight - 1);
    }
    changed();
}

// Each cell is overwritten whole: glyph pixels in the colour, every other pixel of the cell black. Each glyph
// row becomes its eight pixels in one go, through its mask. The cells lie in one row, from `column` on. An
// item printed again over itself, its pixels untouched since (the throw panel in every run-up frame), is
// not drawn again.
void Display::drawCells(int row, int column, std::string_view text, int colour) {
    const ModeGeometry& g = geometry();
    const size_t first = static_cast<size_t>(row - 1) * g.columns + (column - 1);
    const uint64_t rowDrawing = rowDrawing_[static_cast<size_t>(row - 1)];
    bool shown = true;
    for (size_t i = 0; i < text.size(); ++i) {
        const TextCell now{static_cast<uint8_t>(text[i]), static_cast<uint8_t>(colour), true};
        TextCell& cell = cells_[first + i];
        shown = shown && glyphDrawing_[first + i] == rowDrawing && cell.ch == now.ch && cell.colour == now.colour &&
                cell.printed;
        cell = now;
    }
    if (mode_ != ScreenMode::Text && !shown) {
        drawnOver(static_cast<long>(row - 1) * g.cellHeight, static_cast<long>(row) * g.cellHeight - 1);
        const uint64_t ink = kEveryByte * static_cast<uint8_t>(colour);
        uint8_t* line = &pixels_[static_cast<size_t>((row - 1) * g.cellHeight) * g.width + (column - 1) * 8];
        if (g.cellHeight == 16) {
            drawGlyphs<16>(line, text, kFont8x16, ink, g.width);
        } else {
            drawGlyphs<8>(line, text, kFont8x8, ink, g.width);
        }
    }
    std::fill_n(glyphDrawing_.begin() + static_cast<long>(first), text.size(), rowDrawing);
    version_ += text.size();  // one change per cell, as when they are printed one by one
}

void Display::overdrawn(long top, long bottom) {
    const ModeGeometry& g = geometry();
    top = std::max(top, 0L);
    bottom = std::min(bottom, static_cast<long>(g.height) - 1);
    if (top > bottom) return;
    ++drawings_;
    // The text rows of the pixel rows: a shift, the cells being 8 or 16 pixels high.
    const int shift = g.cellHeight == 16 ? 4 : 3;
    for (long row = top >> shift; row <= bottom >> shift; ++row) rowDrawing_[static_cast<size_t>(row)] = drawings_;
    drawnOver(top, bottom);
}

// Marked with the version the picture has once the drawing under way has counted its change: above that
// of every picture shown before it.
void Display::drawnOver(long top, long bottom) {
    top = std::max(top, 0L);
    bottom = std::min(bottom, static_cast<long>(rowVersions_.size()) - 1);
    if (top > bottom) return;
    std::fill(rowVersions_.begin() + top, rowVersions_.begin() + bottom + 1, version_ + 1);
}

// The mark of the line editor: colour c becomes 15 - c in every pixel of the cursor's cell. The cell is the
// one at the cursor as it stands, also while a scroll is held back.
void Display::invertCursorCell() {
    if (mode_ == ScreenMode::Text) return;
    const ModeGeometry& g = geometry();
    const int x0 = (cursorColumn_ - 1) * 8, y0 = (cursorRow_ - 1) * g.cellHeight;
    glyphDrawing_[static_cast<size_t>(cursorRow_ - 1) * g.columns + (cursorColumn_ - 1)] = 0;
    drawnOver(y0, y0 + g.cellHeight - 1);
    for (int y = 0; y < g.cellHeight; ++y) {
        uint8_t* line = &pixels_[static_cast<size_t>(y0 + y) * g.width + x0];
        for (int x = 0; x < 8; ++x) line[x] = static_cast<uint8_t>(15 - (line[x] & 15));
    }
    changed();
}
