// A replay's name on the board: the SHA-256 of its bytes, so that the same replay is one entry however
// often it is sent.
#pragma once

#include <string>
#include <string_view>

// 64 lower-case hexadecimal digits.
std::string contentId(std::string_view bytes);
// Whether text has the form of a content id (and nothing else).
bool isContentId(std::string_view text);
