// The number format: the screen's and the record file's examples, and the fast digits checked against the
// slow, plainly right expansion through printf over a million random floats and every edge of the two forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/number_format.h"
#include "support/case_name.h"

namespace {

struct Case {
    double value;  // stored as the nearest float before formatting
    int digits;
    const char* text;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.value << " with " << c.digits << " digits"; }
// Each case is named by its value and digits, as "85_23_in_7".
std::string caseOf(const ::testing::TestParamInfo<Case>& info) {
    std::ostringstream value;
    value << std::setprecision(10) << info.param.value;
    return caseName(value.str() + " in " + std::to_string(info.param.digits));
}

class FormatNumber : public ::testing::TestWithParam<Case> {};

TEST_P(FormatNumber, GivesTheGameText) {
    const Case& c = GetParam();
    EXPECT_EQ(formatNumber(static_cast<float>(c.value), c.digits), c.text) << "value " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    ScreenDigits, FormatNumber,
    ::testing::Values(
        // The screen's table.
        Case{0, 7, " 0"}, Case{6, 7, " 6"}, Case{100, 7, " 100"}, Case{0.5, 7, " .5"}, Case{0.05, 7, " .05"},
        Case{0.0000001, 7, " .0000001"}, Case{85.23, 7, " 85.23"}, Case{-2.5, 7, "-2.5"},
        Case{0.1234567, 7, " .1234567"}, Case{2.5e7, 7, " 2.5E+7"}, Case{0.01234567, 7, " 1.234567E-2"},
        Case{0.00000001, 7, " 1E-8"},
        // The float nearest 85.2 is 85.1999969...: seven digits round it back to 85.2.
        Case{85.2, 7, " 85.2"}, Case{-85.2, 7, "-85.2"}, Case{-0.05, 7, "-.05"}, Case{-2.5e7, 7, "-2.5E+7"},
        // An exact tie rounds upwards in magnitude (printf would give ...678 and -...678).
        Case{2345678.5, 7, " 2345679"}, Case{-2345678.5, 7, "-2345679"}, Case{0.5, 1, " .5"},
        // At the border of the two forms.
        Case{1234567, 7, " 1234567"}, Case{9999999, 7, " 9999999"}, Case{12345678, 7, " 1.234568E+7"},
        Case{10000000, 7, " 1E+7"}, Case{99999999, 7, " 1E+8"}, Case{0.001, 7, " .001"},
        Case{0.0012345, 7, " .0012345"}, Case{0.00123456, 7, " 1.23456E-3"},
        // Rounding carries through the nines: the float nearest 0.00001 is 0.0000099999997...
        Case{0.00001, 7, " .00001"}, Case{1.9999999, 7, " 2"}, Case{99999.996, 7, " 99999.99"}, Case{1.5, 7, " 1.5"},
        Case{123456.7, 7, " 123456.7"}, Case{1e30, 7, " 1E+30"}, Case{1.5e-40, 7, " 1.500006E-40"}),
    caseOf);

INSTANTIATE_TEST_SUITE_P(RecordFileDigits, FormatNumber,
                         ::testing::Values(Case{85.23, 15, " 85.2300033569336"}, Case{0.05, 15, " 5.00000007450581E-2"},
                                           Case{85.2, 15, " 85.1999969482422"}, Case{0, 15, " 0"},
                                           Case{100, 15, " 100"}, Case{-2.5, 15, "-2.5"},
                                           Case{16777216, 15, " 16777216"}, Case{0.5, 15, " .5"},
                                           Case{1e20, 15, " 1.00000002004088E+20"},
                                           Case{-0.1, 15, "-.100000001490116"}),
                         caseOf);

TEST(FormatNumberSign, NegativeZeroHasABlankSign) { EXPECT_EQ(formatNumber(-0.0f, 7), " 0"); }

// The smallest subnormal float has 105 significant digits; its 15-digit form must come from all of them.
TEST(FormatNumberSign, SubnormalsUseTheirExactDigits) {
    EXPECT_EQ(formatNumber(std::ldexp(1.0f, -149), 15), " 1.40129846432482E-45");
    EXPECT_EQ(formatNumber(std::ldexp(1.0f, -149), 7), " 1.401298E-45");
}

// --- The slow reference: the game's rule written the plain way, from printf's exact expansion ---

// The exact decimal digits of |v| (no leading or trailing zeros) and the position of the decimal point
// counted from the first digit. A float's exact expansion has at most 112 significant digits, so 121
// digits in %e form hold all of them, and glibc prints them exactly.
void referenceExactDigits(float v, std::string& digits, int& point) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%.120e", std::fabs(static_cast<double>(v)));
    digits.clear();
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    point = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

// At most `keep` digits, halves upwards, trailing zeros dropped.
void referenceRound(std::string& digits, int& point, int keep) {
    if (static_cast<int>(digits.size()) > keep) {
        const bool up = digits[keep] >= '5';
        digits.resize(keep);
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[i] == '9') digits[i--] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                digits.insert(digits.begin(), '1');
                digits.pop_back();
                ++point;
            }
        }
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

std::string referenceFormatNumber(float v, int d) {
    std::string out = v < 0 ? "-" : " ";
    if (v == 0) return out + "0";
    if (std::isnan(v)) return out + "NaN";
    if (std::isinf(v)) return out + "Inf";
    std::string digits;
    int p = 0;
    referenceExactDigits(v, digits, p);
    referenceRound(digits, p, d);
    const int n = static_cast<int>(digits.size());
    if (p <= d && n - p <= d) {
        if (p > 0) out.append(digits, 0, std::min(n, p));
        if (n > p) {
            out += '.';
            if (p < 0) out.append(-p, '0');
            out.append(digits, std::max(p, 0), std::string::npos);
        } else if (p > n) {
            out.append(p - n, '0');
        }
    } else {
        out += digits[0];
        if (n > 1) {
            out += '.';
            out.append(digits, 1, std::string::npos);
        }
        const int e = p - 1;
        out += 'E';
        out += e < 0 ? '-' : '+';
        out += std::to_string(std::abs(e));
    }
    return out;
}

float fromBits(uint32_t bits) {
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

uint32_t bitsOf(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// Compares the two for every value and digit count, reporting the first few that differ.
void expectSameAsReference(const std::vector<float>& values, const std::vector<int>& digitCounts) {
    int differences = 0;
    for (float v : values)
        for (int d : digitCounts) {
            const std::string fast = formatNumber(v, d), slow = referenceFormatNumber(v, d);
            if (fast == slow) continue;
            ADD_FAILURE() << "bits 0x" << std::hex << bitsOf(v) << std::dec << " (" << v << ") with " << d
                          << " digits: " << fast << " instead of " << slow;
            if (++differences == 10) return;
        }
}

// Every bit pattern is as likely as any other: all exponents alike, subnormals, the largest floats,
// infinities and NaNs included.
TEST(FormatNumberReference, AMillionRandomFloats) {
    std::mt19937 generator(20240612);
    std::vector<float> values(1000000);
    for (float& v : values) v = fromBits(static_cast<uint32_t>(generator()));
    expectSameAsReference(values, {7, 15});
}

// The game's own kind of numbers, densely: whole hundredths of metres, the angle's steps, whole numbers.
TEST(FormatNumberReference, TheGamesDistancesAngleStepsAndCounts) {
    std::vector<float> values;
    for (int h = 0; h <= 20000; ++h) values.push_back(static_cast<float>(h / 100.0));
    for (int k = 0; k <= 151; ++k) values.push_back(static_cast<float>(k * 0.03));
    for (int k = -1000; k <= 1000; ++k) values.push_back(static_cast<float>(k));
    expectSameAsReference(values, {7, 15});
}

// The floats nearest x and a few on either side.
void addAround(std::vector<float>& values, double x) {
    const float nearest = static_cast<float>(x);
    if (!std::isfinite(nearest)) return;
    float below = nearest, above = nearest;
    for (int i = 0; i < 4; ++i) {
        below = std::nextafter(below, -INFINITY);
        above = std::nextafter(above, INFINITY);
        values.push_back(below);
        values.push_back(above);
    }
    values.push_back(nearest);
}

// Where the digits change length and where the text changes form: every power of ten of the float range,
// the rounding borders just below them (9.99...95 for every digit count), numbers of every length at
// every decimal position (the fixed form's two limits), exact halves (digits ending in 5: a tie at every
// digit count), and the ends of the float range. Each also negative.
std::vector<float> formEdges() {
    std::vector<float> values;
    for (int q = -46; q <= 39; ++q) {
        const double power = std::pow(10.0, q);
        addAround(values, power);
        for (int d = 1; d <= 17; ++d) addAround(values, power * (1 - 0.5 * std::pow(10.0, -d)));
        static const char kDigits[] = "12345678901234567";
        for (int j = 1; j <= 17; ++j) {
            const double mantissa = std::strtod(std::string(kDigits, j).c_str(), nullptr);
            addAround(values, mantissa * std::pow(10.0, q - j + 1));
        }
    }
    for (int n = -149; n <= 127; ++n)
        for (int m = 1; m <= 15; m += 2) values.push_back(std::ldexp(static_cast<float>(m), n));
    for (uint32_t k = 0; k < 200; ++k) {
        values.push_back(static_cast<float>(1000000 + 37 * k) + 0.5f);   // 7 whole digits and a half
        values.push_back(static_cast<float>(10000005 + 10 * 4111 * k));  // 8 digits ending in 5
    }
    for (float v : {FLT_MIN, FLT_MAX, FLT_TRUE_MIN, std::nextafter(FLT_MIN, 0.0f), 0.0f, INFINITY, NAN})
        values.push_back(v);
    const size_t positives = values.size();
    for (size_t i = 0; i < positives; ++i) values.push_back(-values[i]);
    return values;
}

TEST(FormatNumberReference, EveryEdgeOfTheTwoForms) {
    const std::vector<float> values = formEdges();
    ASSERT_GT(values.size(), 50000u);
    std::vector<int> digitCounts;
    for (int d = 1; d <= 17; ++d) digitCounts.push_back(d);
    expectSameAsReference(values, digitCounts);
}

}  // namespace
