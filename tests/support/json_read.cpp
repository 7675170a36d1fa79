// A small JSON reader for the tests of the runner's trace and state files.
#include "support/json_read.h"

#include <cstdlib>
#include <stdexcept>

namespace {

class Reader {
public:
    explicit Reader(std::string_view t) : t_(t) {}

    JsonValue document() {
        JsonValue v = value();
        blanks();
        if (i_ != t_.size()) fail("text after the value");
        return v;
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error("JSON: " + what + " at offset " + std::to_string(i_));
    }
    void blanks() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r')) ++i_;
    }
    char peek() {
        blanks();
        if (i_ >= t_.size()) fail("unexpected end");
        return t_[i_];
    }
    void expect(char c) {
        if (peek() != c) fail(std::string("expected '") + c + "'");
        ++i_;
    }
    bool word(std::string_view w) {
        if (t_.substr(i_, w.size()) != w) return false;
        i_ += w.size();
        return true;
    }

    JsonValue value() {
        JsonValue v;
        const char c = peek();
        if (c == '{') {
            v.kind = JsonValue::Kind::Object;
            ++i_;
            if (peek() == '}') {
                ++i_;
                return v;
            }
            for (;;) {
                if (peek() != '"') fail("expected a member name");
                std::string name = string();
                expect(':');
                v.members.emplace_back(std::move(name), value());
                if (peek() == ',') {
                    ++i_;
                    continue;
                }
                expect('}');
                return v;
            }
        }
        if (c == '[') {
            v.kind = JsonValue::Kind::Array;
            ++i_;
            if (peek() == ']') {
                ++i_;
                return v;
            }
            for (;;) {
                v.items.push_back(value());
                if (peek() == ',') {
                    ++i_;
                    continue;
                }
                expect(']');
                return v;
            }
        }
        if (c == '"') {
            v.kind = JsonValue::Kind::String;
            v.text = string();
            return v;
        }
        if (word("true")) {
            v.kind = JsonValue::Kind::Bool;
            v.boolean = true;
            return v;
        }
        if (word("false")) {
            v.kind = JsonValue::Kind::Bool;
            return v;
        }
        if (word("null")) return v;
        return number();
    }

    JsonValue number() {
        const std::size_t start = i_;
        if (i_ < t_.size() && t_[i_] == '-') ++i_;
        auto digits = [&] {
            const std::size_t from = i_;
            while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') ++i_;
            return i_ > from;
        };
        if (!digits()) fail("expected a value");
        if (i_ < t_.size() && t_[i_] == '.' && (++i_, !digits())) fail("digits after the point");
        if (i_ < t_.size() && (t_[i_] == 'e' || t_[i_] == 'E')) {
            ++i_;
            if (i_ < t_.size() && (t_[i_] == '+' || t_[i_] == '-')) ++i_;
            if (!digits()) fail("digits in the exponent");
        }
        JsonValue v;
        v.kind = JsonValue::Kind::Number;
        v.numberText = std::string(t_.substr(start, i_ - start));
        v.number = std::strtod(v.numberText.c_str(), nullptr);
        return v;
    }

    static void appendUtf8(std::string& out, unsigned u) {
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }

    std::string string() {
        expect('"');
        std::string s;
        for (;;) {
            if (i_ >= t_.size()) fail("unterminated string");
            const char c = t_[i_++];
            if (c == '"') return s;
            if (static_cast<unsigned char>(c) < 0x20) fail("raw control character in a string");
            if (c != '\\') {
                s += c;
                continue;
            }
            if (i_ >= t_.size()) fail("unterminated escape");
            const char e = t_[i_++];
            switch (e) {
                case '"': s += '"'; break;
                case '\\': s += '\\'; break;
                case '/': s += '/'; break;
                case 'b': s += '\b'; break;
                case 'f': s += '\f'; break;
                case 'n': s += '\n'; break;
                case 'r': s += '\r'; break;
                case 't': s += '\t'; break;
                case 'u': {
                    if (i_ + 4 > t_.size()) fail("short \\u escape");
                    const std::string hex(t_.substr(i_, 4));
                    char* end = nullptr;
                    const unsigned u = static_cast<unsigned>(std::strtoul(hex.c_str(), &end, 16));
                    if (end != hex.c_str() + 4) fail("bad \\u escape");
                    i_ += 4;
                    appendUtf8(s, u);
                    break;
                }
                default: fail("unknown escape");
            }
        }
    }

    std::string_view t_;
    std::size_t i_ = 0;
};

}  // namespace

const JsonValue& JsonValue::operator[](std::string_view name) const {
    for (const auto& [n, v] : members) {
        if (n == name) return v;
    }
    throw std::runtime_error("JSON: no member " + std::string(name));
}

bool JsonValue::has(std::string_view name) const {
    for (const auto& m : members) {
        if (m.first == name) return true;
    }
    return false;
}

JsonValue parseJson(std::string_view text) { return Reader(text).document(); }
