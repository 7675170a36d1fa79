// The player settings ("ASETUKSET"): the number of players, the names, and for each player human or
// computer, the hand layout of a human and the difficulty of a computer athlete. Every change clears
// the screen and enters the screen again, which redraws everything from the state.
#include "screens/settings.h"

#include <string>

#include "platform/cp437.h"
#include "screens/title_panel.h"

namespace {

constexpr int kMarkColumn = 25;    // hand letter, computer marker and the answers of the questions
constexpr int kQuestionRow = 18;

int playerRow(int k) { return 12 + k; }

// Reads the keyboard until one of the given one-character answers comes; every other key, upper-case
// letters included, is read and dropped.
char readAnswer(Game& g, const char* answers) {
    for (;;) {
        g.state.key = g.keyboard.pollKey();
        if (g.state.key.size() != 1) continue;
        for (const char* a = answers; *a; ++a) {
            if (g.state.key[0] == *a) return *a;
        }
    }
}

void drawSettings(Game& g) {
    static const std::string kHeader = cp437("ASETUKSET");
    static const std::string kCountItem = cp437("Pelaajien lukumäärä");
    static const std::string kBack = cp437("Takaisin");
    static const std::string kCurrentPlayers = cp437("Nykyiset pelaajat:");
    static const std::string kCountLine = cp437("Pelaajien lukumäärä:");
    GameState& s = g.state;
    Display& d = g.display;

    drawTitlePanelWithHeader(g, kHeader);

    // The number of players and the cursor wrap around (the main menu holds its values instead).
    if (s.playerCount >= 5) s.playerCount = 1;
    if (s.playerCount <= 0) s.playerCount = 4;
    if (s.cursor == static_cast<double>(s.playerCount) + 3) s.cursor = 1;
    if (s.cursor == 0) s.cursor = static_cast<double>(s.playerCount) + 2;

    printLineAt(d, 9, kContentsColumn, 15, kCountItem);
    printLineAt(d, 10, kContentsColumn, 15, kBack);
    if (s.cursor == 1) printLineAt(d, 9, kContentsColumn, 4, kCountItem);
    if (s.cursor == 2) printLineAt(d, 10, kContentsColumn, 4, kBack);

    printLineAt(d, 12, kContentsColumn, 7, kCurrentPlayers);
    // On the player rows the highlight is the other way round: the chosen player white, the others red.
    for (int k = 1; k <= 4; ++k) {
        const int colour = s.cursor == k + 2 ? 15 : 4;
        if (k <= s.playerCount) printLineAt(d, playerRow(k), kContentsColumn, colour, s.player(k).name);
    }
    for (int k = 1; k <= 4; ++k) {
        if (k > s.playerCount) continue;
        if (s.player(k).hand == kLayoutV) printLineAt(d, playerRow(k), kMarkColumn, 4, "V");
        if (s.player(k).hand == kLayoutO) printLineAt(d, playerRow(k), kMarkColumn, 4, "O");
    }
    // A computer athlete shows "K" and its difficulty over the hand letter.
    for (int k = 1; k <= 4; ++k) {
        if (k > s.playerCount || s.player(k).control != kComputer) continue;
        d.moveCursor(playerRow(k), kMarkColumn);
        d.setColour(12);
        d.printText("K");
        d.printNumber(s.player(k).difficulty);
        d.endLine();
    }

    d.moveCursor(20, kContentsColumn);
    d.setColour(14);
    d.printText(kCountLine);
    d.printNumber(s.playerCount);
    d.endLine();
}

// SPACE on player k's row: the name is typed over the erased name field, from column 7.
Step enterName(Game& g, int k) {
    Display& d = g.display;
    d.moveCursor(playerRow(k), kContentsColumn);
    d.printText(std::string(16, ' '));  // in the white the key loop has set
    d.endLine();
    d.moveCursor(playerRow(k), 5);      // "? " takes columns 5 and 6
    g.state.player(k).name = inputLine(d, g.keyboard);
    g.state.nameEdited = 1;
    g.state.editedPlayer = static_cast<float>(k);
    d.clearScreen();
    return Step::Settings;
}

// After a name entry: human or computer, then the hand layout or the difficulty. None can be skipped.
Step askQuestions(Game& g) {
    static const std::string kControlQuestion = cp437("Kone vai ihmispelaaja?");
    static const std::string kHandQuestion = cp437("Valitse kätisyytesi.     ");
    static const std::string kLevelQuestion = cp437("Koneen vaikeustaso (1-3)");
    GameState& s = g.state;
    Display& d = g.display;
    const int k = static_cast<int>(s.editedPlayer);
    const int row = playerRow(k);

    s.nameEdited = 0;
    printLineAt(d, kQuestionRow, kContentsColumn, 15, kControlQuestion);
    printLineAt(d, row, kMarkColumn, 4, "K/I");
    if (readAnswer(g, "ik") == 'i') {
        s.player(k).control = kHuman;
        printLineAt(d, kQuestionRow, kContentsColumn, 15, kHandQuestion);
        printLineAt(d, row, kMarkColumn, 4, "V/O");
        s.player(k).hand = readAnswer(g, "vo") == 'v' ? kLayoutV : kLayoutO;
    } else {
        s.player(k).control = kComputer;
        printLineAt(d, kQuestionRow, kContentsColumn, 15, kLevelQuestion);
        printLineAt(d, row, kMarkColumn, 4, "1-3");
        s.player(k).difficulty = static_cast<float>(readAnswer(g, "123") - '0');
    }
    d.clearScreen();
    return Step::Settings;
}

}  // namespace

Step runSettingsScreen(Game& g) {
    GameState& s = g.state;
    Display& d = g.display;
    drawSettings(g);

    for (;;) {
        d.setColour(15);
        s.key = g.keyboard.pollKey();
        if (s.key == keys::kUp) {
            s.cursor = static_cast<double>(s.cursor) - 1;
        } else if (s.key == keys::kDown) {
            s.cursor = static_cast<double>(s.cursor) + 1;
        } else if (s.key == keys::kLeft && s.cursor == 1) {
            s.playerCount = static_cast<double>(s.playerCount) - 1;
        } else if (s.key == keys::kRight && s.cursor == 1) {
            s.playerCount = static_cast<double>(s.playerCount) + 1;
        } else if (s.key == keys::kSpace && s.cursor >= 3 && s.cursor <= 6) {
            return enterName(g, static_cast<int>(s.cursor) - 2);
        } else if (s.key == keys::kSpace && s.cursor == 2) {
            d.clearScreen();
            s.cursor = 1;
            return Step::MainMenu;
        } else if (s.nameEdited == 1) {
            // The first poll that finds no browsing key starts the questions; keys typed ahead while
            // the screen redrew after the name entry are taken as browsing keys first.
            return askQuestions(g);
        } else {
            continue;  // SPACE on the number of players, Left and Right elsewhere, every other key
        }
        d.clearScreen();  // a browsing key changed the cursor or the number of players
        return Step::Settings;
    }
}
