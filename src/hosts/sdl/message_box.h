// Message boxes for a player who sees no terminal: the record file's failures and the tamper warning told
// in words (flow/error_report.h), beside the game's own screens, which stay as they are.
#pragma once

#include <cstddef>
#include <string>

#include "flow/error_report.h"

struct SDL_Window;

// The text broken into lines of at most `width` characters (UTF-8) at spaces, for a box that does not
// break lines itself; its own line breaks and the indentation after them are kept, and a word longer
// than a line stands alone on its line.
std::string wrappedForBox(const std::string& text, std::size_t width);

// Whether a terminal shows what the program writes to standard error; where none does (started from the
// desktop's menu), a player learns of a failure from a message box only.
bool terminalShowsErrors();
// Shows the message with one button to close it, over the window when there is one.
void showPlayerMessage(SDL_Window* window, const PlayerMessage& message);
// Shows the message with a button that does what `confirm` says and one that only closes it; true when
// the player chose the first.
bool askPlayer(SDL_Window* window, const PlayerMessage& message, const char* confirm);
