// Saving the record file: the exact line, a whole record at every moment, links, permissions, leftovers.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/fatal_error.h"
#include "record/record.h"
#include "support/as_player.h"
#include "support/fake_host.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> directoryEntries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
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
    // Saves the record, which must stop the run with this error at this place.
    void expectSaveStops(int errorNumber, int place) {
        try {
            saveRecord(g);
            ADD_FAILURE() << "the save must stop the run";
        } catch (const FatalError& e) {
            EXPECT_EQ(e.errorNumber, errorNumber);
            EXPECT_EQ(e.place, place);
        }
    }
};

TEST_F(SaveFixture, WritesExactlyTheLine) {
    const struct {
        const char* holder;
        float distance;
        const char* line;
    } cases[] = {
        {"Ukko Heittonen", 85.23f, "\"Ukko Heittonen\",85.2300033569336,34,1507\r\n"},
        {"X", 12.5f, "\"X\",12.5,-26,221\r\n"},             // a negative value A keeps its "-"
        {"", 0.01f, "\"\",9.99999977648258E-3,-37,0\r\n"},  // below 1 the 15 digits need the exponent form
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        fs::remove(g.directory / "vm.enk");
        setRecord(c.holder, c.distance);
        g.state.recordCheckA = 999;  // recomputed by the save
        saveRecord(g);
        EXPECT_EQ(fileBytes(), c.line);
        EXPECT_EQ(g.state.recordCheckA, static_cast<float>(recordValueA(c.holder, c.distance)));
        EXPECT_EQ(g.state.recordCheckB, static_cast<float>(recordValueB(c.distance)));
        ASSERT_FALSE(host.recordsSaved.empty());
        EXPECT_EQ(host.recordsSaved.back().first, c.holder);
        EXPECT_EQ(host.recordsSaved.back().second, c.distance);
        EXPECT_EQ(directoryEntries(g.directory), std::vector<std::string>{"vm.enk"});
    }
    EXPECT_EQ(host.recordsSaved.size(), 3u);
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
    const std::vector<float> distances = {0,      0.01f,  0.05f,     12.34f,    37.0f,
                                          36.99f, 85.23f, 99.99f,    150.5f,    1234.56f,
                                          -5.25f, 1e30f,  0x1p-149f, 0x1p-126f, 0x1.fffffep+126f / 16};
    const std::vector<std::string> names = {"", "Heittonen, Ukko", cp437("Äijö Kärppä"), "a,b,,c", " lead"};
    for (float d : distances) {
        for (const std::string& name : names) {
            SCOPED_TRACE(testing::Message() << "distance " << d << " name '" << toUtf8(name) << "'");
            fs::remove(g.directory / "vm.enk");  // a save writes only over a record it beats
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

// Whether the file system of `dir` makes unnamed files; where it does not, a save names its temporary
// file from the start.
bool makesUnnamedFiles(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

mode_t permissionBits(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) throw std::runtime_error("cannot stat " + file.string());
    return st.st_mode & 07777;
}

std::string temporaryOf(pid_t pid) { return "vm.enk.new-" + std::to_string(pid); }

TEST_F(SaveFixture, AStopBeforeTheRenameLeavesTheOldRecordWhole) {
    setRecord("Otto Kaarto", 70.25f);
    saveRecord(g);
    const std::string old = fileBytes();
    ::chmod((g.directory / "vm.enk").c_str(), 0640);
    const std::string newLine = "\"Rolf Lanzer\",90.75,42,1605\r\n";
    const std::string temporary = temporaryOf(::getpid());

    // Stopped with the new line flushed but not yet named: nothing but the old record is there.
    setRecord("Rolf Lanzer", 90.75f);
    saveRecordTo(g, disk::ReplaceReach::TemporaryWritten);
    EXPECT_EQ(fileBytes(), old);
    EXPECT_EQ(host.recordsSaved.size(), 1u) << "a save cut short is not reported as saved";
    if (makesUnnamedFiles(g.directory)) {
        EXPECT_EQ(directoryEntries(g.directory), std::vector<std::string>{"vm.enk"});
    } else {
        EXPECT_EQ(directoryEntries(g.directory), (std::vector<std::string>{"vm.enk", temporary}));
    }

    // Stopped between the naming and the rename: the temporary name holds the new line. The next start
    // reads the old record and clears the leftover away.
    saveRecordTo(g, disk::ReplaceReach::TemporaryNamed);
    EXPECT_EQ(fileBytes(), old);
    EXPECT_EQ(directoryEntries(g.directory), (std::vector<std::string>{"vm.enk", temporary}));
    EXPECT_EQ(readFileText(g.directory / temporary), newLine);
    Game next(host, host);
    next.directory = g.directory;
    EXPECT_TRUE(loadRecord(next));
    EXPECT_EQ(next.state.recordHolder, "Otto Kaarto");
    EXPECT_EQ(next.state.recordDistance, 70.25f);
    EXPECT_EQ(directoryEntries(g.directory), std::vector<std::string>{"vm.enk"});

    // A whole save afterwards replaces it, keeps the file's permissions and leaves nothing beside it,
    // also when it comes right after one cut short.
    saveRecordTo(g, disk::ReplaceReach::TemporaryNamed);
    saveRecord(g);
    EXPECT_EQ(fileBytes(), newLine);
    EXPECT_EQ(directoryEntries(g.directory), std::vector<std::string>{"vm.enk"});
    EXPECT_EQ(permissionBits(g.directory / "vm.enk"), 0640u);
}

TEST_F(SaveFixture, LeftoversOfKilledSavesGoAtTheNextStartOrSave) {
    // A process that has ended: its number is free (and no other process took it this soon).
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);

    const std::vector<std::string> kept = {
        temporaryOf(::getppid()),  // a save in progress in a game that still runs
        "vm.enk.new-",
        "vm.enk.new-12ab",
        "vm.enk.new-1234567890",
        "vm.enk.old",
        "vm.enk.new-77.bak",
    };
    writeFileText(g.directory / temporaryOf(child), "\"Dead\",1,1,1\r\n");
    writeFileText(g.directory / temporaryOf(::getpid()), "\"Me before\",1,1,1\r\n");
    for (const std::string& name : kept) writeFileText(g.directory / name, "x");

    std::vector<std::string> expected = kept;
    expected.push_back("vm.enk");
    std::sort(expected.begin(), expected.end());

    setRecord("Ukko Heittonen", 80.5f);
    saveRecord(g);
    EXPECT_EQ(directoryEntries(g.directory), expected);
    EXPECT_EQ(fileBytes(), "\"Ukko Heittonen\",80.5,29,1424\r\n");

    // The same at a start, in the folder of the file that vm.enk links to.
    const fs::path elsewhere = freshDirectory();
    fs::rename(g.directory / "vm.enk", elsewhere / "real.enk");
    fs::create_symlink(elsewhere / "real.enk", g.directory / "vm.enk");
    writeFileText(elsewhere / temporaryOf(child), "\"Dead\",1,1,1\r\n");
    writeFileText(elsewhere / temporaryOf(::getppid()), "x");
    writeFileText(g.directory / temporaryOf(child), "\"Dead\",1,1,1\r\n");  // not where the saves go
    Game next(host, host);
    next.directory = g.directory;
    EXPECT_TRUE(loadRecord(next));
    EXPECT_EQ(directoryEntries(elsewhere), (std::vector<std::string>{"real.enk", temporaryOf(::getppid())}));
    EXPECT_TRUE(fs::exists(g.directory / temporaryOf(child)));
}

TEST_F(SaveFixture, TheTemporaryNameIsNoTrap) {
    // What may stand at the temporary name: a pipe (opening it would wait for ever), a hard link to another
    // file and a symbolic link to one (writing through either would change that file).
    writeFileText(g.directory / "other.txt", "keep me");
    const fs::path temporary = g.directory / temporaryOf(::getpid());
    const std::vector<std::function<void()>> traps = {
        [&] { ASSERT_EQ(::mkfifo(temporary.c_str(), 0644), 0); },
        [&] { fs::create_hard_link(g.directory / "other.txt", temporary); },
        [&] { fs::create_symlink("other.txt", temporary); },
    };
    for (size_t i = 0; i < traps.size(); ++i) {
        SCOPED_TRACE(i);
        traps[i]();
        setRecord("Ukko Heittonen", 80.5f + static_cast<float>(i));
        saveRecord(g);
        EXPECT_EQ(fileBytes().substr(0, 21), "\"Ukko Heittonen\"," + std::to_string(80 + i) + ".5");
        EXPECT_EQ(readFileText(g.directory / "other.txt"), "keep me");
        EXPECT_EQ(directoryEntries(g.directory), (std::vector<std::string>{"other.txt", "vm.enk"}));
    }
}

TEST_F(SaveFixture, ALinkIsFollowedAndItsTargetReplacedInItsOwnFolder) {
    // vm.enk -> shelf/link.enk -> real.enk (relative links, each from its own folder), the target with
    // permission bits of its own.
    fs::create_directory(g.directory / "shelf");
    writeFileText(g.directory / "shelf" / "real.enk", "\"Vanha\",60,19,1061\r\n");
    ::chmod((g.directory / "shelf" / "real.enk").c_str(), 0604);
    fs::create_symlink("real.enk", g.directory / "shelf" / "link.enk");
    fs::create_symlink("shelf/link.enk", g.directory / "vm.enk");

    setRecord("Ukko Heittonen", 85.23f);
    saveRecord(g);
    EXPECT_EQ(fs::read_symlink(g.directory / "vm.enk"), "shelf/link.enk");
    EXPECT_EQ(fs::read_symlink(g.directory / "shelf" / "link.enk"), "real.enk");
    EXPECT_EQ(readFileText(g.directory / "shelf" / "real.enk"), "\"Ukko Heittonen\",85.2300033569336,34,1507\r\n");
    EXPECT_EQ(permissionBits(g.directory / "shelf" / "real.enk"), 0604u);
    EXPECT_EQ(directoryEntries(g.directory), (std::vector<std::string>{"shelf", "vm.enk"}));
    EXPECT_EQ(directoryEntries(g.directory / "shelf"), (std::vector<std::string>{"link.enk", "real.enk"}));

    // A link whose target is not there yet: the save makes it.
    fs::remove(g.directory / "vm.enk");
    fs::create_symlink(g.directory / "shelf" / "new.enk", g.directory / "vm.enk");  // absolute this time
    saveRecord(g);
    EXPECT_EQ(readFileText(g.directory / "shelf" / "new.enk"), "\"Ukko Heittonen\",85.2300033569336,34,1507\r\n");
    EXPECT_TRUE(fs::is_symlink(g.directory / "vm.enk"));
}

TEST_F(SaveFixture, FailuresStopTheRunWithTheirNumberAndPlace) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& file)> make;
        int errorNumber, place;
    };
    const Case cases[] = {
        {"a directory in the record file's place", [](const fs::path& f) { fs::create_directory(f); }, 75,
         kPlaceCheckRecordFile},
        {"a pipe in its place", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }, 75,
         kPlaceCheckRecordFile},
        {"a link to a device", [](const fs::path& f) { fs::create_symlink("/dev/null", f); }, 75,
         kPlaceCheckRecordFile},
        {"a link to itself", [](const fs::path& f) { fs::create_symlink("vm.enk", f); }, 75, kPlaceCheckRecordFile},
        {"a link into a folder that is not there", [](const fs::path& f) { fs::create_symlink("gone/vm.enk", f); }, 76,
         kPlaceCreateTemporary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g.directory = freshDirectory();
        c.make(g.directory / "vm.enk");
        const auto before = directoryEntries(g.directory);
        setRecord("Ukko Heittonen", 80);
        expectSaveStops(c.errorNumber, c.place);
        EXPECT_EQ(directoryEntries(g.directory), before) << "nothing is left beside it";
    }
    EXPECT_TRUE(host.recordsSaved.empty());

    g.directory = g.directory / "gone";  // a directory that does not exist
    expectSaveStops(76, kPlaceCreateTemporary);
}

TEST_F(SaveFixture, TwoGamesOnOneFolderKeepTheLongerRecord) {
    // Both games load the delivered record (74.12 m); this one saves 84.11 m, then the other one, which
    // still holds 74.12 m as the standing record, saves its 77.88 m.
    fs::copy_file(deliveredRecordFile(), g.directory / "vm.enk");
    FakeHost otherHost;
    Game other(otherHost, otherHost);
    other.directory = g.directory;
    ASSERT_TRUE(loadRecord(g));
    ASSERT_TRUE(loadRecord(other));
    setRecord("Anna", 84.11f);
    saveRecord(g);
    const std::string annasLine = fileBytes();

    other.state.recordHolder = "Bob";
    other.state.recordDistance = 77.88f;
    saveRecord(other);
    EXPECT_EQ(fileBytes(), annasLine) << "the longer record stays";
    EXPECT_TRUE(otherHost.recordsSaved.empty()) << "nothing was saved";
    // The other game goes on with the file's record, as if it had loaded it.
    EXPECT_EQ(other.state.recordHolder, "Anna");
    EXPECT_EQ(other.state.recordDistance, 84.11f);
    EXPECT_EQ(other.state.recordCheckA, g.state.recordCheckA);
    EXPECT_EQ(other.state.recordCheckB, g.state.recordCheckB);

    // A throw equal to the file's record does not replace it either; one beyond it does.
    other.state.recordHolder = "Bob";
    other.state.recordDistance = 84.11f;
    saveRecord(other);
    EXPECT_EQ(fileBytes(), annasLine);
    EXPECT_EQ(other.state.recordHolder, "Anna");
    other.state.recordHolder = "Bob";
    other.state.recordDistance = 84.12f;
    saveRecord(other);
    EXPECT_EQ(fileBytes().substr(0, 13), "\"Bob\",84.1200");
    EXPECT_EQ(otherHost.recordsSaved.size(), 1u);
    EXPECT_EQ(directoryEntries(g.directory), std::vector<std::string>{"vm.enk"});
}

TEST_F(SaveFixture, AFileHoldingNoStandingRecordIsReplaced) {
    // What the file holds at the save when it is no record that stands: each is replaced by the new one,
    // however long a distance it names.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"an edited record", "\"Huijari\",99,1,1\r\n"},
        {"a file cut short", "\"Huijari\",99"},
        {"an empty file", ""},
        {"an unreadable number", "\"Huijari\",x,0,0\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFileText(g.directory / "vm.enk", c.bytes);
        setRecord("Ukko Heittonen", 80.5f);
        saveRecord(g);
        EXPECT_EQ(fileBytes(), "\"Ukko Heittonen\",80.5,29,1424\r\n");
        EXPECT_EQ(g.state.recordHolder, "Ukko Heittonen");
    }
}

TEST_F(SaveFixture, AValueBeyondSinglePrecisionIsNeverWritten) {
    // Value B of this distance is about 5.3e38: written as "Inf", it would read back as 0.
    writeFileText(g.directory / "vm.enk", "\"Vanha\",60,19,1061\r\n");
    setRecord("Ukko Heittonen", 3e38f);
    expectSaveStops(6, kPlaceIntegrityValues);
    EXPECT_EQ(fileBytes(), "\"Vanha\",60,19,1061\r\n");
    EXPECT_EQ(directoryEntries(g.directory), std::vector<std::string>{"vm.enk"});
}

// How a load or a save ended, as seen from the process that made it.
struct StopOutcome {
    bool stopped = false;
    int errorNumber = 0, place = 0;
};

// A load or a save, as seen from the player's process that made it.
StopOutcome stopOf(const std::function<void()>& body) {
    return asPlayer([&body] {
        StopOutcome out;
        try {
            body();
        } catch (const FatalError& e) {
            out = {true, e.errorNumber, e.place};
        }
        return out;
    });
}

struct PermissionFixture : SaveFixture {
    fs::path file() const { return g.directory / "vm.enk"; }
    // The folder and the record file with these permission bits (the file only where there is one).
    // A record file there belongs to the player.
    void setPermissions(mode_t folder, std::optional<mode_t> recordFile) {
        ASSERT_EQ(::chmod(g.directory.c_str(), 0700), 0);
        fs::remove(file());
        if (recordFile) {
            writeFileText(file(), kOldLine);
            if (::geteuid() == 0) {
                ASSERT_EQ(::chown(file().c_str(), kNobody, kNobody), 0);
            }
            ASSERT_EQ(::chmod(file().c_str(), *recordFile), 0);
        }
        ASSERT_EQ(::chmod(g.directory.c_str(), folder), 0);
    }
    StopOutcome saveAsPlayer() {
        return stopOf([this] { saveRecord(g); });
    }
    void TearDown() override { ::chmod(g.directory.c_str(), 0700); }
    // Longer than the new line, so that a save in place must cut the file.
    const std::string kOldLine = "\"Vanha Ennatyksen Haltija\",60,-1,1061\r\n";
    const std::string kNewLine = "\"Ukko Heittonen\",80.5,29,1424\r\n";
};

TEST_F(PermissionFixture, ARecordFileThePlayerMayNotWriteIsKept) {
    for (const mode_t folder : {0777, 0555}) {
        SCOPED_TRACE(folder);
        setPermissions(folder, 0444);
        setRecord("Ukko Heittonen", 80.5f);
        const StopOutcome out = saveAsPlayer();
        EXPECT_TRUE(out.stopped);
        EXPECT_EQ(out.errorNumber, 70);
        EXPECT_EQ(out.place, kPlaceCheckRecordFile);
        EXPECT_EQ(fileBytes(), kOldLine);
        EXPECT_EQ(directoryEntries(g.directory), std::vector<std::string>{"vm.enk"});
    }
}

TEST_F(PermissionFixture, InAFolderThePlayerMayNotWriteTheFileIsWrittenInPlace) {
    setPermissions(0555, 0606);
    setRecord("Ukko Heittonen", 80.5f);
    const StopOutcome out = saveAsPlayer();
    EXPECT_FALSE(out.stopped) << "error " << out.errorNumber << " at " << out.place;
    EXPECT_EQ(fileBytes(), kNewLine);
    EXPECT_EQ(permissionBits(file()), 0606u);
    EXPECT_EQ(directoryEntries(g.directory), std::vector<std::string>{"vm.enk"});

    // There is no record file to write in place: the record cannot be kept anywhere.
    setPermissions(0555, std::nullopt);
    const StopOutcome none = saveAsPlayer();
    EXPECT_TRUE(none.stopped);
    EXPECT_EQ(none.errorNumber, 70);
    EXPECT_EQ(none.place, kPlaceCreateTemporary);
    EXPECT_EQ(directoryEntries(g.directory), std::vector<std::string>{});
}

TEST_F(PermissionFixture, AReplacedFileKeepsItsPermissionBits) {
    for (const mode_t bits : {0600, 0640, 0604, 0666, 0660}) {
        SCOPED_TRACE(bits);
        setPermissions(0777, bits);
        setRecord("Ukko Heittonen", 80.5f);
        const StopOutcome out = saveAsPlayer();
        EXPECT_FALSE(out.stopped) << "error " << out.errorNumber << " at " << out.place;
        EXPECT_EQ(fileBytes(), kNewLine);
        EXPECT_EQ(permissionBits(file()), bits);
        EXPECT_EQ(directoryEntries(g.directory), std::vector<std::string>{"vm.enk"});
    }
}

TEST_F(PermissionFixture, ARecordFileThatMayNotBeReadStopsTheLoad) {
    setPermissions(0755, 0);
    const StopOutcome out = stopOf([this] { loadRecord(g); });
    EXPECT_TRUE(out.stopped);
    EXPECT_EQ(out.errorNumber, 70);
    EXPECT_EQ(out.place, kPlaceOpenForReading);
}

}  // namespace
