// The runner's script: one command a line, read at the keyboard reads of the game.
//
//   key NAME [xN]   one keystroke (N of them), each handed to its own keyboard read
//   type TEXT       one keystroke for each character of TEXT (UTF-8 here, code page 437 in the game)
//   idle N          the next N keyboard reads find no key waiting
//   snap FILE.png   the picture as it stands
//   shot FILE.png   the picture as the window's screenshot saves it (4:3, whole blocks)
//   text FILE       the text grid as it stands
//
// A '#' at the start of a line or after a blank starts a comment (type '#' elsewhere, or use code:35).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ScriptCommand {
    enum class Kind { Feed, Snap, Shot, Text };
    Kind kind = Kind::Feed;
    int line = 0;                  // 1-based line of the script
    std::string key;               // Feed: the key string, empty for a read that finds no key
    long long count = 1;           // Feed: how many keyboard reads it serves, at least 1
    std::filesystem::path file;    // Snap, Shot, Text: where to write, already resolved against the script's directory
};

struct Script {
    std::vector<ScriptCommand> commands;
    std::vector<std::string> problems;  // "line N: ..." for every line that could not be understood
};

Script parseScript(std::string_view text, const std::filesystem::path& scriptDir);

// The key string of a script key name (SPACE, ESC, F1, code:N, scan:N, a single character, ...),
// or nothing for an unknown name.
std::optional<std::string> scriptKeyString(std::string_view name);
