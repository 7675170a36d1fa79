// The runner's command line, read into what it asks for (options, a script or a replay, help) or a
// refusal with its reason; the program's main only acts on the result.
#pragma once

#include <string>
#include <vector>

#include "hosts/headless/runner.h"

// The runner's usage, as --help prints it and a refusal follows.
extern const char* const kRunnerUsage;

struct RunnerCommand {
    RunnerOptions options;   // the options; the script's text and a replay are read later, by readRunInput
    std::string scriptFile;  // SCRIPT, or "-" for standard input
    std::string replayFile;  // --replay FILE
    bool dirGiven = false;   // --dir was given (a replay leaves it alone, and says so)
    bool help = false;       // --help or -h: print the usage and do nothing else
    std::string refusal;     // why the command line is refused (the usage follows), or empty
};

// Reads the arguments after the program's name. The --random file is read and --dir checked to be a
// folder here, so that every refusal of an option comes from this one place.
RunnerCommand parseRunnerCommand(const std::vector<std::string>& arguments);

// Reads the command's script into its options (with the script's folder for the files it names); the
// reason when it cannot be read.
std::string readCommandScript(RunnerCommand& command);
