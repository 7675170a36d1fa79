// The steps of a throw against the pace rule, over every span between two of its steps.
#include "hosts/board/key_rate.h"

#include <cstdio>

StepSpan busiestStepSpan(const std::vector<double>& t) {
    StepSpan worst;
    for (std::size_t i = 0; i < t.size(); ++i)
        for (std::size_t j = i; j < t.size(); ++j) {
            const int steps = static_cast<int>(j - i + 1);
            const double seconds = t[j] - t[i];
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
