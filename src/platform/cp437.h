// Code page 437, the character set of the game's texts, and its conversion at the edges.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The Unicode form of a code page 437 byte as the PC shows it (1 to 31 and 127 as their glyphs, 0 blank).
char32_t cp437ToUnicode(uint8_t ch);
// The code page 437 byte for a Unicode character, or -1 when the code page has none.
int unicodeToCp437(char32_t u);

// UTF-8 source text to code page 437; characters without a code are dropped.
std::string cp437(std::string_view utf8);
// Code page 437 to UTF-8, with the glyph forms above.
std::string toUtf8(std::string_view cp437Text);
