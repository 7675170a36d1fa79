// The game in a window: the SDL host, the game on it (recorded into a replay when asked), and the
// program's end.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "flow/error_report.h"
#include "flow/flow.h"
#include "hosts/common/recording_host.h"
#include "hosts/sdl/data_folder.h"
#include "hosts/sdl/measure_log.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/submit.h"

namespace {

namespace fs = std::filesystem;

const char* const kUsage =
    "usage: vartemaani [--record FILE] [--data-folder] [--measure-log FILE]\n"
    "       vartemaani --submit [FILE]\n"
    "Vartemaani - 99, the javelin throw, in a window. The record file vm.enk is read from the current\n"
    "directory. Alt+Enter: full screen; F10: the next way of scaling (sharp 4:3, whole blocks only, plain\n"
    "nearest neighbour); F12 or Print Screen: a picture in the current directory. The window keeps its\n"
    "scaling, size and full screen in $XDG_CONFIG_HOME/vartemaani/window.conf.\n"
    "  --record FILE   write everything the game reads (keys, clock) to FILE, a replay that\n"
    "                  vartemaani-headless --replay FILE plays again\n"
    "  --data-folder   run in the player's data folder, $XDG_DATA_HOME/vartemaani (default\n"
    "                  ~/.local/share/vartemaani), made on the first start with the delivered record file;\n"
    "                  the last game's replay is kept there as last-game.vmr (the desktop menu starts this)\n"
    "  --measure-log FILE  a line for each step entered (real and processor time) and each finished throw\n"
    "                      (whether the machine kept the game's pace, the ticks the window lost by waking\n"
    "                      late), for scripts/measure-window, and for each picture saved the game's call\n"
    "                      to its host it was taken in (vartemaani-headless --replay with --shot-at)\n"
    "  --submit [FILE]     send the replay FILE (the data folder's last-game.vmr when not given) to the\n"
    "                      record board named by \"board=URL\" in window.conf (http://127.0.0.1:8090 when\n"
    "                      none), which plays it again and lists its throws; no window opens\n";

struct WindowOptions {
    fs::path record;  // the replay to write, or empty
    bool dataFolder = false;
    fs::path measureLog;  // the measuring log to write, or empty
    std::optional<fs::path> submit;  // --submit: the replay to send (empty: the last game), and no game
};

// What the window listens to: whether the run went into the tamper warning, and the measuring log.
class WindowEvents : public MeasureLog {
public:
    using MeasureLog::MeasureLog;
    void onStep(Step step) override {
        if (step == Step::TamperWarning) tamperWarning = true;
        MeasureLog::onStep(step);
    }
    bool tamperWarning = false;
};

[[noreturn]] void usage(const std::string& problem) {
    std::fprintf(stderr, "vartemaani: %s\n%s", problem.c_str(), kUsage);
    std::exit(2);
}

WindowOptions parseArguments(int argc, char** argv) {
    WindowOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (arg == "--record") {
            if (++i >= argc) usage("--record needs a file name");
            options.record = argv[i];
        } else if (arg.starts_with("--record=")) {
            options.record = arg.substr(std::strlen("--record="));
        } else if (arg == "--measure-log") {
            if (++i >= argc) usage("--measure-log needs a file name");
            options.measureLog = argv[i];
        } else if (arg == "--submit") {
            options.submit = (i + 1 < argc && argv[i + 1][0] != '-') ? fs::path(argv[++i]) : fs::path();
        } else if (arg == "--data-folder") {
            options.dataFolder = true;
        } else {
            usage("unknown argument " + arg);
        }
    }
    // Named from where the player stood, before the game moves into its data folder.
    if (!options.record.empty()) options.record = fs::absolute(options.record);
    if (!options.measureLog.empty()) options.measureLog = fs::absolute(options.measureLog);
    return options;
}

// The installed program's own file, for the delivered record file beside it.
fs::path programFile(const char* argv0) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::absolute(argv0) : self;
}

// Moves into the player's data folder, made ready on the first start; says on standard error what failed
// (the game then runs where it stands, and shows its own error line if it finds no record file).
void enterDataFolder(const char* argv0, WindowOptions& options) {
    const fs::path folder = dataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (folder.empty()) {
        std::fprintf(stderr, "vartemaani: neither XDG_DATA_HOME nor HOME names a data folder\n");
        return;
    }
    std::string error;
    if (!prepareDataFolder(folder, deliveredRecordFile(programFile(argv0)), error))
        std::fprintf(stderr, "vartemaani: %s\n", error.c_str());
    std::error_code ec;
    fs::current_path(folder, ec);
    if (ec) {
        std::fprintf(stderr, "vartemaani: cannot run in %s: %s\n", folder.string().c_str(), ec.message().c_str());
        return;
    }
    if (options.record.empty()) options.record = folder / kLastGameReplay;
}

}  // namespace

int main(int argc, char** argv) {
    WindowOptions options = parseArguments(argc, argv);
    if (options.submit) return submitGame(*options.submit);
    if (options.dataFolder) enterDataFolder(argv[0], options);

    SdlHost host;
    std::string error;
    if (!host.open(error)) {
        std::fprintf(stderr, "vartemaani: no display to open a window on (%s)\n", error.c_str());
        return 1;
    }
    // The replay's start: the record file as the game is about to read it.
    Replay replay;
    std::optional<RecordingHost> recorder;
    if (!options.record.empty()) {
        replay.recordFile = recordFileAtStart(".");
        recorder.emplace(host, replay);
    }
    Host& gameHost = recorder ? static_cast<Host&>(*recorder) : host;
    FILE* measureLog = options.measureLog.empty() ? nullptr : std::fopen(options.measureLog.c_str(), "w");
    if (!options.measureLog.empty() && !measureLog) {
        std::fprintf(stderr, "vartemaani: cannot write the measuring log %s\n", options.measureLog.c_str());
        return 2;
    }
    // The game outlives the host's shutdown, which shows its last picture.
    WindowEvents events(host, measureLog);
    host.setScreenshotListener([&events](const fs::path& file, uint64_t call) { events.onScreenshot(file, call); });
    auto game = std::make_unique<Game>(gameHost, events);
    RunOutcome outcome{};
    try {
        outcome = runGame(*game);
    } catch (const std::exception& e) {
        // Not the game's own end: still put the terminal back before saying what went wrong.
        host.shutdown();
        std::fprintf(stderr, "vartemaani: %s\n", e.what());
        return 70;
    }
    host.shutdown();
    if (recorder) {
        replay.end = {outcome.end, outcome.error};
        if (!writeReplayFile(options.record, replay))
            std::fprintf(stderr, "vartemaani: cannot write the replay %s\n", options.record.string().c_str());
    }
    if (measureLog) std::fclose(measureLog);
    // Ended by a signal: the conventional status 128 + its number, once the terminal is put back.
    if (outcome.endedWith(HostEnd::WindowClosed) && host.stopSignal() != 0) return 128 + host.stopSignal();
    if (outcome.endedWith(GameEnd::Error)) {
        // Without a terminal the error line would be seen nowhere once the window closes: it goes to
        // standard error, and the window stays on it until the player has read it.
        if (!host.mirrorsTerminal())
            std::fprintf(stderr, "%s\n", fatalErrorLine(outcome.error.errorNumber, outcome.error.place).c_str());
        std::fprintf(stderr, "vartemaani: %s\n", describeRunStop(outcome.error, game->directory).c_str());
        if (!host.mirrorsTerminal()) host.holdLastPicture();
    } else if (events.tamperWarning) {
        std::fprintf(stderr, "vartemaani: %s\n", describeTamperedRecord(game->directory).c_str());
    }
    return outcome.exitStatus();
}
