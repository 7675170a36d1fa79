// The program flow: the dispatcher over the steps, from the start-up to the program's end.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "core/game.h"
#include "platform/fatal_error.h"

// How a run ended: by the game's own doing, or by its host.
struct RunOutcome {
    std::variant<GameEnd, HostEnd> end = GameEnd::Quit;
    FatalError error{};  // what stopped the game, when it ended with GameEnd::Error

    bool endedWith(GameEnd e) const { return end == decltype(end){e}; }
    bool endedWith(HostEnd e) const { return end == decltype(end){e}; }
    // The program's exit status: the error number of a run-stopping error, otherwise 0.
    int exitStatus() const { return endedWith(GameEnd::Error) ? error.errorNumber : 0; }
};

// The record file of a run in a directory (Game::directory): what its start-up reads and a new record replaces.
std::filesystem::path recordFilePath(const std::filesystem::path& directory);
// The bytes of that record file as the start-up will read them, for a replay's start: no more than the
// start-up reads, of a plain file only, opened without waiting (a pipe or a device in its place gives
// none at once). None where the start-up stops before it reads a field.
std::optional<std::string> recordFileAtStart(const std::filesystem::path& directory);

// Enters one step and returns the step that follows it.
Step enterStep(Step step, Game& g);
// Runs the whole program from its first start-up step to its end, the display set back to the start-up
// mode. A run-stopping error leaves its error line on the start-up text screen.
RunOutcome runGame(Game& g);
// runGame for a program's own main: a failure that is none of the run's ends (no memory left, a window
// that cannot go on) ends it too, the host shut down and `failure` saying what it was; none then.
std::optional<RunOutcome> runGameCatching(Game& g, std::string& failure);
