// Text output at the cursor: the fit test, wrapping, the held-back scroll, line ends and scrolling, and
// how printed cells look in the graphics modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/fonts.h"

namespace {

const TextCell& cellAt(const Display& d, int row, int column) {
    return d.cells()[static_cast<size_t>(row - 1) * d.geometry().columns + (column - 1)];
}

// The characters of one text row, with trailing blanks cut.
std::string rowText(const Display& d, int row) {
    std::string s;
    for (int c = 1; c <= d.geometry().columns; ++c) s += static_cast<char>(cellAt(d, row, c).ch);
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

struct Cursor {
    int row, column;
    bool operator==(const Cursor&) const = default;
};
Cursor cursorOf(const Display& d) { return {d.cursorRow(), d.cursorColumn()}; }
std::ostream& operator<<(std::ostream& os, const Cursor& c) { return os << "(" << c.row << ", " << c.column << ")"; }

// Prints "r<row>" on every row 1..rows so that scrolls can be followed.
void labelRows(Display& d) {
    for (int r = 1; r <= d.geometry().rows; ++r) {
        d.moveCursor(r, 1);
        d.printText("r" + std::to_string(r));
    }
}

TEST(DisplayState, StartsInTheTextModeWithLightGreyAtHome) {
    Display d;
    EXPECT_EQ(d.mode(), ScreenMode::Text);
    EXPECT_EQ(d.startupMode(), ScreenMode::Text);
    EXPECT_EQ(d.currentColour(), 7);
    EXPECT_EQ(cursorOf(d), (Cursor{1, 1}));
    EXPECT_TRUE(d.pixels().empty());
    EXPECT_EQ(d.cells().size(), 80u * 25u);
}

TEST(DisplayState, GeometryOfEveryMode) {
    struct Expect {
        ScreenMode mode;
        ModeGeometry g;
    };
    for (const Expect& e :
         {Expect{ScreenMode::Text, {0, 0, 80, 25, 16}}, Expect{ScreenMode::Low320x200, {320, 200, 40, 25, 8}},
          Expect{ScreenMode::Menu640x200, {640, 200, 80, 25, 8}},
          Expect{ScreenMode::Field640x480, {640, 480, 80, 30, 16}}}) {
        Display d;
        d.setScreenMode(e.mode);
        EXPECT_EQ(d.geometry().width, e.g.width);
        EXPECT_EQ(d.geometry().height, e.g.height);
        EXPECT_EQ(d.geometry().columns, e.g.columns);
        EXPECT_EQ(d.geometry().rows, e.g.rows);
        EXPECT_EQ(d.geometry().cellHeight, e.g.cellHeight);
        EXPECT_EQ(d.pixels().size(), static_cast<size_t>(e.g.width) * e.g.height);
        EXPECT_EQ(d.cells().size(), static_cast<size_t>(e.g.columns) * e.g.rows);
    }
}

TEST(DisplayState, SwitchingToAnotherModeClearsAndHomes) {
    Display d;
    d.setScreenMode(ScreenMode::Low320x200);
    d.fillBox(0, 0, 319, 199, 4);
    d.moveCursor(10, 10);
    d.printText("x");
    d.setColour(2);
    d.setScreenMode(ScreenMode::Menu640x200);
    EXPECT_EQ(cursorOf(d), (Cursor{1, 1}));
    EXPECT_EQ(d.currentColour(), 15);
    for (uint8_t p : d.pixels()) ASSERT_EQ(p, 0);
    for (const TextCell& c : d.cells()) ASSERT_FALSE(c.printed);
}

TEST(DisplayState, SwitchingToTheSameModeKeepsPictureAndCursorButMakesTheColourWhite) {
    Display d;
    d.setScreenMode(ScreenMode::Menu640x200);
    d.fillBox(0, 0, 639, 199, 4);
    d.setColour(2);
    d.moveCursor(5, 7);
    d.printText("ab");
    const std::vector<uint8_t> before = d.pixels();
    d.setScreenMode(ScreenMode::Menu640x200);
    EXPECT_EQ(d.pixels(), before);
    EXPECT_EQ(cursorOf(d), (Cursor{5, 9}));
    EXPECT_EQ(d.currentColour(), 15);
    EXPECT_EQ(cellAt(d, 5, 7).ch, 'a');
    d.printText("c");
    EXPECT_EQ(cellAt(d, 5, 9).colour, 15);
}

TEST(DisplayState, ClearScreen) {
    Display d;  // the text mode blanks the cells in the current colour
    d.setColour(3);
    d.moveCursor(4, 4);
    d.printText("abc");
    d.setColour(12);
    d.clearScreen();
    EXPECT_EQ(cursorOf(d), (Cursor{1, 1}));
    for (const TextCell& c : d.cells()) {
        ASSERT_EQ(c.ch, ' ');
        ASSERT_EQ(c.colour, 12);
        ASSERT_FALSE(c.printed);
    }

    d.setScreenMode(ScreenMode::Field640x480);
    d.fillBox(10, 10, 100, 100, 6);
    d.printText("abc");
    d.clearScreen();
    EXPECT_EQ(cursorOf(d), (Cursor{1, 1}));
    for (uint8_t p : d.pixels()) ASSERT_EQ(p, 0);
    for (const TextCell& c : d.cells()) ASSERT_FALSE(c.printed);
}

TEST(DisplayState, RestoreStartupModeSwitchesBackOnlyWhenNeeded) {
    Display d;
    d.printText("keep");
    d.restoreStartupMode();
    EXPECT_EQ(rowText(d, 1), "keep");
    d.setScreenMode(ScreenMode::Menu640x200);
    d.printText("gone");
    d.restoreStartupMode();
    EXPECT_EQ(d.mode(), ScreenMode::Text);
    EXPECT_EQ(rowText(d, 1), "");
    EXPECT_EQ(cursorOf(d), (Cursor{1, 1}));
}

TEST(DisplayState, VersionGrowsAtEveryChangeOfThePicture) {
    Display d;
    uint64_t v = d.version();
    auto grew = [&] {
        const bool g = d.version() > v;
        v = d.version();
        return g;
    };
    d.printText("a");
    EXPECT_TRUE(grew());
    d.setScreenMode(ScreenMode::Field640x480);
    EXPECT_TRUE(grew());
    d.drawLine(0, 0, 5, 5);
    EXPECT_TRUE(grew());
    d.fillBox(0, 0, 5, 5);
    EXPECT_TRUE(grew());
    d.drawBox(0, 0, 5, 5);
    EXPECT_TRUE(grew());
    d.drawEllipse(50, 50, 5);
    EXPECT_TRUE(grew());
    d.floodFill(50, 50);
    EXPECT_TRUE(grew());
    d.invertCursorCell();
    EXPECT_TRUE(grew());
    d.moveCursor(29, 1);
    d.endLine();  // a scroll
    EXPECT_TRUE(grew());
    d.clearScreen();
    EXPECT_TRUE(grew());
}

// --- The fit test and wrapping ---

TEST(TextOutput, ItemsStandSideBySideAndAdvanceTheCursor) {
    Display d;
    d.setScreenMode(ScreenMode::Menu640x200);
    d.setColour(14);
    d.moveCursor(3, 5);
    d.printText("ab");
    d.printText("");  // an empty item does nothing
    d.printNumber(2.5);
    EXPECT_EQ(rowText(d, 3), "    ab 2.5");
    EXPECT_EQ(cursorOf(d), (Cursor{3, 12}));
    EXPECT_EQ(cellAt(d, 3, 5).colour, 14);
    EXPECT_TRUE(cellAt(d, 3, 5).printed);
    EXPECT_TRUE(cellAt(d, 3, 11).printed);  // the number's trailing blank is printed too
    EXPECT_FALSE(cellAt(d, 3, 12).printed);
}

TEST(TextOutput, AnItemThatWouldNotFitStartsOnTheNextRow) {
    Display d;
    d.setScreenMode(ScreenMode::Menu640x200);
    d.moveCursor(3, 40);
    const std::string text(45, 'x');
    d.printText(text);
    EXPECT_EQ(rowText(d, 3), "");
    EXPECT_EQ(rowText(d, 4), text);
    EXPECT_EQ(cursorOf(d), (Cursor{4, 46}));
}

TEST(TextOutput, AnItemThatFillsTheRowExactlyIsNotMoved) {
    Display d;
    d.setScreenMode(ScreenMode::Menu640x200);
    d.moveCursor(3, 41);
    d.printText(std::string(40, 'y'));
    EXPECT_EQ(cellAt(d, 3, 41).ch, 'y');
    EXPECT_EQ(cellAt(d, 3, 80).ch, 'y');
    EXPECT_EQ(cursorOf(d), (Cursor{4, 1}));
    // A line end right after it leaves one empty row.
    d.endLine();
    EXPECT_EQ(cursorOf(d), (Cursor{5, 1}));
}

TEST(TextOutput, AnItemLongerThanARowStartsAtTheCursorAndWraps) {
    Display d;
    d.setScreenMode(ScreenMode::Menu640x200);
    d.moveCursor(3, 40);
    std::string text;
    for (int i = 0; i < 90; ++i) text += static_cast<char>('a' + i % 26);
    d.printText(text);
    EXPECT_EQ(rowText(d, 3), std::string(39, ' ') + text.substr(0, 41));
    EXPECT_EQ(rowText(d, 4), text.substr(41));
    EXPECT_EQ(cursorOf(d), (Cursor{4, 50}));
}

TEST(TextOutput, TheFitTestUsesTheColumnsOfTheMode) {
    Display d;
    d.setScreenMode(ScreenMode::Low320x200);
    d.moveCursor(2, 35);
    d.printText("1234567");  // 35 + 7 - 1 > 40
    EXPECT_EQ(rowText(d, 3), "1234567");
    d.moveCursor(5, 34);
    d.printText("1234567");  // ends exactly in column 40
    EXPECT_EQ(cellAt(d, 5, 40).ch, '7');
}

// --- Line ends and scrolling ---

TEST(TextOutput, LineEndGoesToTheNextRow) {
    Display d;
    d.setScreenMode(ScreenMode::Menu640x200);
    d.moveCursor(7, 30);
    d.endLine();
    EXPECT_EQ(cursorOf(d), (Cursor{8, 1}));
}

TEST(TextOutput, LineEndOnTheWindowsLastRowScrollsAndKeepsTheBottomRow) {
    Display d;
    d.setScreenMode(ScreenMode::Menu640x200);
    labelRows(d);
    d.moveCursor(24, 10);
    d.endLine();
    EXPECT_EQ(cursorOf(d), (Cursor{24, 1}));
    for (int r = 1; r <= 23; ++r) EXPECT_EQ(rowText(d, r), "r" + std::to_string(r + 1)) << "row " << r;
    EXPECT_EQ(rowText(d, 24), "");
    EXPECT_EQ(rowText(d, 25), "r25");
    EXPECT_FALSE(cellAt(d, 24, 1).printed);
    EXPECT_TRUE(cellAt(d, 23, 1).printed);
}

TEST(TextOutput, LineEndOnTheBottomRowAlsoScrollsTheWindow) {
    Display d;
    d.setScreenMode(ScreenMode::Field640x480);
    labelRows(d);
    d.moveCursor(30, 5);
    d.endLine();
    EXPECT_EQ(cursorOf(d), (Cursor{29, 1}));
    EXPECT_EQ(rowText(d, 1), "r2");
    EXPECT_EQ(rowText(d, 28), "r29");
    EXPECT_EQ(rowText(d, 29), "");
    EXPECT_EQ(rowText(d, 30), "r30");
}

TEST(TextOutput, ScrollingMovesThePixelsWithTheCells) {
    Display d;
    d.setScreenMode(ScreenMode::Field640x480);
    const int h = 16;
    d.fillBox(0, 1 * h, 639, 2 * h - 1, 5);    // row 2
    d.fillBox(0, 28 * h, 639, 29 * h - 1, 6);  // row 29
    d.fillBox(0, 29 * h, 639, 30 * h - 1, 9);  // row 30
    d.moveCursor(29, 1);
    d.endLine();
    EXPECT_EQ(d.pixel(100, 0), 5);       // row 2 moved to row 1
    EXPECT_EQ(d.pixel(100, 27 * h), 6);  // row 29 moved to row 28
    EXPECT_EQ(d.pixel(100, 28 * h), 0);  // row 29 blanked
    EXPECT_EQ(d.pixel(100, 28 * h + 15), 0);
    EXPECT_EQ(d.pixel(100, 29 * h), 9);  // row 30 untouched
    EXPECT_EQ(d.pixel(100, 1 * h), 0);   // row 3 (black) moved to row 2
}

TEST(TextOutput, TextModeScrollsTheCellsToo) {
    Display d;
    labelRows(d);
    d.moveCursor(24, 1);
    d.endLine();
    EXPECT_EQ(rowText(d, 1), "r2");
    EXPECT_EQ(rowText(d, 24), "");
    EXPECT_EQ(rowText(d, 25), "r25");
}

TEST(TextOutput, WrappingOutOfTheWindowScrollsAtOnceInsideAnItem) {
    Display d;
    d.setScreenMode(ScreenMode::Menu640x200);
    labelRows(d);
    d.moveCursor(24, 79);
    d.printText(std::string(82, 'z'));  // longer than a row: starts at column 79
    // "zz" went to row 24 before the scroll moved it up to row 23; the other 80 are on row 24.
    EXPECT_EQ(rowText(d, 23), "r24" + std::string(75, ' ') + "zz");
    EXPECT_EQ(rowText(d, 24), std::string(80, 'z'));
    EXPECT_EQ(rowText(d, 22), "r23");
    EXPECT_EQ(rowText(d, 25), "r25");
    // The last character filled row 24: the cursor waits at its start with the scroll held back.
    EXPECT_EQ(cursorOf(d), (Cursor{24, 1}));
    EXPECT_TRUE(d.scrollPending());
}

TEST(TextOutput, TheHeldBackScrollHappensBeforeTheNextCharacter) {
    Display d;
    d.setScreenMode(ScreenMode::Menu640x200);
    labelRows(d);
    d.moveCursor(24, 78);
    d.printText("abc");
    EXPECT_TRUE(d.scrollPending());
    EXPECT_EQ(cursorOf(d), (Cursor{24, 1}));
    EXPECT_EQ(rowText(d, 24), "r24" + std::string(74, ' ') + "abc");  // not yet scrolled
    EXPECT_EQ(rowText(d, 1), "r1");
    d.printText("");  // an empty item prints no character
    EXPECT_TRUE(d.scrollPending());
    d.printText("d");
    EXPECT_FALSE(d.scrollPending());
    EXPECT_EQ(rowText(d, 1), "r2");
    EXPECT_EQ(rowText(d, 23), "r24" + std::string(74, ' ') + "abc");
    EXPECT_EQ(rowText(d, 24), "d");
    EXPECT_EQ(rowText(d, 25), "r25");
    EXPECT_EQ(cursorOf(d), (Cursor{24, 2}));
}

TEST(TextOutput, TheHeldBackScrollHappensBeforeTheNextLineEnd) {
    Display d;
    d.setScreenMode(ScreenMode::Menu640x200);
    labelRows(d);
    d.moveCursor(24, 80);
    d.printText("a");
    d.endLine();  // the held-back scroll, then the line end's own scroll
    EXPECT_EQ(cursorOf(d), (Cursor{24, 1}));
    EXPECT_EQ(rowText(d, 1), "r3");
    EXPECT_EQ(rowText(d, 22), "r24" + std::string(76, ' ') + "a");
    EXPECT_EQ(rowText(d, 23), "");
    EXPECT_EQ(rowText(d, 24), "");
    EXPECT_EQ(rowText(d, 25), "r25");
}

TEST(TextOutput, MoveCursorDropsTheHeldBackScroll) {
    Display d;
    d.setScreenMode(ScreenMode::Menu640x200);
    labelRows(d);
    d.moveCursor(25, 80);  // wrapping from the bottom row also scrolls the window
    d.printText("a");
    EXPECT_TRUE(d.scrollPending());
    EXPECT_EQ(cursorOf(d), (Cursor{24, 1}));
    d.moveCursor(10, 1);
    EXPECT_FALSE(d.scrollPending());
    d.printText("b");
    d.endLine();
    EXPECT_EQ(rowText(d, 1), "r1");
    EXPECT_EQ(rowText(d, 10), "b10");
    EXPECT_EQ(rowText(d, 25), "r25" + std::string(76, ' ') + "a");
}

TEST(TextOutput, InAnItemWrappingInsideTheWindowJustMovesDown) {
    Display d;
    d.setScreenMode(ScreenMode::Menu640x200);
    d.moveCursor(10, 80);
    d.printText("a");
    EXPECT_FALSE(d.scrollPending());
    EXPECT_EQ(cursorOf(d), (Cursor{11, 1}));
}

// --- The cells in the graphics modes ---

TEST(TextOutput, AGlyphOverwritesItsWholeCell) {
    Display d;
    d.setScreenMode(ScreenMode::Field640x480);
    d.fillBox(0, 0, 639, 479, 2);
    d.setColour(14);
    d.moveCursor(2, 3);
    d.printText("A");
    const int x0 = 16, y0 = 16;
    int lit = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool on = kFont8x16['A'][y] & (0x80 >> x);
            ASSERT_EQ(d.pixel(x0 + x, y0 + y), on ? 14 : 0) << x << "," << y;
            lit += on;
        }
    EXPECT_GT(lit, 10);
    // The cells around keep the box's colour.
    EXPECT_EQ(d.pixel(x0 - 1, y0), 2);
    EXPECT_EQ(d.pixel(x0 + 8, y0 + 15), 2);
    EXPECT_EQ(d.pixel(x0, y0 - 1), 2);
    EXPECT_EQ(d.pixel(x0, y0 + 16), 2);
}

TEST(TextOutput, TheEightLineModesUseTheSmallFont) {
    Display d;
    d.setScreenMode(ScreenMode::Low320x200);
    d.moveCursor(25, 40);
    d.printText("\xDC");  // lower half block in the bottom right cell
    for (int y = 0; y < 8; ++y) EXPECT_EQ(d.pixel(319, 192 + y), y >= 4 ? 15 : 0) << y;
}

TEST(TextOutput, InvertCursorCellSwapsEveryColourOfTheCell) {
    Display d;
    d.setScreenMode(ScreenMode::Menu640x200);
    d.setColour(10);
    d.moveCursor(4, 6);
    d.printText("W");
    d.moveCursor(4, 6);
    d.invertCursorCell();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool on = kFont8x8['W'][y] & (0x80 >> x);
            ASSERT_EQ(d.pixel(40 + x, 24 + y), on ? 5 : 15);
        }
    EXPECT_EQ(d.pixel(39, 24), 0);
    EXPECT_EQ(d.pixel(48, 24), 0);
    EXPECT_EQ(cellAt(d, 4, 6).ch, 'W');  // the text record is not a picture of the mark
    d.invertCursorCell();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(d.pixel(40 + x, 24 + y), (kFont8x8['W'][y] & (0x80 >> x)) ? 10 : 0);
}

TEST(TextOutput, InvertCursorCellWithAHeldBackScrollMarksTheStoredCursorCell) {
    Display d;
    d.setScreenMode(ScreenMode::Menu640x200);
    d.moveCursor(24, 80);
    d.printText("a");
    ASSERT_TRUE(d.scrollPending());
    d.invertCursorCell();  // row 24, column 1
    EXPECT_EQ(d.pixel(0, 23 * 8), 15);
    EXPECT_EQ(d.pixel(7, 23 * 8 + 7), 15);
    EXPECT_EQ(d.pixel(8, 23 * 8), 0);
    EXPECT_TRUE(d.scrollPending());
}

TEST(TextOutput, TextModeKeepsCharacterAndColourPerCell) {
    Display d;
    d.setColour(12);
    d.moveCursor(25, 1);
    d.printText("\x01\x8E");
    EXPECT_EQ(cellAt(d, 25, 1).ch, 0x01);
    EXPECT_EQ(cellAt(d, 25, 2).ch, 0x8E);
    EXPECT_EQ(cellAt(d, 25, 2).colour, 12);
    EXPECT_TRUE(cellAt(d, 25, 2).printed);
    d.invertCursorCell();  // nothing to invert without pixels
    d.drawLine(0, 0, 10, 10);
    EXPECT_TRUE(d.pixels().empty());
}

// Text printed again over itself is left as it stands unless something drew over it since: every way of
// drawing over the text must bring the glyphs back when the same item is printed there again, as the throw
// panel is in every run-up frame. The item lies in row 3 from column 20 (x 152 to 231); each drawing is
// placed by the cell height h, so that it crosses the item's pixel rows in both fonts.
struct Overdraw {
    const char* name;
    void (*draw)(Display&, int h);
};

// The pixels of the item's cells, row by row.
std::vector<uint8_t> itemPixels(const Display& d) {
    std::vector<uint8_t> out;
    const int h = d.geometry().cellHeight;
    for (int y = 2 * h; y < 3 * h; ++y)
        for (int x = 152; x < 232; ++x) out.push_back(d.pixel(x, y));
    return out;
}

TEST(TextOutput, TextPrintedAgainOverDrawingShowsItsGlyphsAgain) {
    static const Overdraw kCases[] = {
        {"line across", [](Display& d, int h) { d.drawLine(150, 2 * h + h / 2, 250, 2 * h + h / 2, 4); }},
        {"line from off the screen", [](Display& d, int h) { d.drawLine(-20, h, 200, 3 * h - 1, 4); }},
        {"line on the bottom pixel row", [](Display& d, int h) { d.drawLine(150, 3 * h - 1, 250, 3 * h - 1, 4); }},
        {"line on the top pixel row", [](Display& d, int h) { d.drawLine(150, 2 * h, 250, 2 * h, 4); }},
        {"box outline", [](Display& d, int h) { d.drawBox(155, h, 240, 2 * h + 3, 4); }},
        {"filled box", [](Display& d, int h) { d.fillBox(160, 2 * h + 2, 170, 2 * h + 3, 4); }},
        {"ellipse", [](Display& d, int h) { d.drawEllipse(180, 2 * h + h / 2, 3, 4); }},
        {"flood fill around the glyphs",
         [](Display& d, int h) {
             d.drawBox(150, 2 * h - 1, 250, 3 * h, 4);
             d.floodFill(151, 2 * h, 4);
         }},
        {"inverted cell",
         [](Display& d, int) {
             d.moveCursor(3, 21);
             d.invertCursorCell();
         }},
    };
    for (const ScreenMode mode : {ScreenMode::Field640x480, ScreenMode::Low320x200}) {
        Display fresh;
        fresh.setScreenMode(mode);
        fresh.moveCursor(3, 20);
        fresh.printText("Kierros: 6");
        for (const Overdraw& c : kCases) {
            Display d;
            d.setScreenMode(mode);
            d.moveCursor(3, 20);
            d.printText("Kierros: 6");
            c.draw(d, d.geometry().cellHeight);
            ASSERT_NE(itemPixels(d), itemPixels(fresh)) << c.name << ": the drawing must reach the item";
            d.moveCursor(3, 20);
            d.printText("Kierros: 6");
            EXPECT_EQ(itemPixels(d), itemPixels(fresh))
                << c.name << " in the " << d.geometry().cellHeight << "-line cells";
        }
    }
}

// A scroll moves what the cells show with them: a row drawn over and then scrolled up still needs drawing.
TEST(TextOutput, TextPrintedAgainAfterAScrollShowsItsGlyphs) {
    Display d;
    d.setScreenMode(ScreenMode::Field640x480);
    d.moveCursor(2, 1);
    d.printText("AB");
    d.moveCursor(3, 1);
    d.printText("AB");
    d.drawLine(0, 40, 15, 40, 4);  // over row 3's glyphs
    d.moveCursor(29, 1);
    d.endLine();  // the window scrolls: row 2 now shows row 3 with its line
    ASSERT_EQ(d.pixel(0, 24), 4);
    d.moveCursor(2, 1);
    d.printText("AB");
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(d.pixel(x, 16 + y), (kFont8x16['A' + x / 8][y] & (0x80 >> (x % 8))) ? 15 : 0) << x << "," << y;
}

}  // namespace
