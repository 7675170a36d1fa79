// PNG files of pictures: the runner's snaps and the window's screenshots.
#include "picture/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <functional>

#include "picture/scaling.h"

namespace {

FILE* openForWriting(const std::filesystem::path& file) {
#ifdef _WIN32
    return _wfopen(file.c_str(), L"wb");  // the name as Windows keeps it, in UTF-16
#else
    return std::fopen(file.c_str(), "wb");
#endif
}

// What a file holds: a picture at its own size, a screenshot (square pixels declared), or a screenshot
// in blocks bigger than one pixel.
enum class PngKind { Plain, Screenshot, Blocks };

// Writes size.width x size.height pixels as an 8-bit RGB PNG, row y coming from rowAt(y) as 0xAARRGGBB
// values. A screenshot says in a pHYs chunk that its pixels are square; in blocks it is compressed for
// them: a row repeating the row above filters to zeros, and so does a block's run of one colour.
bool writePngRows(const std::filesystem::path& file, PictureSize size, PngKind kind,
                  const std::function<const uint32_t*(int)>& rowAt) {
    if (size.width <= 0 || size.height <= 0) return false;
    std::vector<uint8_t> row(static_cast<size_t>(size.width) * 3);  // one row of 8-bit RGB
    FILE* f = openForWriting(file);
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
    if (kind != PngKind::Plain) png_set_pHYs(png, info, 1, 1, PNG_RESOLUTION_UNKNOWN);
    if (kind == PngKind::Blocks) {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB | PNG_FILTER_UP);
        png_set_compression_strategy(png, Z_RLE);
    }
    png_write_info(png, info);
    for (int y = 0; y < size.height; ++y) {
        const uint32_t* in = rowAt(y);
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

}  // namespace

bool writePng(const std::filesystem::path& file, const std::vector<uint32_t>& argb, PictureSize size) {
    if (argb.size() != static_cast<size_t>(size.width) * size.height) return false;
    return writePngRows(file, size, PngKind::Plain, [&](int y) { return &argb[static_cast<size_t>(y) * size.width]; });
}

bool writePicture(const Display& display, const std::filesystem::path& file) {
    std::vector<uint32_t> argb;
    renderPicture(display, argb);
    return writePng(file, argb, pictureSize(display.mode()));
}

PictureSize screenshotSize(PictureSize picture) {
    const BlockSize block = fourToThreeBlocks(picture);
    return {picture.width * block.width, picture.height * block.height};
}

bool writeScreenshot(const std::filesystem::path& file, const std::vector<uint32_t>& argb, PictureSize picture) {
    if (picture.width <= 0 || picture.height <= 0 || argb.size() != static_cast<size_t>(picture.width) * picture.height)
        return false;
    const BlockSize block = fourToThreeBlocks(picture);
    const PictureSize size = screenshotSize(picture);
    // One picture row widened at a time, then handed out block.height times: the whole screenshot
    // (30 MB for 3200 x 2400) is never held.
    std::vector<uint32_t> wide(static_cast<size_t>(size.width));
    int widened = -1;
    const bool blocks = block.width > 1 || block.height > 1;
    return writePngRows(file, size, blocks ? PngKind::Blocks : PngKind::Screenshot, [&](int y) {
        const int source = y / block.height;
        if (source != widened) {
            const uint32_t* in = &argb[static_cast<size_t>(source) * picture.width];
            for (int x = 0; x < size.width; ++x) wide[static_cast<size_t>(x)] = in[x / block.width];
            widened = source;
        }
        return wide.data();
    });
}

bool writeScreenshot(const Display& display, const std::filesystem::path& file) {
    std::vector<uint32_t> argb;
    renderPicture(display, argb);
    return writeScreenshot(file, argb, pictureSize(display.mode()));
}
