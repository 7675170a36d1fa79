// The picture the window shows: the current mode's pixels in the VGA palette, and where it stands in the
// window. Plain functions without SDL, so that the tests can check them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/display.h"

struct PictureSize {
    int width, height;
};

// The pixels of the picture of a mode: its framebuffer, or for the text mode the 80 x 25 grid rendered
// with the 8x16 font (640 x 400).
PictureSize pictureSize(ScreenMode mode);

struct PictureRect {
    int x, y, width, height;
    bool operator==(const PictureRect&) const = default;
};

// Where the picture stands in a window of this many pixels: a 4:3 rectangle in the middle, black bars
// around it. Every mode fills the same rectangle, as every mode filled the same VGA monitor, so the
// picture never jumps when the mode changes. When a whole multiple of 640 x 480 keeps at least seven
// eighths of the largest 4:3 size that fits, that multiple is taken: the 640-pixel modes then show every
// pixel column equally wide (and the 320-pixel mode every column twice that), and the 480-line mode every
// row equally tall. Otherwise the largest 4:3 rectangle is taken.
PictureRect pictureRect(int windowWidth, int windowHeight);

// The display's current picture as 0xAARRGGBB values, pictureSize(mode) of them, row by row.
void renderPicture(const Display& display, std::vector<uint32_t>& argb);
