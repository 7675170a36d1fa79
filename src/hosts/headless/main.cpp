// vartemaani-headless [options] SCRIPT: the game on the headless host, driven by a script of keystrokes,
// or vartemaani-headless --replay FILE [options]: a game recorded in the window played again.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "command_line/utf8_path.h"
#include "hosts/headless/runner.h"
#include "hosts/headless/runner_command.h"
#include "hosts/headless/script.h"

namespace {

// Refuses the command line: the reason, then the usage, and status 2.
int refuse(const std::string& reason) {
    std::cerr << "vartemaani-headless: " << reason << "\n" << kRunnerUsage;
    return 2;
}

// The replay to play, read and checked; false, said in a clear line, when it does not fit this game.
bool readReplay(const std::string& replayFile, RunnerOptions& options) {
    std::string refusal;
    options.replay = readReplayFile(utf8Path(replayFile), refusal);
    if (!options.replay)
        std::cerr << "vartemaani-headless: " << visibleText(replayFile, kScriptLineMax) << " is refused: " << refusal
                  << "\n";
    return options.replay.has_value();
}

// A script of many bad lines is reported by its first few.
constexpr std::size_t kProblemsShown = 20;

void reportRun(const RunnerCommand& request, const RunnerResult& result) {
    const std::size_t shown = std::min(result.problems.size(), kProblemsShown);
    const std::string scriptName = visibleText(request.scriptFile, kScriptLineMax);
    for (std::size_t i = 0; i < shown; ++i) std::cerr << scriptName << ": " << result.problems[i] << "\n";
    if (result.problems.size() > shown) {
        std::cerr << scriptName << ": and " << result.problems.size() - shown << " more lines like these\n";
    }
    if (!result.replayRefused.empty())
        std::cerr << "vartemaani-headless: " << visibleText(request.replayFile, kScriptLineMax)
                  << " is refused: " << result.replayRefused << "; no files written\n";
    for (const auto& w : result.writeErrors) std::cerr << "vartemaani-headless: " << w << "\n";
    if (!result.errorLine.empty()) std::cerr << result.errorLine << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    RunnerCommand command = parseRunnerCommand(std::vector<std::string>(argv + 1, argv + argc));
    if (command.help) {
        std::cout << kRunnerUsage;
        return 0;
    }
    if (!command.refusal.empty()) return refuse(command.refusal);
    RunnerOptions& options = command.options;
    if (command.replayFile.empty()) {
        if (const std::string problem = readCommandScript(command); !problem.empty()) return refuse(problem);
    } else {
        if (!readReplay(command.replayFile, options)) return 2;
        if (command.dirGiven)
            std::cerr << "vartemaani-headless: a replay plays on the record file it carries; "
                      << visibleText(options.dir.string(), kScriptLineMax) << " is left as it is\n";
    }
    try {
        const RunnerResult result = runHeadless(options);
        reportRun(command, result);
        return runnerExitStatus(result);
    } catch (const std::exception& e) {
        std::cerr << "vartemaani-headless: " << e.what() << "\n";
        return 1;
    }
}
