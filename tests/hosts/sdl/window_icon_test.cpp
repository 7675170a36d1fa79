// The game's icon at the sizes of the window and the desktop: the logo's yellow whole and in the middle
// of a black square with rounded corners, still there at 16 pixels.
#include "hosts/sdl/window_icon.h"

#include <gtest/gtest.h>

TEST(WindowIcon, TheLogoCutFromTheTitlePanel) {
    const GameLogo logo = cutLogo();
    ASSERT_GT(logo.width, 50);
    ASSERT_GT(logo.height, 10);
    EXPECT_EQ(logo.colour, 0xFFFF55u);  // the panel's yellow
    // Every row and column of its box holds some of the logo: the box is its bounds.
    for (int y : {0, logo.height - 1}) {
        bool any = false;
        for (int x = 0; x < logo.width; ++x) any = any || logo.at(x, y);
        EXPECT_TRUE(any) << "row " << y;
    }
    for (int x : {0, logo.width - 1}) {
        bool any = false;
        for (int y = 0; y < logo.height; ++y) any = any || logo.at(x, y);
        EXPECT_TRUE(any) << "column " << x;
    }
}

TEST(WindowIcon, TheLogoWholeInTheMiddleAtEverySize) {
    const GameLogo logo = cutLogo();
    for (const int size : {16, 32, 128, 256}) {
        SCOPED_TRACE(size);
        const WindowIcon icon = drawIcon(logo, size);
        ASSERT_EQ(icon.size, size);
        ASSERT_EQ(icon.argb.size(), static_cast<size_t>(size) * size);
        const auto at = [&](int x, int y) { return icon.argb[static_cast<size_t>(y) * size + x]; };
        EXPECT_LT(at(0, 0) >> 24, 128u) << "a corner cut round, mostly clear";
        EXPECT_LT(at(size - 1, size - 1) >> 24, 128u);
        EXPECT_EQ(at(size / 2, 0) >> 24, 255u) << "the square reaches its edges";
        int left = size, right = -1, top = size, bottom = -1;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const uint32_t c = at(x, y);
                const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                // Black, the yellow, or the yellow over black in part.
                ASSERT_EQ(r, g) << x << "," << y;
                ASSERT_LE(std::abs(b - r / 3), 1) << x << "," << y;
                if (r == 0) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        ASSERT_GE(right, 0) << "the logo was drawn";
        // The whole of "V-99": wider than tall by about its 4:3 look, with a black margin all round.
        EXPECT_GT(right - left, size / 2);
        EXPECT_GT(bottom - top, size / 5);
        EXPECT_GT(left, 0);
        EXPECT_GT(top, 0);
        EXPECT_LT(right, size - 1);
        EXPECT_LT(bottom, size - 1);
        EXPECT_LE(std::abs(left - (size - 1 - right)), 1);
        EXPECT_LE(std::abs(top - (size - 1 - bottom)), 1);
    }
}

TEST(WindowIcon, TheWindowsIconIsTheDesktopsAt128) {
    const WindowIcon window = drawWindowIcon();
    EXPECT_EQ(window.size, 128);
    EXPECT_EQ(window.argb, drawIcon(cutLogo(), 128).argb);
}
