// Files for the tests: fresh temporary directories, the delivered record file, whole files read and written.
#pragma once

#include <filesystem>
#include <string>

// A fresh, empty temporary directory, removed when the test program ends. Throws when none can be made.
std::filesystem::path freshDirectory();
// The delivered record file, data/vm.enk of the source tree.
std::filesystem::path deliveredRecordFile();
// A fresh directory holding a copy of the delivered record file. Throws when that file is missing: a
// game without its record file stops at start-up, and no test should pass on that by accident.
std::filesystem::path recordDirectory();

// A whole file's bytes. Throws when the file cannot be opened, so that a file never written never
// compares equal to an empty expectation.
std::string readFileText(const std::filesystem::path& file);
// Writes the bytes as the whole file; throws when it cannot be written.
void writeFileText(const std::filesystem::path& file, const std::string& bytes);
