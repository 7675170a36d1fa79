// The display layer: the three 16-colour graphics modes and the start-up text mode, a framebuffer of
// colour indices, the text cursor with its wrap and scroll rules, and the five drawing primitives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class ScreenMode { Text, Low320x200, Menu640x200, Field640x480 };

struct ModeGeometry {
    int width, height;  // pixels (text mode: 0 x 0)
    int columns, rows;  // text grid
    int cellHeight;     // 8 or 16 pixels (text mode: 16, as the runner renders it)
};
inline const ModeGeometry& geometryOf(ScreenMode mode) {
    // In the order of ScreenMode.
    static constexpr ModeGeometry kModes[4] = {
        {0, 0, 80, 25, 16}, {320, 200, 40, 25, 8}, {640, 200, 80, 25, 8}, {640, 480, 80, 30, 16}};
    return kModes[static_cast<int>(mode)];
}

// The standard VGA palette, 0xRRGGBB for the colour indices 0 to 15.
extern const uint32_t kVgaPalette[16];

// What was last printed into one text cell: the character and its colour. printed is false for a
// cell that nothing was printed into since the last clear.
struct TextCell {
    uint8_t ch = ' ';
    uint8_t colour = 0;
    bool printed = false;
};

class Display {
public:
    Display();

    // --- The game's operations ---
    void setScreenMode(ScreenMode mode);
    void clearScreen();
    void setColour(int colour);
    void moveCursor(int row, int column);  // also drops a held-back scroll
    void printText(std::string_view cp437);
    void printNumber(double value);  // formatNumber(float(value), 7) as one item
    void endLine();
    void drawLine(double x1, double y1, double x2, double y2, int colour = -1);
    void drawBox(double x1, double y1, double x2, double y2, int colour = -1);
    void fillBox(double x1, double y1, double x2, double y2, int colour = -1);
    // Without an aspect both semi-axes are round(radius).
    void drawEllipse(double cx, double cy, double radius, int colour = -1, std::optional<double> aspect = std::nullopt);
    void floodFill(double x, double y, int paint = -1, int border = -1);
    void restoreStartupMode();

    // Inverts the cell at the text cursor (colour c becomes 15 - c): the mark of inputLine.
    void invertCursorCell();

    // --- What the hosts read ---
    ScreenMode mode() const { return mode_; }
    // The mode found at start, which restoreStartupMode returns to: the text mode the program starts in.
    static constexpr ScreenMode startupMode() { return ScreenMode::Text; }
    const ModeGeometry& geometry() const { return geometryOf(mode_); }
    int cursorRow() const { return cursorRow_; }
    int cursorColumn() const { return cursorColumn_; }
    int currentColour() const { return colour_; }
    // True while a scroll caused by the last character of an item is held back.
    bool scrollPending() const { return scrollPending_; }
    // Colour indices, geometry().width x geometry().height, row by row (empty in the text mode).
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // The text grid, geometry().columns x geometry().rows, row by row.
    const std::vector<TextCell>& cells() const { return cells_; }
    // Grows by one at every change of the picture or the text grid: hosts show a frame when it moved.
    uint64_t version() const { return version_; }
    // For each pixel row, top to bottom, a version by which it was last drawn over: a row whose number is
    // not above the version of a picture shown holds the very pixels it held then. The hosts compare and
    // send only the other rows.
    const std::vector<uint64_t>& rowVersions() const { return rowVersions_; }
    uint8_t pixel(int x, int y) const;

private:
    void putPixel(int x, int y, int colour) {  // clipped to the screen
        const ModeGeometry& g = geometry();
        if (x >= 0 && y >= 0 && x < g.width && y < g.height)
            pixels_[static_cast<size_t>(y) * g.width + x] = static_cast<uint8_t>(colour);
    }
    void putChar(uint8_t ch);
    void advanceCursor(bool lastOfItem);
    void doPendingScroll();
    void scrollWindow();
    void drawCells(int row, int column, std::string_view text, int colour);
    // The pixel rows top to bottom were drawn over: the text rows they cross no longer show their glyphs,
    // and the rows are marked as changed (drawnOver).
    void overdrawn(long top, long bottom);
    // The pixel rows top to bottom (clipped to the screen) change in the drawing under way.
    void drawnOver(long top, long bottom);
    void clearAll();
    int resolveColour(int colour) const { return colour < 0 ? colour_ : colour; }
    void changed() { ++version_; }

    ScreenMode mode_ = ScreenMode::Text;
    int cursorRow_ = 1;
    int cursorColumn_ = 1;
    bool scrollPending_ = false;
    int colour_ = 7;
    std::vector<uint8_t> pixels_;
    std::vector<TextCell> cells_;
    // Whether a cell's pixels are still exactly the glyph last drawn into it (so that printing the same
    // character in the same colour there again can leave them as they are): each text row holds the number
    // of the last drawing that crossed it, each cell the number its row held when its glyph was drawn (0 for
    // none). The cell is intact while the two agree.
    uint64_t drawings_ = 0;
    std::vector<uint64_t> rowDrawing_;
    std::vector<uint64_t> glyphDrawing_;
    uint64_t version_ = 0;
    std::vector<uint64_t> rowVersions_;  // see rowVersions()
};
