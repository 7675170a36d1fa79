// The vartemaani-headless program itself: its options, its files and its exit statuses.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "hosts/headless/runner_command.h"
#include "hosts/headless/script.h"
#include "support/headless_fixture.h"
#include "support/json_read.h"
#include "support/program_run.h"

namespace {

ProgramRun runProgram(const std::filesystem::path& cwd, const std::string& arguments) {
    return runHeadlessProgram(cwd, arguments);
}

const char* const kQuitScript = "key SPACE   # past the warning screen\nkey DOWN x4\nkey SPACE   # Lopetus\n";

}  // namespace

// Each refusal's reason is the command line's (runner_command_test); the program prints it with the usage
// and ends with status 2, for a bad option as for a script it cannot read.
TEST(HeadlessProgram, ARefusedCommandLineGivesItsReasonTheUsageAndStatusTwo) {
    const std::filesystem::path dir = freshDirectory();
    writeFileText(dir / "ok.script", "key SPACE\n");
    const struct {
        const char* args;
        const char* reason;
    } cases[] = {
        {"", "no script given"},
        {"--seed=abc ok.script", "--seed needs a whole number, not 'abc'"},
        {"--dir= ok.script", "--dir needs a value, not an empty text"},
        {"missing.script", "cannot read the script missing.script: No such file or directory"},
        {".", "cannot read the script .: Is a directory"},
    };
    for (const auto& c : cases) {
        const ProgramRun r = runProgram(dir, c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.err.rfind("vartemaani-headless: " + std::string(c.reason) + "\nusage: vartemaani-headless", 0), 0u)
            << c.args << "\n"
            << r.err;
        EXPECT_EQ(r.out, "") << c.args;
    }
    const ProgramRun help = runProgram(dir, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, kRunnerUsage);
    // A script without end on standard input is read no further than a script can be large.
    const ProgramRun endless = runProgram(dir, "- < /dev/zero");
    EXPECT_EQ(endless.status, 2) << endless.err;
    const std::string yes = "yes 'key SPACE' | timeout -s KILL 60 '" + headlessProgram() + "' - 2>/dev/null";
    const int raw = std::system(yes.c_str());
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
              std::string::npos)
        << r.err;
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
    const ProgramRun r = runProgram(dir,
                                    "--seed 12 --clock-start=3600 --trace trace.jsonl --state state.json "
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
    const ProgramRun r =
        runProgram(elsewhere, "--dir '" + game.string() + "' '" + (scripts / "menu.script").string() + "'");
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
