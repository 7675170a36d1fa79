// vartemaani-board: the record board's server. Every submitted game is played again before any throw of
// it is stored.
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "disk/disk.h"
#include "hosts/board/board_command.h"
#include "hosts/board/board_server.h"
#include "hosts/board/store.h"
#include "hosts/board/submission.h"
#include "replay/private_folder.h"

int main(int argc, char** argv) {
    const unsigned cores = std::thread::hardware_concurrency();
    const BoardCommand options = parseBoardCommand(std::vector<std::string>(argv + 1, argv + argc),
                                                   std::getenv("VARTEMAANI_BOARD_DATABASE"), cores);
    if (options.help) {
        std::fputs(kBoardUsage, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("vartemaani-board %s\n", VM_GAME_VERSION);
        return 0;
    }
    if (!options.refusal.empty()) {
        std::fprintf(stderr, "vartemaani-board: %s\n%s", options.refusal.c_str(), kBoardUsage);
        return 2;
    }
    // SIGINT and SIGTERM are waited for by one thread of their own, which stops the server.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    // Each connection is a file descriptor: take every one the system allows this process.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    try {
        const auto store = openStore(options.data, options.database);
        // Games stored before today's rules are judged by them once, before any is listed.
        if (const int judged = judgeStoredReplaysAgain(*store, options.config.limits))
            std::fprintf(stderr, "vartemaani-board: %d stored games judged again by the board's rules\n", judged);
        if (!options.backup.empty()) {
            store->backup(options.backup);
            std::printf("vartemaani-board: the board is copied to %s\n", options.backup.c_str());
            return 0;
        }
        if (!options.hide.empty() || !options.unhide.empty()) {
            const bool hiding = !options.hide.empty();
            const std::string& id = hiding ? options.hide : options.unhide;
            const long long changed = store->setHidden(id, hiding ? std::optional(options.reason) : std::nullopt);
            if (changed == 0) {
                std::fprintf(stderr, "vartemaani-board: the board has no throw of the replay %s\n", id.c_str());
                return 1;
            }
            std::printf("vartemaani-board: %lld throw%s of %s %s\n", changed, changed == 1 ? "" : "s", id.c_str(),
                        hiding ? "kept off the lists" : "listed again");
            return 0;
        }
        // The private folders of boards killed amid a replay are nobody's now.
        if (const std::size_t removed = disk::removeAbandonedFolders(PrivateFolder::kPrefix))
            std::fprintf(stderr, "vartemaani-board: removed %zu private folders of stopped processes\n", removed);
        BoardServer server(*store, options.config);
        std::string why;
        const int port = server.bind(why);
        if (port < 0) {
            std::fprintf(stderr, "vartemaani-board: cannot listen on %s port %d: %s\n", options.config.host.c_str(),
                         options.config.port, why.c_str());
            return 1;
        }
        std::printf("vartemaani-board: listening on http://%s:%d/\n", options.config.host.c_str(), port);
        if (const std::string rooms = server.roomPeerAddress(); !rooms.empty()) {
            std::printf("vartemaani-board: the other boards on the database reach its rooms at %s\n", rooms.c_str());
            const std::string& host = options.config.host;
            if (options.config.roomPeerAddress.empty() && (host == "0.0.0.0" || host == "::"))
                std::fprintf(stderr,
                             "vartemaani-board: boards on other machines cannot reach %s: give "
                             "--room-peer-address ws://HOST:PORT with an address they reach\n",
                             rooms.c_str());
        }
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
