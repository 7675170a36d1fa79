// The instructions ("OHJEET"): the keys of both layouts, left with SPACE.
#include "screens/instructions.h"

#include <string>

#include "platform/cp437.h"
#include "screens/title_panel.h"

Step runInstructionsScreen(Game& g) {
    static const std::string kHeader = cp437("  OHJEET");
    static const PlacedText kLines[] = {
        {9, kContentsColumn, 4, cp437("Vauhdinotto:")},
        {10, kContentsColumn, 15, cp437("V: Rämpytä vuorotellen")},
        {11, kContentsColumn, 15, cp437("   A- ja S-näppäimiä")},
        {12, kContentsColumn, 15, cp437("O: Rämpytä vuorotellen")},
        {13, kContentsColumn, 15, cp437("   J- ja K-näppäimiä")},
        {15, kContentsColumn, 4, cp437("Kulmanotto:")},
        {16, kContentsColumn, 15, cp437("V: Paina nuolivasemmalle")},
        {17, kContentsColumn, 15, cp437("O: Paina A")},
        {19, kContentsColumn, 4, cp437("Heitto:")},
        {20, kContentsColumn, 15, cp437("V: Paina nuolioikealle")},
        {21, kContentsColumn, 15, cp437("O: Paina S")},
    };
    Display& d = g.display;

    drawTitlePanelWithHeader(g, kHeader);
    for (const PlacedText& line : kLines) printLineAt(d, line);

    // Only SPACE leads back; ESC and every other key are read and dropped. The cursor stays on "Ohjeet".
    do {
        g.state.key = g.keyboard.pollKey();
    } while (g.state.key != keys::kSpace);
    d.clearScreen();
    return Step::MainMenu;
}
