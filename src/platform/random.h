// The random generator: one for the whole run, seeded once, reals uniform in [0, 1) with 53 bits.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

class Random {
public:
    void seedRandom(double seed);
    double nextRandom();

    // The runner's controls: a fixed seed used in place of the clock, or a list of values to replay.
    void fixSeed(uint64_t seed) { fixedSeed_ = seed; }
    void replay(std::vector<double> values) {
        replay_ = std::move(values);
        replayNext_ = 0;
    }

private:
    uint64_t next64();
    uint64_t state_ = 0x9E3779B97F4A7C15ull;
    std::optional<uint64_t> fixedSeed_;
    std::vector<double> replay_;
    std::size_t replayNext_ = 0;
};
