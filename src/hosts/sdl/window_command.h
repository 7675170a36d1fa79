// The window's command line, read into what it asks for or a refusal with its reason; the program's main
// only acts on the result.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/words.h"

// The window's usage, as --help prints it and a refusal follows.
extern const char* const kWindowUsage;

struct WindowCommand {
    std::filesystem::path record;                 // --record FILE: the replay to write, or empty
    bool dataFolder = false;                      // --data-folder: run in the player's data folder
    bool recordIsLastGame = false;                // (not an option) record is the data folder's last-game replay
    std::filesystem::path replay;                 // --replay FILE: the replay to watch instead of playing, or empty
    std::optional<bool> fullScreen;               // --fullscreen or --window for this run; nothing: as window.conf says
    std::filesystem::path measureLog;             // --measure-log FILE: the measuring log to write, or empty
    bool help = false;                            // --help or -h: print the usage and do nothing else
    bool version = false;                         // --version: print the program's version and do nothing else
    bool resetRecord = false;                     // --reset-record: put the delivered record back, and do nothing else
    std::optional<Language> language;             // --language CODE for this run; nothing: as window.conf says
    std::optional<std::filesystem::path> submit;  // --submit [FILE]: send a replay (empty: the last game), no game
    std::string room;                             // --room URL: open an online room on the record board at URL
    std::string join;                             // --join LINK: take a seat in the online room of LINK
    std::vector<int> playerSeats;                 // --player-seats 1,1,2: the seat (from 0) of each player row
    std::string refusal;                          // why the command line is refused (the usage follows), or empty
};

// Reads the arguments after the program's name.
WindowCommand parseWindowCommand(const std::vector<std::string>& arguments);
