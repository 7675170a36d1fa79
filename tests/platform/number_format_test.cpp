// formatNumber: the table of forms, the 15-digit record numbers, the ties.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/number_format.h"

namespace {

struct Case {
    double value;  // stored as the nearest float before formatting
    int digits;
    const char* text;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.value << " with " << c.digits << " digits"; }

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
        Case{10000000, 7, " 1E+7"}, Case{99999999, 7, " 1E+8"},
        Case{0.001, 7, " .001"}, Case{0.0012345, 7, " .0012345"}, Case{0.00123456, 7, " 1.23456E-3"},
        // Rounding carries through the nines: the float nearest 0.00001 is 0.0000099999997...
        Case{0.00001, 7, " .00001"}, Case{1.9999999, 7, " 2"}, Case{99999.996, 7, " 99999.99"}, Case{1.5, 7, " 1.5"}, Case{123456.7, 7, " 123456.7"},
        Case{1e30, 7, " 1E+30"}, Case{1.5e-40, 7, " 1.500006E-40"}));

INSTANTIATE_TEST_SUITE_P(
    RecordFileDigits, FormatNumber,
    ::testing::Values(Case{85.23, 15, " 85.2300033569336"}, Case{0.05, 15, " 5.00000007450581E-2"},
                      Case{85.2, 15, " 85.1999969482422"}, Case{0, 15, " 0"}, Case{100, 15, " 100"},
                      Case{-2.5, 15, "-2.5"}, Case{16777216, 15, " 16777216"}, Case{0.5, 15, " .5"},
                      Case{1e20, 15, " 1.00000002004088E+20"}, Case{-0.1, 15, "-.100000001490116"}));

TEST(FormatNumberSign, NegativeZeroHasABlankSign) { EXPECT_EQ(formatNumber(-0.0f, 7), " 0"); }

// The smallest subnormal float has 105 significant digits; its 15-digit form must come from all of them.
TEST(FormatNumberSign, SubnormalsUseTheirExactDigits) {
    EXPECT_EQ(formatNumber(std::ldexp(1.0f, -149), 15), " 1.40129846432482E-45");
    EXPECT_EQ(formatNumber(std::ldexp(1.0f, -149), 7), " 1.401298E-45");
}

}  // namespace
