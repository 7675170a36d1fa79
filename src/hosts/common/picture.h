// The display's picture as the monitor shows it: the current mode's pixels in the VGA palette, or for the
// text mode the text grid rendered with the 8x16 font. The window shows it, the runner writes it to PNG.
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

// The display's current picture as 0xAARRGGBB values, pictureSize(mode) of them, row by row.
void renderPicture(const Display& display, std::vector<uint32_t>& argb);
