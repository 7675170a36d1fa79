// Sending a game to the record board: vartemaani --submit [FILE] posts a replay file to the board named in
// window.conf ("board=URL"), and says what the board answered. Nothing is sent unless the player asks.
#pragma once

#include <filesystem>
#include <string>

// The board a window sends to when window.conf names none: a local board (scripts/board).
inline constexpr const char* kDefaultBoard = "http://127.0.0.1:8090";

// The address replays are posted to on a board: BOARD/api/replays.
std::string submitAddress(const std::string& board);
// Posts the file and prints the board's answer (to standard output when it stored the game, to standard
// error otherwise). The exit status: 0 stored (now or before), 1 refused by the board, 2 not sent.
int submitReplay(const std::filesystem::path& file, const std::string& board);
// vartemaani --submit [FILE]: the file (the data folder's last game when empty) to the board window.conf
// names, or to kDefaultBoard.
int submitGame(const std::filesystem::path& file);
