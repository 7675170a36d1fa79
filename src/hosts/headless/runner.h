// The headless runner: the very same game on a virtual clock, driven by a script of keystrokes.
// Same script, same options: same game, bit for bit. Tests run it in-process through runHeadless.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/flow.h"
#include "core/game_state.h"
#include "platform/display.h"

struct RunnerOptions {
    std::filesystem::path dir = ".";        // --dir: where the record file is read and written
    double clockStart = 43200;               // --clock-start: seconds since midnight
    double callCostMs = 1;                   // --call-cost: virtual time of each readClock and pollKey
    bool realClock = false;                  // --real-clock
    std::optional<uint64_t> seed;            // --seed
    std::optional<std::vector<double>> randomValues;  // --random FILE, read
    double maxSeconds = 3600;                // --max-seconds of virtual time
    std::string script;                      // the script's text (UTF-8)
    std::filesystem::path scriptDir = ".";   // relative snap/text paths of the script are taken from here
    std::filesystem::path snapEnd, textEnd, trace, state;  // empty: not written
};

struct RunnerResult {
    RunOutcome outcome{};
    GameState state;                  // the whole game state at the end
    Display display;                  // the display as it stood at the end
    std::vector<std::string> trace;   // the JSON lines of the trace
    std::string errorLine;            // the run-stopping error line, or empty
    std::vector<std::string> problems;  // script lines that could not be understood, with their numbers
                                        // (when there are any, the game was not started)
    std::filesystem::path dir;          // the run's directory, as RunnerOptions::dir gave it
    std::vector<std::string> writeErrors;  // pictures, text grids and files of the run that could not be written
};

RunnerResult runHeadless(const RunnerOptions& options);

// The runner's pictures and text grids, also used for the end-of-run files.
// Writes the current mode's pixels in the VGA palette (the text mode rendered with the 8x16 font).
bool writePicture(const Display& display, const std::filesystem::path& file);
// One line per text row of the last characters printed (UTF-8, blank where none), an empty line,
// then one line per row of their colours as hex digits ('.' where none).
std::string textGrid(const Display& display);
// textGrid into a file.
bool writeTextGrid(const Display& display, const std::filesystem::path& file);
// The run-stopping error line: the last line of the text grid that anything was printed into, without
// its trailing blanks (UTF-8).
std::string lastPrintedLine(const Display& display);
// The whole GameState as one JSON object.
std::string stateJson(const GameState& state);
