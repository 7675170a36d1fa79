// The title panel: the yellow logo "V-99", the brown frame of the callers' contents, the double red
// frame of the credits, the credit texts and the standing record.
#include "screens/title_panel.h"

#include <vector>

#include "platform/cp437.h"

namespace {

constexpr int kLogoColour = 14;

void drawLogo(Display& d) {
    // The initial letter V in straight strokes inside (92, 10)-(113, 40): two strokes a pixel apart
    // on each side, meeting in a flat point at the bottom.
    d.drawLine(92, 10, 102, 40, kLogoColour);
    d.drawLine(93, 10, 103, 40, kLogoColour);
    d.drawLine(113, 10, 103, 40, kLogoColour);
    d.drawLine(112, 10, 102, 40, kLogoColour);
    // The dash.
    d.drawLine(115, 25, 130, 25, kLogoColour);
    // Two nines: each a loop of two overlapping ellipses with a tail down to the left. The second one
    // stands 25 pixels further right, its tail starting at x 185.
    d.drawEllipse(150, 19, 10, kLogoColour, 0.58);
    d.drawEllipse(150, 19, 9, kLogoColour, 0.91);
    d.drawLine(159, 19, 150, 40, kLogoColour);
    d.drawEllipse(175, 19, 10, kLogoColour, 0.58);
    d.drawEllipse(175, 19, 9, kLogoColour, 0.91);
    d.drawLine(185, 19, 175, 40, kLogoColour);
}

std::vector<PlacedText> creditLines(const Game& g) {
    return {
        {3, 39, 14, cp437("        Harmoviha-Soft")},
        {4, 39, 6, cp437("         *** 1999 ***")},
        {7, 43, 2, kFirstWebAddress},
        {8, 43, 10, kSecondWebAddress},
        {10, 43, 12, kMakerAddress},
        {13, 40, 15, cp437("     Vartemaani - 99")},
        {14, 40, 7, cp437("         - V1.3 -")},
        {16, 40, 11, g.say(Word::Programming)},
        {18, 47, 5, cp437("Mr.Lampaala")},
    };
}

}  // namespace

void drawContentsFrame(Display& d) { d.drawBox(30, 45, 250, 178, 6); }

void drawTitlePanelWithHeader(Game& g, std::string_view cp437Header) {
    drawTitlePanel(g);
    printLineAt(g.display, 7, 13, g.display.currentColour(), cp437Header);
}

void printRecordLine(Game& g) {
    Display& d = g.display;
    d.moveCursor(21, 37);
    d.setColour(15);
    d.printText(g.say(Word::RecordPrefix));  // four items, so a long name moves to the next row on its own
    d.printText(g.state.recordHolder);
    d.printNumber(g.state.recordDistance);
    d.printText(g.say(Word::MetresUnit));
    d.endLine();
}

void drawTitlePanel(Game& g) {
    Display& d = g.display;
    d.setScreenMode(ScreenMode::Menu640x200);
    d.clearScreen();
    drawLogo(d);
    // The brown frame around the callers' header and contents, then the inner and the outer red frame
    // around the credits.
    drawContentsFrame(d);
    d.drawBox(280, 40, 560, 155, 4);
    d.drawBox(274, 37, 566, 178, 4);
    for (const PlacedText& line : creditLines(g)) printLineAt(d, line);
    printRecordLine(g);
    // Every caller prints its header without choosing a colour: it shows in cyan.
    d.setColour(3);
}
