// A value-parameterised test's name made from its case: GoogleTest takes only letters, digits and
// underscores, so a number's sign, point and exponent are spelt out ("-2.5e+07" becomes "minus2_5e07").
#pragma once
#include <cctype>
#include <string>
#include <string_view>

inline std::string caseName(std::string_view text) {
    std::string name;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        else if (c == '-') name += "minus";
        else if (c == '.' || c == ' ' || c == '_') name += '_';
    }
    return name.empty() ? "empty" : name;
}
