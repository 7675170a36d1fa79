// The main menu ("PÄÄVALIKKO") with its five items and the number of rounds.
#include "screens/main_menu.h"

#include <string>

#include "platform/cp437.h"
#include "screens/title_panel.h"

namespace {

constexpr int kFirstItemRow = 9;  // item c stands at row 8 + c

const std::string& itemText(int item) {
    static const std::string kItems[5] = {
        cp437("Aloita peli"), cp437("Aseta pelaajat"), cp437("Kierrosten lukumäärä"), cp437("Ohjeet"),
        cp437("Lopetus"),
    };
    return kItems[item - 1];
}

void printItem(Display& d, int item, int colour) {
    printLineAt(d, kFirstItemRow + item - 1, kContentsColumn, colour, itemText(item));
}

// The items with the cursor's one in red, the players taking part, the number of rounds and the record.
void redrawMainMenuItems(Game& g) {
    static const std::string kCurrentPlayers = cp437("Nykyiset pelaajat:");
    static const std::string kRounds = cp437("Kierrosten lukumäärä:");
    GameState& s = g.state;
    Display& d = g.display;

    // The keys move both values by one step; here they are held in range, so nothing wraps around.
    if (s.roundSetting == 8) s.roundSetting = 7;
    if (s.roundSetting == 1) s.roundSetting = 2;
    if (s.cursor == 0) s.cursor = 1;
    if (s.cursor == 6) s.cursor = 5;

    for (int item = 1; item <= 5; ++item) printItem(d, item, 15);
    if (s.cursor >= 1 && s.cursor <= 5) printItem(d, static_cast<int>(s.cursor), 4);

    printLineAt(d, 15, kContentsColumn, 7, kCurrentPlayers);
    for (int k = 1; k <= 4; ++k) {
        if (k <= s.playerCount) printLineAt(d, 15 + k, kContentsColumn, 4, s.player(k).name);
    }

    d.moveCursor(21, kContentsColumn);
    d.setColour(14);
    d.printText(kRounds);
    d.printNumber(static_cast<double>(s.roundSetting) - 1);
    d.endLine();

    printRecordLine(g);
}

}  // namespace

Step runMainMenu(Game& g) {
    static const std::string kHeader = cp437("PÄÄVALIKKO");
    GameState& s = g.state;
    Display& d = g.display;

    drawTitlePanelWithHeader(g, kHeader);
    redrawMainMenuItems(g);

    for (;;) {
        d.setColour(15);
        s.key = g.keyboard.pollKey();
        if (s.key == keys::kUp) {
            s.cursor = static_cast<double>(s.cursor) - 1;
            redrawMainMenuItems(g);
        } else if (s.key == keys::kDown) {
            s.cursor = static_cast<double>(s.cursor) + 1;
            redrawMainMenuItems(g);
        } else if (s.key == keys::kLeft && s.cursor == 3) {
            s.roundSetting = static_cast<double>(s.roundSetting) - 1;
            redrawMainMenuItems(g);
        } else if (s.key == keys::kRight && s.cursor == 3) {
            s.roundSetting = static_cast<double>(s.roundSetting) + 1;
            redrawMainMenuItems(g);
        } else if (s.key == keys::kSpace) {
            if (s.cursor == 1) {
                d.clearScreen();
                s.currentRound = 1;
                return Step::CompetitionScreen;
            }
            if (s.cursor == 2) {
                d.clearScreen();
                s.cursor = 1;
                return Step::Settings;
            }
            if (s.cursor == 4) {
                d.clearScreen();
                return Step::Instructions;
            }
            if (s.cursor == 5) {
                d.clearScreen();
                g.end = GameEnd::Quit;
                return Step::End;
            }
            // SPACE on the number of rounds does nothing.
        }
    }
}
