// The pace rule over a throw's step times: people's paces with the unevenness of real strokes pass, a
// steady stream beyond the fastest people's alternation, or a burst of more than a few queued keys, does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <random>

#include "hosts/board/key_rate.h"

namespace {

// Steps at `perSecond` for `seconds`, each stroke early or late by up to `jitter` of its interval (a
// person's strokes are uneven), after `queued` steps taken at successive frames of 48.5 a second.
std::vector<double> steps(double perSecond, double seconds, double jitter, int queued = 0, unsigned seed = 7) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uneven(-jitter, jitter);
    std::vector<double> t;
    for (int i = 0; i < queued; ++i) t.push_back(i / 48.5);
    const double start = t.empty() ? 0 : t.back();
    for (double at = 1 / perSecond; at <= seconds; at += 1 / perSecond)
        t.push_back(start + at + uneven(random) / perSecond);
    std::sort(t.begin(), t.end());
    return t;
}

}  // namespace

TEST(PaceRule, PeoplesPacesPassAndFasterStreamsDoNot) {
    const struct {
        const char* what;
        std::vector<double> stepSeconds;
        bool refused;
    } cases[] = {
        {"6 a second", steps(6, 4, 0.3), false},
        {"10 a second, uneven", steps(10, 4, 0.4), false},
        {"15 a second, uneven", steps(15, 3, 0.4), false},
        {"15 a second after 4 keys queued", steps(15, 3, 0.3, 4), false},
        {"18 a second, even", steps(18, 3, 0), false},
        {"a steady 22 a second", steps(22, 3, 0), true},
        {"a steady 29.5 a second", steps(29.5, 2, 0), true},
        {"a step at every frame", steps(48.5, 1.5, 0), true},
        {"10 a second after 9 keys queued", steps(10, 3, 0.2, 9), true},
        {"no steps", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Refusal> refusal = paceRefusal(c.stepSeconds);
        EXPECT_EQ(refusal.has_value(), c.refused) << (refusal ? refusal->detail : "");
        if (refusal) {
            EXPECT_EQ(refusal->code, RefusalCode::TooFast);
            const StepSpan worst = busiestStepSpan(c.stepSeconds);
            EXPECT_GT(worst.steps, kStepBurst + kStepsPerSecond * worst.seconds);
            EXPECT_NE(refusal->detail.find(std::to_string(worst.steps) + " steps"), std::string::npos);
        }
    }
}

TEST(PaceRule, TheBusiestSpanIsFoundWhereverItLies) {
    // Slow steps around a burst of 8 within a tenth of a second: the burst is the busiest span.
    std::vector<double> t = {0, 1, 2};
    for (int i = 0; i < 8; ++i) t.push_back(2.5 + i * 0.0125);
    t.push_back(3.5);
    const StepSpan worst = busiestStepSpan(t);
    EXPECT_EQ(worst.steps, 8);
    EXPECT_NEAR(worst.seconds, 7 * 0.0125, 1e-9);
}

// The one-pass count finds what looking at every span finds, on steps of every pace, and counts a
// million steps as it counts ten (a replay's throw may hold any number).
TEST(KeyRate, TheBusiestSpanInOnePassIsTheBusiestOfEverySpan) {
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::vector<double> t;
        double at = 0;
        const int n = 1 + static_cast<int>(random() % 60);
        for (int i = 0; i < n; ++i) t.push_back(at += std::uniform_real_distribution<double>(0, 0.3)(random));
        double every = StepSpan{}.beyond;  // the worst over every span, counted span by span
        for (std::size_t i = 0; i < t.size(); ++i)
            for (std::size_t j = i; j < t.size(); ++j)
                every = std::max(every, static_cast<double>(j - i + 1) - kStepBurst - kStepsPerSecond * (t[j] - t[i]));
        const StepSpan worst = busiestStepSpan(t);
        EXPECT_NEAR(worst.beyond, every, 1e-9) << "round " << round;
        if (worst.beyond > 0) {
            EXPECT_NEAR(worst.beyond, worst.steps - kStepBurst - kStepsPerSecond * worst.seconds, 1e-9);
        }
    }
    std::vector<double> many(1000000);
    for (std::size_t i = 0; i < many.size(); ++i) many[i] = static_cast<double>(i) * 0.001;  // a step a millisecond
    EXPECT_EQ(busiestStepSpan(many).steps, 1000000);
}
