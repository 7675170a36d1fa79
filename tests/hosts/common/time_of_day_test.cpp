// When a host's clock wait wakes: at the deadline's tick, never before the next tick, just after it.
#include <gtest/gtest.h>

#include "hosts/common/time_of_day.h"
#include "platform/clock.h"

TEST(ClockWake, WakesJustAfterTheTickThatEndsTheWaitAndNeverBeforeTheNextOne) {
    const double t = kTickSeconds;
    struct Case {
        const char* what;
        double now, deadline, tick;
    };
    const Case cases[] = {
        {"a deadline three ticks on", 100.2 * t, 103 * t, 103},
        {"a deadline within the next tick", 100.2 * t, 100.5 * t, 101},
        {"a deadline already passed", 100.2 * t, 90 * t, 101},
        {"exactly on a tick", 100 * t, 100 * t, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ClockWake wake = clockWake(c.now, c.deadline);
        EXPECT_EQ(wake.tick, c.tick);
        const double wokenAt = c.now + wake.seconds;
        EXPECT_GT(wokenAt, c.tick * t) << "the tick has passed when the host wakes";
        EXPECT_LT(wokenAt, c.tick * t + 0.001) << "and only just";
    }
}
