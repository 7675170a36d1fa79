// The page's copy of the game's picture: the current mode's pixels in the canvas's byte order, brought up
// to the display's picture only in the rows that changed since the picture last shown, and the text the
// screen shows for the page's screen-reader line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/common/picture.h"
#include "hosts/common/shown_picture.h"
#include "platform/display.h"

class PagePicture {
public:
    PagePicture();

    // Brings the picture up to the display's and returns the rows that differ from the picture last
    // shown: every row for the first picture and after a change of mode, none when nothing changed.
    RowSpan update(const Display& display);

    PictureSize size() const { return size_; }
    // The pixels, size().width x size().height of them, each 4 bytes red, green, blue, alpha in memory.
    const uint32_t* pixels() const { return rgba_.data(); }

private:
    ShownPicture shown_;
    Palette palette_;  // the VGA colours in the canvas's byte order
    PictureSize size_{0, 0};
    std::vector<uint8_t> text_;  // the text mode's picture as colour indices
    std::vector<uint32_t> rgba_;
};

// The text printed on the screen, row by row in UTF-8: each row's printed characters without the blanks at
// its ends, the rows with nothing printed left out, one line each.
std::string screenText(const Display& display);
