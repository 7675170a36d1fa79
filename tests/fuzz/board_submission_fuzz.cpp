// Fuzz target: a submission as the record board reads and plays it. The first byte chooses what the rest
// is: 0, a whole replay file, its checksum made to fit so that the bytes reach the reader behind it; 1,
// the calls of a replay that starts from the delivered record file, so that any sequence of keys, clock
// readings and waits reaches the game. Whatever comes, the board gives a verdict: either human throws of
// whole, non-negative hundredths with names in UTF-8, or one line of refusal in printable ASCII.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fitting_checksum.h"
#include "hosts/board/verify.h"
#include "replay/replay.h"

namespace {

// The delivered record file's line: the game starts as it does on a fresh machine.
const char* const kDeliveredRecord = "\"Ukko Heittonen\",74.120002746582,23,1311\r\n";

// A replay of the calls, from the delivered record file; calls that cannot be read give a replay of none.
std::string replayOfCalls(const std::string& calls) {
    Replay r;
    r.recordFile = kDeliveredRecord;
    r.end.end = HostEnd::ScriptUsedUp;
    std::string problem;
    if (auto read = ReplayCalls::fromBytes(calls, kReplayCallLimit, problem)) r.calls = std::move(*read);
    if (const auto stop = r.calls.hostEnd()) r.end.end = *stop;
    return encodeReplay(r);
}

bool validUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += n;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string bytes = data[0] == 0 ? withFittingChecksum(rest) : replayOfCalls(rest);
    VerifyLimits limits;
    limits.maxSeconds = 5;  // 2^28 calls of a repeat may be asked for: the bound ends them
    const Verdict v = verifyReplay(bytes, limits);
    if (v.accepted() == v.throws.empty()) std::abort();  // a verdict is throws or a refusal, never both
    for (const char c : v.reason())
        if (c < 0x20 || c > 0x7e) std::abort();  // one line of plain text, whatever the bytes quoted
    for (const VerifiedThrow& t : v.throws)
        if (t.distanceCm < 0 || t.round < 1 || t.round > 6 || !validUtf8(t.name)) std::abort();
    return 0;
}
