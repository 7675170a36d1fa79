// The look-alike classes of code page 437, worked out once from the game's own 8x16 font, and the name
// rules over them.
#include "hosts/board/names.h"

#include <array>
#include <bit>
#include <cstdint>
#include <numeric>

#include "platform/cp437.h"
#include "platform/fonts.h"

namespace {

using Classes = std::array<unsigned char, 256>;

unsigned char find(Classes& parent, unsigned char c) {
    while (parent[c] != c) c = parent[c] = parent[parent[c]];
    return c;
}

void join(Classes& parent, unsigned char a, unsigned char b) {
    const unsigned char ra = find(parent, a), rb = find(parent, b);
    if (ra < rb) parent[rb] = ra;
    else parent[ra] = rb;  // the least code of a class is its representative
}

int pixelsApart(int a, int b) {
    int d = 0;
    for (int row = 0; row < 16; ++row) d += std::popcount(static_cast<unsigned>(kFont8x16[a][row] ^ kFont8x16[b][row]));
    return d;
}

// Each code's representative: the least code of its class.
const Classes& lookAlikes() {
    static const Classes classes = [] {
        Classes parent;
        std::iota(parent.begin(), parent.end(), 0);
        // Case: A to Z, and the letters with marks that code page 437 holds in both cases.
        for (int c = 'A'; c <= 'Z'; ++c)
            join(parent, static_cast<unsigned char>(c), static_cast<unsigned char>(c + 32));
        const std::string pairs = cp437("ÄäÅåÖöÜüÇçÉéÆæÑñ");
        for (std::size_t i = 0; i + 1 < pairs.size(); i += 2)
            join(parent, static_cast<unsigned char>(pairs[i]), static_cast<unsigned char>(pairs[i + 1]));
        // Glyphs: the printable codes only (the control codes are refused before any comparison).
        for (int a = 32; a < 256; ++a)
            for (int b = a + 1; b < 256; ++b)
                if (a != 127 && b != 127 && pixelsApart(a, b) <= kLookAlikePixels)
                    join(parent, static_cast<unsigned char>(a), static_cast<unsigned char>(b));
        Classes out;
        for (int c = 0; c < 256; ++c) out[c] = find(parent, static_cast<unsigned char>(c));
        return out;
    }();
    return classes;
}

bool isBlank(unsigned char canonical) { return canonical == ' '; }

}  // namespace

std::string canonicalName(const std::string& cp437Name) {
    std::string out;
    for (const char c : cp437Name) out += static_cast<char>(lookAlikes()[static_cast<unsigned char>(c)]);
    return out;
}

std::optional<Refusal> nameRefusal(const std::string& cp437Name) {
    const std::string shown = toUtf8(cp437Name);
    if (cp437Name.empty()) return Refusal{RefusalCode::NameEmpty, "the name is empty", {}};
    for (const char c : cp437Name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            return Refusal{RefusalCode::NameControl, "the name holds a control character or NUL", {}};
    }
    const std::string canonical = canonicalName(cp437Name);
    bool onlyBlanks = true;
    for (const char c : canonical) onlyBlanks = onlyBlanks && isBlank(static_cast<unsigned char>(c));
    if (onlyBlanks) return Refusal{RefusalCode::NameEmpty, "the name shows nothing but blanks", {}};
    for (std::size_t i = 0; i < canonical.size(); ++i)
        if (isBlank(static_cast<unsigned char>(canonical[i])) && cp437Name[i] != ' ')
            return Refusal{RefusalCode::NameBlanks, "the name holds a character that shows as a blank", {shown}};
    if (isBlank(static_cast<unsigned char>(canonical.front())) || isBlank(static_cast<unsigned char>(canonical.back())))
        return Refusal{RefusalCode::NameBlanks, "the name begins or ends with a blank", {shown}};
    if (canonical.find("  ") != std::string::npos)
        return Refusal{RefusalCode::NameBlanks, "the name holds two blanks in a row", {shown}};
    if (cp437Name.size() > kNameMaxCharacters)
        return Refusal{RefusalCode::NameTooLong,
                       "the name has " + std::to_string(cp437Name.size()) + " characters, more than the " +
                           std::to_string(kNameMaxCharacters) + " the game's scoreboard shows",
                       {shown}};
    return std::nullopt;
}
