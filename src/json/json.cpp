// The few JSON pieces the runner and the board write: strings, code page 437 texts, single-precision numbers.
#include "json/json.h"

#include <cmath>
#include <cstdio>

#include "platform/cp437.h"

std::string jsonString(std::string_view utf8) {
    std::string out = "\"";
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (u < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", u);
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

std::string jsonFloat(float value) {
    if (!std::isfinite(value)) return "null";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(value));
    return buf;
}

std::string jsonText(std::string_view cp437Text) {
    std::string utf8;
    for (const char c : cp437Text) {
        if (static_cast<unsigned char>(c) < 0x20) {
            utf8 += c;
        } else {
            utf8 += toUtf8(std::string_view(&c, 1));
        }
    }
    return jsonString(utf8);
}
