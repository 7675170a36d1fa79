// The opening warning: a mock health warning in the 320x200 mode, left with SPACE or ESC.
#include "screens/warning_screen.h"

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "screens/title_panel.h"

namespace {

const std::vector<PlacedText>& warningLines() {
    static const std::vector<PlacedText> lines = {
        {2, 8, 15, kFirstWebAddress},
        {3, 8, 15, kSecondWebAddress},
        {8, 15, 4, cp437("VAROITUS!")},
        {9, 15, 4, cp437("---------")},
        {11, 6, 14, cp437("Vartemaani - 99 aiheuttaa")},
        {12, 6, 14, cp437("todistetusti riippuvuutta ja")},
        {13, 6, 14, cp437("altistaa kätesi jännetupin-")},
        {14, 6, 14, cp437("tulehdukselle.")},
        {16, 4, 14, cp437("Pelaat peliä omalla vastuullasi...")},
        {18, 16, 15, cp437("<SPACE>")},
    };
    return lines;
}

}  // namespace

Step runWarningScreen(Game& g) {
    Display& d = g.display;
    d.clearScreen();
    d.setScreenMode(ScreenMode::Low320x200);
    for (const PlacedText& line : warningLines()) printLineAt(d, line);

    // ESC does not end the program here: it goes on exactly like SPACE.
    for (;;) {
        g.state.key = g.keyboard.pollKey();
        if (g.state.key == keys::kEsc || g.state.key == keys::kSpace) return Step::StartUpDefaults;
    }
}
