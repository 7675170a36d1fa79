// The game in a window: the SDL host, the game on it (recorded into a replay when asked), and the
// program's end.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flow/error_report.h"
#include "flow/flow.h"
#include "hosts/common/recording_host.h"
#include "hosts/sdl/data_folder.h"
#include "hosts/sdl/measure_log.h"
#include "hosts/sdl/replay_viewer.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/window_command.h"

namespace {

namespace fs = std::filesystem;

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

// Names the files of the command line from where the player stood, before the game moves into its data folder.
void anchorFiles(WindowCommand& command) {
    if (!command.record.empty()) command.record = fs::absolute(command.record);
    if (!command.measureLog.empty()) command.measureLog = fs::absolute(command.measureLog);
}

// The installed program's own file, for the delivered record file beside it.
fs::path programFile(const char* argv0) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::absolute(argv0) : self;
}

// Moves into the player's data folder, made ready on the first start; says on standard error what failed
// (the game then runs where it stands, and shows its own error line if it finds no record file).
void enterDataFolder(const char* argv0, WindowCommand& options) {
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

// --reset-record: the delivered record file put back where the game would run; the program's status.
int resetRecordFile(const char* argv0, const WindowCommand& options) {
    const fs::path folder = options.dataFolder ? dataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")) : ".";
    std::error_code ec;
    if (!folder.empty()) fs::create_directories(folder, ec);
    std::string error = folder.empty() ? "neither XDG_DATA_HOME nor HOME names a data folder" : "";
    if (folder.empty() || !resetRecord(folder, deliveredRecordFile(programFile(argv0)), error)) {
        std::fprintf(stderr, "vartemaani: %s\n", error.c_str());
        return 1;
    }
    const fs::path record = fs::absolute(recordFilePath(folder)).lexically_normal();
    std::printf("vartemaani: the delivered record is back in %s; the file that stood there, if any, is %s%s\n",
                record.c_str(), record.c_str(), kRecordBackupSuffix);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    WindowCommand options = parseWindowCommand(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help || options.version) {
        std::fputs(options.help ? kWindowUsage : "vartemaani " VM_GAME_VERSION "\n", stdout);
        return 0;
    }
    if (!options.refusal.empty()) {
        std::fprintf(stderr, "vartemaani: %s\n%s", options.refusal.c_str(), kWindowUsage);
        return 2;
    }
    if (options.resetRecord) return resetRecordFile(argv[0], options);
    if (!options.replay.empty()) return watchReplay(options.replay, options.measureLog);
    anchorFiles(options);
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
        std::string problem;
        if (!writeReplayFile(options.record, replay, problem))
            std::fprintf(stderr, "vartemaani: cannot write the replay %s: %s\n", options.record.string().c_str(),
                         problem.c_str());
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
