// Placeholder: passes straight on.
#include "screens/warning_screen.h"

void runWarningScreen(Game& g) { g.display.setScreenMode(ScreenMode::Low320x200); }
