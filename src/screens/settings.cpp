// Placeholder: back to the main menu.
#include "screens/settings.h"

Step runSettingsScreen(Game& g) {
    g.state.cursor = 1;
    return Step::MainMenu;
}
