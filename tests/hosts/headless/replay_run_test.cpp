// Replays on the runner: a game played from its script and recorded plays again from its replay to the
// same trace, state, picture and record file; a replay whose game turns out otherwise is refused.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <sstream>

#include "record/record.h"
#include "replay/replay.h"
#include "support/headless_fixture.h"
#include "support/json_read.h"
#include "support/program_run.h"

namespace {

// A human "Anna" (layout "O", so the name entry's key waits are recorded too) against the computer
// athlete "Kone" (its random decisions), one round, Anna's throw beating a record of 1 m, the ceremony,
// and "Lopetus".
const char* const kGame =
    "key SPACE\n"
    "key DOWN\nkey SPACE\nkey LEFT x2\n"  // "Aseta pelaajat", two players
    "key DOWN x2\nkey SPACE\ntype Anna\nkey ENTER\nidle 1\nkey i\nkey o\n"
    "key DOWN\nkey SPACE\ntype Kone\nkey ENTER\nidle 1\nkey k\nkey 2\n"
    "key DOWN x2\nkey SPACE\n"
    "key DOWN x2\nkey LEFT x2\nkey UP x2\nkey SPACE\n"  // one round, "Aloita peli"
    "type kjkjkjkjkjkjkjkjkjkjkjkjkjkjkjkjkjkjkjkj\nkey a\nidle 30\nkey s\nidle 5\nkey SPACE\n"
    "idle 5\nkey SPACE\n"  // Kone's throw
    "idle 1\nkey SPACE\n"  // the ceremony
    "key DOWN x4\nkey SPACE\n";

// "X" holding 1 m: its two values are floor(1 - 37) - 1 and floor(1999 / 113).
const char* const kSmallRecord = "\"X\",1,-37,17\r\n";

struct Played {
    RunnerResult run;
    std::string recordFileAfter;
};

// The game of the script, recorded; the record file as it started from and as it ended.
Played recordGame(const std::filesystem::path& replayFile, std::optional<uint64_t> seed, const char* record) {
    RunnerOptions options;
    options.dir = freshDirectory();
    if (record) writeFileText(options.dir / "vm.enk", record);
    options.seed = seed;
    options.record = replayFile;
    Played p{runScript(kGame, options), ""};
    if (record) p.recordFileAfter = readFileText(options.dir / "vm.enk");
    return p;
}

RunnerResult replayGame(const Replay& replay, const std::filesystem::path& dir) {
    RunnerOptions options;
    options.dir = dir;
    options.replay = replay;
    return runHeadless(options);
}

Replay readBack(const std::filesystem::path& file) {
    std::string refusal;
    std::optional<Replay> r = readReplayFile(file, refusal);
    if (!r) throw std::runtime_error(file.string() + ": " + refusal);
    return *r;
}

}  // namespace

TEST(ReplayRun, AReplayedGameIsTheGameRecorded) {
    for (const std::optional<uint64_t> seed : {std::optional<uint64_t>{}, std::optional<uint64_t>{7}}) {
        SCOPED_TRACE(seed ? "fixed seed" : "seeded from the clock");
        const std::filesystem::path file = freshDirectory() / "game.vmr";
        const Played played = recordGame(file, seed, kSmallRecord);
        ASSERT_TRUE(played.run.writeErrors.empty()) << played.run.writeErrors.front();
        ASSERT_TRUE(played.run.outcome.endedWith(GameEnd::Quit));
        int records = 0, throws = 0;
        for (const std::string& line : played.run.trace) {
            const JsonValue e = parseJson(line);
            records += e["event"].text == "record";
            throws += e["event"].text == "throw";
        }
        ASSERT_EQ(throws, 2) << "Anna and Kone each threw";
        ASSERT_GE(records, 1) << "Anna's throw beat the record of 1 m";

        // Replayed as if in a directory holding the player's record file: the game plays on its own.
        const std::filesystem::path dir = recordDirectory();
        const std::string players = readFileText(dir / "vm.enk");
        const RunnerResult again = replayGame(readBack(file), dir);
        ASSERT_EQ(again.replayRefused, "");
        EXPECT_EQ(again.trace, played.run.trace);
        EXPECT_EQ(again.display.mode(), played.run.display.mode());
        EXPECT_EQ(again.display.cells().size(), played.run.display.cells().size());
        EXPECT_TRUE(again.display.pixels() == played.run.display.pixels());
        EXPECT_EQ(again.state.player(1).result(1), played.run.state.player(1).result(1));
        EXPECT_EQ(again.state.player(2).result(1), played.run.state.player(2).result(1));
        EXPECT_EQ(readFileText(dir / "vm.enk"), players) << "the player's record file is left as it is";
        EXPECT_EQ(runnerExitStatus(again), 0);
    }
}

TEST(ReplayRun, AGameWithoutItsRecordFileReplaysToTheSameErrorLine) {
    const std::filesystem::path file = freshDirectory() / "game.vmr";
    const Played played = recordGame(file, std::nullopt, nullptr);
    ASSERT_TRUE(played.run.outcome.endedWith(GameEnd::Error));
    const std::filesystem::path dir = recordDirectory();  // the player's record file, which the game never sees
    const RunnerResult again = replayGame(readBack(file), dir);
    ASSERT_EQ(again.replayRefused, "");
    EXPECT_EQ(again.errorLine, "Error 53 at pgm-ctr: 101");
    EXPECT_EQ(again.trace, played.run.trace);
    EXPECT_TRUE(std::filesystem::exists(dir / "vm.enk"));
}

TEST(ReplayRun, ARecordedGameKeepsOnlyWhatTheStartUpReads) {
    // A pipe that nothing writes into or a device without end in the record file's place: the recorded
    // game stops on its error line at once, and the replay keeps no record file. A file far longer than
    // a record line is kept only as far as the start-up reads it, and replays to the same error line.
    const struct {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        const char* errorLine;
        std::optional<size_t> kept;
    } cases[] = {
        {"a pipe", [](const std::filesystem::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); },
         "Error 75 at pgm-ctr: 107", std::nullopt},
        {"a device", [](const std::filesystem::path& f) { std::filesystem::create_symlink("/dev/zero", f); },
         "Error 75 at pgm-ctr: 107", std::nullopt},
        {"64 MiB of zero bytes",
         [](const std::filesystem::path& f) {
             writeFileText(f, "");
             std::filesystem::resize_file(f, 64u << 20);  // sparse: it costs no disk
         },
         "Error 62 at pgm-ctr: 104", kRecordReadLimit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path file = freshDirectory() / "game.vmr";
        RunnerOptions options;
        options.dir = freshDirectory();
        c.make(options.dir / "vm.enk");
        options.record = file;
        const RunnerResult played = runScript(kGame, options);
        EXPECT_EQ(played.errorLine, c.errorLine);
        const Replay replay = readBack(file);
        ASSERT_EQ(replay.recordFile.has_value(), c.kept.has_value());
        if (!c.kept) continue;
        EXPECT_EQ(replay.recordFile->size(), *c.kept);
        EXPECT_EQ(*replay.recordFile, std::string(*c.kept, '\0'));
        const RunnerResult again = replayGame(replay, freshDirectory());
        ASSERT_EQ(again.replayRefused, "");
        EXPECT_EQ(again.errorLine, c.errorLine);
        EXPECT_EQ(again.trace, played.trace);
    }
}

TEST(ReplayRun, AGameThatTurnsOutOtherwiseIsRefusedAndWritesNothing) {
    const std::filesystem::path file = freshDirectory() / "game.vmr";
    recordGame(file, std::nullopt, kSmallRecord);
    const Replay recorded = readBack(file);
    // As another build of the same version would: the game starts from a tampered record file and shows
    // the endless warning, or the computer athlete decides otherwise on another seed.
    Replay tampered = recorded;
    tampered.recordFile = "\"X\",99,-37,17\r\n";
    Replay reseeded = recorded;
    reseeded.fixedSeed = 12345;
    for (const Replay* r : {&tampered, &reseeded}) {
        const std::filesystem::path out = freshDirectory();
        RunnerOptions options;
        options.dir = freshDirectory();
        options.replay = *r;
        options.trace = out / "trace.jsonl";
        options.snapEnd = out / "end.png";
        options.frames = out / "frames";
        options.shots = {{1, out / "first.png"}};
        std::filesystem::create_directory(options.frames);
        const RunnerResult again = runHeadless(options);
        EXPECT_NE(again.replayRefused, "");
        EXPECT_TRUE(again.replayRefused.starts_with("call ")) << again.replayRefused;
        EXPECT_EQ(runnerExitStatus(again), 2);
        EXPECT_FALSE(std::filesystem::exists(options.trace));
        EXPECT_FALSE(std::filesystem::exists(options.snapEnd));
        EXPECT_FALSE(std::filesystem::exists(out / "first.png"));
        EXPECT_TRUE(std::filesystem::is_empty(options.frames)) << "the frames played before the refusal are kept";
    }
}

TEST(ReplayRun, NoRecordFileOfThePlayersIsTouched) {
    // The runner given a folder holding a player's record file (or a link to one, or none), a replay that
    // plays and saves a record, and one refused half-way: every file stays as it was, the link a link.
    const std::filesystem::path file = freshDirectory() / "game.vmr";
    recordGame(file, std::nullopt, kSmallRecord);
    const Replay recorded = readBack(file);
    Replay refused = recorded;
    refused.fixedSeed = 12345;  // the computer athlete decides otherwise
    const std::string players = "\"Ukko Heittonen\",74.120002746582,23,1311\r\n";
    enum class Place { File, Link, None };
    for (const Place place : {Place::File, Place::Link, Place::None}) {
        for (const Replay* r : {&recorded, static_cast<const Replay*>(&refused)}) {
            const std::filesystem::path dir = freshDirectory(), elsewhere = freshDirectory();
            if (place == Place::File) writeFileText(dir / "vm.enk", players);
            if (place == Place::Link) {
                writeFileText(elsewhere / "vm.enk", players);
                std::filesystem::create_symlink(elsewhere / "vm.enk", dir / "vm.enk");
            }
            const RunnerResult again = replayGame(*r, dir);
            EXPECT_EQ(again.replayRefused.empty(), r == &recorded) << again.replayRefused;
            int entries = 0;
            for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++entries;
            EXPECT_EQ(entries, place == Place::None ? 0 : 1) << "nothing made or left in the folder";
            if (place == Place::None) continue;
            EXPECT_EQ(std::filesystem::is_symlink(dir / "vm.enk"), place == Place::Link);
            EXPECT_EQ(readFileText(dir / "vm.enk"), players);
        }
    }
}

namespace {

// The program run in `cwd` with shell words; its exit status and standard error.
std::pair<int, std::string> runProgram(const std::filesystem::path& cwd, const std::string& arguments) {
    const ProgramRun r = runHeadlessProgram(cwd, arguments);
    return {r.status, r.err};
}

}  // namespace

TEST(ReplayRun, TheProgramRecordsReplaysAndRefuses) {
    const std::filesystem::path dir = recordDirectory();
    writeFileText(dir / "game.script", kGame);
    std::filesystem::create_directory(dir / "played-frames");
    std::filesystem::create_directory(dir / "again-frames");
    auto [status, err] = runProgram(
        dir, "--dir . --record game.vmr --trace played.jsonl --snap-end played.png --frames played-frames game.script");
    ASSERT_EQ(status, 0) << err;
    // Played again in a temporary directory of its own: the same trace, the same last picture and the
    // same frames, their run times counted from the first clock reading.
    std::tie(status, err) = runProgram(
        dir, "--replay game.vmr --trace again.jsonl --snap-end again.png --state s.json --frames again-frames");
    ASSERT_EQ(status, 0) << err;
    EXPECT_EQ(readFileText(dir / "again.jsonl"), readFileText(dir / "played.jsonl"));
    EXPECT_EQ(readFileText(dir / "again.png"), readFileText(dir / "played.png"));
    EXPECT_TRUE(parseJson(readFileText(dir / "s.json"))["playerCount"].number == 2);
    std::istringstream played(readFileText(dir / "played-frames" / "frames.txt"));
    std::istringstream again(readFileText(dir / "again-frames" / "frames.txt"));
    std::string playedName, againName;
    double playedTime = 0, againTime = 0, firstReading = -1;
    int frames = 0;
    while (played >> playedName >> playedTime) {
        ASSERT_TRUE(again >> againName >> againTime) << "the replay has fewer frames than " << frames + 1;
        EXPECT_EQ(againName, playedName);
        if (firstReading < 0) firstReading = playedTime - againTime;  // the script's run time at it
        EXPECT_NEAR(againTime, playedTime - firstReading, 1e-5) << playedName;
        EXPECT_EQ(readFileText(dir / "again-frames" / againName), readFileText(dir / "played-frames" / playedName))
            << playedName;
        ++frames;
    }
    EXPECT_FALSE(again >> againName) << "the replay has more frames";
    EXPECT_GT(frames, 10);
    EXPECT_GE(firstReading, 0);
    EXPECT_LT(firstReading, 0.1);

    const std::string bytes = readFileText(dir / "game.vmr");
    writeFileText(dir / "cut.vmr", bytes.substr(0, bytes.size() / 2));
    std::string edited = bytes;
    edited[bytes.size() / 2] ^= 0x10;
    writeFileText(dir / "edited.vmr", edited);
    const struct {
        const char* args;
        int status;
        const char* says;
    } cases[] = {
        {"--replay cut.vmr", 2, "vartemaani-headless: cut.vmr is refused: it is cut short or damaged"},
        {"--replay edited.vmr", 2, "vartemaani-headless: edited.vmr is refused: it is cut short or damaged"},
        {"--replay game.script", 2, "vartemaani-headless: game.script is refused: it is not a replay file"},
        {"--replay missing.vmr", 2, "vartemaani-headless: missing.vmr is refused: it cannot be read"},
        {"--replay /dev/zero", 2, "vartemaani-headless: /dev/zero is refused: it is no plain file"},  // no end
        {"--replay .", 2, "vartemaani-headless: . is refused: it is no plain file"},
        {"--replay game.vmr game.script", 2, "a replay is played without a script"},
        {"--replay game.vmr --seed 3", 2, "--seed is for a scripted run"},
        {"--replay game.vmr --clock-start 5", 2, "--clock-start is for a scripted run"},
        {"--replay game.vmr --record again.vmr", 2, "--record is for a scripted run"},
        {"--replay game.vmr --shot-at 0:first.png", 2, "--shot-at needs CALL:FILE.png, not '0:first.png'"},
    };
    for (const auto& c : cases) {
        std::tie(status, err) = runProgram(dir, c.args);
        EXPECT_EQ(status, c.status) << c.args;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.args << "\n" << err;
    }
}
