// The message box on Linux and the like as a program of its own: this program started again with the
// box's text, in a process group of its own. SDL's box on X forks a process that the waiting program
// cannot interrupt; apart, the game's wait polls its stop signals, and a stop takes the whole group (the
// box and the process SDL forked for it) away. The box program also goes when the game goes without a
// word (killed): the system tells it by a signal, and it takes its group with it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL2/SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/sdl/message_box.h"
#include "hosts/sdl/message_box_system.h"
#include "hosts/sdl/stop_signals.h"

namespace {

// The environment variable that makes this program the box: its arguments are the box's.
constexpr const char* kBoxVariable = "VARTEMAANI_MESSAGE_BOX";
constexpr int kPollMilliseconds = 50;

// The box's answer on its standard output: whether it was shown, and the button.
struct Reply {
    int shown = -1;
    int chosen = 0;
};

extern "C" void endBoxGroup(int) {
    ::kill(0, SIGKILL);  // the box program and the process SDL forked for the box
}

void waitFor(pid_t child) {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

BoxRun runMessageBox(const SDL_MessageBoxData& box, int& chosen) {
    // The box's arguments: its kind, title and text, then each button's flags, id and words.
    std::vector<std::string> words = {"vartemaani", std::to_string(box.flags), box.title ? box.title : "",
                                      box.message ? box.message : ""};
    for (int i = 0; i < box.numbuttons; ++i) {
        words.push_back(std::to_string(box.buttons[i].flags));
        words.push_back(std::to_string(box.buttons[i].buttonid));
        words.emplace_back(box.buttons[i].text ? box.buttons[i].text : "");
    }
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    int answer[2];
    if (::pipe2(answer, O_CLOEXEC) != 0) {
        SDL_SetError("no pipe for the box program");
        return BoxRun::Unshown;
    }
    const pid_t game = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::setpgid(0, 0);  // a group of its own: the terminal's Ctrl+C reaches the game, which ends the box
        ::dup2(answer[1], STDOUT_FILENO);
        // The box goes when the game does, however it ends; a game already gone leaves no box.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != game) ::_exit(3);
        ::setenv(kBoxVariable, "1", 1);
        ::execv("/proc/self/exe", argv.data());
        ::_exit(4);
    }
    ::close(answer[1]);
    if (child < 0) {
        ::close(answer[0]);
        SDL_SetError("no process for the box program");
        return BoxRun::Unshown;
    }
    ::setpgid(child, child);
    Reply reply;
    std::size_t got = 0;
    bool stopped = false;
    for (;;) {
        if (stopSignal() != 0) {
            stopped = true;
            break;
        }
        pollfd p{answer[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, kPollMilliseconds);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        const ssize_t n = ::read(answer[0], reinterpret_cast<char*>(&reply) + got, sizeof reply - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the box program ended
        got += static_cast<std::size_t>(n);
        if (got == sizeof reply) break;
    }
    ::close(answer[0]);
    if (stopped) ::kill(-child, SIGKILL);
    waitFor(child);
    if (stopped) return BoxRun::Stopped;
    if (got != sizeof reply || reply.shown != 0) {
        SDL_SetError("the box could not be shown");
        return BoxRun::Unshown;
    }
    chosen = reply.chosen;
    return BoxRun::Shown;
}

int runAsMessageBox(int argc, char** argv) {
    if (!std::getenv(kBoxVariable)) return -1;
    ::unsetenv(kBoxVariable);
    struct sigaction end {};
    end.sa_handler = endBoxGroup;
    sigemptyset(&end.sa_mask);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &end, nullptr);
    if (argc < 4 || (argc - 4) % 3 != 0) return 2;
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (int i = 4; i + 2 < argc; i += 3)
        buttons.push_back({static_cast<Uint32>(std::strtoul(argv[i], nullptr, 10)),
                           static_cast<int>(std::strtol(argv[i + 1], nullptr, 10)), argv[i + 2]});
    const SDL_MessageBoxData box{static_cast<Uint32>(std::strtoul(argv[1], nullptr, 10)),
                                 nullptr,
                                 argv[2],
                                 argv[3],
                                 static_cast<int>(buttons.size()),
                                 buttons.data(),
                                 nullptr};
    Reply reply;
    reply.shown = SDL_ShowMessageBox(&box, &reply.chosen);
    if (reply.shown != 0) std::fprintf(stderr, "vartemaani: no message box (SDL_ShowMessageBox: %s)\n", SDL_GetError());
    const bool told = ::write(STDOUT_FILENO, &reply, sizeof reply) == static_cast<ssize_t>(sizeof reply);
    SDL_Quit();
    return told && reply.shown == 0 ? 0 : 1;
}
