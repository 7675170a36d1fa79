// The game in a window: the SDL host, the game on it (recorded into a replay when asked), and the
// program's end.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "disk/disk.h"
#include "flow/error_report.h"
#include "flow/flow.h"
#include "hosts/sdl/data_folder.h"
#include "hosts/sdl/host_system.h"
#include "hosts/sdl/measure_log.h"
#include "hosts/sdl/message_box.h"
#include "hosts/sdl/replay_viewer.h"
#include "hosts/sdl/room_window.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/submit.h"
#include "hosts/sdl/window_command.h"
#include "replay/recording_host.h"

namespace {

namespace fs = std::filesystem;

// The status of a start whose data folder cannot be used (sysexits' "cannot create").
constexpr int kUnusableDataFolder = 73;

// Where the delivered record file is put back from.
struct RecordReset {
    fs::path delivered;
};

// Puts the delivered record back in the folder from a box's button; true when it is back, else the
// failure told in a box of its own.
bool putRecordBack(const RecordReset& reset, const fs::path& folder) {
    std::string error;
    if (resetRecord(folder, reset.delivered, error)) return true;
    showPlayerMessage(nullptr, {"Ei palautettu / Not put back", "Ennätystä ei voitu palauttaa:\n    " + error +
                                                                    "\n\nThe record was not put back:\n    " + error});
    return false;
}

// What the window listens to: the tamper warning, the measuring log, and the steps for what the
// controllers' buttons type. Where no terminal shows the
// warning's words, a message box offers to put the delivered record back; when the player takes it, the
// run ends here and the game starts again.
class WindowEvents : public MeasureLog {
public:
    WindowEvents(SdlHost& host, FILE* log, const RecordReset& reset, const fs::path& directory)
        : MeasureLog(host, log), window_(host), reset_(reset), directory_(directory) {}
    void onPrompt(const Prompt& prompt) override {
        window_.promptAnnounced(prompt);
        MeasureLog::onPrompt(prompt);
    }
    void onStep(Step step) override {
        MeasureLog::onStep(step);
        if (step != Step::TamperWarning) return;
        tamperWarning = true;
        if (!terminalShowsErrors() && offerReset()) {
            restart = true;
            throw HostStop{HostEnd::WindowClosed};
        }
    }
    bool tamperWarning = false;
    bool restart = false;  // the delivered record was put back: the game starts again

private:
    bool offerReset() const {
        const BoxAnswer answer = showPlayerMessage(nullptr, explainTamperedRecord(directory_));
        if (answer == BoxAnswer::Stopped) throw HostStop{HostEnd::WindowClosed};  // the stop signal ends the run
        return answer == BoxAnswer::Confirmed && putRecordBack(reset_, directory_);
    }
    SdlHost& window_;
    const RecordReset& reset_;
    fs::path directory_;
};

// Names the files of the command line from where the player stood, before the game moves into its data folder.
void anchorFiles(WindowCommand& command) {
    if (!command.record.empty()) command.record = fs::absolute(command.record);
    if (!command.measureLog.empty()) command.measureLog = fs::absolute(command.measureLog);
}

// Moves into the player's data folder, made ready on the first start. False when it cannot be used:
// said on standard error and, where no terminal shows that, in a box; the game then does not start, so
// that no record is ever kept in a folder it does not belong in (such as where the game is installed).
bool enterDataFolder(const char* argv0, WindowCommand& options) {
    const fs::path program = programFile(argv0);
    const fs::path folder = chooseDataFolder(program);
    std::string error = folder.empty() ? "neither XDG_DATA_HOME nor HOME names a data folder" : "";
    std::error_code ec;
    if (!folder.empty() && makeDataFolder(folder, error)) {
        // A delivered record that cannot be copied is told here; the game then names the missing file.
        if (!prepareDataFolder(folder, deliveredRecordFile(program), error))
            std::fprintf(stderr, "vartemaani: %s\n", error.c_str());
        fs::current_path(folder, ec);
        if (!ec) {
            if (options.record.empty()) {
                options.record = folder / kLastGameReplay;
                options.recordIsLastGame = true;
            }
            return true;
        }
        error = "cannot run in " + folder.string() + ": " + ec.message();
    }
    std::fprintf(stderr, "vartemaani: %s\n", error.c_str());
    if (!terminalShowsErrors())
        showPlayerMessage(nullptr, explainUnusableDataFolder(folder, folder.empty() ? "" : error));
    return false;
}

// The current folder is the program's own, and no portable copy's: no place for a record.
bool inProgramFolder(const char* argv0) {
    const fs::path program = programFile(argv0);
    std::error_code ec;
    return !portableCopy(program) && fs::equivalent(fs::current_path(ec), program.parent_path(), ec);
}

// --reset-record: the delivered record file put back where the game would run; the program's status.
int resetRecordFile(const char* argv0, const WindowCommand& options) {
    const fs::path folder = options.dataFolder ? chooseDataFolder(programFile(argv0)) : fs::path(".");
    std::error_code ec;
    if (!folder.empty()) fs::create_directories(folder, ec);
    std::string error = folder.empty() ? "neither XDG_DATA_HOME nor HOME names a data folder" : "";
    if (folder.empty() || !resetRecord(folder, deliveredRecordFile(programFile(argv0)), error)) {
        std::fprintf(stderr, "vartemaani: %s\n", error.c_str());
        return 1;
    }
    const fs::path record = fs::absolute(recordFilePath(folder)).lexically_normal();
    std::printf("vartemaani: the delivered record is back in %s; the file that stood there, if any, is %s%s\n",
                record.string().c_str(), record.string().c_str(), kRecordBackupSuffix);
    return 0;
}

// How a game on the window ended for the program.
enum class Played {
    Ended,        // the program ends with its status
    Again,        // the delivered record was put back from the tamper warning: the game starts again
    AgainWindow,  // ... from the box of a record file that stopped the game: again, in a new window
};

// Says how the game ended where the player reads it: the record file's failure or the tamper warning on
// standard error, and where no terminal shows that, in a message box over the window's last picture.
// The box of a record that cannot be read offers to put the delivered one back: AgainWindow when it was.
Played reportEnd(SdlHost& host, const RunOutcome& outcome, bool tamperWarning, const RecordReset& reset) {
    const fs::path here = ".";
    if (outcome.endedWith(GameEnd::Error)) {
        if (!host.mirrorsTerminal())
            std::fprintf(stderr, "%s\n", fatalErrorLine(outcome.error.errorNumber, outcome.error.place).c_str());
        std::fprintf(stderr, "vartemaani: %s\n", describeRunStop(outcome.error, here).c_str());
        // Without a terminal the error line would be seen nowhere once the window closes: the window
        // stays on it until the player has read it, or the message box says it in words.
        if (!terminalShowsErrors()) {
            const PlayerMessage message = explainRunStop(outcome.error, here);
            if (showPlayerMessage(nullptr, message) == BoxAnswer::Confirmed && message.offersReset &&
                putRecordBack(reset, here))
                return Played::AgainWindow;
        } else if (!host.mirrorsTerminal()) {
            host.holdLastPicture();
        }
    } else if (tamperWarning) {
        std::fprintf(stderr, "vartemaani: %s\n", describeTamperedRecord(here).c_str());
    }
    return Played::Ended;
}

// A run that stopped on the record file before any game was played: its replay holds nothing worth
// keeping, and the last game's replay kept from before is left as it is.
bool stoppedAtStart(const RunOutcome& outcome) {
    return outcome.endedWith(GameEnd::Error) && stopsTheStart(outcome.error);
}

// One game on the window from its start, recorded when asked; Ended with the program's status, or
// whether it is to start again.
Played playGame(SdlHost& host, const WindowCommand& options, FILE* measureLog, const RecordReset& reset, int& status) {
    // The replay's start: the record file as the game is about to read it.
    const Language language = options.language.value_or(host.settingsLanguage().value_or(Language::Finnish));
    host.setLanguage(language);
    Replay replay;
    replay.language = language;
    std::optional<RecordingHost> recorder;
    if (!options.record.empty()) {
        replay.recordFile = recordFileAtStart(".");
        recorder.emplace(host, replay);
    }
    Host& gameHost = recorder ? static_cast<Host&>(*recorder) : host;
    // The game outlives the host's shutdown, which shows its last picture.
    WindowEvents events(host, measureLog, reset, ".");
    host.setScreenshotListener([&events](const fs::path& file, uint64_t call) { events.onScreenshot(file, call); });
    auto game = std::make_unique<Game>(gameHost, events);
    game->language = language;
    std::string failure;
    const std::optional<RunOutcome> ran = runGameCatching(*game, failure);
    if (!ran) {
        std::fprintf(stderr, "vartemaani: %s\n", failure.c_str());
        status = 70;
        return Played::Ended;
    }
    const RunOutcome& outcome = *ran;
    if (events.restart) return Played::Again;
    host.shutdown();
    if (recorder && !(options.recordIsLastGame && stoppedAtStart(outcome))) {
        replay.end = {outcome.end, outcome.error};
        std::string problem;
        if (!writeReplayFile(options.record, replay, problem))
            std::fprintf(stderr, "vartemaani: cannot write the replay %s: %s\n", options.record.string().c_str(),
                         problem.c_str());
    }
    // Ended by a signal: the conventional status 128 + its number, once the terminal is put back.
    const auto stoppedBySignal = [&] {
        if (host.stopSignal() == 0) return false;
        status = 128 + host.stopSignal();
        return true;
    };
    if (outcome.endedWith(HostEnd::WindowClosed) && stoppedBySignal()) return Played::Ended;
    const Played next = reportEnd(host, outcome, events.tamperWarning, reset);
    if (stoppedBySignal()) return Played::Ended;  // while its box was up
    status = outcome.exitStatus();
    return next;
}

}  // namespace

int main(int argc, char** argv) {
    if (const int box = runAsMessageBox(argc, argv); box >= 0) return box;
#if defined(VM_CONSOLE_PROGRAM)
    const bool fromConsole = sharesLaunchingConsole();
#elif defined(_WIN32)
    const bool fromConsole = attachLaunchingConsole();
#endif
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
    if (options.submit) return submitGame(*options.submit);
    if (!options.room.empty() || !options.join.empty()) {
        std::string problem;
        const auto link = parseRoomLink(options.room.empty() ? options.join : options.room, problem);
        if (!link || (!options.room.empty() && !link->room.empty()) || (!options.join.empty() && link->room.empty())) {
            std::fprintf(stderr, "vartemaani: %s\n",
                         link ? "--room takes the board's address, --join a room's link with #ROOM" : problem.c_str());
            return 2;
        }
        anchorFiles(options);
        if (options.dataFolder && !enterDataFolder(argv[0], options)) return kUnusableDataFolder;
        return playRoomInWindow({*link, options.record, options.fullScreen, options.language, options.playerSeats});
    }
    anchorFiles(options);
#ifdef _WIN32
    // Started from the Start menu or by a double click, the game runs in the player's data folder.
    if (!fromConsole) options.dataFolder = true;
#endif
    if (!options.dataFolder && inProgramFolder(argv[0])) {
        // Where the game is installed its record would go with the next uninstall or update.
        std::fprintf(stderr, "vartemaani: this is the program's own folder: the game runs in the data folder\n");
        options.dataFolder = true;
    }
    if (options.dataFolder && !enterDataFolder(argv[0], options)) return kUnusableDataFolder;

#ifdef _WIN32
    announceRunningGame();
#endif
    FILE* measureLog = options.measureLog.empty() ? nullptr : std::fopen(options.measureLog.string().c_str(), "w");
    if (!options.measureLog.empty() && !measureLog) {
        std::fprintf(stderr, "vartemaani: cannot write the measuring log %s\n", options.measureLog.string().c_str());
        return 2;
    }
    const RecordReset reset{deliveredRecordFile(programFile(argv[0]))};
    int status = 0;
    Played played = Played::AgainWindow;
    while (played == Played::AgainWindow) {
        SdlHost host;
        std::string error;
        if (!host.open(error, options.fullScreen)) {
            std::fprintf(stderr, "vartemaani: no display to open a window on (%s)\n", error.c_str());
            status = 1;
            break;
        }
        do {
            played = playGame(host, options, measureLog, reset, status);
        } while (played == Played::Again);
    }
    if (measureLog) std::fclose(measureLog);
    return status;
}
