// The runner's script reader: key names, typed texts, idle reads, pictures and text grids.
#include "hosts/headless/script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

#include "platform/cp437.h"
#include "platform/keyboard.h"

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

std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// A whole number in [lo, hi] and nothing else.
std::optional<long long> parseWhole(std::string_view s, long long lo, long long hi) {
    long long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return std::nullopt;
    return v;
}

// Length in bytes of the UTF-8 character that starts with byte b (1 for a broken lead byte).
std::size_t utf8Length(unsigned char b) {
    if (b >= 0xF0) return 4;
    if (b >= 0xE0) return 3;
    if (b >= 0xC0) return 2;
    return 1;
}

// The code page 437 byte of one UTF-8 character, or nothing when the code page has none.
std::optional<char> cp437Char(std::string_view oneCharacter) {
    const std::string c = cp437(oneCharacter);
    if (c.size() != 1) return std::nullopt;
    return c[0];
}

struct NamedKey {
    const char* name;
    int code;  // the character's code, or -1 for a scan code key
    int scan;
};

namespace sc = scanCodes;
constexpr NamedKey kNamedKeys[] = {
    {"SPACE", 32, 0},
    {"ESC", 27, 0},
    {"ENTER", 13, 0},
    {"BACKSPACE", 8, 0},
    {"TAB", 9, 0},
    {"UP", -1, sc::kUp},
    {"DOWN", -1, sc::kDown},
    {"LEFT", -1, sc::kLeft},
    {"RIGHT", -1, sc::kRight},
    {"HOME", -1, sc::kHome},
    {"END", -1, sc::kEnd},
    {"PGUP", -1, sc::kPageUp},
    {"PGDN", -1, sc::kPageDown},
    {"INS", -1, sc::kInsert},
    {"DEL", -1, sc::kDelete},
    {"F1", -1, sc::function(1)},
    {"F2", -1, sc::function(2)},
    {"F3", -1, sc::function(3)},
    {"F4", -1, sc::function(4)},
    {"F5", -1, sc::function(5)},
    {"F6", -1, sc::function(6)},
    {"F7", -1, sc::function(7)},
    {"F8", -1, sc::function(8)},
    {"F9", -1, sc::function(9)},
    {"F10", -1, sc::function(10)},
    {"F11", -1, sc::function(11)},
    {"F12", -1, sc::function(12)},
};

}  // namespace

std::optional<std::string> scriptKeyString(std::string_view name) {
    if (name.empty()) return std::nullopt;
    // A single character stands for itself, letters in the case written.
    if (utf8Length(static_cast<unsigned char>(name[0])) == name.size()) {
        const auto c = cp437Char(name);
        if (!c) return std::nullopt;
        return std::string(1, *c);
    }
    const std::string u = upper(name);
    if (u.starts_with("CODE:")) {
        const auto n = parseWhole(name.substr(5), 0, 255);
        if (!n) return std::nullopt;
        return std::string(1, static_cast<char>(*n));
    }
    if (u.starts_with("SCAN:")) {
        const auto n = parseWhole(name.substr(5), 0, 255);
        if (!n) return std::nullopt;
        return keys::scan(static_cast<int>(*n));
    }
    for (const NamedKey& k : kNamedKeys) {
        if (u == k.name) return k.code >= 0 ? std::string(1, static_cast<char>(k.code)) : keys::scan(k.scan);
    }
    return std::nullopt;
}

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
        problem("unknown command '" + std::string(command) + "'");
    }
}

void ScriptReader::readKey(std::string_view rest) {
    const std::size_t nameEnd = std::min(rest.find_first_of(" \t"), rest.size());
    const std::string_view name = rest.substr(0, nameEnd);
    const std::string_view repeat = trim(rest.substr(nameEnd));
    if (name.empty()) return problem("key needs a key name");
    const auto key = scriptKeyString(name);
    if (!key) return problem("unknown key name '" + std::string(name) + "'");
    long long count = 1;
    if (!repeat.empty()) {
        const auto n = repeat.size() > 1 && (repeat[0] == 'x' || repeat[0] == 'X')
                           ? parseWhole(repeat.substr(1), 1, INT64_MAX)
                           : std::nullopt;
        if (!n) return problem("bad repeat '" + std::string(repeat) + "' (write xN)");
        count = *n;
    }
    feed(*key, count);
}

void ScriptReader::readType(std::string_view typed) {
    if (typed.empty()) return problem("type needs a text");
    std::string keystrokes;  // one code page 437 byte for each character
    for (std::size_t i = 0; i < typed.size();) {
        const std::size_t n = std::min(utf8Length(static_cast<unsigned char>(typed[i])), typed.size() - i);
        const auto c = cp437Char(typed.substr(i, n));
        if (!c) return problem("'" + std::string(typed.substr(i, n)) + "' has no code page 437 character");
        keystrokes += *c;
        i += n;
    }
    for (const char c : keystrokes) feed(std::string(1, c), 1);
}

void ScriptReader::readIdle(std::string_view rest) {
    const auto n = parseWhole(rest, 0, INT64_MAX);
    if (!n) return problem("idle needs a count of reads, not '" + std::string(rest) + "'");
    if (*n > 0) feed({}, *n);
}

void ScriptReader::readFileCommand(std::string_view command, std::string_view rest) {
    if (rest.empty()) return problem(std::string(command) + " needs a file name");
    const std::filesystem::path file(std::string{rest});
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
