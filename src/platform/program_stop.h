// A run-stopping failure of the game itself: "Error N at pgm-ctr: P" on the start-up text screen.
#pragma once

struct FatalError {
    int errorNumber;  // 53 file not found, 62 input past end, ...
    int place;        // the failing step, stable for each place in the code
};
