// The stop signals on Windows: the console's Ctrl+C, Ctrl+Break and close events, told as the signals
// they stand for (SIGINT, SIGHUP), so that the program ends with the same status as on Linux.
#include <windows.h>

#include <atomic>

#include "hosts/sdl/stop_signals.h"

namespace {

// The signals' numbers as Linux gives them: the exit status is 128 + the number.
constexpr int kHangUp = 1, kInterrupt = 2;

std::atomic<int> gStopSignal{0};

BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT: gStopSignal = kInterrupt; return TRUE;
        case CTRL_CLOSE_EVENT:
            // Windows ends the program as soon as this returns: it waits here while the game ends its run
            // (the replay written, the settings saved) and the program leaves main, or until Windows' own
            // few seconds are up.
            gStopSignal = kHangUp;
            Sleep(INFINITE);
            return TRUE;
        default: return FALSE;
    }
}

}  // namespace

void catchStopSignals() { SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

int stopSignal() { return gStopSignal; }
