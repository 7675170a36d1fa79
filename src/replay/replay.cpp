// The replay file's layout, its writer and its reader.
//
// The file, all numbers little-endian:
//   "VMREPLAY"                     8 bytes
//   format                         u16 (kReplayFormat)
//   game version                   u16 length, bytes: the release that recorded it
//   behaviour                      u16 (kBehaviourVersion of the game that recorded it)
//   record file at the start       u8 0 (none) or 1, then u32 length, bytes
//   fixed seed                     u8 0 (none) or 1, then u64
//   language (format 3 only)       u8 length, the language's code ("en")
//   end                            u8 kind (0-2 GameEnd, 16 + HostEnd), i32 error number, i32 place
//   calls                          u64 count, u64 length, the calls' bytes (ReplayCalls)
//   CRC-32 of every byte before    u32
// Format 1, the first, held the same start up to the game version and no behaviour; its calls were
// zlib-compressed and had no repeats. Format 2 is a game in Finnish, format 3 one in another language;
// this game reads both and refuses every other, naming both versions.
#include "replay/replay.h"

#include <cstring>
#include <system_error>

#include "disk/disk.h"

#ifndef VM_GAME_VERSION
#error "VM_GAME_VERSION must name the game's version"
#endif

const char* gameVersion() { return VM_GAME_VERSION; }

namespace {

constexpr char kMagic[8] = {'V', 'M', 'R', 'E', 'P', 'L', 'A', 'Y'};
constexpr uint8_t kHostEndBase = 16;
constexpr std::size_t kVersionShown = 40;  // characters of a file's version field shown in a refusal

void putBytes(std::string& out, uint64_t value, int count) {
    for (int i = 0; i < count; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Reads little-endian numbers and byte runs from a buffer; any read past its end sets failed, and a run
// longer than the bytes left is never allocated.
struct Reader {
    const std::string& bytes;
    std::size_t at = 0;
    bool failed = false;

    uint64_t number(int count) {
        if (failed || bytes.size() - at < static_cast<std::size_t>(count)) {
            failed = true;
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < count; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
        at += count;
        return v;
    }
    std::string run(uint64_t length) {
        if (failed || bytes.size() - at < length) {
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

// The CRC-32 of zlib and PNG (polynomial 0xEDB88320, reflected), worked out bit by bit: the page has no
// zlib of its own, and a replay's few hundred kilobytes are checked once.
uint32_t crcOf(const std::string& bytes, std::size_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= static_cast<uint8_t>(bytes[i]);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A version field as a refusal shows it: printable ASCII as it is, every other byte as \xNN, cut short.
std::string shownVersion(const std::string& field) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (i == kVersionShown) return shown + "...";
        const auto b = static_cast<unsigned char>(field[i]);
        if (b > 0x20 && b < 0x7F) {
            shown += static_cast<char>(b);
        } else {
            shown += {'\\', 'x', kHex[b >> 4], kHex[b & 15]};
        }
    }
    return shown.empty() ? "(none)" : shown;
}

std::string thisGame() {
    return "this game (version " + std::string(gameVersion()) + ") plays replay formats " +
           std::to_string(kReplayFormat) + " and " + std::to_string(kReplayFormatWithLanguage) + " of behaviour " +
           std::to_string(kBehaviourVersion);
}

// The start every format shares: magic, format, game version. False, with refusal set, when the replay is
// of another format than this game reads.
bool readFormat(Reader& in, Replay& r, uint64_t& format, std::string& refusal) {
    format = in.number(2);
    const std::string version = in.run(in.number(2));
    if (in.failed) {
        refusal = "it is cut short";
        return false;
    }
    r.gameVersion = version;
    if (format == kReplayFormat || format == kReplayFormatWithLanguage) return true;
    refusal = "it is a replay of format " + std::to_string(format) + ", recorded by version " + shownVersion(version) +
              " of the game; " + thisGame();
    return false;
}

// Everything after the behaviour, up to the checksum; false when the parts do not add up.
bool readBody(Reader& in, std::size_t body, uint64_t format, Replay& r, std::string& refusal) {
    if (in.number(1) == 1) r.recordFile = in.run(in.number(4));
    if (in.number(1) == 1) r.fixedSeed = in.number(8);
    if (format == kReplayFormatWithLanguage) {
        const std::string code = in.run(in.number(1));
        const std::optional<Language> language = languageOfCode(code);
        if (!in.failed && !language) {
            refusal = "it was played in a language this game does not speak (" + shownVersion(code) + ")";
            return false;
        }
        r.language = language.value_or(Language::Finnish);
    }
    const uint64_t kind = in.number(1);
    r.end.error.errorNumber = static_cast<int32_t>(in.number(4));
    r.end.error.place = static_cast<int32_t>(in.number(4));
    const uint64_t count = in.number(8);
    std::string calls = in.run(in.number(8));
    if (in.failed || in.at != body || !endFromKind(kind, r.end)) {
        refusal = "it is damaged: its parts do not add up";
        return false;
    }
    std::string problem;
    std::optional<ReplayCalls> read = ReplayCalls::fromBytes(std::move(calls), kReplayCallLimit, problem);
    if (!read) {
        refusal = "it is damaged: " + problem;
        return false;
    }
    if (read->count() != count) {
        refusal = "it is damaged: it holds " + std::to_string(read->count()) + " calls, not " + std::to_string(count);
        return false;
    }
    if (read->hostEnd() && r.end.end != decltype(r.end.end){*read->hostEnd()}) {
        refusal = "it is damaged: its host ended the run otherwise than its end says";
        return false;
    }
    r.calls = std::move(*read);
    return true;
}

}  // namespace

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

std::string encodeReplay(const Replay& r) {
    const bool finnish = r.language == Language::Finnish;
    std::string out(kMagic, sizeof kMagic);
    putBytes(out, finnish ? kReplayFormat : kReplayFormatWithLanguage, 2);
    putBytes(out, r.gameVersion.size(), 2);
    out += r.gameVersion;
    putBytes(out, static_cast<uint16_t>(r.behaviour), 2);
    putBytes(out, r.recordFile ? 1 : 0, 1);
    if (r.recordFile) {
        putBytes(out, r.recordFile->size(), 4);
        out += *r.recordFile;
    }
    putBytes(out, r.fixedSeed ? 1 : 0, 1);
    if (r.fixedSeed) putBytes(out, *r.fixedSeed, 8);
    if (!finnish) {
        const std::string code = languageCode(r.language);
        putBytes(out, code.size(), 1);
        out += code;
    }
    putBytes(out, endKind(r.end), 1);
    putBytes(out, static_cast<uint32_t>(r.end.error.errorNumber), 4);
    putBytes(out, static_cast<uint32_t>(r.end.error.place), 4);
    putBytes(out, r.calls.count(), 8);
    putBytes(out, r.calls.bytes().size(), 8);
    out += r.calls.bytes();
    putBytes(out, crcOf(out, out.size()), 4);
    return out;
}

std::optional<Replay> decodeReplay(const std::string& bytes, std::string& refusal) {
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        refusal = "it is not a replay file of Vartemaani - 99";
        return std::nullopt;
    }
    if (bytes.size() > kReplayFileLimit) {
        refusal = "it is longer than a replay may be (" + std::to_string(kReplayFileLimit) + " bytes)";
        return std::nullopt;
    }
    Replay r;
    Reader in{bytes, sizeof kMagic};
    uint64_t format = 0;
    if (!readFormat(in, r, format, refusal)) return std::nullopt;
    // The checksum catches damage (a cut, a changed byte); anyone can compute it for an edited file, so it
    // proves nothing about the game: playing the replay again does.
    if (bytes.size() < in.at + 4) {
        refusal = "it is cut short";
        return std::nullopt;
    }
    const std::size_t body = bytes.size() - 4;
    Reader tail{bytes, body};
    if (tail.number(4) != crcOf(bytes, body)) {
        refusal = "it is cut short or damaged: its checksum does not fit what it holds";
        return std::nullopt;
    }
    r.behaviour = static_cast<int>(in.number(2));
    if (!in.failed && r.behaviour != kBehaviourVersion) {
        refusal = "it was recorded by version " + shownVersion(r.gameVersion) + " of the game, of behaviour " +
                  std::to_string(r.behaviour) + ", which calls its host otherwise; " + thisGame();
        return std::nullopt;
    }
    if (!readBody(in, body, format, r, refusal)) return std::nullopt;
    return r;
}

bool writeReplayFile(const std::filesystem::path& file, const Replay& replay, std::string& problem) {
    const std::string bytes = encodeReplay(replay);
    if (bytes.size() > kReplayFileLimit || replay.calls.count() > kReplayCallLimit) {
        problem = "the game is longer than a replay may hold (" + std::to_string(kReplayFileLimit) + " bytes, " +
                  std::to_string(kReplayCallLimit) + " calls)";
        return false;
    }
    if (const disk::Failure failure = disk::replaceFile(file, bytes)) {
        problem = "it cannot be written: " + disk::describe(failure);
        return false;
    }
    return true;
}

std::optional<Replay> readReplayFile(const std::filesystem::path& file, std::string& refusal) {
    // Only a plain file is read, and no more of it than a replay can hold: a device such as /dev/zero
    // would be read until the memory ran out.
    const disk::SmallFile read = disk::readSmallFile(file, kReplayFileLimit);
    if (read.failure) {
        refusal = read.failure.step == disk::Step::NotPlainFile ? "it is no plain file" : "it cannot be read";
        return std::nullopt;
    }
    if (read.longer) {
        refusal = "it is longer than a replay may be (" + std::to_string(kReplayFileLimit) + " bytes)";
        return std::nullopt;
    }
    return decodeReplay(read.bytes, refusal);
}
