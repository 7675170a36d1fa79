// The glyph tables rasterised from the PC ROM fonts: glyphs must sit exactly in their cells.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/fonts.h"

namespace {

template <int H>
bool allRows(const uint8_t (&glyph)[H], uint8_t value, int from = 0, int to = H) {
    for (int y = from; y < to; ++y)
        if (glyph[y] != value) return false;
    return true;
}

TEST(Fonts, BlocksFillTheirCells) {
    EXPECT_TRUE(allRows(kFont8x16[219], 0xFF));
    EXPECT_TRUE(allRows(kFont8x8[219], 0xFF));
    EXPECT_TRUE(allRows(kFont8x16[221], 0xF0));  // left half
    EXPECT_TRUE(allRows(kFont8x16[222], 0x0F));  // right half
    EXPECT_TRUE(allRows(kFont8x8[221], 0xF0));
    EXPECT_TRUE(allRows(kFont8x8[222], 0x0F));
    // The 8x8 half blocks split the cell in the middle.
    EXPECT_TRUE(allRows(kFont8x8[220], 0x00, 0, 4) && allRows(kFont8x8[220], 0xFF, 4, 8));
    EXPECT_TRUE(allRows(kFont8x8[223], 0xFF, 0, 4) && allRows(kFont8x8[223], 0x00, 4, 8));
    // The VGA ROM's half blocks split at row 7 (seven rows on top, nine below): together they fill the cell.
    EXPECT_TRUE(allRows(kFont8x16[223], 0xFF, 0, 7) && allRows(kFont8x16[223], 0x00, 7, 16));
    EXPECT_TRUE(allRows(kFont8x16[220], 0x00, 0, 7) && allRows(kFont8x16[220], 0xFF, 7, 16));
}

TEST(Fonts, LineDrawingReachesTheCellEdges) {
    // A vertical bar runs through every row, a horizontal one through every column.
    for (int y = 0; y < 16; ++y) EXPECT_EQ(kFont8x16[179][y], 0x18) << y;
    for (int y = 0; y < 8; ++y) EXPECT_EQ(kFont8x8[179][y], 0x18) << y;
    EXPECT_EQ(kFont8x16[196][7], 0xFF);
    EXPECT_EQ(kFont8x8[196][4], 0xFF);
    EXPECT_TRUE(allRows(kFont8x16[196], 0x00, 0, 7) && allRows(kFont8x16[196], 0x00, 8, 16));
}

TEST(Fonts, LettersAndBlanks) {
    const uint8_t a16[16] = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
                             0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};
    const uint8_t a8[8] = {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00};
    for (int y = 0; y < 16; ++y) EXPECT_EQ(kFont8x16['A'][y], a16[y]) << y;
    for (int y = 0; y < 8; ++y) EXPECT_EQ(kFont8x8['A'][y], a8[y]) << y;
    // The Finnish letters carry their dots above the base letter.
    EXPECT_EQ(kFont8x16[0x84][2], 0xCC);  // ä
    EXPECT_EQ(kFont8x16[0x94][2], 0xC6);  // ö
    // A descender goes below the baseline, into the cell's lower rows.
    EXPECT_NE(kFont8x16['g'][13], 0);
    EXPECT_NE(kFont8x8['g'][6], 0);
    for (int code : {0, 32, 255}) {
        EXPECT_TRUE(allRows(kFont8x16[code], 0x00)) << code;
        EXPECT_TRUE(allRows(kFont8x8[code], 0x00)) << code;
    }
    // Every other glyph has ink: the PC symbols at 1..31 and 127 included.
    for (int code = 1; code < 255; ++code) {
        if (code == 32) continue;
        EXPECT_FALSE(allRows(kFont8x16[code], 0x00)) << code;
        EXPECT_FALSE(allRows(kFont8x8[code], 0x00)) << code;
    }
    EXPECT_EQ(kFont8x16[1][2], 0x7E);  // the smiling face
}

}  // namespace
