// The board's command line on the hosts' shared reader: every option as --name VALUE or --name=VALUE.
#include "hosts/board/board_command.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <regex>

#include "command_line/command_line.h"
#include "hosts/board/room_socket.h"

const char* const kBoardUsage =
    "usage: vartemaani-board (--data DIR | --database CONNECTION) [options]\n"
    "       vartemaani-board --data DIR --backup FILE\n"
    "       vartemaani-board (--data DIR | --database CONNECTION) --hide ID --reason TEXT\n"
    "       vartemaani-board (--data DIR | --database CONNECTION) --unhide ID\n"
    "The record board of Vartemaani - 99: it plays every submitted replay again and lists the human\n"
    "throws it finds, the best first.\n"
    "  --data DIR          keep the board in DIR/board.sqlite3 (made when missing)\n"
    "  --database CONN     keep it in PostgreSQL (\"postgresql://user@host/db\" or \"host=... dbname=...\");\n"
    "                      several boards may share one database. VARTEMAANI_BOARD_DATABASE gives it\n"
    "                      without showing it in the process list (a password belongs in ~/.pgpass)\n"
    "  --host ADDR         the address to listen on (127.0.0.1)\n"
    "  --port N            the port (8090; 0 for any free one, which is printed)\n"
    "  --page DIR          serve the game's page from DIR at / (built by scripts/web)\n"
    "  --allow-origin URL  a page at that origin (https://host) may use the API too; again for more\n"
    "  --threads N         threads answering connections (2)\n"
    "  --workers N         replays played again at once (the processor's cores)\n"
    "  --queue N           replays waiting for a worker before the board answers 503 (2 x workers)\n"
    "  --max-body BYTES    the largest replay taken (2097152)\n"
    "  --submits-per-minute N  replays one address may send a minute after a first burst (12)\n"
    "  --burst N           that first burst (6)\n"
    "  --trusted-proxy ADDR  the address of a proxy in front: from it, the client is the last address of\n"
    "                      X-Forwarded-For (for the rate limit and the log)\n"
    "  --room-peer-address ws://HOST:PORT  with --database: where the other boards on the database reach\n"
    "                      this one's online rooms (the address and port it listens on)\n"
    "  --quiet             no access line for each request (errors are still written)\n"
    "  --backup FILE       copy the SQLite board to FILE, safely while it serves, and stop\n"
    "  --hide ID --reason TEXT  keep the throws of the replay ID off the lists, the reason kept, and stop\n"
    "  --unhide ID         put them back, and stop (a serving board shows either within a second)\n"
    "  --version           the program's version\n"
    "  --help, -h          this text\n"
    "It serves until SIGINT or SIGTERM. Exit status: 0 once stopped, 1 when it cannot start or go on (the\n"
    "database cannot be opened, the port is taken), 2 for a wrong command line.\n";

namespace {

// The option's value as a whole number from min to max; nothing, the command line refused, otherwise.
std::optional<long long> wholeNumber(CommandLine& line, long long min, long long max) {
    const std::string name = line.name();
    const std::optional<std::string> text = line.value();
    if (!text) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long long n = std::strtoll(text->c_str(), &end, 10);
    if (*end || errno || n < min || n > max) {
        line.refuse(name + " takes a whole number from " + std::to_string(min) + " to " + std::to_string(max));
        return std::nullopt;
    }
    return n;
}

// An origin as a browser sends it: scheme, host and port, nothing more.
bool isOrigin(const std::string& text) {
    static const std::regex origin(
        R"(https?://[A-Za-z0-9.-]+(:[0-9]{1,5})?|https?://\[[0-9A-Fa-f:.]+\](:[0-9]{1,5})?)");
    return std::regex_match(text, origin);
}

// Reads one option into the command; false when it is none of the board's.
bool readOption(CommandLine& line, BoardCommand& c, bool& queueGiven) {
    const std::string name = line.name();
    BoardConfig& config = c.config;
    static const std::vector<std::pair<std::string, std::string BoardCommand::*>> commandTexts = {
        {"--data", &BoardCommand::data}, {"--database", &BoardCommand::database}, {"--backup", &BoardCommand::backup},
        {"--hide", &BoardCommand::hide}, {"--reason", &BoardCommand::reason},     {"--unhide", &BoardCommand::unhide}};
    static const std::vector<std::pair<std::string, std::string BoardConfig::*>> configTexts = {
        {"--host", &BoardConfig::host},
        {"--page", &BoardConfig::page},
        {"--trusted-proxy", &BoardConfig::trustedProxy}};
    for (const auto& [option, member] : commandTexts)
        if (name == option) {
            if (const auto v = line.value()) c.*member = *v;
            return true;
        }
    for (const auto& [option, member] : configTexts)
        if (name == option) {
            if (const auto v = line.value()) config.*member = *v;
            return true;
        }
    if (name == "--quiet") {
        config.accessLog = !line.flag();
    } else if (name == "--allow-origin") {
        const std::optional<std::string> v = line.value();
        if (v && !isOrigin(*v)) line.refuse("--allow-origin takes an origin: http(s)://host[:port], nothing after it");
        else if (v) config.allowOrigins.push_back(*v);
    } else if (name == "--room-peer-address") {
        const std::optional<std::string> v = line.value();
        std::string host, port;
        if (v && !roomPeerAddressParts(*v, host, port))
            line.refuse("--room-peer-address takes ws://HOST:PORT, where the other board processes reach this one");
        else if (v) config.roomPeerAddress = *v;
    } else if (name == "--port") {
        if (const auto n = wholeNumber(line, 0, 65535)) config.port = static_cast<int>(*n);
    } else if (name == "--threads") {
        if (const auto n = wholeNumber(line, 1, 64)) config.threads = static_cast<int>(*n);
    } else if (name == "--workers") {
        if (const auto n = wholeNumber(line, 1, 256)) config.workers = static_cast<int>(*n);
    } else if (name == "--queue") {
        if (const auto n = wholeNumber(line, 0, 4096)) config.queueLength = *n, queueGiven = true;
    } else if (name == "--max-body") {
        if (const auto n = wholeNumber(line, 1024, 64 << 20)) config.maxBody = *n;
    } else if (name == "--submits-per-minute") {
        if (const auto n = wholeNumber(line, 1, 1000000)) config.submitsPerMinute = *n;
    } else if (name == "--burst") {
        if (const auto n = wholeNumber(line, 1, 1000000)) config.submitBurst = *n;
    } else {
        return false;
    }
    return true;
}

}  // namespace

BoardCommand parseBoardCommand(const std::vector<std::string>& arguments, const char* environmentDatabase,
                               unsigned cores) {
    BoardCommand c;
    c.config.workers = cores ? static_cast<int>(cores) : 2;
    if (environmentDatabase) c.database = environmentDatabase;
    bool queueGiven = false;
    CommandLine line(arguments);
    while (line.next()) {
        if (line.name() == "--help" || line.name() == "-h") {
            c.help = line.flag();
        } else if (line.name() == "--version") {
            c.version = line.flag();
        } else if (!readOption(line, c, queueGiven)) {
            line.refuse("unknown argument " + line.name());
        }
    }
    const int operations = !c.backup.empty() + !c.hide.empty() + !c.unhide.empty();
    if (line.refused() || c.help || c.version) {
    } else if (c.data.empty() == c.database.empty()) {
        line.refuse("give either --data DIR or --database CONNECTION");
    } else if (operations > 1) {
        line.refuse("give one of --backup, --hide and --unhide");
    } else if (!c.backup.empty() && c.data.empty()) {
        line.refuse("--backup copies a board on SQLite (--data DIR); a PostgreSQL board is copied with pg_dump");
    } else if (!c.hide.empty() && c.reason.empty()) {
        line.refuse("--hide needs --reason TEXT: why the throws are kept off the lists");
    } else if (!c.reason.empty() && c.hide.empty()) {
        line.refuse("--reason goes with --hide");
    } else if (!c.config.roomPeerAddress.empty() && c.database.empty()) {
        line.refuse("--room-peer-address goes with --database: a board on SQLite shares its rooms with nobody");
    }
    c.refusal = line.refusal();
    if (!queueGiven) c.config.queueLength = 2 * c.config.workers;
    return c;
}
