// PNG files of pictures: the runner's snaps and the window's screenshots.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "picture/picture.h"

// Writes 0xAARRGGBB pixels, size.width x size.height of them row by row, as an 8-bit RGB PNG.
// False when the file cannot be written or the pixels do not fit the size.
bool writePng(const std::filesystem::path& file, const std::vector<uint32_t>& argb, PictureSize size);
// The display's current picture (renderPicture) as a PNG file.
bool writePicture(const Display& display, const std::filesystem::path& file);

// The size of a screenshot of a picture: 4:3, every pixel of the mode the same whole block
// (fourToThreeBlocks): 1600 x 1200 for 320 x 200, 3200 x 2400 for 640 x 200 and the text mode,
// 640 x 480 for 640 x 480.
PictureSize screenshotSize(PictureSize picture);
// A picture as the player saw it: scaled to screenshotSize by whole blocks, its square pixels declared in
// a pHYs chunk so that viewers show it in 4:3. The blocks compress to little more than the picture.
bool writeScreenshot(const std::filesystem::path& file, const std::vector<uint32_t>& argb, PictureSize picture);
// The display's current picture (renderPicture) as a screenshot.
bool writeScreenshot(const Display& display, const std::filesystem::path& file);
