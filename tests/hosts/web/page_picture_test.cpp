// The page's copy of the picture: the canvas's areas that changed since the picture was last shown, scaled
// by the placement, in the canvas's byte order; the mode's picture beside them; the screen's printed text
// for screen readers.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>

#include "hosts/web/page_picture.h"
#include "platform/cp437.h"

namespace {

using Bytes = std::array<uint8_t, 4>;

Bytes bytesOf(const uint32_t* pixels, int width, int x, int y) {
    Bytes bytes{};
    std::memcpy(bytes.data(), pixels + static_cast<size_t>(y) * width + x, 4);
    return bytes;
}

// The picture placed in whole blocks of `block` x `block` canvas pixels.
void placeInBlocks(PagePicture& picture, ScreenMode mode, int block) {
    const PictureSize size = pictureSize(mode);
    ScaleLayout layout;
    layout.width = size.width * block;
    layout.height = size.height * block;
    layout.blockWidth = layout.blockHeight = block;
    picture.place(size, layout);
}

using Areas = std::vector<Area>;

}  // namespace

TEST(PagePicture, OnlyTheCanvasAreasOfThePixelsThatChangedAreGiven) {
    struct Case {
        const char* what;
        std::function<void(Display&, PagePicture&)> change;
        Areas expected;  // on the canvas: two pixels across and down for each of the mode's
    };
    const std::vector<Case> cases = {
        {"nothing drawn", [](Display&, PagePicture&) {}, {}},
        {"one pixel", [](Display& d, PagePicture&) { d.drawLine(10, 7, 10, 7, 14); }, {{20, 14, 22, 16}}},
        {"the same colour again", [](Display& d, PagePicture&) { d.drawLine(10, 7, 10, 7, 14); }, {}},
        {"two places far apart: each its own area",
         [](Display& d, PagePicture&) {
             d.fillBox(0, 3, 5, 4, 2);
             d.drawLine(600, 470, 600, 478, 9);
         },
         {{0, 6, 12, 10}, {1200, 940, 1202, 958}}},
        {"placed again: the whole canvas",
         [](Display&, PagePicture& p) { placeInBlocks(p, ScreenMode::Field640x480, 2); },
         {{0, 0, 1280, 960}}},
        {"a new mode not placed yet", [](Display& d, PagePicture&) { d.setScreenMode(ScreenMode::Menu640x200); }, {}},
        {"the new mode placed",
         [](Display&, PagePicture& p) { placeInBlocks(p, ScreenMode::Menu640x200, 2); },
         {{0, 0, 1280, 400}}},
        {"a full block printed in the second text row",
         [](Display& d, PagePicture&) {
             d.moveCursor(2, 1);
             d.printText("\xDB");
         },
         {{0, 16, 16, 32}}},
    };
    Display display;
    display.setScreenMode(ScreenMode::Field640x480);
    PagePicture picture;
    EXPECT_EQ(picture.update(display), Areas{});  // nowhere to go before the first placement
    placeInBlocks(picture, ScreenMode::Field640x480, 2);
    EXPECT_EQ(picture.update(display), (Areas{{0, 0, 1280, 960}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(display, picture);
        EXPECT_EQ(picture.update(display), c.expected);
    }
}

TEST(PagePicture, PixelsAreInTheCanvasByteOrderOnTheCanvasAndInTheModesPicture) {
    Display display;
    display.setScreenMode(ScreenMode::Low320x200);
    display.drawLine(3, 2, 3, 2, 12);  // light red, 0xFF5555
    display.drawLine(4, 2, 4, 2, 6);   // brown, 0xAA5500
    PagePicture picture;
    placeInBlocks(picture, ScreenMode::Low320x200, 3);
    picture.update(display);
    const Bytes lightRed{0xFF, 0x55, 0x55, 0xFF}, brown{0xAA, 0x55, 0x00, 0xFF}, black{0, 0, 0, 0xFF};
    EXPECT_EQ(bytesOf(picture.modePixels(), 320, 3, 2), lightRed);
    EXPECT_EQ(bytesOf(picture.modePixels(), 320, 4, 2), brown);
    EXPECT_EQ(bytesOf(picture.modePixels(), 320, 5, 2), black);
    // Each mode pixel a block of 3 x 3 on the canvas.
    for (int y = 6; y < 9; ++y) {
        EXPECT_EQ(bytesOf(picture.canvasPixels(), 960, 9, y), lightRed);
        EXPECT_EQ(bytesOf(picture.canvasPixels(), 960, 14, y), brown);
        EXPECT_EQ(bytesOf(picture.canvasPixels(), 960, 15, y), black);
    }
    // A changed row is converted again; the pixels around it keep theirs.
    display.drawLine(3, 2, 3, 2, 1);  // blue, 0x0000AA
    picture.update(display);
    EXPECT_EQ(bytesOf(picture.modePixels(), 320, 3, 2), (Bytes{0x00, 0x00, 0xAA, 0xFF}));
    EXPECT_EQ(bytesOf(picture.canvasPixels(), 960, 11, 8), (Bytes{0x00, 0x00, 0xAA, 0xFF}));
    EXPECT_EQ(bytesOf(picture.canvasPixels(), 960, 12, 8), brown);
}

TEST(PagePicture, ScreenTextIsThePrintedRowsWithoutTheirOuterBlanks) {
    Display display;
    display.setScreenMode(ScreenMode::Menu640x200);
    EXPECT_EQ(screenText(display), "");
    display.moveCursor(3, 10);
    display.printText(cp437("PÄÄVALIKKO  "));
    display.moveCursor(6, 4);
    display.printText("  Aloita peli");
    EXPECT_EQ(screenText(display), "PÄÄVALIKKO\nAloita peli\n");
}
