// The launching terminal as the start-up text mode: colours in ANSI order, changed cells only.
#include <gtest/gtest.h>

#include "hosts/sdl/terminal_mirror.h"
#include "platform/cp437.h"

TEST(SdlAnsiColour, VgaOrderToAnsiOrder) {
    // VGA: black blue green cyan red magenta brown grey, then the bright ones.
    const int expected[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
    for (int c = 0; c < 16; ++c) EXPECT_EQ(ansiForeground(c), expected[c]) << c;
    EXPECT_EQ(ansiColour(4), "\x1b[0;31;40m");   // red on black
    EXPECT_EQ(ansiColour(14), "\x1b[0;93;40m");  // yellow
}

namespace {

constexpr int kColumns = 80, kRows = 25;

struct Grid {
    std::vector<TextCell> cells = std::vector<TextCell>(kColumns * kRows);
    void put(int row, int column, std::string_view text, int colour) {
        for (char c : text)
            cells[(row - 1) * kColumns + column++ - 1] = {static_cast<uint8_t>(c), static_cast<uint8_t>(colour), true};
    }
};

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(SdlTerminalMirror, FirstUpdateClearsThenWritesOnlyChanges) {
    TerminalMirror mirror;
    Grid g;
    g.put(1, 1, cp437("ÄLÄ"), 12);
    const std::string first = mirror.update(g.cells, kColumns, kRows, 2, 1);
    EXPECT_EQ(first.find("\x1b[H\x1b[2J"), first.find("\x1b[0m") + 4) << "cleared first";
    EXPECT_NE(first.find("\x1b[1;1H" + ansiColour(12) + "ÄLÄ"), std::string::npos);
    EXPECT_TRUE(first.ends_with("\x1b[2;1H")) << "the cursor at the text cursor";

    // Nothing changed: only the cursor is placed.
    EXPECT_EQ(mirror.update(g.cells, kColumns, kRows, 2, 1), "\x1b[2;1H");

    // One cell changed colour, one far away got a character: two runs, each with one cursor move.
    g.put(1, 2, cp437("L"), 10);
    g.put(25, 80, "x", 1);
    const std::string second = mirror.update(g.cells, kColumns, kRows, 2, 1);
    EXPECT_EQ(second, "\x1b[1;2H" + ansiColour(10) + "L" + "\x1b[25;80H" + ansiColour(1) + "x" + "\x1b[2;1H");
}

TEST(SdlTerminalMirror, ScrolledTextAndBlanks) {
    TerminalMirror mirror;
    Grid g;
    g.put(1, 1, "ab", 7);
    g.put(2, 1, "cd", 7);
    mirror.update(g.cells, kColumns, kRows, 3, 1);
    // The window scrolls: row 2 moves up, row 2 becomes blank.
    Grid scrolled;
    scrolled.put(1, 1, "cd", 7);
    const std::string out = mirror.update(scrolled.cells, kColumns, kRows, 2, 1);
    EXPECT_EQ(out, "\x1b[1;1H" + ansiColour(7) + "cd" + "\x1b[2;1H  " + "\x1b[2;1H");
}

TEST(SdlTerminalMirror, AShortGapIsWrittenOverAndALongOneJumped) {
    TerminalMirror mirror;
    Grid g;
    g.put(1, 1, "ab  cd      ef", 7);
    mirror.update(g.cells, kColumns, kRows, 2, 1);
    Grid h;
    h.put(1, 1, "AB  CD      EF", 7);
    EXPECT_EQ(mirror.update(h.cells, kColumns, kRows, 2, 1),
              "\x1b[1;1H" + ansiColour(7) + "AB  CD" + "\x1b[1;13HEF" + "\x1b[2;1H");
}

TEST(SdlTerminalMirror, AClearedGridClearsTheTerminal) {
    TerminalMirror mirror;
    Grid g;
    g.put(5, 5, "Error 53 at pgm-ctr: 1", 7);
    mirror.update(g.cells, kColumns, kRows, 6, 1);
    const std::string cleared = mirror.update(Grid{}.cells, kColumns, kRows, 1, 1);
    EXPECT_EQ(cleared, std::string("\x1b[0m\x1b[H\x1b[2J") + "\x1b[1;1H");
    // Cleared again: nothing more to write.
    EXPECT_EQ(mirror.update(Grid{}.cells, kColumns, kRows, 1, 1), "\x1b[1;1H");
}

TEST(SdlTerminalMirror, AfterForgetEverythingIsDrawnAgain) {
    TerminalMirror mirror;
    Grid g;
    g.put(3, 1, "abc", 14);
    mirror.update(g.cells, kColumns, kRows, 4, 1);
    mirror.forget();
    const std::string again = mirror.update(g.cells, kColumns, kRows, 4, 1);
    EXPECT_EQ(count(again, "\x1b[2J"), 1);
    EXPECT_NE(again.find("\x1b[3;1H" + ansiColour(14) + "abc"), std::string::npos);
}

TEST(SdlTerminalMirror, CellsBeyondASmallTerminalAreLeftOut) {
    TerminalMirror mirror;
    Grid g;
    g.put(1, 70, "0123456789", 7);
    g.put(24, 1, "below", 7);
    const std::string out = mirror.update(g.cells, kColumns, kRows, 24, 6, 75, 20);
    EXPECT_NE(out.find("01234"), std::string::npos);
    EXPECT_EQ(out.find("56789"), std::string::npos);
    EXPECT_EQ(out.find("below"), std::string::npos);
    EXPECT_TRUE(out.ends_with("\x1b[20;6H")) << "the cursor kept inside the terminal";
}

TEST(SdlTerminalMirror, CodePageGlyphsAsUtf8) {
    TerminalMirror mirror;
    Grid g;
    g.put(1, 1, "\x01\xdb\x94", 15);  // the smiling face, the full block, ö
    const std::string out = mirror.update(g.cells, kColumns, kRows, 1, 4);
    EXPECT_NE(out.find("\u263a\u2588\u00f6"), std::string::npos);
}
