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

// The glyph's rows into the cell whose top-left pixel is `line` on a screen `width` pixels wide.
template <int kHeight>
void drawGlyph(uint8_t* line, const uint8_t* glyph, uint64_t ink, int width) {
    for (int y = 0; y < kHeight; ++y, line += width) {
        const uint64_t eight = kGlyphRowMasks[glyph[y]] & ink;
        std::memcpy(line, &eight, sizeof eight);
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

void Display::putChar(uint8_t ch) { drawCell(cursorRow_, cursorColumn_, ch, colour_); }

// One column on; past the last column to the start of the next row. Leaving the scrolling window at its
// bottom (or wrapping on the last row, which lies outside it) keeps the cursor on the window's last row and
// scrolls; after the last character of an item that scroll waits for the next character or line end.
void Display::advanceCursor(bool lastOfItem) {
    const ModeGeometry& g = geometry();
    if (++cursorColumn_ <= g.columns) return;
    cursorColumn_ = 1;
    if (cursorRow_ >= g.rows - 1) {
        cursorRow_ = g.rows - 1;
        if (lastOfItem)
            scrollPending_ = true;
        else
            scrollWindow();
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
    if (!pixels_.empty()) {
        const size_t rowPixels = static_cast<size_t>(g.width) * g.cellHeight;
        std::copy(pixels_.begin() + rowPixels, pixels_.begin() + rowPixels * windowRows, pixels_.begin());
        std::fill(pixels_.begin() + rowPixels * (windowRows - 1), pixels_.begin() + rowPixels * windowRows, 0);
    }
    changed();
}

// The whole cell is overwritten: glyph pixels in the colour, every other pixel of the cell black. Each
// glyph row becomes its eight pixels in one go, through its mask.
void Display::drawCell(int row, int column, uint8_t ch, int colour) {
    const ModeGeometry& g = geometry();
    cells_[static_cast<size_t>(row - 1) * g.columns + (column - 1)] = TextCell{ch, static_cast<uint8_t>(colour), true};
    if (mode_ != ScreenMode::Text) {
        const uint64_t ink = kEveryByte * static_cast<uint8_t>(colour);
        uint8_t* line = &pixels_[static_cast<size_t>((row - 1) * g.cellHeight) * g.width + (column - 1) * 8];
        if (g.cellHeight == 16) {
            drawGlyph<16>(line, kFont8x16[ch], ink, g.width);
        } else {
            drawGlyph<8>(line, kFont8x8[ch], ink, g.width);
        }
    }
    changed();
}

// The mark of the line editor: colour c becomes 15 - c in every pixel of the cursor's cell. The cell is the
// one at the cursor as it stands, also while a scroll is held back.
void Display::invertCursorCell() {
    if (mode_ == ScreenMode::Text) return;
    const ModeGeometry& g = geometry();
    const int x0 = (cursorColumn_ - 1) * 8, y0 = (cursorRow_ - 1) * g.cellHeight;
    for (int y = 0; y < g.cellHeight; ++y) {
        uint8_t* line = &pixels_[static_cast<size_t>(y0 + y) * g.width + x0];
        for (int x = 0; x < 8; ++x) line[x] = static_cast<uint8_t>(15 - (line[x] & 15));
    }
    changed();
}
