// Ctrl+C, SIGTERM and a closed terminal (SIGHUP): caught by the window, so that the run ends through the
// game's own end (the terminal put back, the replay written) and the program then ends with the signal's
// status.
#pragma once

// Installs the handlers; from then on stopSignal() names the signal that came.
void catchStopSignals();
// The signal (SIGINT, SIGTERM, SIGHUP) that asked the program to stop, or 0.
int stopSignal();
