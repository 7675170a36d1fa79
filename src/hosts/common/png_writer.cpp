// PNG files of pictures: the runner's snaps and the window's screenshots.
#include "hosts/common/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

bool writePng(const std::filesystem::path& file, const std::vector<uint32_t>& argb, PictureSize size) {
    if (size.width <= 0 || size.height <= 0 || argb.size() != static_cast<size_t>(size.width) * size.height)
        return false;
    std::vector<uint8_t> row(static_cast<size_t>(size.width) * 3);  // one row of 8-bit RGB
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(f);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, size.width, size.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size.height; ++y) {
        const uint32_t* in = &argb[static_cast<size_t>(y) * size.width];
        for (int x = 0; x < size.width; ++x) {
            row[3 * x] = static_cast<uint8_t>(in[x] >> 16);
            row[3 * x + 1] = static_cast<uint8_t>(in[x] >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(in[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

bool writePicture(const Display& display, const std::filesystem::path& file) {
    std::vector<uint32_t> argb;
    renderPicture(display, argb);
    return writePng(file, argb, pictureSize(display.mode()));
}
