// A build without Boost's WebSocket (the Windows build): the window plays no online rooms and says so.
#include <cstdio>

#include "hosts/sdl/room_window.h"

int playRoomInWindow(const RoomWindowPlay&) {
    std::fprintf(stderr, "vartemaani: this build of the game plays no online rooms\n");
    return 2;
}
