// The endless tamper warning in the start-up text mode.
#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"
#include "record/record.h"
#include "support/fake_host.h"
#include "support/headless_fixture.h"

namespace {

// Ends the warning once a given number of lines has been printed: every line sets a new warnDeadline,
// and the clock reading of the wait after it sees that.
struct LineCountingHost : FakeHost {
    const GameState* state = nullptr;
    int stopAfterLines = 0;
    int lines = 0;
    float lastDeadline = 0;
    double clockSeconds() override {
        if (state && state->warnDeadline != lastDeadline) {
            lastDeadline = state->warnDeadline;
            if (++lines >= stopAfterLines) throw HostStop{HostEnd::TimeLimit};
        }
        return FakeHost::clockSeconds();
    }
};

const std::string kWarning = "ÄLÄ NÄPELÖI ENNÄTYS TIEDOSTOJA!!!";

// The colour of line k (from 1): 0 for the first, then 1 to 15 over and over.
int lineColour(int k) { return k == 1 ? 0 : (k - 2) % 15 + 1; }

// Runs the warning until `lines` lines are printed; the display is left as the warning left it.
void runWarning(Game& g, LineCountingHost& host, int lines) {
    host.state = &g.state;
    host.stopAfterLines = lines;
    try {
        runTamperWarning(g);
        FAIL() << "the warning returned by itself";
    } catch (const HostStop&) {
    }
    ASSERT_EQ(host.lines, lines);
}

TEST(TamperWarning, FirstLinesFromTheTopInTheirColours) {
    LineCountingHost host;
    Game g(host, host);
    g.display.printText("left over");
    runWarning(g, host, 17);
    EXPECT_EQ(g.display.mode(), ScreenMode::Text);
    for (int row = 1; row <= 17; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(textRow(g.display, row), kWarning);
        EXPECT_EQ(cellColour(g.display, row, 1), lineColour(row));
        EXPECT_EQ(cellColour(g.display, row, 33), lineColour(row));
    }
    // 0 (invisible), blue, ..., white, blue again.
    EXPECT_EQ(cellColour(g.display, 1, 1), 0);
    EXPECT_EQ(cellColour(g.display, 2, 1), 1);
    EXPECT_EQ(cellColour(g.display, 16, 1), 15);
    EXPECT_EQ(cellColour(g.display, 17, 1), 1);
    EXPECT_EQ(textRow(g.display, 18), "") << "the screen was cleared first";
    EXPECT_EQ(g.state.warnColour, 2);
    // Each line waits for the clock to pass its deadline.
    EXPECT_GT(host.seconds, 43200 + 16 * 0.05);
}

TEST(TamperWarning, StreamsUpwardsAndLeavesRow25Empty) {
    LineCountingHost host;
    Game g(host, host);
    const int lines = 60;
    runWarning(g, host, lines);
    // Each line is printed on row 24 and its line end scrolls it up: while the warning waits, row 23
    // holds the last line, the rows above the ones before it, and row 24 is blank for the next one.
    for (int row = 1; row <= 23; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(textRow(g.display, row), kWarning);
        EXPECT_EQ(cellColour(g.display, row, 1), lineColour(lines - 23 + row));
    }
    EXPECT_EQ(textRow(g.display, 24), "");
    EXPECT_EQ(textRow(g.display, 25), "");
    for (int column = 1; column <= 80; ++column) EXPECT_EQ(cellColour(g.display, 25, column), -1);
    EXPECT_EQ(g.display.cursorRow(), 24);
    EXPECT_EQ(g.display.cursorColumn(), 1);
}

TEST(TamperWarning, GoesOnAcrossMidnight) {
    LineCountingHost host;
    host.seconds = 86400 - 0.3;
    Game g(host, host);
    runWarning(g, host, 30);
    EXPECT_LT(host.seconds, 43200) << "the clock went past midnight";
    EXPECT_EQ(cellColour(g.display, 23, 1), lineColour(30));
}

}  // namespace
