// The game in a window: the SDL host, the game on it, and the program's end.
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "flow/flow.h"
#include "hosts/sdl/sdl_host.h"

int main(int argc, char** argv) {
    if (argc > 1) {
        const bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
        std::fprintf(help ? stdout : stderr,
                     "usage: vartemaani\n"
                     "Vartemaani - 99, the javelin throw, in a window. Takes no arguments; the record file\n"
                     "vm.enk is read from the current directory. Alt+Enter: full screen; Print Screen: picture.\n");
        return help ? 0 : 2;
    }

    SdlHost host;
    std::string error;
    if (!host.open(error)) {
        std::fprintf(stderr, "vartemaani: no display to open a window on (%s)\n", error.c_str());
        return 1;
    }
    // The game outlives the host's shutdown, which shows its last picture.
    Events events;  // the window listens to nothing the game reports
    auto game = std::make_unique<Game>(host, events);
    RunOutcome outcome{};
    try {
        outcome = runGame(*game);
    } catch (const std::exception& e) {
        // Not the game's own end: still put the terminal back before saying what went wrong.
        host.shutdown();
        std::fprintf(stderr, "vartemaani: %s\n", e.what());
        return 70;
    }
    host.shutdown();
    // Without a terminal the error line would be seen nowhere once the window closes.
    if (outcome.endedWith(GameEnd::Error) && !host.mirrorsTerminal())
        std::fprintf(stderr, "%s\n", fatalErrorLine(outcome.error.errorNumber, outcome.error.place).c_str());
    return outcome.exitStatus();
}
