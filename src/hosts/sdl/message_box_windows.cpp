// The message box on Windows: the system's own, shown by SDL in this program; Windows itself ends the
// box with the program.
#include <SDL2/SDL.h>

#include "hosts/sdl/message_box.h"
#include "hosts/sdl/message_box_system.h"

BoxRun runMessageBox(const SDL_MessageBoxData& box, int& chosen) {
    return SDL_ShowMessageBox(&box, &chosen) == 0 ? BoxRun::Shown : BoxRun::Unshown;
}

int runAsMessageBox(int, char**) { return -1; }
