// The replay file's layout, its writer and its reader.
//
// The file, all numbers little-endian:
//   "VMREPLAY"                     8 bytes
//   format                         u16 (kReplayFormat)
//   game version                   u16 length, bytes
//   record file at the start       u8 0 (none) or 1, then u32 length, bytes
//   fixed seed                     u8 0 (none) or 1, then u64
//   end                            u8 kind (0-2 GameEnd, 16 + HostEnd), i32 error number, i32 place
//   calls                          u64 count, u64 length, u64 compressed length, zlib-compressed bytes
//   CRC-32 of every byte before    u32
// Each call is a kind byte (HostCall::Kind; 0x80 added when the host ended the run there, followed by the
// HostEnd byte) and then: for a key read a count byte and each keystroke as a length byte and its bytes;
// for a clock reading or an idle wait the 8 bytes of the double.
#include "hosts/common/replay.h"

#include <zlib.h>

#include <bit>
#include <cstring>
#include <system_error>

#include "disk/disk.h"

#ifndef VM_GAME_VERSION
#error "VM_GAME_VERSION must name the game's version"
#endif

const char* gameVersion() { return VM_GAME_VERSION; }

namespace {

constexpr char kMagic[8] = {'V', 'M', 'R', 'E', 'P', 'L', 'A', 'Y'};
constexpr uint8_t kStopFlag = 0x80;
constexpr uint8_t kHostEndBase = 16;
// No replay file is read beyond this: a day-long game's calls packed take a few megabytes.
constexpr std::size_t kMostReplayBytes = std::size_t{256} << 20;

void putBytes(std::string& out, uint64_t value, int count) {
    for (int i = 0; i < count; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}
void putDouble(std::string& out, double value) { putBytes(out, std::bit_cast<uint64_t>(value), 8); }

// Reads little-endian numbers and byte runs from a buffer; any read past its end sets failed.
struct Reader {
    const std::string& bytes;
    std::size_t at = 0;
    bool failed = false;

    uint64_t number(int count) {
        if (bytes.size() - at < static_cast<std::size_t>(count)) {
            failed = true;
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < count; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
        at += count;
        return v;
    }
    std::string run(uint64_t length) {
        if (bytes.size() - at < length) {
            failed = true;
            return {};
        }
        std::string s = bytes.substr(at, length);
        at += length;
        return s;
    }
};

bool validHostEnd(uint64_t v) { return v <= static_cast<uint64_t>(HostEnd::TimeLimit); }

uint8_t endKind(const ReplayEnd& e) {
    if (const GameEnd* g = std::get_if<GameEnd>(&e.end)) return static_cast<uint8_t>(*g);
    return static_cast<uint8_t>(kHostEndBase + static_cast<uint8_t>(std::get<HostEnd>(e.end)));
}

bool endFromKind(uint64_t kind, ReplayEnd& e) {
    if (kind <= static_cast<uint64_t>(GameEnd::Error)) {
        e.end = static_cast<GameEnd>(kind);
        return true;
    }
    if (kind >= kHostEndBase && validHostEnd(kind - kHostEndBase)) {
        e.end = static_cast<HostEnd>(kind - kHostEndBase);
        return true;
    }
    return false;
}

uint32_t crcOf(const std::string& bytes, std::size_t length) {
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(length)));
}

// The calls read through once: each whole, a host's end only as the last, and that end the replay's.
bool callsFit(const Replay& r, std::string& refusal) {
    std::size_t offset = 0;
    HostCall call;
    uint64_t n = 0;
    bool stopped = false;
    while (offset < r.calls.size()) {
        if (stopped || !readCall(r.calls, offset, call)) {
            refusal = "it is damaged: call " + std::to_string(n + 1) + " cannot be read";
            return false;
        }
        ++n;
        if (call.stop) {
            stopped = true;
            if (r.end.end != decltype(r.end.end){*call.stop}) {
                refusal = "it is damaged: its host ended the run otherwise than its end says";
                return false;
            }
        }
    }
    if (n != r.callCount) {
        refusal = "it is damaged: it holds " + std::to_string(n) + " calls, not " + std::to_string(r.callCount);
        return false;
    }
    return true;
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

std::string endName(const ReplayEnd& e) {
    struct Named {
        const FatalError& error;
        std::string operator()(GameEnd g) const {
            switch (g) {
                case GameEnd::Quit: return "Lopetus";
                case GameEnd::Esc: return "ESC in a run-up";
                case GameEnd::Error: return "the error line \"" + fatalErrorLine(error.errorNumber, error.place) + "\"";
            }
            return "?";
        }
        std::string operator()(HostEnd h) const {
            switch (h) {
                case HostEnd::WindowClosed: return "the window closed";
                case HostEnd::ScriptUsedUp: return "the script used up";
                case HostEnd::TimeLimit: return "the time limit";
            }
            return "?";
        }
    };
    return std::visit(Named{e.error}, e.end);
}

void appendCall(Replay& replay, const HostCall& call) {
    std::string& out = replay.calls;
    const uint8_t kind = static_cast<uint8_t>(call.kind);
    if (call.stop) {
        out += static_cast<char>(kind | kStopFlag);
        out += static_cast<char>(static_cast<uint8_t>(*call.stop));
    } else if (call.kind == HostCall::Kind::KeyPoll || call.kind == HostCall::Kind::KeyLineWait) {
        out += static_cast<char>(kind);
        out += static_cast<char>(static_cast<uint8_t>(call.keys.size()));
        for (const std::string& k : call.keys) {
            out += static_cast<char>(static_cast<uint8_t>(k.size()));
            out += k;
        }
    } else {
        out += static_cast<char>(kind);
        putDouble(out, call.value);
    }
    ++replay.callCount;
}

bool readCall(const std::string& calls, std::size_t& offset, HostCall& call) {
    Reader in{calls, offset};
    const uint64_t byte = in.number(1);
    const uint8_t kind = static_cast<uint8_t>(byte & ~kStopFlag);
    if (in.failed || kind < 1 || kind > static_cast<uint8_t>(HostCall::Kind::Idle)) return false;
    call = HostCall{};
    call.kind = static_cast<HostCall::Kind>(kind);
    if (byte & kStopFlag) {
        const uint64_t reason = in.number(1);
        if (in.failed || !validHostEnd(reason)) return false;
        call.stop = static_cast<HostEnd>(reason);
    } else if (call.kind == HostCall::Kind::KeyPoll || call.kind == HostCall::Kind::KeyLineWait) {
        const uint64_t count = in.number(1);
        for (uint64_t i = 0; i < count && !in.failed; ++i) {
            std::string key = in.run(in.number(1));
            if (key.empty()) return false;  // a keystroke is never empty
            call.keys.push_back(std::move(key));
        }
    } else {
        call.value = std::bit_cast<double>(in.number(8));
    }
    if (in.failed) return false;
    offset = in.at;
    return true;
}

std::string encodeReplay(const Replay& r) {
    std::string out(kMagic, sizeof kMagic);
    putBytes(out, kReplayFormat, 2);
    putBytes(out, r.gameVersion.size(), 2);
    out += r.gameVersion;
    putBytes(out, r.recordFile ? 1 : 0, 1);
    if (r.recordFile) {
        putBytes(out, r.recordFile->size(), 4);
        out += *r.recordFile;
    }
    putBytes(out, r.fixedSeed ? 1 : 0, 1);
    if (r.fixedSeed) putBytes(out, *r.fixedSeed, 8);
    putBytes(out, endKind(r.end), 1);
    putBytes(out, static_cast<uint32_t>(r.end.error.errorNumber), 4);
    putBytes(out, static_cast<uint32_t>(r.end.error.place), 4);

    uLongf packedSize = compressBound(r.calls.size());
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(r.calls.data()),
              r.calls.size(), Z_BEST_COMPRESSION);
    packed.resize(packedSize);
    putBytes(out, r.callCount, 8);
    putBytes(out, r.calls.size(), 8);
    putBytes(out, packed.size(), 8);
    out += packed;
    putBytes(out, crcOf(out, out.size()), 4);
    return out;
}

std::optional<Replay> decodeReplay(const std::string& bytes, std::string& refusal, std::size_t maxCallBytes) {
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        refusal = "it is not a replay file of Vartemaani - 99";
        return std::nullopt;
    }
    Reader in{bytes, sizeof kMagic};
    const uint64_t format = in.number(2);
    if (in.failed) {
        refusal = "it is cut short";
        return std::nullopt;
    }
    if (format != kReplayFormat) {
        refusal = "it is a replay of format " + std::to_string(format) + ", and this game reads format " +
                  std::to_string(kReplayFormat);
        return std::nullopt;
    }
    // Edited or cut short: either way its checksum no longer fits what it holds.
    if (bytes.size() < in.at + 4) {
        refusal = "it is cut short";
        return std::nullopt;
    }
    const std::size_t body = bytes.size() - 4;
    Reader tail{bytes, body};
    if (tail.number(4) != crcOf(bytes, body)) {
        refusal = "it is cut short or edited: its checksum does not fit what it holds";
        return std::nullopt;
    }

    Replay r;
    r.gameVersion = in.run(in.number(2));
    if (!in.failed && r.gameVersion != gameVersion()) {
        refusal = "it was recorded by version " + r.gameVersion + " of the game, and this is version " +
                  gameVersion();
        return std::nullopt;
    }
    if (in.number(1) == 1) r.recordFile = in.run(in.number(4));
    if (in.number(1) == 1) r.fixedSeed = in.number(8);
    const uint64_t kind = in.number(1);
    r.end.error.errorNumber = static_cast<int32_t>(in.number(4));
    r.end.error.place = static_cast<int32_t>(in.number(4));
    r.callCount = in.number(8);
    const uint64_t rawSize = in.number(8);
    const std::string packed = in.run(in.number(8));
    if (in.failed || in.at != body || !endFromKind(kind, r.end) || rawSize > (uint64_t{1} << 32)) {
        refusal = "it is damaged: its parts do not add up";
        return std::nullopt;
    }
    if (rawSize > maxCallBytes) {
        refusal = "its calls would unpack to " + std::to_string(rawSize) + " bytes, more than the " +
                  std::to_string(maxCallBytes) + " allowed";
        return std::nullopt;
    }
    r.calls.assign(rawSize, '\0');
    uLongf unpacked = rawSize;
    if (uncompress(reinterpret_cast<Bytef*>(r.calls.data()), &unpacked, reinterpret_cast<const Bytef*>(packed.data()),
                   packed.size()) != Z_OK ||
        unpacked != rawSize) {
        refusal = "it is damaged: its calls cannot be unpacked";
        return std::nullopt;
    }
    if (!callsFit(r, refusal)) return std::nullopt;
    return r;
}

bool writeReplayFile(const std::filesystem::path& file, const Replay& replay) {
    return !disk::replaceFile(file, encodeReplay(replay));
}

std::optional<Replay> readReplayFile(const std::filesystem::path& file, std::string& refusal) {
    // Only a plain file is read, and no more of it than a replay can hold: a device such as /dev/zero
    // would be read until the memory ran out.
    const disk::SmallFile read = disk::readSmallFile(file, kMostReplayBytes);
    if (read.failure) {
        refusal = read.failure.step == disk::Step::NotPlainFile ? "it is no plain file" : "it cannot be read";
        return std::nullopt;
    }
    if (read.longer) {
        refusal = "it is longer than any replay (" + std::to_string(kMostReplayBytes) + " bytes)";
        return std::nullopt;
    }
    return decodeReplay(read.bytes, refusal);
}
