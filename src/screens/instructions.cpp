// The instructions ("OHJEET"): the keys of both layouts, left with SPACE.
#include "screens/instructions.h"

#include <string>

#include "screens/title_panel.h"

Step runInstructionsScreen(Game& g) {
    struct Line {
        int row, colour;
        Word text;
    };
    static constexpr Line kLines[] = {
        {9, 4, Word::RunUpHeading},  {10, 15, Word::RunUpV1},     {11, 15, Word::RunUpV2}, {12, 15, Word::RunUpO1},
        {13, 15, Word::RunUpO2},     {15, 4, Word::AngleHeading}, {16, 15, Word::AngleV},  {17, 15, Word::AngleO},
        {19, 4, Word::ThrowHeading}, {20, 15, Word::ThrowV},      {21, 15, Word::ThrowO},
    };
    Display& d = g.display;

    drawTitlePanelWithHeader(g, g.say(Word::InstructionsHeader));
    for (const Line& line : kLines) printLineAt(d, line.row, kContentsColumn, line.colour, g.say(line.text));

    // Only SPACE leads back; ESC and every other key are read and dropped. The cursor stays on "Ohjeet".
    announce(g, goOnPrompt(g, Step::Instructions, {keys::kSpace}));
    do {
        g.state.key = g.keyboard.pollKey();
    } while (g.state.key != keys::kSpace);
    d.clearScreen();
    return Step::MainMenu;
}
