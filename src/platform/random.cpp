// The random generator: xorshift64* reals in [0, 1), seeded from the clock, or fixed and replayed for tests.
#include "platform/random.h"

#include <cstring>

namespace {

uint64_t splitmix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The double's bits as they lie in memory (std::bit_cast, which the browser build's C++ library lacks).
uint64_t bitsOf(double v) {
    static_assert(sizeof(uint64_t) == sizeof(double));
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

}  // namespace

void Random::seedRandom(double seed) {
    uint64_t bits = fixedSeed_ ? *fixedSeed_ : bitsOf(seed);
    state_ = splitmix64(bits);
}

uint64_t Random::next64() {
    // xorshift64*: a full-period 64-bit generator, plenty for a javelin throw.
    if (state_ == 0) state_ = 0x9E3779B97F4A7C15ull;
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
}

double Random::nextRandom() {
    if (!replay_.empty()) {
        const double v = replay_[replayNext_];
        replayNext_ = (replayNext_ + 1) % replay_.size();
        return v;
    }
    return static_cast<double>(next64() >> 11) * 0x1.0p-53;  // 53 bits, never 1
}
