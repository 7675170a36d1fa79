// What a player is told in words, besides the game's own error line, when the record file stopped the
// game: which file in which folder, and what was wrong with it. For hosts to write where a player reads.
#pragma once

#include <filesystem>
#include <string>

#include "platform/fatal_error.h"

// The run-stopping error in words, naming the record file and its folder (made absolute).
std::string describeRunStop(const FatalError& error, const std::filesystem::path& directory);
// The error came from reading the record file as the game started, before anything was played (not
// from saving a record).
bool stopsTheStart(const FatalError& error);
// The tamper warning in words: the record file that failed its integrity test, and its folder.
std::string describeTamperedRecord(const std::filesystem::path& directory);

// What a player who sees no terminal is told in a message box or under the page's canvas, in Finnish and
// then English (UTF-8): the file, its folder, what happened and what to do. The text is paragraphs (the
// folder on a line of its own) for the box to break into lines; the title is short, for a narrow box.
struct PlayerMessage {
    std::string title;
    std::string text;
    bool offersReset = false;  // the box offers "Palauta ennätys / Put it back", which its text names
};
PlayerMessage explainRunStop(const FatalError& error, const std::filesystem::path& directory);
// The tamper warning's message: the file, its folder, and that the box's button puts the delivered
// record back (the changed file kept as vm.enk.bak).
PlayerMessage explainTamperedRecord(const std::filesystem::path& directory);
