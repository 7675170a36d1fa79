// board_pace_table: the longest fair throw at each pace, by the simulation and by the runner, and the
// board's verdict on the runner's replay. Each pace steady (every interval the same) and uneven (a spread
// of a fifth of the interval, as a person's strokes, the best of a few seeds); at the limit, steady at
// kStepsPerSecond. Then how many of 200 uneven games at each pace the pace rule refuses (by the simulation's
// frames, each frame 3/8 of a tick).
//   build-test/bin/board_pace_table
#include <cmath>
#include <cstdio>

#include "board_games.h"
#include "hosts/board/key_rate.h"
#include "hosts/board/verify.h"
#include "human_games.h"

namespace {

constexpr double kFrameSeconds = 3 * 0.05492549321979919 / 8;

void row(const char* label, double pace, double spread, int leading, int seeds) {
    PacedThrow best;
    for (int seed = 1; seed <= seeds; ++seed) {
        const PacedThrow t = bestPacedThrow(pace, spread, static_cast<unsigned>(seed), leading);
        if (t.distance > best.distance) best = t;
    }
    const RecordedGame game = recordGame(pacedGameScript(best.frames));
    const Verdict v = verifyReplay(game.bytes);
    const double runner = game.throws.empty() ? 0 : game.throws[0].distanceCm / 100.0;
    std::printf("| %-22s | %6.2f m | %6.2f m | %s |\n", label, best.distance, runner,
                v.accepted() ? (v.throws[0].slow ? "stored, slow" : "stored, listed") : v.reason().c_str());
}

}  // namespace

int main() {
    std::printf("| pace | simulation | runner | board |\n|---|---|---|---|\n");
    char label[64];
    for (const double pace : {6.0, 8.0, 10.0, 12.0, 15.0}) {
        std::snprintf(label, sizeof label, "%.0f a second, steady", pace);
        row(label, pace, 0, 0, 1);
        std::snprintf(label, sizeof label, "%.0f a second, uneven", pace);
        row(label, pace, 0.2, 0, 8);
    }
    std::snprintf(label, sizeof label, "%.0f a second (the limit)", kStepsPerSecond);
    row(label, kStepsPerSecond, 0, 0, 1);
    row("20 a second, steady", 20, 0, 0, 1);
    row("29.5 a second, steady", 29.5, 0, 0, 1);
    std::printf("\n| pace, uneven | refused of 200 |\n|---|---|\n");
    for (const double pace : {10.0, 12.0, 15.0, 16.0, 17.0}) {
        int refused = 0;
        for (unsigned seed = 1; seed <= 200; ++seed) {
            const PacedThrow t = bestPacedThrow(pace, 0.2, 1000 + seed);
            std::vector<double> times;
            for (std::size_t f = 0; f < t.frames.size(); ++f)
                if (t.frames[f] == FrameKey::StepA || t.frames[f] == FrameKey::StepB)
                    times.push_back(static_cast<double>(f) * kFrameSeconds);
            if (paceRefusal(times)) ++refused;
        }
        std::printf("| %.0f a second | %d |\n", pace, refused);
    }
    // Fair games on the runner at clock starts spread over the day (two across midnight): how many the
    // watch flags slow, and how many the game itself does.
    int watched = 0, gameSlow = 0, games = 0;
    for (unsigned i = 0; i < 200; ++i, ++games) {
        const PacedThrow t = bestPacedThrow(10 + i % 6, 0.2, 2000 + i);
        const double start = i < 2 ? 86397.0 + i : 400.0 * i + 0.001 * i;
        const RecordedGame game = recordGame(pacedGameScript(t.frames), 1, 1, start);
        const Verdict v = verifyReplay(game.bytes);
        if (!v.accepted() || v.throws[0].slow) ++watched;
        if (game.throws.at(0).slow) ++gameSlow;
    }
    std::printf(
        "\nfair runner games at 10 to 15 a second, clock starts over the day: %d of %d slow by the board, "
        "%d flagged by the game (at the run-up's first frames)\n",
        watched, games, gameSlow);
    return 0;
}
