// PNG files of pictures: the runner's snaps and the window's screenshots.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "hosts/common/picture.h"

// Writes 0xAARRGGBB pixels, size.width x size.height of them row by row, as an 8-bit RGB PNG.
// False when the file cannot be written or the pixels do not fit the size.
bool writePng(const std::filesystem::path& file, const std::vector<uint32_t>& argb, PictureSize size);
// The display's current picture (renderPicture) as a PNG file.
bool writePicture(const Display& display, const std::filesystem::path& file);
