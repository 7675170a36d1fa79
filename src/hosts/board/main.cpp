// vartemaani-board: the record board's server. Every submitted game is played again before any throw of
// it is stored.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

#include "hosts/board/board_server.h"
#include "hosts/board/store.h"

namespace {

const char* const kUsage =
    "usage: vartemaani-board (--data DIR | --database CONNECTION) [options]\n"
    "The record board of Vartemaani - 99: it plays every submitted replay again and lists the human\n"
    "throws it finds, the best first.\n"
    "  --data DIR          keep the board in DIR/board.sqlite3 (made when missing)\n"
    "  --database CONN     keep it in PostgreSQL (\"postgresql://user@host/db\" or \"host=... dbname=...\");\n"
    "                      several boards may share one database. VARTEMAANI_BOARD_DATABASE gives it\n"
    "                      without showing it in the process list (a password belongs in ~/.pgpass)\n"
    "  --host ADDR         the address to listen on (127.0.0.1)\n"
    "  --port N            the port (8090; 0 for any free one, which is printed)\n"
    "  --workers N         replays played again at once (the processor's cores)\n"
    "  --queue N           replays waiting for a worker before the board answers 503 (2 x workers)\n"
    "  --max-body BYTES    the largest replay taken (2097152)\n"
    "  --submits-per-minute N  replays one address may send a minute after a first burst (12)\n"
    "  --burst N           that first burst (6)\n"
    "  --help, -h          this text\n"
    "It serves until SIGINT or SIGTERM. Exit status: 0 once stopped, 1 when it cannot start or go on (the\n"
    "database cannot be opened, the port is taken), 2 for a wrong command line.\n";

[[noreturn]] void usage(const std::string& problem) {
    std::fprintf(stderr, "vartemaani-board: %s\n%s", problem.c_str(), kUsage);
    std::exit(2);
}

// A whole number from min to max, or the usage.
long long numberArg(const std::string& name, const char* text, long long min, long long max) {
    char* end = nullptr;
    errno = 0;
    const long long n = std::strtoll(text, &end, 10);
    if (!*text || *end || errno || n < min || n > max) usage(name + " takes a whole number from " +
                                                              std::to_string(min) + " to " + std::to_string(max));
    return n;
}

struct Options {
    std::string data, database;
    BoardConfig config;
    bool queueGiven = false;
};

Options parseArguments(int argc, char** argv) {
    Options o;
    const unsigned cores = std::thread::hardware_concurrency();
    o.config.workers = cores ? static_cast<int>(cores) : 2;
    if (const char* db = std::getenv("VARTEMAANI_BOARD_DATABASE")) o.database = db;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        if (i + 1 >= argc) usage(arg.starts_with("--") ? arg + " needs a value" : "unknown argument " + arg);
        const char* value = argv[++i];
        if (arg == "--data") o.data = value;
        else if (arg == "--database") o.database = value;
        else if (arg == "--host") o.config.host = value;
        else if (arg == "--port") o.config.port = static_cast<int>(numberArg(arg, value, 0, 65535));
        else if (arg == "--workers") o.config.workers = static_cast<int>(numberArg(arg, value, 1, 256));
        else if (arg == "--queue") o.config.queueLength = numberArg(arg, value, 0, 4096), o.queueGiven = true;
        else if (arg == "--max-body") o.config.maxBody = numberArg(arg, value, 1024, 64 << 20);
        else if (arg == "--submits-per-minute") o.config.submitsPerMinute = numberArg(arg, value, 1, 1000000);
        else if (arg == "--burst") o.config.submitBurst = numberArg(arg, value, 1, 1000000);
        else usage("unknown argument " + arg);
    }
    if (o.data.empty() == o.database.empty()) usage("give either --data DIR or --database CONNECTION");
    if (!o.queueGiven) o.config.queueLength = 2 * o.config.workers;
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseArguments(argc, argv);
    // SIGINT and SIGTERM are waited for by one thread of their own, which stops the server.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    try {
        const auto store = openStore(options.data, options.database);
        BoardServer server(*store, options.config);
        const int port = server.bind();
        if (port < 0) {
            std::fprintf(stderr, "vartemaani-board: cannot listen on %s port %d\n", options.config.host.c_str(),
                         options.config.port);
            return 1;
        }
        std::printf("vartemaani-board: listening on http://%s:%d/\n", options.config.host.c_str(), port);
        std::fflush(stdout);
        std::thread watcher([&] {
            int signalNumber = 0;
            sigwait(&stopSignals, &signalNumber);
            server.stop();
        });
        server.run();
        pthread_kill(watcher.native_handle(), SIGTERM);  // the server stopped by itself: end the watcher too
        watcher.join();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vartemaani-board: %s\n", e.what());
        return 1;
    }
    return 0;
}
