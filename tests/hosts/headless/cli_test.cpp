// The vartemaani-headless program itself: its options, its files and its exit statuses.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "hosts/headless/script.h"
#include "support/headless_fixture.h"
#include "support/json_read.h"

namespace {

std::string headlessProgram() {
    const char* env = std::getenv("VM_HEADLESS");
    return env && *env ? env : VM_BINARY_DIR "/bin/vartemaani-headless";
}

struct ProgramRun {
    int status = -1;
    std::string out, err;
};

// Runs the program with `arguments` (shell words) in directory `cwd`.
ProgramRun runProgram(const std::filesystem::path& cwd, const std::string& arguments) {
    const std::filesystem::path outs = freshDirectory();
    // A run that would never end is stopped after a while and shows as status 137.
    const std::string command = "cd '" + cwd.string() + "' && timeout -s KILL 60 '" + headlessProgram() + "' " +
                                arguments + " >'" + (outs / "out").string() + "' 2>'" + (outs / "err").string() + "'";
    const int raw = std::system(command.c_str());
    ProgramRun r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = readFileText(outs / "out");
    r.err = readFileText(outs / "err");
    return r;
}

const char* const kQuitScript = "key SPACE   # past the warning screen\nkey DOWN x4\nkey SPACE   # Lopetus\n";

}  // namespace

TEST(HeadlessProgram, BadOptionsGiveTheUsageAndStatusTwo) {
    const std::filesystem::path dir = freshDirectory();
    writeFileText(dir / "ok.script", "key SPACE\n");
    writeFileText(dir / "bad-random.txt", "0.5\n1.5\n");
    const char* const cases[] = {
        "",                                   // no script
        "--frobnicate ok.script",             // unknown option
        "--seed abc ok.script",
        "--seed -3 ok.script",
        "--clock-start 86400 ok.script",      // a time of day is below 86400
        "--call-cost -1 ok.script",
        "--max-seconds ok.script",            // the value is missing: the script is taken as it
        "--random bad-random.txt ok.script",  // a random value is in [0, 1)
        "--random missing.txt ok.script",
        "missing.script",
        "ok.script other.script",
        // Each of these would run without end, or run something else than was asked.
        "--call-cost 0 ok.script",            // the virtual clock would never move
        "--call-cost 1e-9 ok.script",         // nor hardly
        "--max-seconds inf ok.script",        // the time limit would never come
        "--call-cost=nan ok.script",
        "--dir= ok.script",                   // an empty folder would quietly be the current one
        "--dir '' ok.script",
        "--dir ok.script ok.script",          // no folder
        "--dir missing ok.script",
        "--trace= ok.script",                 // every option needs its value
        "--random /dev/zero ok.script",       // no line ends: read no further than a line can be long
        "--random . ok.script",
        "/dev/zero",
        ".",                                  // a folder as the script
        "long-line.script",                   // a line longer than any script line
    };
    writeFileText(dir / "long-line.script", "key SPACE\n" + std::string(kScriptLineMax + 1, 'x') + "\n");
    for (const char* args : cases) {
        const ProgramRun r = runProgram(dir, args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("usage: vartemaani-headless"), std::string::npos) << args << "\n" << r.err;
    }
    EXPECT_NE(runProgram(dir, ".").err.find("cannot read the script .: Is a directory"), std::string::npos);
    EXPECT_NE(runProgram(dir, "long-line.script").err.find("line 2 is longer than 4096 bytes"), std::string::npos);
    // A script without end on standard input is read no further than a script can be large.
    const std::string endless = "yes 'key SPACE' | timeout -s KILL 60 '" + headlessProgram() + "' - 2>/dev/null";
    const int raw = std::system(endless.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2) << raw;
}

TEST(HeadlessProgram, ScriptTextInAMessageIsShownCutShortWithItsControlCharactersVisible) {
    const std::filesystem::path dir = recordDirectory();
    // An escape sequence that would clear the terminal, a bell, and a key name of 4000 characters.
    writeFileText(dir / "hostile.script", "key SPACE\n\x1b[2J\x07x\nkey " + std::string(4000, 'A') + "\n");
    const ProgramRun r = runProgram(dir, "hostile.script");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("hostile.script: line 2: unknown command '\\x1b[2J\\x07x'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("hostile.script: line 3: unknown key name '" + std::string(40, 'A') + "...'"),
              std::string::npos) << r.err;
    EXPECT_EQ(r.err.find_first_of("\x1b\x07"), std::string::npos);
    EXPECT_LT(r.err.size(), 2000u);

    // A script of many bad lines is reported by its first twenty.
    std::string many;
    for (int i = 0; i < 1000; ++i) many += "frobnicate\n";
    writeFileText(dir / "many.script", many);
    const ProgramRun m = runProgram(dir, "many.script");
    EXPECT_EQ(m.status, 2);
    EXPECT_NE(m.err.find("many.script: line 20: unknown command 'frobnicate'\n"), std::string::npos) << m.err;
    EXPECT_EQ(m.err.find("line 21:"), std::string::npos) << m.err;
    EXPECT_NE(m.err.find("many.script: and 980 more lines like these\n"), std::string::npos) << m.err;
}

TEST(HeadlessProgram, TheSmallestCallCostStillEndsAtTheTimeLimit) {
    const std::filesystem::path dir = recordDirectory();
    writeFileText(dir / "wait.script", "key SPACE\nidle 1000000000\n");
    const ProgramRun r = runProgram(dir, "--call-cost 0.01 --max-seconds 5 --trace trace.jsonl wait.script");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(readFileText(dir / "trace.jsonl").find("{\"event\":\"end\",\"reason\":\"time\"}"), std::string::npos);
}

TEST(HeadlessProgram, ABadScriptLineIsReportedWithItsNumberBeforeTheGameStarts) {
    const std::filesystem::path dir = recordDirectory();
    writeFileText(dir / "bad.script", "key SPACE\n# fine\nkey SPCAE\nwait 3\n");
    const ProgramRun r = runProgram(dir, "--trace trace.jsonl bad.script");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("bad.script: line 3: unknown key name 'SPCAE'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("bad.script: line 4: unknown command 'wait'"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "trace.jsonl"));
}

TEST(HeadlessProgram, AWholeRunWritesItsTraceStateAndEndFiles) {
    const std::filesystem::path dir = recordDirectory();
    writeFileText(dir / "quit.script", kQuitScript);
    const ProgramRun r = runProgram(dir, "--seed 12 --clock-start=3600 --trace trace.jsonl --state state.json "
                                  "--snap-end end.png --text-end end.txt quit.script");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    const std::string trace = readFileText(dir / "trace.jsonl");
    EXPECT_EQ(trace.rfind("{\"event\":\"step\",\"name\":\"startUp\"}\n", 0), 0u) << trace;
    const std::string endLine = "{\"event\":\"end\",\"reason\":\"quit\"}\n";
    ASSERT_GE(trace.size(), endLine.size());
    EXPECT_EQ(trace.substr(trace.size() - endLine.size()), endLine);

    const JsonValue state = parseJson(readFileText(dir / "state.json"));
    EXPECT_EQ(state["cursor"].number, 5);
    EXPECT_EQ(state["recordHolder"].text, "Ukko Heittonen");
    EXPECT_EQ(state["slots"][3]["name"].text, "Jussi Orko");

    PngImage img;
    ASSERT_TRUE(readPng(dir / "end.png", img));
    EXPECT_EQ(img.width, 640);  // back in the start-up text mode
    EXPECT_EQ(img.height, 400);
    // Lopetus leaves the start-up text screen cleared: 25 empty rows of 80 cells, a blank line, no colours.
    std::string cleared;
    for (int row = 1; row <= 25; ++row) cleared += std::string(80, ' ') + "\n";
    cleared += "\n";
    for (int row = 1; row <= 25; ++row) cleared += std::string(80, '.') + "\n";
    EXPECT_EQ(readFileText(dir / "end.txt"), cleared);
}

TEST(HeadlessProgram, TheScriptsFilesAreFoundBesideItAndTheRecordInDir) {
    const std::filesystem::path scripts = freshDirectory();
    const std::filesystem::path game = recordDirectory();
    const std::filesystem::path elsewhere = freshDirectory();
    writeFileText(scripts / "menu.script", "key SPACE\nkey DOWN\nsnap menu.png\ntext menu.txt\nkey UP\n");
    const ProgramRun r = runProgram(elsewhere, "--dir '" + game.string() + "' '" + (scripts / "menu.script").string() + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    PngImage img;
    ASSERT_TRUE(readPng(scripts / "menu.png", img));
    EXPECT_EQ(img.width, 640);  // the menus' 640 x 200 mode
    EXPECT_EQ(img.height, 200);
    EXPECT_NE(readFileText(scripts / "menu.txt").find("PÄÄVALIKKO"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

TEST(HeadlessProgram, TheScriptCanComeFromStandardInput) {
    const std::filesystem::path dir = recordDirectory();
    writeFileText(dir / "typed.script", "key SPACE\nkey DOWN\n");
    const ProgramRun r = runProgram(dir, "--state state.json - < typed.script");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(parseJson(readFileText(dir / "state.json"))["cursor"].number, 2);
}

TEST(HeadlessProgram, TheTimeLimitEndsTheRunWithStatusZero) {
    const std::filesystem::path dir = recordDirectory();
    writeFileText(dir / "wait.script", "key SPACE\nidle 100000\n");
    const ProgramRun r = runProgram(dir, "--max-seconds 2 --call-cost 10 --trace trace.jsonl wait.script");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string trace = readFileText(dir / "trace.jsonl");
    EXPECT_NE(trace.find("{\"event\":\"end\",\"reason\":\"time\"}"), std::string::npos) << trace;
}

TEST(HeadlessProgram, AMissingRecordFileStopsTheGameWithItsErrorLineAndStatus) {
    const std::filesystem::path dir = freshDirectory();  // no vm.enk
    writeFileText(dir / "s.script", "key SPACE\n");
    const ProgramRun r = runProgram(dir, "--trace trace.jsonl s.script");
    EXPECT_EQ(r.status, 53);
    EXPECT_EQ(r.err.rfind("Error 53 at pgm-ctr: ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.back(), '\n');
    const std::string trace = readFileText(dir / "trace.jsonl");
    EXPECT_NE(trace.find("{\"event\":\"end\",\"reason\":\"error\",\"code\":53}"), std::string::npos) << trace;
}
