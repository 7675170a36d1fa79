// Loading, testing and saving the record file, and the file delivered with the game.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/fatal_error.h"
#include "record/record.h"
#include "support/fake_host.h"
#include "support/headless_fixture.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> directoryEntries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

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
        {"unquoted name ends at a carriage return", "Ukko\r\n" + kDist + ",33,0\r\n", 0, 0, true, "Ukko", k7412,
         33, 0},
        {"quoted name with commas and a line break", "\"Heittonen, Ukko\r\n\"," + kDist + ",20,0\r\n", 0, 0, true,
         "Heittonen, Ukko\r\n", k7412, 20, 0},
        {"empty name", "\"\"," + kDist + ",37,0\r\n", 0, 0, true, "", k7412, 37, 0},
        {"a number field that is not a number", "\"X\",abc,-38,5\r\n", 0, 0, true, "X", 0, -38, 5},
        {"negative value A, taken by floor", kUkko + "12.5,-39,0\r\n", 0, 0, true, "Ukko Heittonen", 12.5f, -39,
         0},
        {"value A truncated toward zero does not fit", kUkko + "12.5,-38,0\r\n", 0, 0, false, "Ukko Heittonen",
         12.5f, -38, 0},
        {"byte 26 ends the file inside the line", kUkko + kDist + ",23\x1a,1311\r\n", 62, kPlaceCheckBField},
        {"byte 26 ends the quoted name", "\"Ukko\x1a Heittonen\"," + kDist + ",23,1311\r\n", 62,
         kPlaceDistanceField},
        {"byte 26 after the line", kUkko + kDist + ",23,1311\r\n\x1a", 0, 0, true, "Ukko Heittonen", k7412, 23,
         1311},
        // The distance field ends after 255 characters; the rest of its digits begin the next field.
        {"a number field longer than 255 characters", "\"X\"," + std::string(255, '0') + "-38,999,777\r\n", 0, 0,
         true, "X", 0, -38, 999},
        {"a blank ends a number field, the rest is the next field", kUkko + "74.12 0002,23,1311\r\n", 0, 0, false,
         "Ukko Heittonen", k7412, 2, 23},
        {"text after the closing quote is left for the next field", kUkko.substr(0, 16) + "xyz," + kDist + ",23\r\n",
         0, 0, false, "Ukko Heittonen", 0, k7412, 23},
        {"blanks, tabs and line feeds around the separators",
         "\"Ukko Heittonen\" \t\n, " + kDist + " ,\n2\t3\t,  1311 \r\n", 0, 0, true, "Ukko Heittonen", k7412, 23,
         1311},
        {"exponent with D, plus sign, a point without a leading digit", "\"X\",7.412D+1,+36,.5e1\r\n", 0, 0, true,
         "X", k7412, 36, 5},
        {"an exponent letter without digits is no exponent", "\"X\",74.12e,36x,1E-\r\n", 0, 0, true, "X", k7412,
         36, 1},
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

TEST(LoadRecord, NumbersBeyondASingleBecomeInfiniteOrZero) {
    const LoadOutcome out = loadBytes("\"X\",1E400,-1e400,1e-400\r\n");
    ASSERT_TRUE(out.passed.has_value());
    EXPECT_EQ(out.state.recordDistance, std::numeric_limits<float>::infinity());
    EXPECT_EQ(out.state.recordCheckA, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(out.state.recordCheckB, 0.0f);
}

TEST(LoadRecord, StopsOnAMissingFileOrADirectoryInItsPlace) {
    FakeHost host;
    Game g(host, host);
    g.directory = freshDirectory();
    try {
        loadRecord(g);
        FAIL() << "a missing file must stop the run";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.errorNumber, 53);
        EXPECT_EQ(e.place, kPlaceOpenForReading);
    }

    fs::create_directory(g.directory / "vm.enk");
    try {
        loadRecord(g);
        FAIL() << "a directory is no record file";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.errorNumber, 75);
        EXPECT_EQ(e.place, kPlaceReadBytes);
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

// ---------------------------------------------------------------------------------------------

struct SaveFixture : ::testing::Test {
    FakeHost host;
    Game g{host, host};
    void SetUp() override { g.directory = freshDirectory(); }
    void setRecord(const std::string& holder, float distance) {
        g.state.recordHolder = holder;
        g.state.recordDistance = distance;
    }
    std::string fileBytes() const { return readFileText(g.directory / "vm.enk"); }
};

TEST_F(SaveFixture, WritesExactlyTheLine) {
    setRecord("Ukko Heittonen", 85.23f);
    g.state.recordCheckA = 999;  // recomputed by the save
    saveRecord(g);
    EXPECT_EQ(fileBytes(), "\"Ukko Heittonen\",85.2300033569336,34,1507\r\n");
    EXPECT_EQ(g.state.recordCheckA, 34);
    EXPECT_EQ(g.state.recordCheckB, 1507);
    ASSERT_EQ(host.recordsSaved.size(), 1u);
    EXPECT_EQ(host.recordsSaved[0].first, "Ukko Heittonen");
    EXPECT_EQ(host.recordsSaved[0].second, 85.23f);

    setRecord("X", 12.5f);  // a negative value A keeps its "-"
    saveRecord(g);
    EXPECT_EQ(fileBytes(), "\"X\",12.5,-26,221\r\n");
    setRecord("", 0.01f);  // below 1 the 15 digits need the exponent form
    saveRecord(g);
    EXPECT_EQ(fileBytes(), "\"\",9.99999977648258E-3,-37,0\r\n");
    EXPECT_EQ(host.recordsSaved.size(), 3u);
    EXPECT_EQ(directoryEntries(g.directory), std::vector<std::string>{"vm.enk"});
}

TEST_F(SaveFixture, TheDeliveredFileIsWhatTheSaveWritesAndPasses) {
    setRecord("Ukko Heittonen", 74.12f);
    saveRecord(g);
    EXPECT_EQ(fileBytes(), readFileText(deliveredRecordFile()));
    fs::copy_file(deliveredRecordFile(), g.directory / "vm.enk", fs::copy_options::overwrite_existing);
    g.state = GameState{};
    EXPECT_TRUE(loadRecord(g));
    EXPECT_EQ(g.state.recordHolder, "Ukko Heittonen");
    EXPECT_EQ(g.state.recordDistance, 74.12f);
}

TEST_F(SaveFixture, EverySavedRecordLoadsBackAndPasses) {
    const std::vector<float> distances = {0, 0.01f, 0.05f, 12.34f, 37.0f, 36.99f, 85.23f, 99.99f, 150.5f, 1234.56f};
    const std::vector<std::string> names = {"", "Heittonen, Ukko", cp437("Äijö Kärppä"), "a,b,,c", " lead"};
    for (float d : distances) {
        for (const std::string& name : names) {
            SCOPED_TRACE(testing::Message() << "distance " << d << " name '" << toUtf8(name) << "'");
            setRecord(name, d);
            saveRecord(g);
            const GameState saved = g.state;
            g.state = GameState{};
            ASSERT_TRUE(loadRecord(g)) << fileBytes();
            EXPECT_EQ(g.state.recordHolder, name);
            EXPECT_EQ(g.state.recordDistance, d);
            EXPECT_EQ(g.state.recordCheckA, saved.recordCheckA);
            EXPECT_EQ(g.state.recordCheckB, saved.recordCheckB);
            // Both values fit, not just one.
            EXPECT_EQ(g.state.recordCheckA, static_cast<float>(recordValueA(name, d)));
            EXPECT_EQ(g.state.recordCheckB, static_cast<float>(recordValueB(d)));
        }
    }
}

TEST_F(SaveFixture, ADoubleQuoteInTheNameBecomesAnApostrophe) {
    EXPECT_EQ(recordHolderName("Ukko \"Keihäs\" Heittonen"), "Ukko 'Keihäs' Heittonen");
    EXPECT_EQ(recordHolderName("\"\""), "''");
    EXPECT_EQ(recordHolderName("Otto"), "Otto");

    // A quote that reaches the save anyway is replaced there, so the file always reads back.
    setRecord("Ukko \"Keihas\" Heittonen", 80.5f);
    saveRecord(g);
    EXPECT_EQ(fileBytes().substr(0, 25), "\"Ukko 'Keihas' Heittonen\"");
    EXPECT_EQ(g.state.recordHolder, "Ukko 'Keihas' Heittonen");
    ASSERT_EQ(host.recordsSaved.size(), 1u);
    EXPECT_EQ(host.recordsSaved[0].first, "Ukko 'Keihas' Heittonen");
    g.state = GameState{};
    EXPECT_TRUE(loadRecord(g));
    EXPECT_EQ(g.state.recordHolder, "Ukko 'Keihas' Heittonen");
    EXPECT_EQ(g.state.recordDistance, 80.5f);
}

TEST_F(SaveFixture, AnEndOfFileByteInTheNameBecomesABlank) {
    EXPECT_EQ(recordHolderName("Ukko\x1aH"), "Ukko H");
    setRecord("Ukko\x1aH", 80.5f);
    saveRecord(g);
    g.state = GameState{};
    EXPECT_TRUE(loadRecord(g));  // without the blank the file would end inside the name: error 62
    EXPECT_EQ(g.state.recordHolder, "Ukko H");
    EXPECT_EQ(g.state.recordDistance, 80.5f);
}

TEST_F(SaveFixture, AStopBeforeTheRenameLeavesTheOldRecordWhole) {
    setRecord("Otto Kaarto", 70.25f);
    saveRecord(g);
    const std::string old = fileBytes();
    ::chmod((g.directory / "vm.enk").c_str(), 0640);

    setRecord("Rolf Lanzer", 90.75f);
    saveRecordTo(g, SaveReach::TemporaryWritten);
    EXPECT_EQ(fileBytes(), old);
    EXPECT_EQ(host.recordsSaved.size(), 1u) << "a save cut short is not reported as saved";
    const auto entries = directoryEntries(g.directory);
    ASSERT_EQ(entries.size(), 2u);  // the record file and the temporary one with the new line
    for (const auto& name : entries) {
        if (name == "vm.enk") continue;
        EXPECT_EQ(readFileText(g.directory / name), "\"Rolf Lanzer\",90.75,42,1605\r\n");
    }

    // The next start reads the old record, whatever lies beside it.
    Game next(host, host);
    next.directory = g.directory;
    EXPECT_TRUE(loadRecord(next));
    EXPECT_EQ(next.state.recordHolder, "Otto Kaarto");
    EXPECT_EQ(next.state.recordDistance, 70.25f);

    // A whole save afterwards replaces it, keeps the file's permissions and leaves nothing beside it.
    saveRecord(g);
    EXPECT_EQ(fileBytes(), "\"Rolf Lanzer\",90.75,42,1605\r\n");
    EXPECT_EQ(directoryEntries(g.directory), std::vector<std::string>{"vm.enk"});
    struct stat st {};
    ASSERT_EQ(::stat((g.directory / "vm.enk").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(SaveFixture, FailuresStopTheRunWithTheirNumberAndPlace) {
    setRecord("Ukko Heittonen", 80);

    fs::create_directory(g.directory / "vm.enk");  // a directory in the record file's place
    try {
        saveRecord(g);
        FAIL() << "the save must stop the run";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.errorNumber, 75);
        EXPECT_EQ(e.place, kPlaceReplaceRecord);
    }
    EXPECT_EQ(directoryEntries(g.directory), std::vector<std::string>{"vm.enk"}) << "the temporary file is removed";
    EXPECT_TRUE(host.recordsSaved.empty());

    g.directory = g.directory / "gone";  // a directory that does not exist
    try {
        saveRecord(g);
        FAIL() << "the save must stop the run";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.errorNumber, 76);
        EXPECT_EQ(e.place, kPlaceCreateTemporary);
    }
}

TEST_F(SaveFixture, ReadOnlyPlacesArePermissionDenied) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bite for root";
    setRecord("Ukko Heittonen", 80);
    saveRecord(g);
    const std::string old = fileBytes();
    ::chmod(g.directory.c_str(), 0555);
    try {
        saveRecord(g);
        ADD_FAILURE() << "the save must stop the run";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.errorNumber, 70);
        EXPECT_EQ(e.place, kPlaceCreateTemporary);
    }
    ::chmod(g.directory.c_str(), 0755);
    EXPECT_EQ(fileBytes(), old);

    ::chmod((g.directory / "vm.enk").c_str(), 0);  // a record file that may not be read
    try {
        loadRecord(g);
        ADD_FAILURE() << "the load must stop the run";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.errorNumber, 70);
        EXPECT_EQ(e.place, kPlaceOpenForReading);
    }
}

}  // namespace
