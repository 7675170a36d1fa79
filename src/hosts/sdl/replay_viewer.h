// vartemaani --replay FILE: a recorded game watched in the window at its own pace, on the record file the
// replay carries (the player's record file is never read or written).
#pragma once

#include <filesystem>

// Plays the replay in a window of its own until it ends (then holds its last picture until a key), the
// viewer presses ESC or closes the window; the replayed game's steps and throws go to the measuring log
// when one is named. The program's exit status: 0, 2 for a refused replay, 1 when no window opens, 128 + a
// signal's number when one stopped it.
int watchReplay(const std::filesystem::path& file, const std::filesystem::path& measureLog);
