// Where a host's picture stands: the 4:3 rectangle, and the whole-pixel enlargement that covers it.
#include "hosts/common/picture_rect.h"

#include <algorithm>

PictureRect pictureRect(int windowWidth, int windowHeight) {
    if (windowWidth <= 0 || windowHeight <= 0) return {0, 0, 0, 0};
    // The largest 4:3 rectangle that fits, its width a multiple of 4 so that the height is exact.
    int width = std::min(windowWidth, windowHeight * 4 / 3) / 4 * 4;
    if (width < 4) width = 4;
    const int whole = width / 640;
    if (whole >= 1 && whole * 640 * 8 >= width * 7) width = whole * 640;
    const int height = width * 3 / 4;
    return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

PictureSize wholeMultipleCovering(PictureSize picture, const PictureRect& rect) {
    // ceil: the smallest whole factor that reaches the rectangle, and at least 1
    const auto factor = [](int reach, int size) { return std::max(1, (reach + size - 1) / size); };
    return {picture.width * factor(rect.width, picture.width), picture.height * factor(rect.height, picture.height)};
}
