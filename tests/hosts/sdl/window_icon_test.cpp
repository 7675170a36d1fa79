// The window's icon: the game's yellow logo, whole and in the middle of a black square.
#include <gtest/gtest.h>

#include "hosts/sdl/window_icon.h"

TEST(WindowIcon, TheLogoWholeInTheMiddle) {
    const WindowIcon icon = drawWindowIcon();
    ASSERT_GT(icon.size, 0);
    ASSERT_EQ(icon.argb.size(), static_cast<size_t>(icon.size) * icon.size);
    int left = icon.size, right = -1, top = icon.size, bottom = -1, yellow = 0;
    for (int y = 0; y < icon.size; ++y) {
        for (int x = 0; x < icon.size; ++x) {
            const uint32_t c = icon.argb[static_cast<size_t>(y) * icon.size + x];
            if (c == 0xFF000000u) continue;
            ASSERT_EQ(c, 0xFFFFFF55u) << "only the logo's yellow on black, at " << x << "," << y;
            ++yellow;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    ASSERT_GT(yellow, 100) << "the logo was drawn";
    // The whole of "V-99": wider than tall by about its 4:3 look, with a black margin all round.
    EXPECT_GT(right - left, icon.size / 2);
    EXPECT_GT(bottom - top, icon.size / 3);
    EXPECT_GT(left, 0);
    EXPECT_GT(top, 0);
    EXPECT_LT(right, icon.size - 1);
    EXPECT_LT(bottom, icon.size - 1);
    EXPECT_LE(std::abs(left - (icon.size - 1 - right)), 1);
    EXPECT_LE(std::abs(top - (icon.size - 1 - bottom)), 1);
}
