// A run-stopping failure of the game itself: "Error N at pgm-ctr: P" on the start-up text screen.
#pragma once

#include <string>

struct FatalError {
    int errorNumber;  // 53 file not found, 62 input past end, ...
    int place;        // the failing step, stable for each place in the code
};

// The error line's text, without the line end.
inline std::string fatalErrorLine(int errorNumber, int place) {
    return "Error " + std::to_string(errorNumber) + " at pgm-ctr: " + std::to_string(place);
}
