// The board's command line, read into what it asks for (where the board is kept, how it serves, help) or a
// refusal with its reason; the program's main only acts on the result.
#pragma once

#include <string>
#include <vector>

#include "hosts/board/board_server.h"

// The board's usage, as --help prints it and a refusal follows.
extern const char* const kBoardUsage;

struct BoardCommand {
    std::string data;      // --data DIR: SQLite in DIR/board.sqlite3
    std::string database;  // --database CONNECTION (or VARTEMAANI_BOARD_DATABASE): PostgreSQL
    BoardConfig config;
    bool help = false;     // --help or -h: print the usage and do nothing else
    bool version = false;  // --version: print the version and do nothing else
    // Instead of serving: an operator's command on the store.
    std::string backup;   // --backup FILE: a copy of the SQLite board, made while it may be serving
    std::string hide;     // --hide ID: a replay's throws kept off the lists, with
    std::string reason;   //   --reason TEXT, kept with them
    std::string unhide;   // --unhide ID: put back
    std::string refusal;  // why the command line is refused (the usage follows), or empty
};

// Reads the arguments after the program's name. `environmentDatabase` is VARTEMAANI_BOARD_DATABASE (or
// null), `cores` the processor's cores (0 when unknown), the default number of workers.
BoardCommand parseBoardCommand(const std::vector<std::string>& arguments, const char* environmentDatabase,
                               unsigned cores);
