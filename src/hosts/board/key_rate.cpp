// The steps of a throw against the pace rule, over every span between two of its steps.
#include "hosts/board/key_rate.h"

#include <cstdio>

// The busiest span in one pass: a span from step i to step j goes beyond the rule by
// (j - rate t[j]) - (i - rate t[i]) + 1 - burst, so for each j the best i is the one of the least
// i - rate t[i] so far. However many steps a replay's throw holds, the count costs one pass over them.
StepSpan busiestStepSpan(const std::vector<double>& t) {
    StepSpan worst;
    std::size_t first = 0;
    double least = 0;
    for (std::size_t j = 0; j < t.size(); ++j) {
        const double here = static_cast<double>(j) - kStepsPerSecond * t[j];
        if (j == 0 || here < least) {
            least = here;
            first = j;
        }
        const int steps = static_cast<int>(j - first + 1);
        const double seconds = t[j] - t[first];
        const double beyond = steps - kStepBurst - kStepsPerSecond * seconds;
        if (beyond > worst.beyond) worst = {steps, seconds, beyond};
    }
    return worst;
}

std::optional<Refusal> paceRefusal(const std::vector<double>& stepSeconds) {
    const StepSpan worst = busiestStepSpan(stepSeconds);
    if (worst.beyond <= 0) return std::nullopt;
    char line[200];
    std::snprintf(line, sizeof line,
                  "its steps come faster than people alternate two keys: %d steps within %.2f s of its clock, "
                  "where a person strikes at most %d and %.0f a second",
                  worst.steps, worst.seconds, kStepBurst, kStepsPerSecond);
    return Refusal{RefusalCode::TooFast, line, {}};
}
