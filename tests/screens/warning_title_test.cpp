// The opening warning and the title panel, run through the whole game from its start-up.
#include <gtest/gtest.h>

#include "core/game.h"
#include "screens/screen_checks.h"
#include "screens/title_panel.h"
#include "support/fake_host.h"
#include "support/headless_fixture.h"

namespace {

struct Item {
    int row, column, colour;
    std::string text;
};

}  // namespace

TEST(WarningScreen, TextsInThe320x200Mode) {
    // The keys that do nothing here: the run ends on the warning screen when the script is used up.
    const RunnerResult r = runScript("key A\nkey ENTER\nkey UP\nkey x\nkey BACKSPACE\n");
    ASSERT_TRUE(r.problems.empty());
    EXPECT_TRUE(r.outcome.endedWith(HostEnd::ScriptUsedUp));
    EXPECT_EQ(traceSteps(r.trace).back(), "runWarningScreen");
    const Display& d = r.display;
    ASSERT_EQ(d.mode(), ScreenMode::Low320x200);

    EXPECT_EQ(kFirstWebAddress.size(), 22u);
    EXPECT_NE(kFirstWebAddress[0], ' ');
    EXPECT_EQ(kSecondWebAddress.size(), 21u);
    EXPECT_EQ(kSecondWebAddress[0], ' ');
    EXPECT_NE(kSecondWebAddress[1], ' ');
    const Item items[] = {
        {2, 8, 15, kFirstWebAddress},
        {3, 8, 15, kSecondWebAddress},
        {8, 15, 4, "VAROITUS!"},
        {9, 15, 4, "---------"},
        {11, 6, 14, "Vartemaani - 99 aiheuttaa"},
        {12, 6, 14, "todistetusti riippuvuutta ja"},
        {13, 6, 14, "altistaa kätesi jännetupin-"},
        {14, 6, 14, "tulehdukselle."},
        {16, 4, 14, "Pelaat peliä omalla vastuullasi..."},
        {18, 16, 15, "<SPACE>"},
    };
    for (const Item& i : items) EXPECT_TRUE(itemAt(d, i.row, i.column, i.colour, i.text));
    // Nothing else stands on the screen.
    EXPECT_EQ(textRow(d, 1), "");
    EXPECT_EQ(textRow(d, 10), "");
    EXPECT_EQ(textRow(d, 17), "");
    EXPECT_EQ(textRow(d, 8), "              VAROITUS!");
}

TEST(WarningScreen, SpaceAndEscBothLeadToTheMainMenu) {
    for (const char* key : {"SPACE", "ESC"}) {
        const RunnerResult r = runScript(std::string("key q\nkey ") + key + "\n");
        const auto steps = traceSteps(r.trace);
        ASSERT_EQ(steps.size(), 3u) << key;
        EXPECT_EQ(steps[2], "runMainMenu") << key;
        EXPECT_EQ(r.display.mode(), ScreenMode::Menu640x200) << key;
        EXPECT_EQ(r.state.playerCount, 4) << key;  // the start-up defaults follow the warning
    }
}

TEST(TitlePanel, LogoFramesCreditsAndRecord) {
    const RunnerResult r = runScript("key SPACE\n");
    const Display& d = r.display;
    ASSERT_EQ(d.mode(), ScreenMode::Menu640x200);

    // The brown frame's corners and edges, then the two red frames.
    for (auto [x, y] : {std::pair{30, 45}, {250, 45}, {30, 178}, {250, 178}, {140, 45}, {30, 100}, {250, 120}}) {
        EXPECT_EQ(pixelColour(d, x, y), 6) << x << "," << y;
    }
    for (auto [x, y] : {std::pair{280, 40},
                        {560, 40},
                        {280, 155},
                        {560, 155},
                        {274, 37},
                        {566, 37},
                        {274, 178},
                        {566, 178},
                        {420, 37},
                        {274, 160},
                        {566, 100},
                        {400, 178}}) {
        EXPECT_EQ(pixelColour(d, x, y), 4) << x << "," << y;
    }
    EXPECT_EQ(pixelColour(d, 31, 46), 0);  // outlines only

    // The logo in yellow: the dash, each ellipse's extreme points, the tails' ends.
    for (auto [x, y] : {std::pair{115, 25}, {130, 25}, {140, 19}, {160, 19},
                        {150, 13},          {150, 25},                        // first nine, radius 10 and aspect 0.58
                        {141, 19},          {159, 19}, {150, 11}, {150, 27},  // radius 9 and aspect 0.91
                        {165, 19},          {185, 19}, {175, 13}, {175, 25},  // the second nine
                        {166, 19},          {184, 19}, {175, 11}, {175, 27},
                        {150, 40},          {175, 40}}) {
        EXPECT_EQ(pixelColour(d, x, y), 14) << x << "," << y;
    }
    EXPECT_EQ(pixelColour(d, 150, 19), 0);
    EXPECT_EQ(pixelColour(d, 139, 19), 0);
    // The second tail starts at x 185: at y 30 its line is near x 179.8 (from x 184 it would be at 179.3).
    EXPECT_EQ(pixelColour(d, 180, 30), 14);
    EXPECT_EQ(pixelColour(d, 179, 30), 0);
    EXPECT_EQ(pixelColour(d, 154, 30), 14);  // the first tail, (159, 19) to (150, 40), near x 154.3 at y 30

    // The initial letter: straight strokes, every yellow pixel left of the dash inside its box.
    int letterPixels = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 60; x < 115; ++x) {
            if (pixelColour(d, x, y) != 14) continue;
            ++letterPixels;
            EXPECT_TRUE(x >= 92 && x <= 113 && y >= 10 && y <= 40) << x << "," << y;
        }
    }
    EXPECT_GE(letterPixels, 40);

    EXPECT_EQ(kMakerAddress.size(), 21u);
    EXPECT_NE(kMakerAddress[0], ' ');
    const Item credits[] = {
        {3, 39, 14, "        Harmoviha-Soft"},
        {4, 39, 6, "         *** 1999 ***"},
        {7, 43, 2, kFirstWebAddress},
        {8, 43, 10, kSecondWebAddress},
        {10, 43, 12, kMakerAddress},
        {13, 40, 15, "     Vartemaani - 99"},
        {14, 40, 7, "         - V1.3 -"},
        {16, 40, 11, "       OHJELMOINTI:"},
        {18, 47, 5, "Mr.Lampaala"},
    };
    for (const Item& i : credits) EXPECT_TRUE(itemAt(d, i.row, i.column, i.colour, i.text));

    // The record line: the holder right behind "ME:  ", the distance with its blanks, then "m.".
    EXPECT_TRUE(itemAt(d, 21, 37, 15, "ME:  Ukko Heittonen 74.12 m."));  // the delivered record
    // The header the main menu prints without choosing a colour is in the panel's cyan.
    EXPECT_TRUE(itemAt(d, 7, 13, 3, "PÄÄVALIKKO"));
}

TEST(TitlePanel, RecordLinePrintsPrefixNameNumberAndUnitAsFourItems) {
    // Each item has its own fit test: a name that does not fit behind "ME:  " but fits on an empty row
    // goes to the next row alone, and "ME:  " stays at column 37; a longer name starts right behind it.
    struct Case {
        std::size_t nameLength;
        std::vector<std::string> rows;  // rows 21 to 23, trailing blanks dropped
    } cases[] = {
        {39, {std::string(36, ' ') + "ME:  " + std::string(39, 'n'), " 85.23 m.", ""}},
        {45, {std::string(36, ' ') + "ME:", std::string(45, 'n') + " 85.23 m.", ""}},
        {78, {std::string(36, ' ') + "ME:", std::string(78, 'n'), " 85.23 m."}},
        {100, {std::string(36, ' ') + "ME:  " + std::string(39, 'n'), std::string(61, 'n') + " 85.23 m.", ""}},
    };
    for (const Case& c : cases) {
        FakeHost host;
        Game g{host, host};
        g.state.recordHolder = std::string(c.nameLength, 'n');
        g.state.recordDistance = 85.23;
        drawTitlePanel(g);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(textRow(g.display, 21 + i), c.rows[i]) << c.nameLength << " row " << 21 + i;
    }
}
