// The main menu and the instructions, driven by scripts through the whole game.
#include <gtest/gtest.h>

#include "screens/screen_checks.h"
#include "support/headless_fixture.h"

namespace {

const char* const kItems[5] = {"Aloita peli", "Aseta pelaajat", "Kierrosten lukumäärä", "Ohjeet", "Lopetus"};

// SPACE leaves the warning screen; the rest of the script is played on the main menu.
RunnerResult onMainMenu(const std::string& keys) { return runScript("key SPACE\n" + keys); }

// Every item at column 7 of rows 9 to 13, the highlighted one red and the others white.
void expectHighlight(const Display& d, int cursor) {
    for (int item = 1; item <= 5; ++item) {
        EXPECT_TRUE(itemAt(d, 8 + item, 7, item == cursor ? 4 : 15, kItems[item - 1])) << "cursor " << cursor;
    }
}

}  // namespace

TEST(MainMenu, FirstViewWithTheDefaults) {
    const RunnerResult r = onMainMenu("");
    const Display& d = r.display;
    EXPECT_TRUE(itemAt(d, 7, 13, 3, "PÄÄVALIKKO"));
    expectHighlight(d, 1);
    EXPECT_TRUE(itemAt(d, 15, 7, 7, "Nykyiset pelaajat:"));
    const char* const names[4] = {"Ukko Heittonen", "Otto Kaarto", "Rolf Lanzer", "Jussi Orko"};
    for (int k = 1; k <= 4; ++k) EXPECT_TRUE(itemAt(d, 15 + k, 7, 4, names[k - 1]));
    EXPECT_TRUE(itemAt(d, 21, 7, 14, "Kierrosten lukumäärä: 3 "));
    EXPECT_TRUE(itemAt(d, 21, 37, 15, "ME:  Ukko Heittonen 74.12 m."));  // the delivered record
}

TEST(MainMenu, CursorIsClampedAtBothEnds) {
    struct Case {
        const char* keys;
        int cursor;
    } cases[] = {
        {"key UP\n", 1},      {"key UP x3\n", 1},   {"key DOWN\n", 2},
        {"key DOWN x4\n", 5}, {"key DOWN x9\n", 5}, {"key DOWN x9\nkey UP\n", 4},
    };
    for (const Case& c : cases) {
        const RunnerResult r = onMainMenu(c.keys);
        EXPECT_EQ(r.state.cursor, c.cursor) << c.keys;
        expectHighlight(r.display, c.cursor);
    }
}

TEST(MainMenu, RoundsChangeOnlyOnTheirItemAndStopAtOneAndSix) {
    struct Case {
        const char* keys;
        int roundSetting;
    } cases[] = {
        {"key LEFT\nkey RIGHT x2\n", 4},            // on "Aloita peli": nothing
        {"key DOWN x3\nkey LEFT\nkey RIGHT\n", 4},  // on "Ohjeet": nothing
        {"key DOWN x2\nkey LEFT\n", 3},
        {"key DOWN x2\nkey LEFT x5\n", 2},  // one round at the least
        {"key DOWN x2\nkey RIGHT\n", 5},
        {"key DOWN x2\nkey RIGHT x8\n", 7},  // six rounds at the most
        {"key DOWN x2\nkey RIGHT x8\nkey LEFT\n", 6},
        {"key DOWN x2\nkey SPACE\n", 4},  // SPACE on the rounds item does nothing
    };
    for (const Case& c : cases) {
        const RunnerResult r = onMainMenu(c.keys);
        EXPECT_EQ(r.state.roundSetting, c.roundSetting) << c.keys;
        EXPECT_EQ(traceSteps(r.trace).back(), "runMainMenu") << c.keys;
        const std::string shown = "Kierrosten lukumäärä: " + std::to_string(c.roundSetting - 1) + " ";
        EXPECT_TRUE(itemAt(r.display, 21, 7, 14, shown)) << c.keys;
    }
}

TEST(MainMenu, KeysThatChangeNothingCauseNoRedraw) {
    const uint64_t still = onMainMenu("idle 3\n").display.version();
    EXPECT_EQ(onMainMenu("type xyzAB\nkey ESC\nkey ENTER\nkey LEFT\nkey RIGHT\nkey F1\n").display.version(), still);
    // A clamped move does redraw: the items are reprinted in place.
    EXPECT_GT(onMainMenu("key UP\n").display.version(), still);
}

TEST(MainMenu, SpaceOnEachItem) {
    {  // "Aloita peli": the competition begins at round 1.
        const RunnerResult r = onMainMenu("key SPACE\n");
        const auto steps = traceSteps(r.trace);
        ASSERT_GE(steps.size(), 4u);
        EXPECT_EQ(steps[3], "showCompetitionScreen");
        EXPECT_EQ(r.state.currentRound, 1);
    }
    {  // "Aseta pelaajat": the settings with the cursor on their first item.
        const RunnerResult r = onMainMenu("key DOWN\nkey SPACE\n");
        EXPECT_EQ(traceSteps(r.trace).back(), "runSettingsScreen");
        EXPECT_EQ(r.state.cursor, 1);
        EXPECT_TRUE(itemAt(r.display, 7, 13, 3, "ASETUKSET"));
    }
    {  // "Lopetus": the screen is cleared and the program ends.
        const RunnerResult r = onMainMenu("key ESC\nkey DOWN x4\nkey SPACE\nkey SPACE\n");
        EXPECT_TRUE(r.outcome.endedWith(GameEnd::Quit));
        EXPECT_EQ(traceSteps(r.trace).back(), "runMainMenu");
        EXPECT_EQ(r.display.mode(), r.display.startupMode());
    }
}

TEST(Instructions, TextsAndBackToTheMenuOnOhjeet) {
    struct Item {
        int row, colour;
        const char* text;
    };
    const Item items[] = {
        {9, 4, "Vauhdinotto:"},
        {10, 15, "V: Rämpytä vuorotellen"},
        {11, 15, "   A- ja S-näppäimiä"},
        {12, 15, "O: Rämpytä vuorotellen"},
        {13, 15, "   J- ja K-näppäimiä"},
        {15, 4, "Kulmanotto:"},
        {16, 15, "V: Paina nuolivasemmalle"},
        {17, 15, "O: Paina A"},
        {19, 4, "Heitto:"},
        {20, 15, "V: Paina nuolioikealle"},
        {21, 15, "O: Paina S"},
    };
    // ESC and the other keys are read and dropped.
    const RunnerResult shown = onMainMenu("key DOWN x3\nkey SPACE\nkey ESC\nkey x\nkey ENTER\n");
    EXPECT_EQ(traceSteps(shown.trace).back(), "runInstructionsScreen");
    EXPECT_TRUE(shown.outcome.endedWith(HostEnd::ScriptUsedUp));
    EXPECT_TRUE(itemAt(shown.display, 7, 13, 3, "  OHJEET"));
    for (const Item& i : items) EXPECT_TRUE(itemAt(shown.display, i.row, 7, i.colour, i.text));

    const RunnerResult back = onMainMenu("key DOWN x3\nkey SPACE\nkey ESC\nkey SPACE\n");
    const auto steps = traceSteps(back.trace);
    EXPECT_EQ(steps.back(), "runMainMenu");
    EXPECT_EQ(back.state.cursor, 4);
    expectHighlight(back.display, 4);
}
