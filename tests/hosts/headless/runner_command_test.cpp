// The runner's command line read in-process: each option in both spellings, what a run and a replay take,
// and every refusal with its reason.
#include <gtest/gtest.h>

#include "hosts/headless/runner_command.h"
#include "hosts/headless/script.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

// A folder of the files the command lines name: "@/" in an argument stands for it.
struct CommandFiles {
    fs::path dir = freshDirectory();
    CommandFiles() {
        writeFileText(dir / "ok.script", "key SPACE\n");
        writeFileText(dir / "random.txt", "0.25\n\n  0.5 \r\n");
        writeFileText(dir / "bad-random.txt", "0.5\n1.5\n");
        writeFileText(dir / "empty.txt", "\n \n");
        writeFileText(dir / "long-line.script", "key SPACE\n" + std::string(kScriptLineMax + 1, 'x') + "\n");
    }
    std::vector<std::string> arguments(const std::vector<std::string>& written) const {
        std::vector<std::string> out;
        for (std::string a : written) {
            for (std::size_t at; (at = a.find("@/")) != std::string::npos;) a.replace(at, 1, dir.string());
            out.push_back(a);
        }
        return out;
    }
    std::string withoutDir(std::string text) const {
        for (std::size_t at; (at = text.find(dir.string())) != std::string::npos;)
            text.replace(at, dir.string().size(), "@");
        return text;
    }
};

// The parts of a command a case looks at, in one text.
std::string described(const RunnerCommand& c, const CommandFiles& files) {
    if (c.help) return "help";
    if (!c.refusal.empty()) return files.withoutDir("refused: " + c.refusal);
    const RunnerOptions& o = c.options;
    std::ostringstream d;
    d << (c.replayFile.empty() ? "script=" + c.scriptFile : "replay=" + c.replayFile);
    if (c.dirGiven) d << " dir=" << o.dir.string();
    if (o.clockStart != 43200) d << " clock-start=" << o.clockStart;
    if (o.callCostMs != 1) d << " call-cost=" << o.callCostMs;
    if (o.realClock) d << " real-clock";
    if (o.seed) d << " seed=" << *o.seed;
    if (o.randomValues) d << " random=" << o.randomValues->size();
    if (o.maxSeconds != 3600) d << " max-seconds=" << o.maxSeconds;
    if (o.language != Language::Finnish) d << " language=" << languageCode(o.language);
    for (const auto& [name, file] : {std::pair{"snap-end", o.snapEnd},
                                     {"text-end", o.textEnd},
                                     {"trace", o.trace},
                                     {"state", o.state},
                                     {"record", o.record},
                                     {"frames", o.frames}})
        if (!file.empty()) d << " " << name << "=" << file.string();
    for (const ShotAt& s : o.shots) d << " shot=" << s.call << ":" << s.file.string();
    return files.withoutDir(d.str());
}

TEST(RunnerCommand, EveryOptionInBothSpellings) {
    const CommandFiles files;
    const struct {
        std::vector<std::string> arguments;
        std::string result;
    } cases[] = {
        {{"s.script"}, "script=s.script"},
        {{"-"}, "script=-"},
        {{"--dir", "@/", "s"}, "script=s dir=@/"},
        {{"--dir=@/", "s"}, "script=s dir=@/"},
        {{"--clock-start", "3600", "--call-cost=0.5", "s"}, "script=s clock-start=3600 call-cost=0.5"},
        {{"--clock-start=0", "--call-cost", "0.01", "s"}, "script=s clock-start=0 call-cost=0.01"},
        {{"--real-clock", "--seed", "12", "s"}, "script=s real-clock seed=12"},
        {{"--seed=18446744073709551615", "s"}, "script=s seed=18446744073709551615"},
        {{"--random", "@/random.txt", "s"}, "script=s random=2"},
        {{"--random=@/random.txt", "s"}, "script=s random=2"},
        {{"--max-seconds", "0", "s"}, "script=s max-seconds=0"},
        {{"--max-seconds=2.5", "s"}, "script=s max-seconds=2.5"},
        {{"--language", "en", "s"}, "script=s language=en"},
        {{"--language=EN", "s"}, "script=s language=en"},
        {{"--language=fi", "s"}, "script=s"},
        {{"--snap-end", "e.png", "--text-end=e.txt", "--trace", "t", "--state=st", "--record", "r", "--frames=f", "s"},
         "script=s snap-end=e.png text-end=e.txt trace=t state=st record=r frames=f"},
        {{"--shot-at", "5:a.png", "--shot-at=7:b.png", "s"}, "script=s shot=5:a.png shot=7:b.png"},
        {{"--replay", "g.vmr", "--trace", "t"}, "replay=g.vmr trace=t"},
        {{"--replay=g.vmr", "--dir=@/", "--shot-at=1:x.png", "--frames", "f"},
         "replay=g.vmr dir=@/ frames=f shot=1:x.png"},
        {{"--help"}, "help"},
        {{"s", "-h", "--bogus"}, "help"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> arguments = files.arguments(c.arguments);
        std::string shown;
        for (const auto& a : c.arguments) shown += "'" + a + "' ";
        EXPECT_EQ(described(parseRunnerCommand(arguments), files), c.result) << shown;
    }
}

TEST(RunnerCommand, WhatCannotRunToAnEndOrWouldRunOtherwiseIsRefusedWithItsReason) {
    const CommandFiles files;
    const struct {
        std::vector<std::string> arguments;
        std::string refusal;
    } cases[] = {
        {{}, "no script given"},
        {{"--frobnicate", "s"}, "unknown option --frobnicate"},
        {{"a.script", "b.script"}, "only one script, please: b.script"},
        {{"--seed", "abc", "s"}, "--seed needs a whole number, not 'abc'"},
        {{"--language", "sv", "s"}, "--language needs fi or en, not 'sv'"},
        {{"--replay", "g.vmr", "--language", "en"}, "--language is for a scripted run; a replay brings its own"},
        {{"--seed", "-3", "s"}, "--seed needs a whole number, not '-3'"},
        {{"--seed=18446744073709551616", "s"}, "--seed needs a whole number, not '18446744073709551616'"},
        {{"--clock-start", "86400", "s"}, "--clock-start must be in [0, 86400)"},
        {{"--clock-start=-1", "s"}, "--clock-start must be in [0, 86400)"},
        {{"--call-cost", "-1", "s"}, "--call-cost must be at least 0.01: the virtual clock would hardly move"},
        {{"--call-cost", "0", "s"}, "--call-cost must be at least 0.01: the virtual clock would hardly move"},
        {{"--call-cost", "1e-9", "s"}, "--call-cost must be at least 0.01: the virtual clock would hardly move"},
        {{"--call-cost=nan", "s"}, "--call-cost needs a number, not 'nan'"},
        {{"--max-seconds", "inf", "s"}, "--max-seconds needs a number, not 'inf'"},
        {{"--max-seconds", "1e999", "s"}, "--max-seconds needs a number, not '1e999'"},
        {{"--max-seconds", "-1", "s"}, "--max-seconds must not be negative"},
        {{"--max-seconds", "s"}, "--max-seconds needs a number, not 's'"},  // the script is taken as the value
        {{"--max-seconds"}, "--max-seconds needs a value"},
        {{"--real-clock=yes", "s"}, "--real-clock takes no value"},
        {{"--dir=", "s"}, "--dir needs a value, not an empty text"},  // it would quietly be the current folder
        {{"--dir", "", "s"}, "--dir needs a value, not an empty text"},
        {{"--dir", "@/ok.script", "s"}, "--dir needs a folder, not '@/ok.script'"},
        {{"--dir", "@/missing", "s"}, "--dir needs a folder, not '@/missing'"},
        {{"--trace=", "s"}, "--trace needs a value, not an empty text"},
        {{"--random", "@/bad-random.txt", "s"}, "@/bad-random.txt: line 2: '1.5' is not a random value in [0, 1)"},
        {{"--random", "@/empty.txt", "s"}, "@/empty.txt holds no random values"},
        {{"--random", "@/missing.txt", "s"},
         "cannot read the random values in @/missing.txt: No such file or directory"},
        {{"--random", "/dev/zero", "s"},
         "cannot read the random values in /dev/zero: line 1 is longer than 4096 bytes"},
        {{"--random", "@/", "s"}, "cannot read the random values in @/: Is a directory"},
        {{"--shot-at", "x.png", "s"}, "--shot-at needs CALL:FILE.png, not 'x.png'"},
        {{"--record", "r", "--random", "@/random.txt", "s"}, "--record cannot keep the values of --random"},
        {{"--replay", "g.vmr", "s"}, "a replay is played without a script: s"},
        {{"--replay", "g.vmr", "--seed", "1"}, "--seed is for a scripted run; a replay brings its own"},
        {{"--replay", "g.vmr", "--record", "r"}, "--record is for a scripted run; a replay brings its own"},
        {{"--replay="}, "--replay needs a value, not an empty text"},
        {{"--bogus", "--help"}, "unknown option --bogus"},  // refused before help is reached
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.arguments) shown += "'" + a + "' ";
        EXPECT_EQ(described(parseRunnerCommand(files.arguments(c.arguments)), files), "refused: " + c.refusal) << shown;
    }
}

TEST(RunnerCommand, AScriptIsReadWithItsFolderOrRefusedWithItsReason) {
    const CommandFiles files;
    RunnerCommand good = parseRunnerCommand({(files.dir / "ok.script").string()});
    EXPECT_EQ(readCommandScript(good), "");
    EXPECT_EQ(good.options.script, "key SPACE\n");
    EXPECT_EQ(good.options.scriptDir, files.dir);

    const struct {
        std::string script;
        std::string problem;
    } cases[] = {
        {"@/missing.script", "cannot read the script @/missing.script: No such file or directory"},
        {"@/", "cannot read the script @/: Is a directory"},
        {"/dev/zero", "cannot read the script /dev/zero: line 1 is longer than 4096 bytes"},
        {"@/long-line.script", "cannot read the script @/long-line.script: line 2 is longer than 4096 bytes"},
    };
    for (const auto& c : cases) {
        RunnerCommand command = parseRunnerCommand(files.arguments({c.script}));
        ASSERT_EQ(command.refusal, "") << c.script;
        EXPECT_EQ(files.withoutDir(readCommandScript(command)), c.problem);
    }
}

}  // namespace
