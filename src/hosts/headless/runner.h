// The headless runner: the very same game on a virtual clock, driven by a script of keystrokes.
// Same script, same options: same game, bit for bit. Tests run it in-process through runHeadless.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "flow/flow.h"
#include "hosts/headless/shot_taker.h"
#include "platform/display.h"
#include "replay/replay.h"

struct RunnerOptions {
    std::filesystem::path dir = ".";                  // --dir: where a scripted run's record file is read and written
    double clockStart = 43200;                        // --clock-start: seconds since midnight
    double callCostMs = 1;                            // --call-cost: virtual time of each readClock and pollKey
    bool realClock = false;                           // --real-clock
    std::optional<uint64_t> seed;                     // --seed
    std::optional<std::vector<double>> randomValues;  // --random FILE, read
    double maxSeconds = 3600;                         // --max-seconds of virtual time
    std::string script;                               // the script's text (UTF-8)
    std::filesystem::path scriptDir = ".";            // relative snap/text paths of the script are taken from here
    std::filesystem::path snapEnd, textEnd, trace, state;  // empty: not written
    std::filesystem::path record;                          // --record: the replay of the run, written at its end
    std::filesystem::path frames;           // --frames: every changed picture at a clock reading, for animations
    std::vector<ShotAt> shots;              // --shot-at: pictures at chosen calls of the game to its host
    std::optional<Replay> replay;           // --replay FILE, read: the game played from it, not from the script
    Language language = Language::Finnish;  // --language: the language of a scripted run's game
};

struct RunnerResult {
    RunOutcome outcome{};                  // how the game ended (not run when there are problems)
    GameState state;                       // the whole game state at the end
    Display display;                       // the display as it stood at the end
    std::vector<std::string> trace;        // the JSON lines of the trace
    std::string errorLine;                 // the run-stopping error line, or empty
    std::vector<std::string> problems;     // script lines that could not be understood, with their numbers
                                           // (when there are any, the game was not started)
    std::filesystem::path dir;             // the run's directory, as RunnerOptions::dir gave it
    std::vector<std::string> writeErrors;  // pictures, text grids and files of the run that could not be written
    std::vector<TakenShot> shots;          // the pictures of --shot-at, written with the other files of the run
    std::string replayRefused;  // why the game played from a replay is not the game recorded (no files written)
};

// Runs the whole game on the headless host, or from options.replay, and writes the files the options ask
// for. A replay plays on the record file it carries, in a private folder of its own: options.dir and
// every record file there are left as they are.
RunnerResult runHeadless(const RunnerOptions& options);
// The program's exit status for a run: 2 for a script that could not be read or a refused replay, the error number of a
// run-stopping error, 1 when a file could not be written, otherwise 0.
int runnerExitStatus(const RunnerResult& result);
