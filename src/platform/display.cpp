// Placeholder display: modes and storage only, until the text output and the primitives are built.
#include "platform/display.h"

const uint32_t kVgaPalette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                  0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

const ModeGeometry& geometryOf(ScreenMode mode) {
    static const ModeGeometry kText{0, 0, 80, 25, 16}, kLow{320, 200, 40, 25, 8}, kMenu{640, 200, 80, 25, 8},
        kField{640, 480, 80, 30, 16};
    switch (mode) {
        case ScreenMode::Text: return kText;
        case ScreenMode::Low320x200: return kLow;
        case ScreenMode::Menu640x200: return kMenu;
        case ScreenMode::Field640x480: return kField;
    }
    return kText;
}

Display::Display() { clearAll(); }
void Display::clearAll() {
    const auto& g = geometry();
    pixels_.assign(static_cast<size_t>(g.width) * g.height, 0);
    cells_.assign(static_cast<size_t>(g.columns) * g.rows, TextCell{});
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
void Display::setColour(int colour) { colour_ = colour; }
void Display::moveCursor(int row, int column) {
    cursorRow_ = row;
    cursorColumn_ = column;
    scrollPending_ = false;
}
void Display::printText(std::string_view) {}
void Display::printNumber(double) {}
void Display::endLine() {}
void Display::drawLine(double, double, double, double, int) {}
void Display::drawBox(double, double, double, double, int) {}
void Display::fillBox(double, double, double, double, int) {}
void Display::drawEllipse(double, double, double, int, std::optional<double>) {}
void Display::floodFill(double, double, int, int) {}
void Display::restoreStartupMode() {
    if (mode_ != startupMode_) {
        mode_ = startupMode_;
        clearAll();
    }
}
void Display::invertCursorCell() {}
uint8_t Display::pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * geometry().width + x]; }

std::string formatNumber(float, int) { return " 0"; }
