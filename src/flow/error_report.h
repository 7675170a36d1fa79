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
