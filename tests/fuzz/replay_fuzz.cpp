// Fuzz target: the replay reader on any bytes, their last four made the checksum of the rest so that the
// reader looks past it. Whatever the bytes, they are refused in one line with no control character raw,
// or read as a replay that writes out to a file read back as the same calls, and that plays in a private
// folder of its own to its recorded end or to a refusal, never to a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fitting_checksum.h"
#include "replay/replay.h"
#include "replay/replay_player.h"

namespace {

// A replay of more calls than this is read but not played: each is a turn of the game, and the fuzzer
// wants many inputs a second.
constexpr uint64_t kCallsPlayed = 200000;

void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "replay property broken: %s\n", what);
    std::abort();
}

void requireOneLine(const std::string& text, const char* what) {
    require(!text.empty() && text.size() < 1000, what);
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        require(b >= 0x20 && b != 0x7F, what);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes = withFittingChecksum(std::string(reinterpret_cast<const char*>(data), size));
    std::string refusal;
    const std::optional<Replay> replay = decodeReplay(bytes, refusal);
    if (!replay) {
        requireOneLine(refusal, "a refusal is one line of plain text");
        return 0;
    }
    require(replay->calls.count() <= kReplayCallLimit, "a replay read holds no more calls than the limit");
    std::string again;
    const std::optional<Replay> reread = decodeReplay(encodeReplay(*replay), again);
    require(reread.has_value(), "a replay read writes out to one that reads");
    require(reread->calls == replay->calls && reread->end == replay->end && reread->recordFile == replay->recordFile,
            "a replay written out reads back the same");
    if (replay->calls.count() > kCallsPlayed) return 0;
    Events none;
    const ReplayVerdict verdict = playReplay(*replay, none);
    if (!verdict.played()) requireOneLine(verdict.refusal, "a refused game says why in one line");
    return 0;
}
