// The player settings: the wrapping number of players and cursor, the name entry, the questions and
// the markers, driven by scripts through the whole game.
#include <gtest/gtest.h>

#include "screens/screen_checks.h"
#include "support/headless_fixture.h"

namespace {

// Through the warning screen and "Aseta pelaajat"; the rest of the script is played on the settings.
RunnerResult onSettings(const std::string& keys) { return runScript("key SPACE\nkey DOWN\nkey SPACE\n" + keys); }

// The name entry for the player on cursor row `cursor`: SPACE, the typed keys, ENTER, and one empty
// read for the settings' first poll after the redraw, which then starts the questions.
std::string nameEntry(const std::string& typed) { return "key SPACE\n" + typed + "key ENTER\nidle 1\n"; }

const char* const kDefaultNames[4] = {"Ukko Heittonen", "Otto Kaarto", "Rolf Lanzer", "Jussi Orko"};

}  // namespace

TEST(Settings, FirstVisitShowsTheDefaults) {
    const RunnerResult r = onSettings("");
    const Display& d = r.display;
    EXPECT_EQ(traceSteps(r.trace).back(), "runSettingsScreen");
    EXPECT_TRUE(itemAt(d, 7, 13, 3, "ASETUKSET"));
    EXPECT_TRUE(itemAt(d, 9, 7, 4, "Pelaajien lukumäärä"));  // the cursor's item
    EXPECT_TRUE(itemAt(d, 10, 7, 15, "Takaisin"));
    EXPECT_TRUE(itemAt(d, 12, 7, 7, "Nykyiset pelaajat:"));
    for (int k = 1; k <= 4; ++k) {
        EXPECT_TRUE(itemAt(d, 12 + k, 7, 4, kDefaultNames[k - 1]));
        EXPECT_TRUE(itemAt(d, 12 + k, 25, 4, "O"));
        EXPECT_TRUE(cellEmpty(d, 12 + k, 26));  // no computer marker
    }
    EXPECT_TRUE(itemAt(d, 20, 7, 14, "Pelaajien lukumäärä: 4 "));
}

TEST(Settings, NumberOfPlayersWrapsAndKeepsTheHiddenPlayers) {
    struct Case {
        const char* keys;
        int players;
    } cases[] = {
        {"key RIGHT\n", 1},
        {"key RIGHT x2\n", 2},
        {"key RIGHT x5\n", 1},
        {"key LEFT\n", 3},
        {"key LEFT x3\n", 1},
        {"key LEFT x4\n", 4},
        {"key DOWN\nkey RIGHT\nkey LEFT\nkey SPACE\n", 4},  // on "Takaisin" nothing changes; SPACE leaves
    };
    for (const Case& c : cases) {
        const RunnerResult r = onSettings(c.keys);
        EXPECT_EQ(r.state.playerCount, c.players) << c.keys;
    }

    const RunnerResult two = onSettings("key RIGHT x2\n");
    const Display& d = two.display;
    EXPECT_TRUE(itemAt(d, 20, 7, 14, "Pelaajien lukumäärä: 2 "));
    EXPECT_TRUE(itemAt(d, 13, 7, 4, kDefaultNames[0]));
    EXPECT_TRUE(itemAt(d, 14, 7, 4, kDefaultNames[1]));
    EXPECT_TRUE(leftPartEmpty(d, 15));
    EXPECT_TRUE(leftPartEmpty(d, 16));

    // Raised again, the hidden players show with the settings they had.
    const RunnerResult back = onSettings("key DOWN x4\n" + nameEntry("type Olli\n") + "key k\nkey 3\n" +
                                         "key UP x4\nkey RIGHT x2\nkey LEFT x2\n");
    EXPECT_EQ(back.state.playerCount, 4);
    EXPECT_TRUE(itemAt(back.display, 15, 7, 4, "Olli"));
    EXPECT_TRUE(itemAt(back.display, 15, 25, 12, "K 3 "));
}

TEST(Settings, CursorWrapsOverTheShownRows) {
    struct Case {
        const char* keys;
        int cursor;
    } cases[] = {
        {"key UP\n", 6},  // four players: Up from the first item to player 4
        {"key DOWN x5\n", 6},
        {"key DOWN x6\n", 1},                // Down from player 4 to the first item
        {"key RIGHT x2\nkey DOWN x3\n", 4},  // two players: player 2's row
        {"key RIGHT x2\nkey DOWN x4\n", 1},  // Down from player 2 to the first item
        {"key RIGHT x2\nkey UP\n", 4},       // Up from the first item to player 2
    };
    for (const Case& c : cases) {
        const RunnerResult r = onSettings(c.keys);
        EXPECT_EQ(r.state.cursor, c.cursor) << c.keys;
    }
    // The highlight on the player rows is white, the other players red, the two items above white.
    const RunnerResult r = onSettings("key RIGHT x2\nkey UP\n");
    EXPECT_TRUE(itemAt(r.display, 9, 7, 15, "Pelaajien lukumäärä"));
    EXPECT_TRUE(itemAt(r.display, 10, 7, 15, "Takaisin"));
    EXPECT_TRUE(itemAt(r.display, 13, 7, 4, kDefaultNames[0]));
    EXPECT_TRUE(itemAt(r.display, 14, 7, 15, kDefaultNames[1]));
}

TEST(Settings, NameEntryEchoesFromColumnSevenOverTheErasedName) {
    // The script ends inside the line input, with the typed text still on the screen.
    const RunnerResult r = onSettings("key DOWN x2\nkey SPACE\ntype Anna\n");
    const Display& d = r.display;
    EXPECT_EQ(traceSteps(r.trace).back(), "runSettingsScreen");
    EXPECT_TRUE(itemAt(d, 13, 5, 15, "? Anna"));
    // The 16 blanks cover the old name up to column 22; the hand letter at column 25 stays.
    EXPECT_TRUE(itemAt(d, 13, 11, 15, std::string(12, ' ')));
    EXPECT_TRUE(itemAt(d, 13, 25, 4, "O"));
    EXPECT_EQ(r.state.nameEdited, 0);
}

TEST(Settings, NameEntryParsesTheTypedLine) {
    struct Case {
        std::string typed;
        std::string name;
    } cases[] = {
        {"type Anna\n", "Anna"},
        {"type    Anna\n", "Anna"},           // leading blanks are skipped
        {"type Smith, J\n", "Smith"},         // up to the comma
        {"type \"Smith, J\"\n", "Smith, J"},  // the quoted form keeps it
        {"type \"Ville\n", "Ville"},          // a quote that is never closed
        {"type Pia  ,x\n", "Pia  "},          // trailing blanks stay
        {"type ab\nkey BACKSPACE\ntype c\n", "ac"},
        {"type Matti\nkey ESC\ntype Liisa\n", "Liisa"},   // ESC erases the half-typed name
        {"key BACKSPACE\nkey ESC\ntype Äijä\n", "Äijä"},  // both ignored with nothing typed
        {"", ""},                                         // an empty line gives an empty name
    };
    for (const Case& c : cases) {
        const RunnerResult r = onSettings("key DOWN x3\n" + nameEntry(c.typed) + "key i\nkey o\n");
        EXPECT_EQ(toUtf8(r.state.player(2).name), c.name) << c.typed;
        EXPECT_EQ(r.state.player(2).control, 1) << c.typed;
        EXPECT_EQ(r.state.cursor, 4) << c.typed;  // still on the player's row
        EXPECT_TRUE(itemAt(r.display, 14, 7, 15, c.name)) << c.typed;
    }
    // ESC leaves no trace of the erased name on the screen.
    const RunnerResult erased = onSettings("key DOWN x3\nkey SPACE\ntype Matti\nkey ESC\n");
    EXPECT_TRUE(itemAt(erased.display, 14, 5, 15, "?            "));
}

TEST(Settings, QuestionsTakeLowerCaseAnswersOnly) {
    // The control question, waiting: the upper-case letters and ESC were dropped.
    const RunnerResult asking = onSettings("key DOWN x2\n" + nameEntry("type Eero\n") + "key I\nkey K\nkey ESC\n");
    EXPECT_EQ(asking.state.nameEdited, 0);
    EXPECT_EQ(asking.state.editedPlayer, 1);
    EXPECT_EQ(asking.state.player(1).control, 0);
    EXPECT_TRUE(itemAt(asking.display, 18, 7, 15, "Kone vai ihmispelaaja?"));
    EXPECT_TRUE(itemAt(asking.display, 13, 25, 4, "K/I"));

    // The hand question covers the first one.
    const RunnerResult hand = onSettings("key DOWN x2\n" + nameEntry("type Eero\n") + "key i\nkey V\nkey O\n");
    EXPECT_EQ(hand.state.player(1).control, 1);
    EXPECT_EQ(hand.state.player(1).hand, 2);
    EXPECT_TRUE(itemAt(hand.display, 18, 7, 15, "Valitse kätisyytesi.     "));
    EXPECT_TRUE(itemAt(hand.display, 13, 25, 4, "V/O"));

    // "v" gives the V layout, shown as "V".
    const RunnerResult human = onSettings("key DOWN x2\n" + nameEntry("type Eero\n") + "key i\nkey V\nkey v\n");
    EXPECT_EQ(human.state.player(1).hand, 1);
    EXPECT_EQ(human.state.player(1).difficulty, 0);
    EXPECT_TRUE(itemAt(human.display, 13, 25, 4, "V"));
    EXPECT_TRUE(cellEmpty(human.display, 18, 7));  // the redraw has no question

    // The difficulty question takes 1 to 3 only.
    const RunnerResult level = onSettings("key DOWN x2\n" + nameEntry("type Eero\n") + "key k\nkey 0\nkey 4\n");
    EXPECT_EQ(level.state.player(1).control, 2);
    EXPECT_EQ(level.state.player(1).difficulty, 0);
    EXPECT_TRUE(itemAt(level.display, 18, 7, 15, "Koneen vaikeustaso (1-3)"));
    EXPECT_TRUE(itemAt(level.display, 13, 25, 4, "1-3"));
}

TEST(Settings, ComputerMarkerAndBackToHuman) {
    const std::string computer = "key DOWN x4\n" + nameEntry("type Robotti\n") + "key k\nkey 2\n";
    const RunnerResult r = onSettings(computer);
    const PlayerSlot& p = r.state.player(3);
    EXPECT_EQ(p.control, 2);
    EXPECT_EQ(p.difficulty, 2);
    EXPECT_EQ(p.hand, 2);  // the computer answer leaves the hand as it was
    EXPECT_TRUE(itemAt(r.display, 15, 7, 15, "Robotti"));
    EXPECT_TRUE(itemAt(r.display, 15, 25, 12, "K 2 "));
    EXPECT_TRUE(itemAt(r.display, 14, 25, 4, "O"));

    // Human again only through a new name entry; the difficulty stays, the marker goes.
    const RunnerResult again = onSettings(computer + nameEntry("type Reijo\n") + "key i\nkey v\n");
    EXPECT_EQ(again.state.player(3).control, 1);
    EXPECT_EQ(again.state.player(3).difficulty, 2);
    EXPECT_TRUE(itemAt(again.display, 15, 25, 4, "V"));
    EXPECT_TRUE(cellEmpty(again.display, 15, 26));

    // A long name reaches column 25, where the marker is printed over it.
    const RunnerResult longName =
        onSettings("key DOWN x2\n" + nameEntry("type Abcdefghijklmnopqrstuvw\n") + "key k\nkey 1\n");
    EXPECT_TRUE(itemAt(longName.display, 13, 7, 15, "Abcdefghijklmnopqr"));
    EXPECT_TRUE(itemAt(longName.display, 13, 25, 12, "K 1 "));
}

TEST(Settings, KeysTypedAheadOfTheQuestionsAreBrowsingKeysFirst) {
    // After ENTER: DOWN moves the cursor to player 2 and redraws; the next poll finds "i", no browsing
    // key, and starts the questions (the "i" itself is spent on that poll); they still concern player 1.
    const RunnerResult asking = onSettings("key DOWN x2\nkey SPACE\ntype Eero\nkey ENTER\nkey DOWN\nkey i\n");
    EXPECT_EQ(asking.state.cursor, 4);
    EXPECT_EQ(asking.state.player(1).control, 0);
    EXPECT_TRUE(itemAt(asking.display, 13, 25, 4, "K/I"));
    EXPECT_TRUE(itemAt(asking.display, 14, 25, 4, "O"));

    const RunnerResult done =
        onSettings("key DOWN x2\nkey SPACE\ntype Eero\nkey ENTER\nkey DOWN\nkey i\nkey k\nkey 3\n");
    EXPECT_EQ(done.state.player(1).control, 2);
    EXPECT_EQ(done.state.player(1).difficulty, 3);
    EXPECT_EQ(done.state.player(2).control, 0);
    EXPECT_TRUE(itemAt(done.display, 13, 25, 12, "K 3 "));
    EXPECT_TRUE(itemAt(done.display, 14, 7, 15, kDefaultNames[1]));  // the cursor's player
}

TEST(Settings, TakaisinLeadsToTheMenuWithTheNewPlayers) {
    const RunnerResult r =
        onSettings("key LEFT x2\nkey DOWN x2\n" + nameEntry("type Aino\n") + "key i\nkey o\n" + "key UP\nkey SPACE\n");
    EXPECT_EQ(traceSteps(r.trace).back(), "runMainMenu");
    EXPECT_EQ(r.state.cursor, 1);
    const Display& d = r.display;
    EXPECT_TRUE(itemAt(d, 9, 7, 4, "Aloita peli"));
    EXPECT_TRUE(itemAt(d, 16, 7, 4, "Aino"));
    EXPECT_TRUE(itemAt(d, 17, 7, 4, kDefaultNames[1]));
    EXPECT_TRUE(leftPartEmpty(d, 18));
    EXPECT_TRUE(leftPartEmpty(d, 19));
}
