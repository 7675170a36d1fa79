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

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ScriptCommand {
    enum class Kind { Feed, Snap, Shot, Text };
    Kind kind = Kind::Feed;
    int line = 0;                // 1-based line of the script
    std::string key;             // Feed: the key string, empty for a read that finds no key
    long long count = 1;         // Feed: how many keyboard reads it serves, at least 1
    std::filesystem::path file;  // Snap, Shot, Text: where to write, already resolved against the script's directory
};

struct Script {
    std::vector<ScriptCommand> commands;
    std::vector<std::string> problems;  // "line N: ..." for every line that could not be understood
};

Script parseScript(std::string_view text, const std::filesystem::path& scriptDir);

// A script is read whole before the game starts, and no further than these: a line of a script (or of a
// --random file) is never longer than kScriptLineMax bytes, a whole file never larger than kScriptFileMax.
// Beyond either the reading stops at once with an error, so that /dev/zero or a runaway file is refused
// instead of being read without end.
inline constexpr std::size_t kScriptLineMax = 4096;
inline constexpr std::size_t kScriptFileMax = std::size_t{16} << 20;

// Reads a script or a --random file whole into `text`: the file, or standard input for "-". Returns what
// went wrong ("Is a directory", "line 3 is longer than 4096 bytes"), or nothing when `text` holds it all.
std::optional<std::string> readScriptFile(const std::string& file, std::string& text);

// A piece of a script as a message shows it: every control character, and every byte that is no whole
// UTF-8 character, written as \xNN, so that nothing reaches the terminal as a command; cut after
// `most` characters with "...".
inline constexpr std::size_t kShownCharacters = 40;
std::string visibleText(std::string_view text, std::size_t most = kShownCharacters);

// The key string of a script key name (SPACE, ESC, F1, code:N, scan:N, a single character, ...),
// or nothing for an unknown name.
std::optional<std::string> scriptKeyString(std::string_view name);
