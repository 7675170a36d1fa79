// Code page 437, the character set of the game's texts, and its conversion at the edges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The Unicode form of a code page 437 byte as the PC shows it (1 to 31 and 127 as their glyphs, 0 blank).
char32_t cp437ToUnicode(uint8_t ch);
// The code page 437 byte for a Unicode character, or -1 when the code page has none.
int unicodeToCp437(char32_t u);

// One character of UTF-8 text: its code point and how many bytes it takes. A byte that starts no whole
// character in its shortest form (a stray continuation byte, a cut-short sequence, an over-long form, a
// surrogate, a code point beyond U+10FFFF) reads as U+FFFD one byte long, and is not valid.
struct Utf8Character {
    char32_t code;
    std::size_t length;
    bool valid;
};
// The character that starts at text[at]; at must be inside the text.
Utf8Character decodeUtf8(std::string_view text, std::size_t at);

// UTF-8 source text to code page 437; characters without a code, and broken bytes, are dropped.
std::string cp437(std::string_view utf8);
// Code page 437 to UTF-8, with the glyph forms above.
std::string toUtf8(std::string_view cp437Text);
