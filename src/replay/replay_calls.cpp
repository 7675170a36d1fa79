// The calls of a replay in their byte form: written with repeats folded into counts, read back unrolled.
#include "replay/replay_calls.h"

#include <cstring>

namespace {

constexpr uint8_t kStopFlag = 0x80;
constexpr uint8_t kRepeat = 5;
constexpr int kCountBytesMost = 9;  // 63 bits of a count

bool isKeyRead(HostCall::Kind kind) { return kind == HostCall::Kind::KeyPoll || kind == HostCall::Kind::KeyLineWait; }
bool validHostEnd(uint64_t v) { return v <= static_cast<uint64_t>(HostEnd::TimeLimit); }

std::string encodeCall(const HostCall& call) {
    std::string out;
    const uint8_t kind = static_cast<uint8_t>(call.kind);
    if (call.stop) {
        out += static_cast<char>(kind | kStopFlag);
        out += static_cast<char>(static_cast<uint8_t>(*call.stop));
    } else if (isKeyRead(call.kind)) {
        out += static_cast<char>(kind);
        out += static_cast<char>(static_cast<uint8_t>(call.keys.size()));
        for (const std::string& k : call.keys) {
            out += static_cast<char>(static_cast<uint8_t>(k.size()));
            out += k;
        }
    } else {
        out += static_cast<char>(kind);
        uint64_t bits = 0;
        std::memcpy(&bits, &call.value, sizeof bits);  // every bit of the double
        for (int i = 0; i < 8; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
    }
    return out;
}

// Reads bytes from an offset; any read past the end sets failed.
struct Cursor {
    const std::string& bytes;
    std::size_t at;
    bool failed = false;

    uint8_t byte() {
        if (at >= bytes.size()) {
            failed = true;
            return 0;
        }
        return static_cast<uint8_t>(bytes[at++]);
    }
    uint64_t fixed(int count) {
        uint64_t v = 0;
        for (int i = 0; i < count; ++i) v |= static_cast<uint64_t>(byte()) << (8 * i);
        return v;
    }
    uint64_t count() {
        uint64_t v = 0;
        for (int i = 0; i < kCountBytesMost; ++i) {
            const uint8_t b = byte();
            v |= static_cast<uint64_t>(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) return v;
        }
        failed = true;
        return 0;
    }
};

// One call that is not a repeat, from the cursor; false when the bytes there are none.
bool readPlainCall(Cursor& in, HostCall& call) {
    const uint8_t byte = in.byte();
    const uint8_t kind = static_cast<uint8_t>(byte & ~kStopFlag);
    if (in.failed || kind < 1 || kind > static_cast<uint8_t>(HostCall::Kind::Idle)) return false;
    call = HostCall{};
    call.kind = static_cast<HostCall::Kind>(kind);
    if (byte & kStopFlag) {
        const uint8_t reason = in.byte();
        if (in.failed || !validHostEnd(reason)) return false;
        call.stop = static_cast<HostEnd>(reason);
    } else if (isKeyRead(call.kind)) {
        const uint8_t keys = in.byte();
        for (uint8_t i = 0; i < keys && !in.failed; ++i) {
            const uint8_t length = in.byte();
            if (length == 0 || in.bytes.size() - in.at < length) return false;  // a keystroke is never empty
            call.keys.emplace_back(in.bytes, in.at, length);
            in.at += length;
        }
    } else {
        const uint64_t bits = in.fixed(8);
        std::memcpy(&call.value, &bits, sizeof bits);
    }
    return !in.failed;
}

}  // namespace

std::string callName(HostCall::Kind kind) {
    switch (kind) {
        case HostCall::Kind::KeyPoll: return "a key poll";
        case HostCall::Kind::KeyLineWait: return "a key wait of the name entry";
        case HostCall::Kind::Clock: return "a clock reading";
        case HostCall::Kind::Idle: return "an idle wait";
    }
    return "an unknown call";
}

void ReplayCalls::put(const std::string& encoded) {
    bytes_ += encoded;
    repeatAt_ = std::string::npos;
    beforeLast_ = std::move(last_);
    last_ = encoded;
}

void ReplayCalls::putRepeat() {
    bytes_ += static_cast<char>(kRepeat);
    for (uint64_t v = repeats_;; v >>= 7) {
        const uint8_t low = v & 0x7F;
        if (v < 0x80) {
            bytes_ += static_cast<char>(low);
            return;
        }
        bytes_ += static_cast<char>(low | 0x80);
    }
}

void ReplayCalls::append(const HostCall& call) {
    const std::string encoded = encodeCall(call);
    ++count_;
    if (call.stop) hostEnd_ = call.stop;
    if (tentative_ != std::string::npos) {
        const std::size_t at = tentative_;
        tentative_ = std::string::npos;
        if (encoded == last_) {
            // The last two calls once more: the tentative call and this one become one more repeat.
            const bool grows = repeatAt_ != std::string::npos;
            repeats_ = grows ? repeats_ + 1 : 1;
            if (!grows) repeatAt_ = at;
            bytes_.resize(repeatAt_);
            putRepeat();
            return;
        }
        // Not a round after all: the tentative call stays a call of its own.
        repeatAt_ = std::string::npos;
        std::swap(last_, beforeLast_);  // ..., before last, last, tentative (which equals the call before last)
    }
    if (count_ > 2 && encoded == beforeLast_ && !call.stop) {
        tentative_ = bytes_.size();
        bytes_ += encoded;
        return;
    }
    put(encoded);
}

std::optional<ReplayCalls> ReplayCalls::fromBytes(std::string bytes, uint64_t most, std::string& problem) {
    Cursor in{bytes, 0};
    uint64_t calls = 0;
    std::optional<HostEnd> stopped;
    while (in.at < bytes.size()) {
        const std::string at = "call " + std::to_string(calls + 1) + " cannot be read";
        if (stopped) {
            problem = "call " + std::to_string(calls + 1) + " comes after its host ended the run";
            return std::nullopt;
        }
        if (static_cast<uint8_t>(bytes[in.at]) == kRepeat) {
            ++in.at;
            const uint64_t repeats = in.count();
            if (in.failed || repeats == 0 || calls < 2) {
                problem = at;
                return std::nullopt;
            }
            if (repeats > (most - std::min(most, calls)) / 2) {
                problem = "it holds more than " + std::to_string(most) + " calls";
                return std::nullopt;
            }
            calls += 2 * repeats;
            continue;
        }
        HostCall call;
        if (!readPlainCall(in, call)) {
            problem = at;
            return std::nullopt;
        }
        stopped = call.stop;
        if (++calls > most) {
            problem = "it holds more than " + std::to_string(most) + " calls";
            return std::nullopt;
        }
    }
    ReplayCalls r;
    r.bytes_ = std::move(bytes);
    r.count_ = calls;
    r.hostEnd_ = stopped;
    return r;
}

bool ReplayCallReader::readPlain(HostCall& call) {
    Cursor in{bytes_, offset_};
    if (!readPlainCall(in, call)) return false;
    offset_ = in.at;
    beforeLast_ = std::move(last_);
    last_ = call;
    if (made_ < 2) ++made_;
    return true;
}

bool ReplayCallReader::next(HostCall& call) {
    if (left_ == 0 && offset_ < bytes_.size() && static_cast<uint8_t>(bytes_[offset_]) == kRepeat) {
        Cursor in{bytes_, offset_ + 1};
        left_ = 2 * in.count();
        if (in.failed || left_ == 0 || made_ < 2) return false;
        offset_ = in.at;
    }
    if (left_ > 0) {
        // A round is the call before last, then the last: an even number left begins one.
        call = left_ % 2 == 0 ? beforeLast_ : last_;
        --left_;
        return true;
    }
    return readPlain(call);
}
