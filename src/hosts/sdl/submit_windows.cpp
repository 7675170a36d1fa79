// vartemaani --submit in the Windows build, which has no libcurl: it says so, and how to send the game.
#include <cstdio>

#include "hosts/sdl/submit.h"

int submitGame(const std::filesystem::path&) {
    std::fprintf(stderr,
                 "vartemaani: --submit is not part of the Windows build, which has no HTTP client; send the replay\n"
                 "file (last-game.vmr) with any HTTP client as the body of a POST to the board's /api/replays\n");
    return 2;
}
