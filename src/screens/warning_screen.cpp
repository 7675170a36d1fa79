// The opening warning: a mock health warning in the 320x200 mode, left with SPACE or ESC.
#include "screens/warning_screen.h"

#include <string>
#include <vector>

#include "screens/title_panel.h"

namespace {

std::vector<PlacedText> warningLines(const Game& g) {
    return {
        {2, 8, 15, kFirstWebAddress},
        {3, 8, 15, kSecondWebAddress},
        {8, 15, 4, g.say(Word::WarningHeading)},
        {9, 15, 4, g.say(Word::WarningUnderline)},
        {11, 6, 14, g.say(Word::WarningLine1)},
        {12, 6, 14, g.say(Word::WarningLine2)},
        {13, 6, 14, g.say(Word::WarningLine3)},
        {14, 6, 14, g.say(Word::WarningLine4)},
        {16, 4, 14, g.say(Word::WarningOwnRisk)},
        {18, 16, 15, g.say(Word::WarningKey)},
    };
}

}  // namespace

Step runWarningScreen(Game& g) {
    Display& d = g.display;
    d.clearScreen();
    d.setScreenMode(ScreenMode::Low320x200);
    for (const PlacedText& line : warningLines(g)) printLineAt(d, line);

    // ESC does not end the program here: it goes on exactly like SPACE.
    announce(g, goOnPrompt(g, Step::WarningScreen, {keys::kSpace, keys::kEsc}));
    for (;;) {
        g.state.key = g.keyboard.pollKey();
        if (g.state.key == keys::kEsc || g.state.key == keys::kSpace) return Step::StartUpDefaults;
    }
}
