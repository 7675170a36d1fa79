// The game's one number-to-text rule, used on screen (7 digits) and in the record file (15 digits).
//
// The digits come from the exact decimal value of the single-precision number, rounded to the wanted number
// of significant digits with halves rounded up in magnitude (printf would round an exact tie to even:
// 2345678.5 would become 2345678). A float is a whole number M times 2^e, so its exact value is the whole
// number M * 2^e, or M * 5^-e divided by 10^-e when e is negative: either way the digits of one whole
// number, worked out here in base 10^9 with integer arithmetic alone. That needs no printf and no
// floating-point to_chars, which not every C++ library has, and gives the same digits everywhere.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/number_format.h"

namespace {

// The exact decimal digits of a float (at most 112 significant ones: the smallest subnormal has 105),
// without leading zeros, and the position of the decimal point counted from the first digit.
struct Digits {
    std::array<char, 128> text;
    int count = 0;
    int point = 0;
};

// A whole number in base 10^9, lowest limb first. Fourteen limbs hold 126 digits, more than any float
// needs (M * 5^149 has 112).
class DecimalInteger {
public:
    explicit DecimalInteger(uint32_t v) : limbs_{v % kBase, v / kBase}, size_(v >= kBase ? 2 : 1) {}

    void timesPowerOfTwo(int e) {
        for (; e > 0; e -= 30) times(uint32_t{1} << (e < 30 ? e : 30));
    }
    void timesPowerOfFive(int k) {
        static constexpr uint32_t kPowersOfFive[14] = {
            1, 5, 25, 125, 625, 3125, 15625, 78125, 390625, 1953125, 9765625, 48828125, 244140625, 1220703125};
        for (; k > 0; k -= 13) times(kPowersOfFive[k < 13 ? k : 13]);
    }

    // Writes the decimal digits, the first one not zero (the number is not zero), and returns their count.
    int write(char* out) const {
        const char* end = std::to_chars(out, out + 9, limbs_[size_ - 1]).ptr;
        int n = static_cast<int>(end - out);
        for (int i = size_ - 2; i >= 0; --i, n += 9) {
            uint32_t v = limbs_[i];
            for (int j = 8; j >= 0; --j, v /= 10) out[n + j] = static_cast<char>('0' + v % 10);
        }
        return n;
    }

private:
    static constexpr uint32_t kBase = 1000000000;

    // factor is at most 2^31, so a limb's product and carry stay below 2^63.
    void times(uint32_t factor) {
        uint64_t carry = 0;
        for (int i = 0; i < size_; ++i) {
            const uint64_t v = static_cast<uint64_t>(limbs_[i]) * factor + carry;
            limbs_[i] = static_cast<uint32_t>(v % kBase);
            carry = v / kBase;
        }
        for (; carry > 0; carry /= kBase) limbs_[size_++] = static_cast<uint32_t>(carry % kBase);
    }

    std::array<uint32_t, 14> limbs_;
    int size_;
};

// The exact expansion of |v|; v is finite and not zero.
Digits exactDigits(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const uint32_t biased = (bits >> 23) & 0xFF, fraction = bits & 0x7FFFFF;
    uint32_t m = biased == 0 ? fraction : fraction | 0x800000;  // subnormals have no hidden bit
    int e = biased == 0 ? -149 : static_cast<int>(biased) - 150;
    for (; (m & 1) == 0; m >>= 1) ++e;  // the fewer powers to multiply by, the better

    DecimalInteger n(m);
    if (e >= 0) {
        n.timesPowerOfTwo(e);
    } else {
        n.timesPowerOfFive(-e);
    }
    Digits d;
    d.count = n.write(d.text.data());
    d.point = e >= 0 ? d.count : d.count + e;  // M * 5^k / 10^k: the point moves k places left
    return d;
}

// Rounds to at most `keep` digits, halves upwards, and drops the trailing zeros. The digit after the
// last kept one decides alone: the remainder is at least a half exactly when that digit is 5 or more.
void roundDigits(Digits& d, int keep) {
    if (d.count > keep) {
        const bool up = d.text[keep] >= '5';
        d.count = keep;
        if (up) {
            int i = keep - 1;
            while (i >= 0 && d.text[i] == '9') d.text[i--] = '0';
            if (i >= 0) {
                ++d.text[i];
            } else {  // 999... became 1000...
                d.text[0] = '1';
                ++d.point;
            }
        }
    }
    while (d.count > 1 && d.text[d.count - 1] == '0') --d.count;
}

}  // namespace

std::string formatNumber(float v, int digitsWanted) {
    std::string out = v < 0 ? "-" : " ";
    if (v == 0) return out + "0";
    if (std::isnan(v)) return out + "NaN";
    if (std::isinf(v)) return out + "Inf";

    Digits digits = exactDigits(v);
    roundDigits(digits, digitsWanted);
    const char* t = digits.text.data();
    const int n = digits.count, p = digits.point;

    if (p <= digitsWanted && n - p <= digitsWanted) {  // fixed form
        if (p > 0) out.append(t, p < n ? p : n);
        if (n > p) {
            out += '.';
            if (p < 0) out.append(-p, '0');
            out.append(t + (p > 0 ? p : 0), t + n);
        } else if (p > n) {
            out.append(p - n, '0');
        }
    } else {  // exponent form
        out += t[0];
        if (n > 1) {
            out += '.';
            out.append(t + 1, t + n);
        }
        const int e = p - 1;
        out += 'E';
        out += e < 0 ? '-' : '+';
        char exponent[4];
        out.append(exponent, std::to_chars(exponent, exponent + sizeof exponent, e < 0 ? -e : e).ptr);
    }
    return out;
}
