// The game's one number-to-text rule, used on screen (7 digits) and in the record file (15 digits).
//
// The digits come from the exact decimal value of the single-precision number, rounded to the wanted number
// of significant digits with halves rounded up in magnitude. printf alone will not do: it rounds exact ties
// to even (2345678.5 would become 2345678), so the exact expansion is taken first and rounded here.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/number_format.h"

namespace {

// The exact decimal digits of |v| (no leading or trailing zeros) and the position of the decimal point
// counted from the first digit. v must be finite and non-zero.
void exactDigits(float v, std::string& digits, int& point) {
    // A float's exact expansion has at most 112 significant digits (the smallest subnormal has 105), so
    // 121 digits in %e form hold all of them, and glibc prints them exactly.
    char buf[160];
    std::snprintf(buf, sizeof buf, "%.120e", std::fabs(static_cast<double>(v)));
    digits.clear();
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    point = exponent + 1;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

// Rounds the digit string to at most `keep` digits, halves upwards, and drops the trailing zeros.
void roundDigits(std::string& digits, int& point, int keep) {
    if (static_cast<int>(digits.size()) > keep) {
        const bool up = digits[keep] >= '5';
        digits.resize(keep);
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[i] == '9') digits[i--] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {  // 999... became 1000...
                digits.insert(digits.begin(), '1');
                digits.pop_back();
                ++point;
            }
        }
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

}  // namespace

std::string formatNumber(float v, int d) {
    std::string out = v < 0 ? "-" : " ";
    if (v == 0) return out + "0";
    if (std::isnan(v)) return out + "NaN";
    if (std::isinf(v)) return out + "Inf";

    std::string digits;
    int p = 0;
    exactDigits(v, digits, p);
    roundDigits(digits, p, d);
    const int n = static_cast<int>(digits.size());

    if (p <= d && n - p <= d) {  // fixed form
        if (p > 0) out.append(digits, 0, std::min(n, p));
        if (n > p) {
            out += '.';
            if (p < 0) out.append(-p, '0');
            out.append(digits, std::max(p, 0), std::string::npos);
        } else if (p > n) {
            out.append(p - n, '0');
        }
    } else {  // exponent form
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
