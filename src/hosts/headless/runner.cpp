// The runner: builds a game on the headless host, runs it from its first start-up step, and writes
// what the run asked for (the end picture and text grid, the trace, the final state).
#include "hosts/headless/runner.h"

#include "hosts/common/png_writer.h"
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

RunOutcome playGame(const RunnerOptions& options, HeadlessHost& host, Trace& trace, RunnerResult& result) {
    Game game(host, trace);
    game.directory = options.dir;
    if (options.seed) game.random.fixSeed(*options.seed);
    if (options.randomValues) game.random.replay(*options.randomValues);
    const RunOutcome outcome = runGame(game);
    host.shutdown();
    result.state = game.state;
    result.display = game.display;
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

}  // namespace

RunnerResult runHeadless(const RunnerOptions& options) {
    RunnerResult result;
    result.dir = options.dir;
    Script script = parseScript(options.script, options.scriptDir);
    if (!script.problems.empty()) {
        result.problems = std::move(script.problems);
        return result;
    }

    HeadlessHost host(options, std::move(script));
    Trace trace;
    result.outcome = playGame(options, host, trace, result);
    trace.onEnd(result.outcome);
    result.trace = trace.lines();
    result.writeErrors = host.writeErrors();
    if (result.outcome.endedWith(GameEnd::Error)) result.errorLine = errorLineOf(result);
    writeEndFiles(options, result);
    return result;
}

int runnerExitStatus(const RunnerResult& result) {
    if (!result.problems.empty()) return 2;
    if (result.outcome.exitStatus() != 0) return result.outcome.exitStatus();
    return result.writeErrors.empty() ? 0 : 1;
}
