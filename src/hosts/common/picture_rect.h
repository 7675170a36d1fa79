// Where a host's picture stands in its window or page, and how far it is enlarged in whole pixels first.
// Plain functions, so that the tests can check them; the picture itself comes from hosts/common/picture.h.
#pragma once

#include "hosts/common/picture.h"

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

// The first of two scaling stages: the picture enlarged by a whole factor across and another down, the
// smallest such size that covers the rectangle, so that every pixel becomes an equal block. Scaling that
// smoothly down to the rectangle keeps the pixels sharp and even; when the rectangle is itself a whole
// multiple, the second stage is one to one.
PictureSize wholeMultipleCovering(PictureSize picture, const PictureRect& rect);
