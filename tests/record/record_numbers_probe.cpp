// The record file's number reading on many hard texts: every tie between two neighbouring singles, a hair
// below and above it (worked out exactly here, so the answer is known), and generated decimal texts. It
// fails on a wrong answer; with --list it prints every text and the bits read, so that the native build
// and the browser's (another C library) can be compared line for line.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "record/record.h"

namespace {

// A fixed generator, so that every build reads the same texts.
struct Xorshift {
    uint64_t state = 0x9E3779B97F4A7C15u;
    uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
};

uint32_t bitsOf(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// The exact decimal text of mantissa x 2^exponent, without rounding: the digits of mantissa x 5^-exponent
// with the point that many places from the right, or of mantissa x 2^exponent for a whole number.
std::string exactDecimal(uint64_t mantissa, int exponent) {
    std::vector<int64_t> digits;  // least significant first
    for (; mantissa > 0; mantissa /= 10) digits.push_back(static_cast<int64_t>(mantissa % 10));
    const auto multiply = [&digits](int64_t factor) {
        int64_t carry = 0;
        for (int64_t& d : digits) {
            const int64_t v = d * factor + carry;
            d = v % 10;
            carry = v / 10;
        }
        for (; carry > 0; carry /= 10) digits.push_back(carry % 10);
    };
    // By powers of 2 and 5 of up to 2^30 and 5^13 at a time, which keep the products within 64 bits.
    for (int left = exponent; left > 0; left -= 30) multiply(int64_t{1} << std::min(left, 30));
    for (int left = -exponent; left > 0; left -= 13) {
        int64_t factor = 1;
        for (int i = 0; i < std::min(left, 13); ++i) factor *= 5;
        multiply(factor);
    }
    std::string text;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) text += static_cast<char>('0' + *it);
    if (exponent < 0) text += "e" + std::to_string(exponent);  // the point that many places to the left
    return text;
}

// A positive finite single as mantissa x 2^exponent (the infinite one as 2^128).
struct Dyadic {
    uint64_t mantissa;
    int exponent;
};
Dyadic dyadicOf(uint32_t bits) {
    const uint32_t field = bits >> 23, fraction = bits & 0x7FFFFF;
    if (field == 0xFF) return {1u << 24, 104};
    if (field == 0) return {fraction, -149};
    return {fraction | 0x800000, static_cast<int>(field) - 150};
}

int failures = 0;
bool listing = false;

void probe(const std::string& text, uint32_t expected, bool known) {
    const uint32_t got = bitsOf(recordNumberValue(text));
    if (listing) std::printf("%s %08x\n", text.c_str(), got);
    if (known && got != expected) {
        ++failures;
        std::fprintf(stderr, "%s: read %08x, the nearest single is %08x\n", text.c_str(), got, expected);
    }
}

// The tie between the single of these bits and the next one up, and a hair below and above it, both
// signs: a tie goes to the neighbour with the even last bit.
void probeTie(uint32_t bits) {
    const Dyadic low = dyadicOf(bits), high = dyadicOf(bits + 1);
    constexpr int kHair = 30;  // the hair: 2^-30 of the tie's last place
    const uint64_t sum = low.mantissa + (high.mantissa << (high.exponent - low.exponent));
    const uint64_t tie = sum << kHair;
    const int exponent = low.exponent - 1 - kHair;
    const uint32_t even = (bits & 1) == 0 ? bits : bits + 1;
    for (const uint32_t sign : {0u, 0x80000000u}) {
        const std::string minus = sign ? "-" : "";
        probe(minus + exactDecimal(tie, exponent), even | sign, true);
        probe(minus + exactDecimal(tie - 1, exponent), bits | sign, true);
        probe(minus + exactDecimal(tie + 1, exponent), (bits + 1) | sign, true);
    }
}

// A decimal text as a hand might write it: digits with a point somewhere, an exponent of either letter.
std::string generatedText(Xorshift& random) {
    std::string text = random.below(4) == 0 ? "-" : "";
    const int digits = 1 + random.below(30);
    const int point = random.below(digits + 1);
    for (int i = 0; i < digits; ++i) {
        if (i == point) text += '.';
        text += static_cast<char>('0' + random.below(10));
    }
    if (random.below(3) != 0) {
        text += "EeDd"[random.below(4)];
        text += std::to_string(random.below(100) - 60);
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    listing = argc > 1 && std::strcmp(argv[1], "--list") == 0;
    Xorshift random;
    // The edges: the smallest singles, the last ones below a power of two, the largest one (its tie with
    // infinity), then singles of every size.
    for (const uint32_t bits :
         {0x0u, 0x1u, 0x2u, 0x7FFFFFu, 0x800000u, 0x3F7FFFFFu, 0x3F800000u, 0x4B7FFFFFu, 0x7F7FFFFEu, 0x7F7FFFFFu})
        probeTie(bits);
    for (int i = 0; i < 3000; ++i) probeTie(static_cast<uint32_t>(random.next() % 0x7F7FFFFFu));
    for (int i = 0; i < 3000; ++i) probe(generatedText(random), 0, false);
    if (failures > 0) std::fprintf(stderr, "%d texts read as another single than the nearest\n", failures);
    return failures > 0 ? 1 : 0;
}
