// Replacing a small file of the hosts' own (a replay, the window's settings) whole, so that a reader finds
// the old file or the new one and never a half-written one.
#pragma once

#include <filesystem>
#include <string_view>

// Writes bytes under a temporary name beside file ("<file>.new-<pid>") and renames it into place. The
// temporary file is made afresh: whatever stands at that name (a leftover of an earlier process with
// the same number, a pipe, a link to another file) is taken away first, and the file is created
// exclusively, never through a link, so that nothing there can hold the program up or be written
// through. False, with no temporary file left, when a step fails.
bool replaceFile(const std::filesystem::path& file, std::string_view bytes);
