// The display's picture as the monitor shows it: the current mode's pixels in the VGA palette, or for the
// text mode the text grid rendered with the 8x16 font. The window shows it, the runner writes it to PNG.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/display.h"

struct PictureSize {
    int width, height;
};

// Rows begin to end - 1 of a picture; none when begin >= end.
struct RowSpan {
    int begin = 0, end = 0;
    bool empty() const { return begin >= end; }
    bool operator==(const RowSpan&) const = default;
};

// A rectangle of a picture's pixels: columns left to right - 1 of rows top to bottom - 1; none when
// either is empty.
struct Area {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return left >= right || top >= bottom; }
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const Area&) const = default;
};

// The pixels of the picture of a mode: its framebuffer, or for the text mode the 80 x 25 grid rendered
// with the 8x16 font (640 x 400).
PictureSize pictureSize(ScreenMode mode);

// The colour of each colour index in some pixel format, for all 256 values a byte can hold so that a
// lookup needs no mask: an index's low four bits choose its VGA colour.
using Palette = std::array<uint32_t, 256>;
// The VGA palette as opaque 0xAARRGGBB colours.
Palette opaquePalette();

// The display's picture as colour indices 0 to 15, pictureSize(mode) of them row by row: in a graphics
// mode the framebuffer itself, in the text mode the grid drawn with the 8x16 font into `text`, which
// is then what is returned.
const std::vector<uint8_t>& pictureIndices(const Display& display, std::vector<uint8_t>& text);

// The display's current picture as 0xAARRGGBB values, pictureSize(mode) of them, row by row.
void renderPicture(const Display& display, std::vector<uint32_t>& argb);
