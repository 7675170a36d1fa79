// Placeholder: the menu quits at once.
#include "screens/main_menu.h"

#include "screens/title_panel.h"

Step runMainMenu(Game& g) {
    drawTitlePanel(g);
    g.display.clearScreen();
    g.endReason = EndReason::Quit;
    return Step::End;
}
void redrawMainMenuItems(Game&) {}
Step runInstructionsScreen(Game&) { return Step::MainMenu; }
