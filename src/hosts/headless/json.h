// The few JSON pieces the runner writes: strings, single-precision numbers, booleans.
#pragma once

#include <string>
#include <string_view>

// A JSON string literal of UTF-8 text: quotes, backslashes and control characters escaped.
std::string jsonString(std::string_view utf8);
// A game number with nine significant digits, enough to read back the very same float; null when not finite.
std::string jsonFloat(float value);
inline const char* jsonBool(bool value) { return value ? "true" : "false"; }
