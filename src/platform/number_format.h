// The game's one number-to-text rule, formatNumber, used on screen and in the record file.
#pragma once

#include <string>

// d significant digits (7 on screen, 15 in the record file), with the sign position (a blank for
// v >= 0) in front and no trailing blank.
std::string formatNumber(float v, int digits);
