// How long the game's own work takes on a host that never makes it wait: the turn start, one run-up frame
// early and late in a competition, one flight frame, one number made text. A frame must fit many times into
// a timer tick (about 55 ms; up to three run-up frames share one).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <string>

#include "competition/competition_screen.h"
#include "competition/flight.h"
#include "competition/round_result.h"
#include "competition/run_up.h"
#include "flow/start_up.h"
#include "platform/cp437.h"
#include "platform/number_format.h"

namespace {

// A clock that stands still while the game computes and moves on by one tick whenever it waits, so that
// no frame is ever late (a late frame would add the slow notice to every frame after it). Its keyboard
// hands over the two step keys of the "O" layout in turn, one per read: every run-up frame is a step.
class PacedHost : public Host {
public:
    void keyboardRead(KeyQueue& queue, KeyRead) override {
        queue.push(stepA_ ? "k" : "j");
        stepA_ = !stepA_;
    }
    double clockSeconds() override { return seconds_; }
    void idle(double) override {
        seconds_ += kTickSeconds;
        if (seconds_ >= kSecondsPerDay) seconds_ -= kSecondsPerDay;  // the clock restarts at midnight
    }

private:
    double seconds_ = 43200.02;
    bool stepA_ = true;
};

// Four human players with the "O" layout at the start of round `round` of six, every earlier round
// thrown: player k's result of round r is 50 + 7.31 k + 3.17 r metres, so the throw panel shows the
// thrower's earlier rounds with the best one marked.
struct BenchGame {
    PacedHost host;
    Events events;
    Game g{host, events};

    explicit BenchGame(int round) {
        GameState& s = g.state;
        runStartUpDefaults(g);
        s.roundSetting = 7;
        s.currentRound = static_cast<float>(round);
        s.currentPlayer = 0;
        s.recordHolder = cp437("Ukko Heittonen");
        s.recordDistance = 74.12;
        for (int k = 1; k <= 4; ++k) {
            PlayerSlot& p = s.player(k);
            p.control = 1;
            for (int r = 1; r < round; ++r) p.result(r) = static_cast<float>((5000 + 731 * k + 317 * r) / 100.0);
        }
        selectBestRounds(s);
        g.display.setScreenMode(ScreenMode::Field640x480);
    }
};

// Times `loop` (a run-up or a flight) from a fresh turn start in each iteration and reports the time of
// one of its frames: each iteration's time is that of its loop alone, by the steady clock, divided by the
// loop's frames. The turn start is not timed. A fixed number of iterations, as the library would otherwise
// run a frame-sized time a whole loop at a time for half a second.
template <typename Loop>
void timeFrames(benchmark::State& state, int round, Loop loop) {
    BenchGame game(round);
    long long frames = 0;
    for (auto _ : state) {
        game.g.state.currentRound = static_cast<float>(round);
        game.g.state.currentPlayer = 0;
        showCompetitionScreen(game.g);
        const auto start = std::chrono::steady_clock::now();
        const long long loopFrames = loop(game.g);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count() / static_cast<double>(std::max(loopFrames, 1LL)));
        frames += loopFrames;
    }
    if (game.g.state.slowFlag != 0) state.SkipWithError("a frame came late: the slow notice would be timed too");
    state.counters["frames_a_loop"] =
        benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
}
constexpr benchmark::IterationCount kLoops = 2000;

// The whole turn start: the field with the sky's fill, the scoreboard of four, the turn passed on.
void BM_TurnStart(benchmark::State& state) {
    BenchGame game(6);
    for (auto _ : state) {
        game.g.state.currentPlayer = 0;
        benchmark::DoNotOptimize(showCompetitionScreen(game.g));
    }
}
BENCHMARK(BM_TurnStart)->Unit(benchmark::kMicrosecond);

// One run-up frame of a human who steps in every frame (legs moving, the speed bar growing) until the
// athlete runs over the line: the clock reads, the key, the throw panel, the speed bar and the athlete
// wiped and drawn again. In round 1 the panel holds no earlier results, in round 6 all five.
void BM_RunUpFrame(benchmark::State& state) {
    timeFrames(state, static_cast<int>(state.range(0)), [&](Game& g) {
        if (runUpLoop(g) != Step::ThrowResult) state.SkipWithError("the run-up did not end in an overrun");
        return g.throwCounts.runFrames;
    });
}
BENCHMARK(BM_RunUpFrame)
    ->ArgName("round")
    ->Arg(1)
    ->Arg(6)
    ->UseManualTime()
    ->Iterations(kLoops)
    ->Unit(benchmark::kMicrosecond);

// One flight frame: the javelin wiped and drawn again at its new place, the distance measured. The
// flight is the one of a release at speed 2.4 with the angle at 1.2 (about 60 m).
void BM_FlightFrame(benchmark::State& state) {
    timeFrames(state, 6, [&](Game& g) {
        GameState& s = g.state;
        s.athleteX = 140;
        s.runSpeed = 2.4;
        s.angle = 1.2;
        releaseJavelin(g);
        flightLoop(g);
        return g.throwCounts.flightFrames;
    });
}
BENCHMARK(BM_FlightFrame)->UseManualTime()->Iterations(kLoops)->Unit(benchmark::kNanosecond);

// One number through formatNumber, as the throw panel shows it (7 digits: the round, the angle's degrees,
// the record and earlier results in metres) and as the record file keeps it (15 digits), taken in turn
// from a few such numbers.
void BM_FormatNumber(benchmark::State& state) {
    static const float kNumbers[] = {6, 27, 74.12f, 53.65f, 61.07f, 0, 48.3f, 100.01f};
    const int digits = static_cast<int>(state.range(0));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(formatNumber(kNumbers[i], digits));
        i = (i + 1) % std::size(kNumbers);
    }
}
BENCHMARK(BM_FormatNumber)->ArgName("digits")->Arg(7)->Arg(15);

}  // namespace
