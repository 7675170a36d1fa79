// The stop signals' handler: it can only set a flag, so this one flag (the signal's number) is the
// window's only global.
#include "hosts/sdl/stop_signals.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void onStopSignal(int signal) { gStopSignal = signal; }

}  // namespace

void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    action.sa_flags = SA_RESTART;  // a save in progress goes on to its end; the next host call stops the run
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);  // the launching terminal was closed
}

int stopSignal() { return gStopSignal; }
