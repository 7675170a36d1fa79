// PNG files: the runner's plain pictures and the screenshots, 4:3 in whole blocks with square pixels declared.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "picture/png_writer.h"

namespace {

struct ReadBack {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB
    bool hasPhys = false;
    png_uint_32 physX = 0, physY = 0;
    int physUnit = -1;
};

bool readBack(const std::filesystem::path& file, ReadBack& r) {
    FILE* f = std::fopen(file.string().c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    r.width = static_cast<int>(png_get_image_width(png, info));
    r.height = static_cast<int>(png_get_image_height(png, info));
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB || png_get_bit_depth(png, info) != 8) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    r.hasPhys = png_get_pHYs(png, info, &r.physX, &r.physY, &r.physUnit) != 0;
    std::vector<uint8_t> row(static_cast<size_t>(r.width) * 3);
    r.rgb.resize(static_cast<size_t>(r.width) * r.height);
    for (int y = 0; y < r.height; ++y) {
        png_read_row(png, row.data(), nullptr);
        for (int x = 0; x < r.width; ++x)
            r.rgb[static_cast<size_t>(y) * r.width + x] = (row[3 * x] << 16) | (row[3 * x + 1] << 8) | row[3 * x + 2];
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

std::filesystem::path scratch(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("vm-png-" + std::to_string(getpid()) + "-" + name);
}

// A picture of the mode's size with a few drawn details, in the palette's colours.
std::vector<uint32_t> somePicture(PictureSize p) {
    std::vector<uint32_t> argb(static_cast<size_t>(p.width) * p.height, 0xFF000000u | kVgaPalette[3]);
    for (int x = 0; x < p.width; ++x)
        argb[static_cast<size_t>(p.height / 2) * p.width + x] = 0xFF000000u | kVgaPalette[15];
    for (int y = 0; y < p.height; y += 7)
        for (int x = y % 11; x < p.width; x += 13)
            argb[static_cast<size_t>(y) * p.width + x] = 0xFF000000u | kVgaPalette[(x + y) % 16];
    return argb;
}

}  // namespace

TEST(Screenshot, FourToThreeInWholeBlocksWithSquarePixels) {
    const struct {
        PictureSize picture, saved;
    } cases[] = {
        {{320, 200}, {1600, 1200}}, {{640, 200}, {3200, 2400}}, {{640, 480}, {640, 480}}, {{640, 400}, {3200, 2400}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.picture.width) + "x" + std::to_string(c.picture.height));
        EXPECT_EQ(screenshotSize(c.picture).width, c.saved.width);
        EXPECT_EQ(screenshotSize(c.picture).height, c.saved.height);
        const std::vector<uint32_t> argb = somePicture(c.picture);
        const auto shot = scratch("shot.png"), plain = scratch("plain.png");
        ASSERT_TRUE(writeScreenshot(shot, argb, c.picture));
        ASSERT_TRUE(writePng(plain, argb, c.picture));
        ReadBack r;
        ASSERT_TRUE(readBack(shot, r));
        ASSERT_EQ(r.width, c.saved.width);
        ASSERT_EQ(r.height, c.saved.height);
        EXPECT_EQ(r.width * 3, r.height * 4);
        const int bw = r.width / c.picture.width, bh = r.height / c.picture.height;
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                ASSERT_EQ(r.rgb[static_cast<size_t>(y) * r.width + x],
                          argb[static_cast<size_t>(y / bh) * c.picture.width + x / bw] & 0xFFFFFFu)
                    << x << "," << y;
        ASSERT_TRUE(r.hasPhys);
        EXPECT_EQ(r.physX, r.physY);
        EXPECT_EQ(r.physUnit, PNG_RESOLUTION_UNKNOWN);
        // The blocks compress to almost nothing: a hundredth of the raw pixels at most; a picture in
        // blocks of one is no bigger than the runner's picture but for its pHYs chunk.
        if (bw > 1 || bh > 1)
            EXPECT_LE(std::filesystem::file_size(shot) * 100, static_cast<uintmax_t>(r.width) * r.height * 3);
        else EXPECT_LE(std::filesystem::file_size(shot), std::filesystem::file_size(plain) + 21);
        // The runner's plain pictures stay as they were: the mode's own pixels, no pHYs chunk.
        ReadBack p;
        ASSERT_TRUE(readBack(plain, p));
        EXPECT_EQ(p.width, c.picture.width);
        EXPECT_FALSE(p.hasPhys);
        std::filesystem::remove(shot);
        std::filesystem::remove(plain);
    }
}

TEST(Screenshot, RefusesAPictureThatDoesNotFitItsSize) {
    const auto shot = scratch("bad.png");
    EXPECT_FALSE(writeScreenshot(shot, std::vector<uint32_t>(10), {320, 200}));
    EXPECT_FALSE(std::filesystem::exists(shot));
    EXPECT_FALSE(writeScreenshot("/nonexistent-folder/shot.png", somePicture({320, 200}), {320, 200}));
}
