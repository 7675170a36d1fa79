// The runner: builds a game on the headless host, runs it from its first start-up step, and writes
// what the run asked for (the end picture and text grid, the trace, the final state).
#include "hosts/headless/runner.h"

#include "hosts/common/png_writer.h"
#include "hosts/common/recording_host.h"
#include "hosts/common/replaying_host.h"
#include "hosts/headless/headless_host.h"
#include "hosts/headless/script.h"
#include "hosts/headless/state_json.h"
#include "hosts/headless/text_grid.h"
#include "hosts/headless/trace.h"

namespace {

std::string joinLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

ReplayEnd replayEnd(const RunOutcome& outcome) { return {outcome.end, outcome.error}; }

RunOutcome playGame(const RunnerOptions& options, Host& host, std::optional<uint64_t> seed, Trace& trace,
                    RunnerResult& result) {
    Game game(host, trace);
    game.directory = options.dir;
    if (seed) game.random.fixSeed(*seed);
    if (options.randomValues) game.random.replay(*options.randomValues);
    const RunOutcome outcome = runGame(game);
    host.shutdown();
    result.state = game.state;
    result.display = game.display;
    return outcome;
}

// The script played on the headless host, recorded into a replay when the options ask for one.
RunOutcome playScript(const RunnerOptions& options, HeadlessHost& host, Trace& trace, RunnerResult& result) {
    if (options.record.empty()) return playGame(options, host, options.seed, trace, result);
    Replay replay;
    replay.recordFile = recordFileAtStart(options.dir);
    replay.fixedSeed = options.seed;
    RecordingHost recorder(host, replay);
    const RunOutcome outcome = playGame(options, recorder, options.seed, trace, result);
    replay.end = replayEnd(outcome);
    if (!writeReplayFile(options.record, replay)) result.writeErrors.push_back("cannot write " + options.record.string());
    return outcome;
}

// The run-stopping error line as the screen shows it, or made from the outcome when nothing shows it.
std::string errorLineOf(const RunnerResult& result) {
    std::string line = lastPrintedLine(result.display);
    if (line.empty()) line = fatalErrorLine(result.outcome.error.errorNumber, result.outcome.error.place);
    return line;
}

void writeEndFiles(const RunnerOptions& options, RunnerResult& result) {
    auto note = [&](bool ok, const std::filesystem::path& file) {
        if (!ok) result.writeErrors.push_back("cannot write " + file.string());
    };
    if (!options.snapEnd.empty()) note(writePicture(result.display, options.snapEnd), options.snapEnd);
    if (!options.textEnd.empty()) note(writeTextGrid(result.display, options.textEnd), options.textEnd);
    if (!options.trace.empty()) note(writeTextFile(options.trace, joinLines(result.trace)), options.trace);
    if (!options.state.empty()) note(writeTextFile(options.state, stateJson(result.state) + "\n"), options.state);
}

// Puts the record file the recorded game started with into the run's directory; false when it cannot.
bool placeRecordFile(const Replay& replay, const std::filesystem::path& file) {
    std::error_code ec;
    if (replay.recordFile) return writeTextFile(file, *replay.recordFile);
    std::filesystem::remove(file, ec);
    return !ec;
}

// The game played from a replay. It ends with a refusal, and writes nothing, when the game turns out to
// ask its host for other things than the recorded game did.
RunOutcome playReplay(const RunnerOptions& options, Trace& trace, RunnerResult& result) {
    const Replay& replay = *options.replay;
    const std::filesystem::path recordFile = recordFilePath(options.dir);
    if (!placeRecordFile(replay, recordFile)) {
        result.replayRefused = "its record file cannot be put in " + recordFile.string();
        return {};
    }
    ReplayingHost host(replay);
    try {
        const RunOutcome outcome = playGame(options, host, replay.fixedSeed, trace, result);
        host.checkEnd(replayEnd(outcome));
        return outcome;
    } catch (const ReplayMismatch& m) {
        result.replayRefused = m.what();
        return {};
    }
}

// The trace's last line, the error line and the files asked for, once the game has ended.
void finishRun(const RunnerOptions& options, Trace& trace, RunnerResult& result) {
    trace.onEnd(result.outcome);
    result.trace = trace.lines();
    if (result.outcome.endedWith(GameEnd::Error)) result.errorLine = errorLineOf(result);
    writeEndFiles(options, result);
}

}  // namespace

RunnerResult runHeadless(const RunnerOptions& options) {
    RunnerResult result;
    result.dir = options.dir;
    if (options.replay) {
        Trace trace;
        result.outcome = playReplay(options, trace, result);
        if (result.replayRefused.empty()) finishRun(options, trace, result);
        return result;
    }
    Script script = parseScript(options.script, options.scriptDir);
    if (!script.problems.empty()) {
        result.problems = std::move(script.problems);
        return result;
    }

    HeadlessHost host(options, std::move(script));
    Trace trace;
    result.outcome = playScript(options, host, trace, result);
    result.writeErrors.insert(result.writeErrors.begin(), host.writeErrors().begin(), host.writeErrors().end());
    if (!options.frames.empty() && !writeTextFile(options.frames / "frames.txt", host.frameList()))
        result.writeErrors.push_back("cannot write " + (options.frames / "frames.txt").string());
    finishRun(options, trace, result);
    return result;
}

int runnerExitStatus(const RunnerResult& result) {
    if (!result.problems.empty() || !result.replayRefused.empty()) return 2;
    if (result.outcome.exitStatus() != 0) return result.outcome.exitStatus();
    return result.writeErrors.empty() ? 0 : 1;
}
