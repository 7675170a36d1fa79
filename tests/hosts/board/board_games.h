// Games for the board's tests, recorded on the runner: a human's game at a person's pace, and the
// replay's bytes with the throws the runner reported while recording it.
#pragma once

#include <string>
#include <vector>

#include "hosts/board/verify.h"

struct RecordedGame {
    std::string bytes;                  // the replay file
    std::vector<VerifiedThrow> throws;  // the human throws of the runner's trace, in the board's terms
    int allThrows = 0;                  // the throws of every player, computer athletes' too
    std::string recordAfter;            // the record file as the game left it
};

// The script of one human player's game at a person's pace (tests/hosts/board/human_game.script).
std::string humanGameScript();
// The script played and recorded; callCostMs slows the machine (10 ms flags the throw slow).
// clockStart: the runner's clock at the start, seconds since midnight.
RecordedGame recordGame(const std::string& script, double callCostMs = 1, unsigned seed = 1, double clockStart = -1);

// The SQLite statements of the board's first schema (its first three migrations, marked applied), as a
// board stored before names kept their lines and throws their fingerprints.
std::string firstSchemaStatements();
