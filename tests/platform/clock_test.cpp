// The tick clock: whole ticks, the last tick of the day, the waits across midnight.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/clock.h"
#include "support/fake_host.h"

namespace {

TEST(Clock, ReadsWholeTicksSinceMidnight) {
    EXPECT_DOUBLE_EQ(tickReading(0), 0);
    EXPECT_DOUBLE_EQ(tickReading(kTickSeconds * 0.999), 0);
    EXPECT_DOUBLE_EQ(tickReading(kTickSeconds * 1.001), kTickSeconds);
    EXPECT_DOUBLE_EQ(tickReading(1.0), 18 * kTickSeconds);  // 18.2 ticks a second
    // The last reading of the day is about 86399.95, and it lasts until midnight.
    EXPECT_NEAR(tickReading(86399.95), 86399.94, 0.005);
    EXPECT_EQ(tickReading(86399.999), tickReading(86399.95));
}

TEST(Clock, ReadingsLessThanATickApartAreEqual) {
    FakeHost host;
    host.seconds = 100 * kTickSeconds + 0.001;
    host.secondsPerClockRead = 0.01;
    Clock clock(host);
    const double first = clock.readClock();
    EXPECT_EQ(clock.readClock(), first);
    EXPECT_EQ(clock.readClock(), first);
    for (int i = 0; i < 3; ++i) clock.readClock();
    EXPECT_EQ(clock.readClock(), first + kTickSeconds);
}

TEST(Clock, FallsBackToZeroAtMidnight) {
    FakeHost host;
    host.seconds = 86399.97;
    host.secondsPerClockRead = 0.02;
    Clock clock(host);
    const double before = clock.readClock();
    EXPECT_GT(before, 86399.9);
    EXPECT_EQ(clock.readClock(), 0.0);
}

TEST(Clock, WaitEndsAtTheNextTick) {
    FakeHost host;
    host.seconds = 500 * kTickSeconds;
    Clock clock(host);
    const double r = clock.readClock();
    clock.waitUntil(r + 0.01, false);
    EXPECT_EQ(clock.readClock(), r + kTickSeconds);
    // Strictly greater: a deadline of r + 0.05 still ends at the next tick.
    const double r2 = clock.readClock();
    clock.waitUntil(r2 + 0.05, true);
    EXPECT_EQ(clock.readClock(), r2 + kTickSeconds);
}

TEST(Clock, WaitAcrossMidnightDoesNotHang) {
    FakeHost host;
    host.seconds = 86399.96;
    Clock clock(host);
    const double r = clock.readClock();
    const double deadline = r + 0.01;  // lies past the last reading of the day
    clock.waitUntil(deadline, false);
    EXPECT_LT(host.seconds, 1.0);  // ended right after the wrap, not a day later

    // The deadline taken just before midnight, the wrap before the wait begins (frames that did not wait
    // in between): the tick waited for has come already.
    host.seconds = 86399.96;
    const double late = clock.readClock() + 0.01;
    host.seconds = 0.02;
    host.secondsPerClockRead = 60;  // a wait that caught up with the clock would read it a day long
    const uint64_t readsBefore = clock.reads();
    clock.waitUntil(late, false);
    EXPECT_EQ(clock.reads() - readsBefore, 1u);
}

// The clock remembers where the current tick ends instead of dividing at every reading: its readings must
// be tickReading's for any run of times, forwards by small and large steps, on and one unit in the last
// place either side of tick boundaries, backwards, across midnight and through the last tick of the day.
TEST(Clock, EveryReadingIsTheTickOfItsTime) {
    class ListedTimes : public Host {
    public:
        void keyboardRead(KeyQueue&, KeyRead) override {}
        double clockSeconds() override { return times[next++]; }
        void idle(double) override {}
        std::vector<double> times;
        size_t next = 0;
    } host;
    std::mt19937_64 random(12);
    std::uniform_real_distribution<double> anyTime(0, kSecondsPerDay), step(0, 0.004);
    std::uniform_int_distribution<int> pick(0, 9);
    double t = 43200;
    for (int i = 0; i < 200000; ++i) {
        switch (pick(random)) {
            case 0: t = anyTime(random); break;
            case 1: {  // a tick boundary, or its neighbour below or above
                const double edge = std::floor(t / kTickSeconds + 1) * kTickSeconds;
                const int side = pick(random) % 3;
                t = side == 0 ? edge : std::nextafter(edge, side == 1 ? 0.0 : kSecondsPerDay);
                break;
            }
            case 2: t = std::nextafter(t, 0.0); break;
            case 3: t = kSecondsPerDay - step(random); break;  // the last tick of the day
            default: t += step(random);
        }
        if (t >= kSecondsPerDay) t -= kSecondsPerDay;
        host.times.push_back(t);
    }
    Clock clock(host);
    for (const double time : host.times) ASSERT_EQ(clock.readClock(), tickReading(time)) << time;
}

}  // namespace
