// Loading and testing the record file: the field rules, the numbers, the integrity test, odd files.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/fatal_error.h"
#include "record/record.h"
#include "support/fake_host.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// What loadRecord did with one file: passed or not, or the error it stopped with.
struct LoadOutcome {
    std::optional<bool> passed;
    FatalError error{0, 0};
    GameState state;
};

LoadOutcome loadBytes(const std::string& bytes) {
    const fs::path dir = freshDirectory();
    writeFileText(dir / "vm.enk", bytes);
    FakeHost host;
    Game g(host, host);
    g.directory = dir;
    LoadOutcome out;
    try {
        out.passed = loadRecord(g);
    } catch (const FatalError& e) {
        out.error = e;
    }
    out.state = g.state;
    return out;
}

struct LoadCase {
    const char* what;
    std::string bytes;
    int errorNumber;  // 0: the file reads; then passes tells the outcome of the test
    int place;
    bool passes = false;
    std::string holder = {};
    float distance = 0, checkA = 0, checkB = 0;
};

const std::string kUkko = "\"Ukko Heittonen\",";
const std::string kDist = "74.120002746582";  // the float nearest to 74.12: value A 23, value B 1311
const float k7412 = 74.12f;

std::vector<LoadCase> loadCases() {
    return {
        {"the delivered line", kUkko + kDist + ",23,1311\r\n", 0, 0, true, "Ukko Heittonen", k7412, 23, 1311},
        {"A fits, B does not", kUkko + kDist + ",23,999\r\n", 0, 0, true, "Ukko Heittonen", k7412, 23, 999},
        {"B fits, A does not", kUkko + kDist + ",0,1311\r\n", 0, 0, true, "Ukko Heittonen", k7412, 0, 1311},
        {"both wrong", kUkko + kDist + ",22,1310\r\n", 0, 0, false, "Ukko Heittonen", k7412, 22, 1310},
        {"the values belong to another name", "\"Ukko Heittone\"," + kDist + ",23,1310\r\n", 0, 0, false,
         "Ukko Heittone", k7412, 23, 1310},
        {"empty file", "", 62, kPlaceHolderField},
        {"only blanks", "   ", 62, kPlaceHolderField},
        {"ends after the name", "\"Ukko Heittonen\"", 62, kPlaceDistanceField},
        {"ends after the name's comma", kUkko, 62, kPlaceDistanceField},
        {"ends inside the quoted name", "\"Ukko Heit", 62, kPlaceDistanceField},
        {"ends after the distance", kUkko + kDist, 62, kPlaceCheckAField},
        {"ends after value A", kUkko + kDist + ",23", 62, kPlaceCheckBField},
        {"ends after value A's comma", kUkko + kDist + ",23,", 62, kPlaceCheckBField},
        {"ends inside value B", kUkko + kDist + ",23,13", 0, 0, true, "Ukko Heittonen", k7412, 23, 13},
        {"no line end", kUkko + kDist + ",23,1311", 0, 0, true, "Ukko Heittonen", k7412, 23, 1311},
        {"anything after the line is ignored", kUkko + kDist + ",23,1311\r\nrubbish,1,2\r\n", 0, 0, true,
         "Ukko Heittonen", k7412, 23, 1311},
        {"unquoted name", "Ukko Heittonen," + kDist + ",23,1311\r\n", 0, 0, true, "Ukko Heittonen", k7412, 23, 1311},
        {"unquoted name: leading blanks skipped, tabs and line feeds left out",
         "  Ukko\tHeit\ntonen," + kDist + ",24,0\r\n", 0, 0, true, "UkkoHeittonen", k7412, 24, 0},
        {"unquoted name ends at a carriage return", "Ukko\r\n" + kDist + ",33,0\r\n", 0, 0, true, "Ukko", k7412, 33, 0},
        {"quoted name with commas and a line break", "\"Heittonen, Ukko\r\n\"," + kDist + ",20,0\r\n", 0, 0, true,
         "Heittonen, Ukko\r\n", k7412, 20, 0},
        {"empty name", "\"\"," + kDist + ",37,0\r\n", 0, 0, true, "", k7412, 37, 0},
        {"a number field that is not a number", "\"X\",abc,-38,5\r\n", 0, 0, true, "X", 0, -38, 5},
        {"negative value A, taken by floor", kUkko + "12.5,-39,0\r\n", 0, 0, true, "Ukko Heittonen", 12.5f, -39, 0},
        {"value A truncated toward zero does not fit", kUkko + "12.5,-38,0\r\n", 0, 0, false, "Ukko Heittonen", 12.5f,
         -38, 0},
        {"byte 26 ends the file inside the line", kUkko + kDist + ",23\x1a,1311\r\n", 62, kPlaceCheckBField},
        {"byte 26 ends the quoted name", "\"Ukko\x1a Heittonen\"," + kDist + ",23,1311\r\n", 62, kPlaceDistanceField},
        {"byte 26 after the line", kUkko + kDist + ",23,1311\r\n\x1a", 0, 0, true, "Ukko Heittonen", k7412, 23, 1311},
        // The distance field ends after 255 characters; the rest of its digits begin the next field.
        {"a number field longer than 255 characters", "\"X\"," + std::string(255, '0') + "-38,999,777\r\n", 0, 0, true,
         "X", 0, -38, 999},
        {"a blank ends a number field, the rest is the next field", kUkko + "74.12 0002,23,1311\r\n", 0, 0, false,
         "Ukko Heittonen", k7412, 2, 23},
        {"text after the closing quote is left for the next field", kUkko.substr(0, 16) + "xyz," + kDist + ",23\r\n", 0,
         0, false, "Ukko Heittonen", 0, k7412, 23},
        {"blanks, tabs and line feeds around the separators",
         "\"Ukko Heittonen\" \t\n, " + kDist + " ,\n2\t3\t,  1311 \r\n", 0, 0, true, "Ukko Heittonen", k7412, 23, 1311},
        {"exponent with D, plus sign, a point without a leading digit", "\"X\",7.412D+1,+36,.5e1\r\n", 0, 0, true, "X",
         k7412, 36, 5},
        {"an exponent letter without digits is no exponent", "\"X\",74.12e,36x,1E-\r\n", 0, 0, true, "X", k7412, 36, 1},
        {"a lone sign or point reads 0", "\"X\",-,.,+\r\n", 0, 0, true, "X", 0, 0, 0},
    };
}

TEST(LoadRecord, FieldRulesAndIntegrityTest) {
    for (const LoadCase& c : loadCases()) {
        SCOPED_TRACE(c.what);
        const LoadOutcome out = loadBytes(c.bytes);
        if (c.errorNumber != 0) {
            EXPECT_FALSE(out.passed.has_value());
            EXPECT_EQ(out.error.errorNumber, c.errorNumber);
            EXPECT_EQ(out.error.place, c.place);
            continue;
        }
        ASSERT_TRUE(out.passed.has_value()) << "stopped with error " << out.error.errorNumber;
        EXPECT_EQ(*out.passed, c.passes);
        EXPECT_EQ(out.state.recordHolder, c.holder);
        EXPECT_EQ(out.state.recordDistance, c.distance);
        EXPECT_EQ(out.state.recordCheckA, c.checkA);
        EXPECT_EQ(out.state.recordCheckB, c.checkB);
    }
}

// Each number field reads as the single-precision number nearest to the decimal number it writes, however
// long its digits or its exponent: the expectations are worked out exactly, by hand, not by a conversion.
TEST(RecordNumber, TheNearestSingleOfAnyText) {
    const float inf = std::numeric_limits<float>::infinity();
    // 2^-150 exactly, halfway between 0 and the smallest float.
    const std::string halfSmallest =
        "7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743319094181060791015625";
    const std::string oneAndHalfStep = "1.000000059604644775390625";  // 1 + 2^-24, halfway between 1 and the next
    struct Case {
        std::string text;
        float value;
    };
    const Case cases[] = {
        {"85.23", 0x1.54eb86p+6f},
        {"0.1", 0x1.99999ap-4f},
        {"-2.5", -2.5f},
        {"1e9223372036854775807", inf},  // an exponent beyond every whole-number type
        {"-1e9223372036854775808", -inf},
        {"1e99999999999999999999999999999999999999", inf},
        {"1e-99999999999999999999", 0},
        {"0." + std::string(50, '0') + "1e3", 0},  // 1e-48
        {"0.5e99999999999999999999", inf},
        {"1e00000000000000000000000000000000000001", 10},  // leading zeros of an exponent count for nothing
        {std::string(240, '0') + "1.5", 1.5f},
        {"1" + std::string(60, '0') + "e-60", 1},
        {".000001e6", 1},
        {"123456789012345678901234567890e-20", 0x1.26580cp+30f},
        // At the top: the largest float, and the point halfway to the next power of two, from which on the
        // value is infinite (a tie rounds to the even neighbour, here infinity).
        {"3.4028234663852886e38", 0x1.fffffep+127f},
        {"3.4028235677973366e38", 0x1.fffffep+127f},
        {"340282356779733661637539395458142568447", 0x1.fffffep+127f},
        {"340282356779733661637539395458142568448", inf},
        {"1e39", inf},
        // At the bottom: the smallest floats, and exactly half the smallest, which rounds to the even 0.
        {"1e-45", 0x1p-149f},
        {"7.1e-46", 0x1p-149f},
        {halfSmallest + "e-46", 0},
        {halfSmallest + "1e-46", 0x1p-149f},
        {"1e-46", 0},
        {"1.17549435e-38", 0x1p-126f},
        // Ties between two floats go to the even one; a hair above a tie goes up, also where the nearest
        // double is the tie itself (so that going by way of a double would round down).
        {oneAndHalfStep, 1},
        {"1.000000059604644776390625", 0x1.000002p+0f},
        {"16777217", 16777216},
        {"16777217.000000000001", 16777218},
        // The hair above comes after 200 more zeros, far beyond the digits a float could tell apart.
        {oneAndHalfStep + std::string(200, '0') + "1", 0x1.000002p+0f},
        {oneAndHalfStep + std::string(200, '0'), 1},
        // Numbers of a million digits, of which only the exponent's balance matters.
        {"1" + std::string(1000000, '0') + "e-1000000", 1},
        {"0." + std::string(1000000, '0') + "1e1000001", 1},
        {"7" + std::string(1000000, '9') + "D-1000001", 0.8f},
        // What is no number.
        {"", 0},
        {"-", 0},
        {".", 0},
        {"e5", 0},
        {"abc", 0},
        {"12abc", 12},
        {"1.5e", 1.5f},
        {"1.5e+", 1.5f},
        {"2d2", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        EXPECT_EQ(recordNumberValue(c.text), c.value);
    }
    EXPECT_TRUE(std::signbit(recordNumberValue("-0")));
    EXPECT_TRUE(std::signbit(recordNumberValue("-1e-99999999999")));
}

TEST(LoadRecord, AValueThatIsNoFiniteNumberFailsTheTest) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::string bytes;
        float distance, checkA, checkB;
    };
    const Case cases[] = {
        {"\"x\",1e9223372036854775807,0,0\r\n", inf, 0, 0},
        {"\"Me\",1e39,1e39,0\r\n", inf, inf, 0},  // value A of an infinite distance is infinite too
        {"\"Me\",-1e39,-1e39,-1e39\r\n", -inf, -inf, -inf},
        {"\"X\",50,1e39,884\r\n", 50, inf, 884},  // value B fits, but value A is no number
        {"\"X\",50,12,1e39\r\n", 50, 12, inf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const LoadOutcome out = loadBytes(c.bytes);
        ASSERT_TRUE(out.passed.has_value());
        EXPECT_FALSE(*out.passed);
        EXPECT_EQ(out.state.recordDistance, c.distance);
        EXPECT_EQ(out.state.recordCheckA, c.checkA);
        EXPECT_EQ(out.state.recordCheckB, c.checkB);
    }
    // The same values written out finite pass: the test above fails on the infinity alone.
    EXPECT_EQ(loadBytes("\"X\",50,12,0\r\n").passed, std::optional<bool>(true));
    EXPECT_EQ(loadBytes("\"X\",50,0,884\r\n").passed, std::optional<bool>(true));
}

// Loads the record file at `dir`, returning the error it stopped with (0, 0 when it read).
FatalError loadError(const fs::path& dir) {
    FakeHost host;
    Game g(host, host);
    g.directory = dir;
    try {
        loadRecord(g);
    } catch (const FatalError& e) {
        return e;
    }
    return {0, 0};
}

TEST(LoadRecord, StopsOnAMissingFileOrOneThatIsNoPlainFile) {
    const FatalError missing = loadError(freshDirectory());
    EXPECT_EQ(missing.errorNumber, 53);
    EXPECT_EQ(missing.place, kPlaceOpenForReading);

    // A directory, a pipe that nothing writes into (which would hold a reading game up for ever), a device
    // without end and an empty one: each stops the run at once, before anything is read.
    const std::vector<std::function<void(const fs::path&)>> oddFiles = {
        [](const fs::path& f) { fs::create_directory(f); },
        [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); },
        [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
        [](const fs::path& f) { fs::create_symlink("/dev/null", f); },
    };
    for (size_t i = 0; i < oddFiles.size(); ++i) {
        SCOPED_TRACE(i);
        const fs::path odd = freshDirectory();
        oddFiles[i](odd / "vm.enk");
        const FatalError e = loadError(odd);
        EXPECT_EQ(e.errorNumber, 75);
        EXPECT_EQ(e.place, kPlaceNotAPlainFile);
    }

    // A link to a plain file is read through.
    const fs::path linked = freshDirectory();
    fs::copy_file(deliveredRecordFile(), linked / "real.enk");
    fs::create_symlink("real.enk", linked / "vm.enk");
    FakeHost host;
    Game g(host, host);
    g.directory = linked;
    EXPECT_TRUE(loadRecord(g));
    EXPECT_EQ(g.state.recordHolder, "Ukko Heittonen");
}

TEST(LoadRecord, ReadsNoFurtherThanTheLimit) {
    // The limit cuts value B's field: it reads as a field cut by the end of the file.
    const std::string name(kRecordReadLimit - 14, 'a');
    const std::string line = "\"" + name + "\",12.5,0,2219999\r\n";
    ASSERT_EQ(line.substr(kRecordReadLimit - 4, 4), "2219");
    LoadOutcome out = loadBytes(line);
    ASSERT_TRUE(out.passed.has_value()) << "stopped with error " << out.error.errorNumber;
    EXPECT_EQ(out.state.recordHolder, name);
    EXPECT_EQ(out.state.recordCheckB, 2219);

    // The limit falls right after value A's comma: value B lies beyond it, and the file ends too early.
    const std::string shorter = "\"" + std::string(kRecordReadLimit - 10, 'a') + "\",12.5,0,";
    ASSERT_EQ(shorter.size(), kRecordReadLimit);
    out = loadBytes(shorter + "221\r\n");
    EXPECT_EQ(out.error.errorNumber, 62);
    EXPECT_EQ(out.error.place, kPlaceCheckBField);

    // A file of 64 MiB of zero bytes (sparse: it costs no disk) is read no further than the limit: the
    // unquoted name runs up to it, and the distance's field is beyond it.
    const fs::path dir = freshDirectory();
    writeFileText(dir / "vm.enk", "");
    fs::resize_file(dir / "vm.enk", 64u << 20);
    FakeHost host;
    Game g(host, host);
    g.directory = dir;
    try {
        loadRecord(g);
        ADD_FAILURE() << "the file ends before the distance";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.errorNumber, 62);
        EXPECT_EQ(e.place, kPlaceDistanceField);
    }
    EXPECT_EQ(g.state.recordHolder, std::string(kRecordReadLimit, '\0'));
}

TEST(RecordFileBytes, WhatTheStartUpReadsAsItStands) {
    // The bytes a replay keeps of the record file at the start: what loadRecord reads, before the cut at
    // byte 26, and nothing of a file that loadRecord refuses, however it is refused.
    const std::string withEnd = "\"X\",1,-37,17\r\n\x1a after the end";
    const std::string beyond = "\"" + std::string(kRecordReadLimit, 'a') + "\",1,0,0\r\n";
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::optional<std::string> bytes;
    } cases[] = {
        {"a plain file, byte 26 and all", [&](const fs::path& f) { writeFileText(f, withEnd); }, withEnd},
        {"a longer one, up to the limit", [&](const fs::path& f) { writeFileText(f, beyond); },
         beyond.substr(0, kRecordReadLimit)},
        {"an empty one", [](const fs::path& f) { writeFileText(f, ""); }, std::string()},
        {"a link to a plain file",
         [&](const fs::path& f) {
             writeFileText(f.parent_path() / "real.enk", withEnd);
             fs::create_symlink("real.enk", f);
         },
         withEnd},
        {"none", [](const fs::path&) {}, std::nullopt},
        {"a directory", [](const fs::path& f) { fs::create_directory(f); }, std::nullopt},
        {"a pipe nothing writes into", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); },
         std::nullopt},
        {"a device without end", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, std::nullopt},
        {"a link that leads nowhere", [](const fs::path& f) { fs::create_symlink("gone.enk", f); }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = freshDirectory();
        c.make(dir / "vm.enk");
        EXPECT_EQ(recordFileBytes(dir / "vm.enk"), c.bytes);
    }
}

TEST(LoadRecord, ReadsFromTheGamesDirectoryNotTheProcesss) {
    const fs::path here = freshDirectory(), there = freshDirectory();
    writeFileText(here / "vm.enk", "\"here\",1,1,1\r\n");
    writeFileText(there / "vm.enk", "\"there\",1,1,1\r\n");
    // The process's directory is put back however the load ends, so no later test runs inside `here`.
    struct InDirectory {
        fs::path before = fs::current_path();
        explicit InDirectory(const fs::path& dir) { fs::current_path(dir); }
        ~InDirectory() {
            std::error_code ignored;
            fs::current_path(before, ignored);
        }
    } inHere(here);
    FakeHost host;
    Game g(host, host);
    g.directory = there;
    loadRecord(g);  // the values do not fit the names: only where the file was read from matters here
    EXPECT_EQ(g.state.recordHolder, "there");
}

TEST(RecordValues, TheFormatsThreeConstants) {
    // 74.12 as a float is 74.1200027...; A = floor(37.12...) - 14, B = floor(1999 * 74.12... / 113).
    EXPECT_EQ(recordValueA("Ukko Heittonen", 74.12f), 23);
    EXPECT_EQ(recordValueB(74.12f), 1311);
    EXPECT_EQ(recordValueA("", 0), -37);
    EXPECT_EQ(recordValueA("X", 36.5f), -2);  // floor(-0.5) is -1
    EXPECT_EQ(recordValueB(0.01f), 0);
}

}  // namespace
