// The calls of a replay: each call of the game to its host with its answer, in a compact byte form that
// keeps a run of one repeated pair of calls (an empty key read and the wait for a key that follows it, over
// and over while the game only waits) as one count, so that a window left standing costs a few bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"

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

// The calls in order. Each call is a kind byte (HostCall::Kind; 0x80 added when the host ended the run
// there, followed by the HostEnd byte) and then: for a key read a count byte and each keystroke as a
// length byte and its bytes; for a clock reading or an idle wait the 8 bytes of the double. A repeat is
// the byte 5 and a count (7 bits a byte, low first, 0x80 on every byte but the last): the two calls
// before it happen that many times more.
class ReplayCalls {
public:
    void append(const HostCall& call);
    // The calls made, each repeated one counted.
    uint64_t count() const { return count_; }
    const std::string& bytes() const { return bytes_; }
    // How the host ended the run at the last call, if it did.
    std::optional<HostEnd> hostEnd() const { return hostEnd_; }
    bool operator==(const ReplayCalls& other) const { return bytes_ == other.bytes_ && count_ == other.count_; }

    // The calls of encoded bytes, read through once: each whole, a repeat only after two calls and never
    // of a host's end, a host's end only as the last call, no more than `most` calls in all. Nothing,
    // with problem set, when they are not.
    static std::optional<ReplayCalls> fromBytes(std::string bytes, uint64_t most, std::string& problem);

private:
    void put(const std::string& encoded);
    void putRepeat();

    std::string bytes_;
    uint64_t count_ = 0;
    std::string last_, beforeLast_;              // the encodings of the last two calls made
    std::size_t tentative_ = std::string::npos;  // a call that may begin another round of the last two
    std::size_t repeatAt_ = std::string::npos;   // the repeat the bytes end with, while it can grow
    uint64_t repeats_ = 0;
    std::optional<HostEnd> hostEnd_;
};

// Reads the calls one after the other, each repeat unrolled.
class ReplayCallReader {
public:
    explicit ReplayCallReader(const ReplayCalls& calls) : bytes_(calls.bytes()) {}
    // True once every call has been read.
    bool atEnd() const { return left_ == 0 && offset_ >= bytes_.size(); }
    // The next call; false when the bytes there are no whole call.
    bool next(HostCall& call);

private:
    bool readPlain(HostCall& call);

    const std::string& bytes_;
    std::size_t offset_ = 0;
    HostCall last_, beforeLast_;
    int made_ = 0;       // calls read so far, up to 2
    uint64_t left_ = 0;  // calls of the current repeat still to come
};
