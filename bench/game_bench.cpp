// How long the game's own work takes: one run-up frame's drawing must fit many times into a timer tick
// (about 55 ms; up to three frames share one), and the runner must replay whole competitions quickly.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "competition/competition_screen.h"
#include "competition/run_up.h"
#include "flow/flow.h"
#include "flow/start_up.h"
#include "hosts/headless/runner.h"

namespace {

// A host that is never waited on: a clock that creeps, no keys.
class StillHost : public Host {
public:
    void keyboardRead(KeyQueue&, KeyRead) override {}
    double clockSeconds() override { return seconds += 0.0001; }
    void idle(double) override {}
    double seconds = 43200;
};

// The drawing of one run-up frame: the throw panel, the speed bar, the erase pass and the visible pass.
void BM_RunUpFrameDrawing(benchmark::State& state) {
    StillHost host;
    Events events;
    Game g(host, events);
    runStartUpDefaults(g);
    g.state.currentRound = 1;
    showCompetitionScreen(g);
    g.state.runSpeed = 2;
    for (auto _ : state) {
        drawThrowPanel(g);
        g.display.fillBox(0, 310, 50.0 * g.state.runSpeed, 320, 14);
        drawAthlete(g, 3, 3, 3);
        g.state.athleteX = g.state.athleteX < 140 ? g.state.athleteX + 0.5 : 5;
        drawAthlete(g, 12, 1, 15);
        benchmark::DoNotOptimize(g.display.version());
    }
}
BENCHMARK(BM_RunUpFrameDrawing);

// A whole human throw through the runner, from start-up to the result screen.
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

bool hasThrow(const RunnerResult& r) {
    for (const auto& line : r.trace) {
        if (line.rfind("{\"event\":\"throw\"", 0) == 0) return true;
    }
    return false;
}

void BM_HumanThrowThroughRunner(benchmark::State& state) {
    const BenchDirectory dir;
    RunnerOptions options;
    options.dir = dir.path;
    std::string script = "key SPACE\nkey SPACE\n";
    for (int i = 0; i < 20; ++i) script += "key k\nkey j\n";
    script += "key a\nidle 30\nkey s\nidle 5\n";
    options.script = script;
    // A run that stopped before the throw would time something else.
    if (!hasThrow(runHeadless(options))) {
        state.SkipWithError("the scripted run made no throw");
        return;
    }
    for (auto _ : state) {
        const RunnerResult r = runHeadless(options);
        benchmark::DoNotOptimize(r.state.distance);
    }
}
BENCHMARK(BM_HumanThrowThroughRunner)->Unit(benchmark::kMillisecond);

}  // namespace
