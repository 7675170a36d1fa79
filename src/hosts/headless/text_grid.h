// The runner's text grids: the characters last printed into each cell of the current mode, and their colours.
#pragma once

#include <filesystem>
#include <string>

#include "platform/display.h"

// One line per text row of the last characters printed (UTF-8, blank where none), an empty line,
// then one line per row of their colours as hex digits ('.' where none).
std::string textGrid(const Display& display);
// textGrid into a file; false when it cannot be written.
bool writeTextGrid(const Display& display, const std::filesystem::path& file);
// The run-stopping error line: the last line of the text grid that anything was printed into, without
// its trailing blanks (UTF-8).
std::string lastPrintedLine(const Display& display);
// The whole text into a file; false when it cannot be written.
bool writeTextFile(const std::filesystem::path& file, const std::string& text);
