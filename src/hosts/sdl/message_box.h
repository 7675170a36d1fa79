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

// How a box ended: its first button ("Palauta ennätys / Put it back" where the message offers it), the
// one that only closes it (or a box that could not be shown, said on standard error), or a stop signal
// that ended the program's wait for it (the box went with it).
enum class BoxAnswer { Confirmed, Closed, Stopped };
// Shows the message, over the window when there is one: with the reset's button and one that closes it
// where the message offers the reset, else with one button that closes it.
BoxAnswer showPlayerMessage(SDL_Window* window, const PlayerMessage& message);

// The box program's start: when the environment asks this program to be a box (a box shown on Linux is
// this program started again with the box's text, message_box_system.h), it shows the box its arguments
// describe and ends with its status; otherwise it returns -1 and the program goes on.
int runAsMessageBox(int argc, char** argv);
