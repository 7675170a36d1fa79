// Fuzz target: the record file reader on any bytes, and the save-and-reload property: a record that
// loads (whether it passes the test or not) and is then saved writes a line that reads back to the very
// same record, which passes the test. The same bytes as a number field's text read as the float nearest
// to what they say, by the C library's own correctly rounded strtof as the reference.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/fatal_error.h"
#include "record/record.h"
#include "support/fake_host.h"

namespace {

// One directory for the whole run of the fuzzer, removed when it ends.
const std::filesystem::path& fuzzDirectory() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vm-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(fuzzDirectory(), ignored);
        });
        return std::filesystem::path(pattern);
    }();
    return dir;
}

void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "record file property broken: %s\n", what);
    std::abort();
}

// The reference reading of a number text: the part that forms a number (sign, digits, point, digits,
// exponent with E, e, D or d), in the form strtof takes, which glibc rounds correctly at any length.
float referenceNumber(std::string_view text) {
    auto digit = [&](size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    size_t i = 0, digits = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    for (; digit(i); ++i) ++digits;
    if (i < text.size() && text[i] == '.') {
        for (++i; digit(i); ++i) ++digits;
    }
    if (digits == 0) return 0;
    std::string number(text.substr(0, i));
    if (i < text.size() && std::strchr("EeDd", text[i]) && text[i] != '\0') {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (digit(j)) {
            while (digit(j)) ++j;
            number += 'e';
            number += text.substr(i + 1, j - i - 1);
        }
    }
    return std::strtof(number.c_str(), nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const float value = recordNumberValue(text), reference = referenceNumber(text);
    require(std::memcmp(&value, &reference, sizeof value) == 0, "a number reads as the float nearest to it");

    const std::filesystem::path file = fuzzDirectory() / kRecordFileName;
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);

    FakeHost host;
    Game g(host, host);
    g.directory = fuzzDirectory();
    try {
        loadRecord(g);
    } catch (const FatalError& e) {
        require(e.errorNumber == 62, "a plain file stops the load only by ending too early");
        return 0;
    }

    // What a save would write, read back.
    GameState saved = g.state;
    try {
        prepareRecordForSave(saved);
    } catch (const FatalError& e) {
        require(e.errorNumber == 6, "a save refuses only a value beyond single precision");
        return 0;
    }
    const std::string line = recordLine(saved);
    // A holder set by the game comes from the name entry, 255 characters at most: its line is read whole.
    if (saved.recordHolder.size() <= 255) require(line.size() <= kRecordReadLimit, "a saved line fits in what is read");
    GameState reread;
    try {
        readRecordFields(line, reread);
    } catch (const FatalError&) {
        require(false, "a saved line holds all four fields");
    }
    require(reread.recordHolder == saved.recordHolder, "the holder reads back");
    require(reread.recordDistance == saved.recordDistance, "the distance reads back");
    require(reread.recordCheckA == saved.recordCheckA, "value A reads back");
    require(reread.recordCheckB == saved.recordCheckB, "value B reads back");
    require(recordPasses(reread), "a saved record passes the test");
    require(recordLine(reread) == line, "saving it again writes the same line");
    return 0;
}
