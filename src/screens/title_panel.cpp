// Placeholder: the mode and the colour the callers rely on.
#include "screens/title_panel.h"

void drawTitlePanel(Game& g) {
    g.display.setScreenMode(ScreenMode::Menu640x200);
    g.display.clearScreen();
    g.display.setColour(3);
}
void printRecordLine(Game&) {}
