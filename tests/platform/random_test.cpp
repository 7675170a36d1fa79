// The random generator: its range, its seeding, a fixed seed and replayed values.
#include <gtest/gtest.h>

#include <set>

#include "platform/random.h"

namespace {

TEST(Random, UniformInHalfOpenUnitRange) {
    Random r;
    r.seedRandom(43200.0);
    double sum = 0;
    int low = 0;
    std::set<double> seen;
    for (int i = 0; i < 100000; ++i) {
        const double v = r.nextRandom();
        ASSERT_GE(v, 0.0);
        ASSERT_LT(v, 1.0);
        sum += v;
        low += v < 0.25;
        seen.insert(v);
    }
    EXPECT_NEAR(sum / 100000, 0.5, 0.01);
    EXPECT_NEAR(low / 100000.0, 0.25, 0.01);
    EXPECT_EQ(seen.size(), 100000u);  // far finer than 31 bits
}

TEST(Random, SeedsFromTheClockDiffer) {
    Random a, b, c;
    a.seedRandom(43200.0);
    b.seedRandom(43200.0 + 0.054925);
    c.seedRandom(43200.0);
    const double va = a.nextRandom();
    EXPECT_NE(va, b.nextRandom());
    EXPECT_EQ(va, c.nextRandom());
}

TEST(Random, FixedSeedAndReplay) {
    Random a, b;
    a.fixSeed(7);
    b.fixSeed(7);
    a.seedRandom(1.0);
    b.seedRandom(2.0);  // the fixed seed wins over the clock
    EXPECT_EQ(a.nextRandom(), b.nextRandom());

    Random r;
    r.replay({0.5, 0.25});
    EXPECT_EQ(r.nextRandom(), 0.5);
    EXPECT_EQ(r.nextRandom(), 0.25);
    EXPECT_EQ(r.nextRandom(), 0.5);
}

}  // namespace
