// Where a host puts the picture: always 4:3, centred, whole multiples of 640 x 480 where they fit well, and
// the whole-pixel enlargement that covers that rectangle.
#include <gtest/gtest.h>

#include "hosts/common/picture_rect.h"

TEST(PictureRect, WindowSizes) {
    struct Case {
        int windowWidth, windowHeight;
        PictureRect rect;
    } const cases[] = {
        {640, 480, {0, 0, 640, 480}},          // the picture itself
        {1280, 960, {0, 0, 1280, 960}},        // twice over
        {1920, 1080, {320, 60, 1280, 960}},    // 1440 would fit; 1280 is within an eighth: whole pixels
        {2560, 1440, {320, 0, 1920, 1440}},    // three times, pillarboxed
        {1366, 768, {171, 0, 1024, 768}},      // 640 would lose too much: the largest 4:3 rectangle
        {800, 600, {0, 0, 800, 600}},          // 640 would keep only 80 %: the whole window
        {1500, 1000, {110, 20, 1280, 960}},    // 1280 keeps 96 % of 1332
        {1000, 2000, {0, 625, 1000, 750}},     // a tall window: letterboxed
        {400, 300, {0, 0, 400, 300}},          // smaller than the picture
        {3000, 600, {1100, 0, 800, 600}},      // a wide window: pillarboxed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.windowWidth) + "x" + std::to_string(c.windowHeight));
        const PictureRect r = pictureRect(c.windowWidth, c.windowHeight);
        EXPECT_EQ(r, c.rect) << r.x << "," << r.y << " " << r.width << "x" << r.height;
    }
}

TEST(PictureRect, AlwaysFourToThreeInsideTheWindow) {
    for (int w = 100; w <= 4000; w += 37) {
        for (int h = 100; h <= 3000; h += 41) {
            const PictureRect r = pictureRect(w, h);
            ASSERT_EQ(r.width * 3, r.height * 4) << w << "x" << h;
            ASSERT_GE(r.x, 0);
            ASSERT_GE(r.y, 0);
            ASSERT_LE(r.x + r.width, w);
            ASSERT_LE(r.y + r.height, h);
            // Centred: the two bars differ by at most one pixel.
            ASSERT_LE(std::abs((w - r.x - r.width) - r.x), 1);
            ASSERT_LE(std::abs((h - r.y - r.height) - r.y), 1);
            // Never much smaller than the largest 4:3 rectangle that fits.
            const int largest = std::min(w, h * 4 / 3);
            ASSERT_GE(r.width * 8, largest * 7 - 32) << w << "x" << h;
        }
    }
}

TEST(PictureRect, WholeMultipleCoveringTheRectangle) {
    struct Case {
        PictureSize picture;
        PictureRect rect;
        PictureSize covering;
    } const cases[] = {
        {{640, 480}, {0, 0, 1280, 960}, {1280, 960}},  // a whole multiple: one to one afterwards
        {{640, 200}, {0, 0, 1280, 960}, {1280, 1000}}, // 4.8 rows per row become 5, scaled down after
        {{320, 200}, {0, 0, 1280, 960}, {1280, 1000}}, // four columns per column, five rows per row
        {{640, 400}, {0, 0, 1024, 768}, {1280, 800}},  // the text mode, in the largest 4:3 rectangle
        {{640, 480}, {0, 0, 400, 300}, {640, 480}},    // smaller than the picture: never below one
        {{320, 200}, {0, 0, 321, 201}, {640, 400}},    // a pixel beyond a multiple takes the next one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.picture.width) + "x" + std::to_string(c.picture.height) + " in " +
                     std::to_string(c.rect.width) + "x" + std::to_string(c.rect.height));
        const PictureSize s = wholeMultipleCovering(c.picture, c.rect);
        EXPECT_EQ(s.width, c.covering.width);
        EXPECT_EQ(s.height, c.covering.height);
    }
}
