// Whole runs through the headless runner, as the tests and the soak run replay them: one human throw,
// and a whole competition of four computer athletes over six rounds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "hosts/headless/runner.h"

namespace {

// The game's directory of its own for each benchmark run (two runs at once must not share one), with a
// copy of the delivered record file; removed at the end.
struct BenchDirectory {
    std::filesystem::path path;
    BenchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vartemaani-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a directory from " + pattern);
        path = pattern;
        std::filesystem::copy_file(VM_SOURCE_DIR "/data/vm.enk", path / "vm.enk");
    }
    ~BenchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

long throwsIn(const RunnerResult& r) {
    return std::count_if(r.trace.begin(), r.trace.end(),
                         [](const std::string& line) { return line.rfind("{\"event\":\"throw\"", 0) == 0; });
}

// Times whole runs of the script, after one run that must make `throws` throws (a run that stopped early
// would time something else). Each run starts from the delivered record file: no run saves a record.
void timeRuns(benchmark::State& state, const std::string& script, long throws) {
    const BenchDirectory dir;
    RunnerOptions options;
    options.dir = dir.path;
    options.seed = 5;
    options.script = script;
    if (throwsIn(runHeadless(options)) != throws) {
        state.SkipWithError("the scripted run did not make the throws it is meant to time");
        return;
    }
    for (auto _ : state) {
        const RunnerResult r = runHeadless(options);
        benchmark::DoNotOptimize(r.state.distance);
    }
}

// A whole human throw, from start-up through the warning screen and the main menu to the result screen:
// the default player 1 (never set up, so its throw cannot take the record).
void BM_HumanThrowThroughRunner(benchmark::State& state) {
    std::string script = "key SPACE\nkey SPACE\n";
    for (int i = 0; i < 20; ++i) script += "key k\nkey j\n";
    script += "key a\nidle 30\nkey s\nidle 5\n";
    timeRuns(state, script, 1);
}
BENCHMARK(BM_HumanThrowThroughRunner)->Unit(benchmark::kMillisecond);

// A whole competition from start-up to the main menu after the final ceremony: four computer athletes
// over six rounds, 24 throws, as bench/computer_competition.script plays it.
void BM_ComputerCompetitionThroughRunner(benchmark::State& state) {
    std::ifstream file(VM_SOURCE_DIR "/bench/computer_competition.script");
    std::stringstream script;
    script << file.rdbuf();
    timeRuns(state, script.str(), 24);
}
BENCHMARK(BM_ComputerCompetitionThroughRunner)->Unit(benchmark::kMillisecond);

}  // namespace
