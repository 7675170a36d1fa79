// Replay files: everything a game read from its host (each keyboard read with the keys it handed over,
// each clock reading, each idle wait), the record file it started with and how it ended, so that the
// runner can play the very same game again, bit for bit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "core/game.h"
#include "platform/fatal_error.h"
#include "platform/host.h"

// The layout of the file; a reader refuses every other.
inline constexpr uint16_t kReplayFormat = 1;

// This build's version of the game, as its replays name it.
const char* gameVersion();

// One call of the game to its host, and what the host gave back.
struct HostCall {
    enum class Kind : uint8_t { KeyPoll = 1, KeyLineWait = 2, Clock = 3, Idle = 4 };
    Kind kind = Kind::KeyPoll;
    double value = 0;               // Clock: the seconds handed over; Idle: the game's deadline
    std::vector<std::string> keys;  // key reads: the keystrokes that entered the queue, oldest first
    std::optional<HostEnd> stop;    // the host ended the run at this call instead of answering it
};

// The kind of call a keyboard read is.
inline HostCall::Kind keyCallKind(KeyRead kind) {
    return kind == KeyRead::Poll ? HostCall::Kind::KeyPoll : HostCall::Kind::KeyLineWait;
}
// The call's name in a refusal: "a key poll", "a clock reading", ...
std::string callName(HostCall::Kind kind);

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
    std::string gameVersion = ::gameVersion();
    std::optional<std::string> recordFile;  // the record file's bytes at the start; none: there was none
    std::optional<uint64_t> fixedSeed;      // the runner's --seed; a game in the window seeds from the clock
    std::string calls;                      // the calls, each encoded by appendCall
    uint64_t callCount = 0;
    ReplayEnd end;
};

// Appends one call to the replay.
void appendCall(Replay& replay, const HostCall& call);
// Reads the call at offset of the encoded calls and moves offset past it; false when the bytes there are
// no whole call.
bool readCall(const std::string& calls, std::size_t& offset, HostCall& call);

// The whole file's bytes.
std::string encodeReplay(const Replay& replay);
// The replay in a file's bytes, or nothing with refusal set to one line saying why it does not fit this
// game: not a replay, another format, cut short or edited (its checksum), another version of the game, or
// calls that would unpack to more than maxCallBytes.
std::optional<Replay> decodeReplay(const std::string& bytes, std::string& refusal,
                                   std::size_t maxCallBytes = std::size_t{1} << 32);

// Writes the file whole or not at all (a temporary file renamed into its place); false when it cannot.
bool writeReplayFile(const std::filesystem::path& file, const Replay& replay);
// Reads and decodes a file; a file that cannot be read is refused too.
std::optional<Replay> readReplayFile(const std::filesystem::path& file, std::string& refusal);
