// Replay files: everything a game read from its host (each keyboard read with the keys it handed over,
// each clock reading, each idle wait), the record file it started with and how it ended, so that the
// game can be played again, bit for bit, by any host that answers from the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "core/behaviour_version.h"
#include "core/game.h"
#include "platform/fatal_error.h"
#include "platform/host.h"
#include "replay/replay_calls.h"

// The layouts of the file; a reader refuses every other, naming the versions of both. A game in Finnish,
// the game's own language, is written as format 2, as every replay was before the game spoke another;
// a game in another language as format 3, which names the language after the fixed seed.
inline constexpr uint16_t kReplayFormat = 2;
inline constexpr uint16_t kReplayFormatWithLanguage = 3;

// The longest replay file read, and the most calls one holds. A whole competition of four human players
// over six rounds at a person's pace is some 35000 calls in about 230 KB; a game left standing in a run-up
// (where every frame reads the clock anew) grows some 1.5 KB a second, and 16 MiB is three hours of that.
// The calls' count is bounded apart, since a game only waiting for a key costs a few bytes however long it
// waits: 2^28 calls are some two weeks of a window waiting in a menu (20 calls a second).
inline constexpr std::size_t kReplayFileLimit = std::size_t{16} << 20;
inline constexpr uint64_t kReplayCallLimit = uint64_t{1} << 28;

// This build's version of the game (its release), as its replays name it.
const char* gameVersion();

// How the recorded game ended: the game's own end or its host's, with the error of a run-stopping error.
struct ReplayEnd {
    std::variant<GameEnd, HostEnd> end = GameEnd::Quit;
    FatalError error{0, 0};
    bool operator==(const ReplayEnd& o) const {
        return end == o.end && error.errorNumber == o.error.errorNumber && error.place == o.error.place;
    }
};
// The end's name in a refusal: "Lopetus", "error 53 at 101", "the window was closed", ...
std::string endName(const ReplayEnd& end);

struct Replay {
    std::string gameVersion = ::gameVersion();  // the release that recorded it: named, not checked
    int behaviour = kBehaviourVersion;          // the game's behaviour it was recorded on
    std::optional<std::string> recordFile;      // the record file's bytes at the start; none: there was none
    std::optional<uint64_t> fixedSeed;          // the runner's --seed; a game in the window seeds from the clock
    Language language = Language::Finnish;      // the language the game was played in
    ReplayCalls calls;
    ReplayEnd end;
};

// The whole file's bytes.
std::string encodeReplay(const Replay& replay);
// The replay in a file's bytes, or nothing with refusal set to one line saying why it does not fit this
// game: not a replay, another format or behaviour (both versions named), too long, cut short or damaged
// (its checksum, which catches damage, not an edit: an edited replay proves nothing until it is played).
std::optional<Replay> decodeReplay(const std::string& bytes, std::string& refusal);

// Writes the file whole or not at all (a temporary file renamed into its place); false, with problem set,
// when it cannot (a replay longer than kReplayFileLimit, which no reader would take, is not written).
bool writeReplayFile(const std::filesystem::path& file, const Replay& replay, std::string& problem);
// Reads and decodes a file: a plain file of at most kReplayFileLimit bytes, its size checked before it is
// read; any other is refused too.
std::optional<Replay> readReplayFile(const std::filesystem::path& file, std::string& refusal);
