// The built runner started as a program, for the tests of what only the whole program does: its exit
// status, what it prints, standard input.
#pragma once

#include <filesystem>
#include <string>

struct ProgramRun {
    int status = -1;  // the exit status; -1 when it did not exit (137 when stopped after a minute)
    std::string out, err;
};

// The runner built beside the tests ($VM_HEADLESS, as CTest sets it, or the build's bin/).
std::string headlessProgram();
// Runs the runner with `arguments` (shell words, redirections allowed) in directory `cwd`; a run that
// would never end is killed after a minute.
ProgramRun runHeadlessProgram(const std::filesystem::path& cwd, const std::string& arguments);
