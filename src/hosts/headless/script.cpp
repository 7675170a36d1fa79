// The runner's script reader: key names, typed texts, idle reads, pictures and text grids.
#include "hosts/headless/script.h"

#include <fcntl.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <system_error>

#include "command_line/utf8_path.h"
#include "input/input_map.h"
#include "platform/cp437.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The line without its comment: a '#' at the start or right after a blank.
std::string_view stripComment(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '#' && (i == 0 || isBlank(line[i - 1]))) return line.substr(0, i);
    }
    return line;
}

// A whole number in [lo, hi] and nothing else.
std::optional<long long> parseWhole(std::string_view s, long long lo, long long hi) {
    long long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return std::nullopt;
    return v;
}

// The code page 437 byte of one UTF-8 character, or nothing when the code page has none.
std::optional<char> cp437Char(std::string_view oneCharacter) {
    const std::string c = cp437(oneCharacter);
    if (c.size() != 1) return std::nullopt;
    return c[0];
}

// Length of the UTF-8 character at text[i] when it can be shown as it is: a whole character that is no
// control character (C0, DEL or C1, which a terminal may take as the start of a command); else 0.
std::size_t showableLength(std::string_view text, std::size_t i) {
    const Utf8Character c = decodeUtf8(text, i);
    const bool control = c.code < 0x20 || (c.code >= 0x7F && c.code < 0xA0);
    return c.valid && !control ? c.length : 0;
}

std::string errorText(int err) { return std::generic_category().message(err); }

// The whole of an open file, no further than the limits on a line and on the file.
std::optional<std::string> readLimited(int fd, std::string& text) {
    text.clear();
    char buffer[1 << 16];
    std::size_t line = 1, lineLength = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errorText(errno);
        if (n == 0) return std::nullopt;
        for (ssize_t k = 0; k < n; ++k) {
            if (buffer[k] == '\n') {
                ++line;
                lineLength = 0;
            } else if (++lineLength > kScriptLineMax) {
                return "line " + std::to_string(line) + " is longer than " + std::to_string(kScriptLineMax) + " bytes";
            }
        }
        if (text.size() + static_cast<std::size_t>(n) > kScriptFileMax) {
            return "it is larger than " + std::to_string(kScriptFileMax >> 20) + " MiB";
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace

std::optional<std::string> readScriptFile(const std::string& file, std::string& text) {
#ifdef _WIN32
    // Windows' C library reads in text mode unless told otherwise: the script's bytes as they stand.
    constexpr int kReadFlags = O_RDONLY | O_BINARY;
    if (file == "-") _setmode(STDIN_FILENO, O_BINARY);
#else
    constexpr int kReadFlags = O_RDONLY | O_NOCTTY | O_CLOEXEC;
#endif
    if (file == "-") return readLimited(STDIN_FILENO, text);
    const int fd = ::open(file.c_str(), kReadFlags);
    if (fd < 0) return errorText(errno);
    const std::optional<std::string> problem = readLimited(fd, text);
    ::close(fd);
    return problem;
}

std::string visibleText(std::string_view text, std::size_t most) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++characters) {
        if (characters == most) return shown + "...";
        const std::size_t n = showableLength(text, i);
        if (n > 0) {
            shown.append(text.substr(i, n));
            i += n;
        } else {
            const auto b = static_cast<unsigned char>(text[i++]);
            shown += {'\\', 'x', kHex[b >> 4], kHex[b & 15]};
        }
    }
    return shown;
}

std::optional<std::string> scriptKeyString(std::string_view name) { return keyStringOfName(name); }

namespace {

// The reader of one script: each command's line goes to its own reader, which adds commands or a problem.
struct ScriptReader {
    const std::filesystem::path& scriptDir;
    Script script;
    int lineNumber = 0;

    void problem(const std::string& what) {
        script.problems.push_back("line " + std::to_string(lineNumber) + ": " + what);
    }
    void feed(std::string key, long long count) {
        script.commands.push_back({ScriptCommand::Kind::Feed, lineNumber, std::move(key), count, {}});
    }

    void readLine(std::string_view rawLine);
    void readKey(std::string_view rest);
    void readType(std::string_view typed);
    void readIdle(std::string_view rest);
    void readFileCommand(std::string_view command, std::string_view rest);
};

void ScriptReader::readLine(std::string_view rawLine) {
    const std::string_view line = trim(stripComment(rawLine));
    if (line.empty()) return;
    const std::size_t gap = std::min(line.find_first_of(" \t"), line.size());
    const std::string_view command = line.substr(0, gap);
    const std::string_view rest = trim(line.substr(gap));
    if (command == "key") {
        readKey(rest);
    } else if (command == "type") {
        // The text starts after the one separator, so that leading blanks can be typed.
        readType(gap < line.size() ? line.substr(gap + 1) : std::string_view{});
    } else if (command == "idle") {
        readIdle(rest);
    } else if (command == "snap" || command == "shot" || command == "text") {
        readFileCommand(command, rest);
    } else {
        problem("unknown command '" + visibleText(command) + "'");
    }
}

void ScriptReader::readKey(std::string_view rest) {
    const std::size_t nameEnd = std::min(rest.find_first_of(" \t"), rest.size());
    const std::string_view name = rest.substr(0, nameEnd);
    const std::string_view repeat = trim(rest.substr(nameEnd));
    if (name.empty()) return problem("key needs a key name");
    const auto key = scriptKeyString(name);
    if (!key) return problem("unknown key name '" + visibleText(name) + "'");
    long long count = 1;
    if (!repeat.empty()) {
        const auto n = repeat.size() > 1 && (repeat[0] == 'x' || repeat[0] == 'X')
                           ? parseWhole(repeat.substr(1), 1, INT64_MAX)
                           : std::nullopt;
        if (!n) return problem("bad repeat '" + visibleText(repeat) + "' (write xN)");
        count = *n;
    }
    feed(*key, count);
}

void ScriptReader::readType(std::string_view typed) {
    if (typed.empty()) return problem("type needs a text");
    std::string keystrokes;  // one code page 437 byte for each character
    for (std::size_t i = 0; i < typed.size();) {
        const std::size_t n = decodeUtf8(typed, i).length;
        const auto c = cp437Char(typed.substr(i, n));
        if (!c) return problem("'" + visibleText(typed.substr(i, n)) + "' has no code page 437 character");
        keystrokes += *c;
        i += n;
    }
    for (const char c : keystrokes) feed(std::string(1, c), 1);
}

void ScriptReader::readIdle(std::string_view rest) {
    const auto n = parseWhole(rest, 0, INT64_MAX);
    if (!n) return problem("idle needs a count of reads, not '" + visibleText(rest) + "'");
    if (*n > 0) feed({}, *n);
}

void ScriptReader::readFileCommand(std::string_view command, std::string_view rest) {
    if (rest.empty()) return problem(std::string(command) + " needs a file name");
    const std::filesystem::path file = utf8Path(rest);
    const ScriptCommand::Kind kind = command == "snap"   ? ScriptCommand::Kind::Snap
                                     : command == "shot" ? ScriptCommand::Kind::Shot
                                                         : ScriptCommand::Kind::Text;
    script.commands.push_back({kind, lineNumber, {}, 1, file.is_absolute() ? file : scriptDir / file});
}

}  // namespace

Script parseScript(std::string_view text, const std::filesystem::path& scriptDir) {
    ScriptReader reader{scriptDir, {}};
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        ++reader.lineNumber;
        reader.readLine(text.substr(start, end - start));
        start = end + 1;
    }
    return std::move(reader.script);
}
