// The page's copy of the picture: only the rows that changed since it was last shown, in the canvas's byte
// order, and the screen's printed text for screen readers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "hosts/web/page_picture.h"
#include "platform/cp437.h"

namespace {

// The pixel's four bytes as the canvas reads them.
std::array<uint8_t, 4> bytesAt(const PagePicture& picture, int x, int y) {
    std::array<uint8_t, 4> bytes{};
    std::memcpy(bytes.data(), picture.pixels() + static_cast<size_t>(y) * picture.size().width + x, 4);
    return bytes;
}

}  // namespace

TEST(PagePicture, OnlyTheRowsThatChangedSinceTheLastPictureAreGiven) {
    struct Case {
        const char* what;
        std::function<void(Display&)> draw;
        std::vector<RowRun> expected;
    };
    const std::vector<Case> cases = {
        {"nothing drawn", [](Display&) {}, {}},
        {"one pixel", [](Display& d) { d.drawLine(10, 7, 10, 7, 14); }, {{7, 1}}},
        {"the same colour again", [](Display& d) { d.drawLine(10, 7, 10, 7, 14); }, {}},
        {"two places", [](Display& d) {
             d.fillBox(0, 3, 5, 4, 2);
             d.drawLine(600, 470, 600, 479, 9);
         }, {{3, 2}, {470, 10}}},
        {"a new mode", [](Display& d) { d.setScreenMode(ScreenMode::Menu640x200); }, {{0, 200}}},
        {"a full block printed in the second text row", [](Display& d) {
             d.moveCursor(2, 1);
             d.printText("\xDB");
         }, {{8, 8}}},
        {"the text mode", [](Display& d) { d.setScreenMode(ScreenMode::Text); }, {{0, 400}}},
        {"the text mode unchanged", [](Display&) {}, {}},
        {"text in the text mode: the whole picture", [](Display& d) { d.printText("B"); }, {{0, 400}}},
    };
    Display display;
    display.setScreenMode(ScreenMode::Field640x480);
    PagePicture picture;
    EXPECT_EQ(picture.update(display), (std::vector<RowRun>{{0, 480}}));  // the first picture whole
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.draw(display);
        EXPECT_EQ(picture.update(display), c.expected);
    }
}

TEST(PagePicture, PixelsAreInTheCanvasByteOrder) {
    Display display;
    display.setScreenMode(ScreenMode::Low320x200);
    display.drawLine(3, 2, 3, 2, 12);  // light red, 0xFF5555
    display.drawLine(4, 2, 4, 2, 6);   // brown, 0xAA5500
    PagePicture picture;
    picture.update(display);
    EXPECT_EQ(picture.size().width, 320);
    EXPECT_EQ(picture.size().height, 200);
    EXPECT_EQ(bytesAt(picture, 3, 2), (std::array<uint8_t, 4>{0xFF, 0x55, 0x55, 0xFF}));
    EXPECT_EQ(bytesAt(picture, 4, 2), (std::array<uint8_t, 4>{0xAA, 0x55, 0x00, 0xFF}));
    EXPECT_EQ(bytesAt(picture, 5, 2), (std::array<uint8_t, 4>{0, 0, 0, 0xFF}));
    // A changed row is converted again; the rows around it keep theirs.
    display.drawLine(3, 2, 3, 2, 1);  // blue, 0x0000AA
    picture.update(display);
    EXPECT_EQ(bytesAt(picture, 3, 2), (std::array<uint8_t, 4>{0x00, 0x00, 0xAA, 0xFF}));
    EXPECT_EQ(bytesAt(picture, 4, 2), (std::array<uint8_t, 4>{0xAA, 0x55, 0x00, 0xFF}));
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
