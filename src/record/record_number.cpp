// Reading a number field of the record file exactly: the single-precision number nearest to what its
// characters say, however many digits they have.
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "record/record.h"

namespace {

// Every float, and every point halfway between two neighbouring floats, is written exactly in at most 113
// significant digits. Digits beyond the first kKeptDigits therefore only tell on which side of such a
// number the value lies, and one non-zero digit standing in for all of them rounds the same way.
constexpr size_t kKeptDigits = 128;
// With the value written as 0.d1d2d3... x 10^E: from E = 40 on it is at least 1e39, beyond the largest
// float (it becomes infinite); below E = -45 it is less than 1e-46, below half the smallest float
// (it becomes 0). Only the exponents in between need the digits.
constexpr long long kInfiniteFromExponent = 40;
constexpr long long kZeroBelowExponent = -45;
// Counts of characters and the exponent's value are held at this size: no text in memory comes near it,
// and held there they still say on which side of the two limits above the value lies.
constexpr long long kCountHold = 1'000'000'000'000'000;  // 10^15

void countUp(long long& n) {
    if (n < kCountHold) ++n;
}
void countDown(long long& n) {
    if (n > -kCountHold) --n;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The significant digits of the number part, and where the decimal point stands among them.
struct Mantissa {
    bool negative = false;
    bool anyDigit = false;        // a number needs at least one digit before or after the point
    std::string digits;           // from the first non-zero digit on, at most kKeptDigits of them
    bool moreNonZero = false;     // a non-zero digit was left out beyond those
    long long pointExponent = 0;  // E of 0.d1d2d3... x 10^E before the exponent part
};

void takeDigit(Mantissa& m, char c, bool beforePoint) {
    m.anyDigit = true;
    if (m.digits.empty() && c == '0') {
        if (!beforePoint) countDown(m.pointExponent);  // 0.000d... is 0.d... x 10^-3
        return;
    }
    if (beforePoint) countUp(m.pointExponent);
    if (m.digits.size() < kKeptDigits) {
        m.digits += c;
    } else if (c != '0') {
        m.moreNonZero = true;
    }
}

// The exponent part's value, held at kCountHold; none when there is no exponent letter with digits.
std::optional<long long> exponentPart(std::string_view text, size_t i) {
    if (i >= text.size() || (text[i] != 'E' && text[i] != 'e' && text[i] != 'D' && text[i] != 'd')) return {};
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || !isDigit(text[i])) return {};  // a letter without digits is no exponent
    long long value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        value = std::min(value * 10 + (text[i] - '0'), kCountHold);
    }
    return negative ? -value : value;
}

// The float nearest to digits x 10^(E - number of digits): the C library's strtof rounds a decimal text
// of any length correctly, straight to single precision (going by way of a double could round twice).
// The text has no decimal point, so the locale's point does not matter.
float nearestFloat(const Mantissa& m, long long e) {
    std::string text = m.digits;
    if (m.moreNonZero) text += '1';
    text += 'e' + std::to_string(e - static_cast<long long>(text.size()));
#ifdef _WIN32
    // Windows' C library rounds some texts near the smallest singles to another single; the C++ library's
    // reading rounds them all correctly. Beyond single precision it says no more than "out of range", and
    // strtof gives the infinity or the zero.
    float value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc()) return value;
#endif
    return std::strtof(text.c_str(), nullptr);
}

}  // namespace

float recordNumberValue(std::string_view text) {
    Mantissa m;
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) m.negative = text[i++] == '-';
    for (; i < text.size() && isDigit(text[i]); ++i) takeDigit(m, text[i], true);
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && isDigit(text[i]); ++i) takeDigit(m, text[i], false);
    }
    if (!m.anyDigit) return 0;

    const long long e = m.pointExponent + exponentPart(text, i).value_or(0);
    float value = 0;
    if (m.digits.empty() || e < kZeroBelowExponent) {
        value = 0;
    } else if (e >= kInfiniteFromExponent) {
        value = std::numeric_limits<float>::infinity();
    } else {
        value = nearestFloat(m, e);
    }
    return m.negative ? -value : value;
}
