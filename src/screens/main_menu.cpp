// The main menu ("PÄÄVALIKKO") with its five items and the number of rounds.
#include "screens/main_menu.h"

#include <string>

#include "screens/title_panel.h"

namespace {

constexpr int kFirstItemRow = 9;  // item c stands at row 8 + c

const std::string& itemText(const Game& g, int item) {
    static constexpr Word kItems[5] = {
        Word::MenuStart, Word::MenuPlayers, Word::MenuRounds, Word::MenuInstructions, Word::MenuQuit,
    };
    return g.say(kItems[item - 1]);
}

void printItem(Game& g, int item, int colour) {
    printLineAt(g.display, kFirstItemRow + item - 1, kContentsColumn, colour, itemText(g, item));
}

// The items with the cursor's one in red, the players taking part, the number of rounds and the record.
void redrawMainMenuItems(Game& g) {
    GameState& s = g.state;
    Display& d = g.display;

    // The keys move both values by one step; here they are held in range, so nothing wraps around.
    if (s.roundSetting == 8) s.roundSetting = 7;
    if (s.roundSetting == 1) s.roundSetting = 2;
    if (s.cursor == 0) s.cursor = 1;
    if (s.cursor == 6) s.cursor = 5;

    for (int item = 1; item <= 5; ++item) printItem(g, item, 15);
    if (s.cursor >= 1 && s.cursor <= 5) printItem(g, static_cast<int>(s.cursor), 4);

    printLineAt(d, 15, kContentsColumn, 7, g.say(Word::CurrentPlayers));
    for (int k = 1; k <= 4; ++k) {
        if (k <= s.playerCount) printLineAt(d, 15 + k, kContentsColumn, 4, s.player(k).name);
    }

    d.moveCursor(21, kContentsColumn);
    d.setColour(14);
    d.printText(g.say(Word::RoundsLine));
    d.printNumber(static_cast<double>(s.roundSetting) - 1);
    d.endLine();

    printRecordLine(g);
}

// The keys that do something at the cursor's item: no Up on the first item, no SPACE on the number of
// rounds, Left and Right only there and only while the number can still change.
Prompt menuPrompt(const Game& g) {
    const GameState& s = g.state;
    Prompt p(PromptKind::Menu, Step::MainMenu);
    const int cursor = static_cast<int>(s.cursor);
    p.text = itemText(g, cursor);
    if (cursor > 1) p.keys.push_back(promptKey(g, keys::kUp, KeyMeaning::Previous, Word::SayPrevious));
    if (cursor < 5) p.keys.push_back(promptKey(g, keys::kDown, KeyMeaning::Next, Word::SayNext));
    if (cursor == 3) {
        if (s.roundSetting > 2) p.keys.push_back(promptKey(g, keys::kLeft, KeyMeaning::Less, Word::SayLess));
        if (s.roundSetting < 7) p.keys.push_back(promptKey(g, keys::kRight, KeyMeaning::More, Word::SayMore));
    } else {
        p.keys.push_back(promptKey(g, keys::kSpace, KeyMeaning::Choose, Word::SayChoose));
    }
    return p;
}

}  // namespace

Step runMainMenu(Game& g) {
    GameState& s = g.state;
    Display& d = g.display;

    drawTitlePanelWithHeader(g, g.say(Word::MenuHeader));
    redrawMainMenuItems(g);

    for (;;) {
        d.setColour(15);
        announce(g, menuPrompt(g));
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
