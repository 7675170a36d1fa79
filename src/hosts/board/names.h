// The names on the board: a name is kept as the game shows it, and compared in one canonical form in which
// upper and lower case, and characters the game's own font draws (almost) alike, are one character. A
// name that looks like nothing, or is more than the game's screens show, is refused.
#pragma once

#include <optional>
#include <string>

#include "hosts/board/refusal.h"

// The most characters a name may have: the competition's scoreboard prints each name from column 55 and
// the player's best from column 73, so a longer name is overprinted there.
inline constexpr std::size_t kNameMaxCharacters = 18;

// Two characters whose 8x16 glyphs differ in at most this many of their 128 pixels are one character of
// the canonical form: the blank and the no-break space (0 pixels), I and l (1), the hyphen and the box's
// line (1), the colon and the semicolon (2), the blank and the middle dot (2), the zero and theta (3). The
// letters with the marks of Finnish and other languages (a and ä are 4 apart) stay letters of their own.
inline constexpr int kLookAlikePixels = 3;

// Why the name (code page 437, as the game holds it) cannot stand on the board, or nothing when it can:
// empty or blanks alone, a control character or NUL, a character other than the blank that shows as one
// (the no-break space, the middle dot), a blank at either end or two in a row, more than
// kNameMaxCharacters.
std::optional<Refusal> nameRefusal(const std::string& cp437Name);
// The canonical form of a name (code page 437): each character replaced by the least code of its class
// of look-alikes, upper and lower case folded.
std::string canonicalName(const std::string& cp437Name);
