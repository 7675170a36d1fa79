// The board's answer to a sent game, as vartemaani --submit prints it for the player: in Finnish, each
// throw's place on the board and its name's best, or the board's reason; whatever the board sent, as
// plain text (no control character of the answer reaches the terminal).
#pragma once

#include <string>

// The lines to print for an answer of the HTTP status with the body.
std::string submitAnswerWords(long status, const std::string& body);
