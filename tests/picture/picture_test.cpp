// The display's picture in RGB: the modes' sizes, the framebuffer in the VGA palette, the text mode in the 8x16 font.
#include <gtest/gtest.h>

#include "picture/picture.h"

TEST(PictureSize, ModesAndTheTextMode) {
    EXPECT_EQ(pictureSize(ScreenMode::Low320x200).width, 320);
    EXPECT_EQ(pictureSize(ScreenMode::Low320x200).height, 200);
    EXPECT_EQ(pictureSize(ScreenMode::Menu640x200).width, 640);
    EXPECT_EQ(pictureSize(ScreenMode::Menu640x200).height, 200);
    EXPECT_EQ(pictureSize(ScreenMode::Field640x480).height, 480);
    // The text mode: 80 x 25 cells of the 8x16 font.
    EXPECT_EQ(pictureSize(ScreenMode::Text).width, 640);
    EXPECT_EQ(pictureSize(ScreenMode::Text).height, 400);
}

TEST(RenderPicture, FramebufferInThePalette) {
    Display d;
    d.setScreenMode(ScreenMode::Menu640x200);
    d.fillBox(10, 20, 12, 21, 14);
    d.fillBox(639, 199, 639, 199, 9);
    std::vector<uint32_t> argb;
    renderPicture(d, argb);
    ASSERT_EQ(argb.size(), 640u * 200u);
    EXPECT_EQ(argb[0], 0xFF000000u);
    EXPECT_EQ(argb[20 * 640 + 10], 0xFFFFFF55u);  // yellow
    EXPECT_EQ(argb[21 * 640 + 12], 0xFFFFFF55u);
    EXPECT_EQ(argb[21 * 640 + 13], 0xFF000000u);
    EXPECT_EQ(argb[199 * 640 + 639], 0xFF5555FFu);  // light blue, the last pixel
}

TEST(RenderPicture, TextModeWithThe8x16Font) {
    Display d;  // starts in the text mode
    d.clearScreen();
    d.moveCursor(2, 3);
    d.setColour(12);
    d.printText("\xdb");  // the full block: every pixel of its cell
    d.setColour(7);
    d.printText("\xdd");  // the left half block
    std::vector<uint32_t> argb;
    renderPicture(d, argb);
    ASSERT_EQ(argb.size(), 640u * 400u);
    auto at = [&](int x, int y) { return argb[static_cast<size_t>(y) * 640 + x]; };
    // Row 2, column 3: pixels x 16..23, y 16..31, all light red.
    EXPECT_EQ(at(16, 16), 0xFFFF5555u);
    EXPECT_EQ(at(23, 31), 0xFFFF5555u);
    EXPECT_EQ(at(15, 16), 0xFF000000u);
    EXPECT_EQ(at(16, 32), 0xFF000000u);
    // Column 4: the left half in light grey, the right half black (the font's leftmost pixel is its highest bit).
    EXPECT_EQ(at(24, 20), 0xFFAAAAAAu);
    EXPECT_EQ(at(27, 20), 0xFFAAAAAAu);
    EXPECT_EQ(at(28, 20), 0xFF000000u);
    EXPECT_EQ(at(31, 20), 0xFF000000u);
}
