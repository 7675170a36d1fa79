// The page's copy of the game's picture: the current mode's pixels in the canvas's byte order, brought up
// to the display's picture row by row, only the rows that changed since the picture last shown, and the
// text the screen shows for the page's screen-reader line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/common/picture.h"
#include "platform/display.h"

// Rows first to first + count - 1 of the picture.
struct RowRun {
    int first, count;
    bool operator==(const RowRun&) const = default;
};

class PagePicture {
public:
    // Brings the picture up to the display's and returns the runs of rows that differ from the picture
    // last shown, top to bottom: every row for the first picture, after a change of mode, and for any
    // change of the text mode's grid; none when nothing changed.
    const std::vector<RowRun>& update(const Display& display);

    PictureSize size() const { return size_; }
    // The pixels, size().width x size().height of them, each 4 bytes red, green, blue, alpha in memory.
    const uint32_t* pixels() const { return rgba_.data(); }

private:
    void updateGraphics(const Display& display);
    void updateText(const Display& display);
    void addWholePicture();

    bool shownOnce_ = false;
    ScreenMode mode_ = ScreenMode::Text;
    PictureSize size_{0, 0};
    std::vector<uint8_t> indices_;  // the graphics mode's colour indices last shown
    std::vector<TextCell> cells_;   // the text mode's grid last shown
    std::vector<uint32_t> rgba_;
    std::vector<uint32_t> argb_;    // the text mode's picture as rendered
    std::vector<RowRun> runs_;
};

// The text printed on the screen, row by row in UTF-8: each row's printed characters without the blanks at
// its ends, the rows with nothing printed left out, one line each.
std::string screenText(const Display& display);
