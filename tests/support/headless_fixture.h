// Running the game in-process for tests: a fresh directory with the delivered record file, a script of
// keys, and small readers of the text grid and the picture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/headless/runner.h"
#include "support/test_files.h"

// Runs the game on the headless runner with the given script. Unless options.dir was set, the run gets
// a fresh directory of recordDirectory(); it stays until the test program ends, as RunnerResult::dir.
RunnerResult runScript(const std::string& script, RunnerOptions options = {});

// Row `row` (1-based, as the game counts) of the text grid in UTF-8: the last character printed into each
// cell, a blank where none was; trailing blanks dropped.
std::string textRow(const Display& display, int row);
// The colour of the last character printed into the cell (1-based row and column), -1 where none was.
int cellColour(const Display& display, int row, int column);
// The colour index of a pixel of the current graphics mode, -1 outside the picture (and in the text mode).
int pixelColour(const Display& display, int x, int y);

// The step names of a trace, in order.
std::vector<std::string> traceSteps(const std::vector<std::string>& trace);
// A PNG file read back as 0xRRGGBB pixels, row by row; false when it cannot be read.
struct PngImage {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};
bool readPng(const std::filesystem::path& file, PngImage& image);
