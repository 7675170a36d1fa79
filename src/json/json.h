// The few JSON pieces the runner and the board write: strings, single-precision numbers, booleans.
#pragma once

#include <string>
#include <string_view>

// A JSON string literal of UTF-8 text: quotes, backslashes and control characters escaped.
std::string jsonString(std::string_view utf8);
// A game text (code page 437) as a JSON string: the characters in UTF-8, control codes below 32 kept as
// codes (escaped) so that key strings such as ESC or code 0 and a scan code read back as they were.
std::string jsonText(std::string_view cp437Text);
// A game number with nine significant digits, enough to read back the very same float; null when not finite.
std::string jsonFloat(float value);
inline const char* jsonBool(bool value) { return value ? "true" : "false"; }
