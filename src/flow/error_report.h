// What a player is told in words, besides the game's own error line, when the record file stopped the
// game: which file in which folder, and what was wrong with it. For hosts to write where a player reads.
#pragma once

#include <filesystem>
#include <string>

#include "platform/fatal_error.h"

// The run-stopping error in words, naming the record file and its folder (made absolute).
std::string describeRunStop(const FatalError& error, const std::filesystem::path& directory);
// The tamper warning in words: the record file that failed its integrity test, and its folder.
std::string describeTamperedRecord(const std::filesystem::path& directory);

// What a player who sees no terminal is told in a message box or under the page's canvas, in Finnish and
// then English (UTF-8): the file, its folder, what happened and what to do. resetCommand is the command
// that puts the delivered record back where the game ran (the window's own --reset-record).
struct PlayerMessage {
    std::string title;
    std::string text;
};
PlayerMessage explainRunStop(const FatalError& error, const std::filesystem::path& directory,
                             const std::string& resetCommand);
// The tamper warning's message: the file, its folder, and how to put the delivered record back (the
// changed file is kept as vm.enk.bak).
PlayerMessage explainTamperedRecord(const std::filesystem::path& directory, const std::string& resetCommand);
