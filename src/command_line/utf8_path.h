// File names in UTF-8, as the command lines and the scripts give them, as paths. (On Windows the C++
// library reads a narrow text it makes a path of in the C library's locale, never UTF-8: "Jää" would
// name another file there.)
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

inline std::filesystem::path utf8Path(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}
