// The runner: builds a game on the headless host, runs it from its first start-up step, and writes
// what the run asked for (the end picture and text grid, the trace, the final state).
#include "hosts/headless/runner.h"

#include <optional>

#include "hosts/headless/frame_writer.h"
#include "hosts/headless/headless_host.h"
#include "hosts/headless/script.h"
#include "hosts/headless/shot_taker.h"
#include "hosts/headless/state_json.h"
#include "hosts/headless/text_grid.h"
#include "hosts/headless/trace.h"
#include "picture/png_writer.h"
#include "replay/recording_host.h"
#include "replay/replay_player.h"

namespace {

std::string joinLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// The game on the host; the frame writer is in front of the host (and of the replay recorder).
RunOutcome playGame(const RunnerOptions& options, FrameWriter& frames, std::optional<uint64_t> seed, Trace& trace,
                    RunnerResult& result) {
    // In front of everything else, so that its calls are the game's own, as the window counts them.
    ShotTaker host(frames, options.shots);
    Game game(host, trace);
    game.directory = options.dir;
    game.language = options.language;
    if (seed) game.random.fixSeed(*seed);
    if (options.randomValues) game.random.replay(*options.randomValues);
    const RunOutcome outcome = runGame(game);
    host.shutdown();
    result.shots = std::move(host.taken());
    result.state = game.state;
    result.display = game.display;
    return outcome;
}

// The frames' list beside them, and the frames that could not be written among the run's write errors.
void keepFrames(const RunnerOptions& options, const FrameWriter& frames, RunnerResult& result) {
    result.writeErrors.insert(result.writeErrors.end(), frames.writeErrors().begin(), frames.writeErrors().end());
    if (!options.frames.empty() && !writeTextFile(options.frames / "frames.txt", frames.frameList()))
        result.writeErrors.push_back("cannot write " + (options.frames / "frames.txt").string());
}

// The script played on the headless host, recorded into a replay when the options ask for one.
RunOutcome playScript(const RunnerOptions& options, HeadlessHost& host, Trace& trace, RunnerResult& result) {
    const FrameWriter::RunTime runTime = [&host](double) { return host.elapsedSeconds(); };
    Replay replay;
    std::optional<RecordingHost> recorder;
    if (!options.record.empty()) {
        replay.recordFile = recordFileAtStart(options.dir);
        replay.fixedSeed = options.seed;
        replay.language = options.language;
        recorder.emplace(host, replay);
    }
    FrameWriter frames(recorder ? static_cast<Host&>(*recorder) : host, options.frames, runTime);
    const RunOutcome outcome = playGame(options, frames, options.seed, trace, result);
    keepFrames(options, frames, result);
    if (recorder) {
        replay.end = {outcome.end, outcome.error};
        std::string problem;
        if (!writeReplayFile(options.record, replay, problem))
            result.writeErrors.push_back("cannot write " + options.record.string() + ": " + problem);
    }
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
    for (const TakenShot& shot : result.shots) note(writeScreenshot(shot.file, shot.argb, shot.size), shot.file);
}

// The game played from a replay, with the runner's frames and pictures in front of the replay player. It
// ends with a refusal, and keeps nothing, when the game turns out to ask its host for other things than the
// recorded game did.
RunOutcome playReplay(const RunnerOptions& options, Trace& trace, RunnerResult& result) {
    std::optional<FrameWriter> frames;
    std::optional<ShotTaker> shots;
    const ReplayFront front = [&](Host& player) -> Host& {
        frames.emplace(player, options.frames, ReadingsRunTime());
        // In front of everything else, so that its calls are the game's own, as the window counts them.
        return shots.emplace(*frames, options.shots);
    };
    ReplayVerdict verdict = playReplay(*options.replay, trace, front);
    if (!verdict.played()) {
        if (frames) frames->discard();  // not the game recorded: nothing of it is kept
        result.replayRefused = verdict.refusal;
        return {};
    }
    result.shots = std::move(shots->taken());
    result.state = verdict.state;
    result.display = verdict.display;
    keepFrames(options, *frames, result);
    return verdict.outcome;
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
    finishRun(options, trace, result);
    return result;
}

int runnerExitStatus(const RunnerResult& result) {
    if (!result.problems.empty() || !result.replayRefused.empty()) return 2;
    if (result.outcome.exitStatus() != 0) return result.outcome.exitStatus();
    return result.writeErrors.empty() ? 0 : 1;
}
