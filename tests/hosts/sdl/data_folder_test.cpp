// The player's data folder: its first start, which never overwrites the player's record file.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include "disk/disk.h"
#include "hosts/sdl/data_folder.h"
#include "support/test_files.h"

TEST(DataFolder, TheDeliveredRecordFileLiesInShareBesideBin) {
    EXPECT_EQ(deliveredRecordFile("/usr/games/vartemaani"), "/usr/share/vartemaani/vm.enk");
    EXPECT_EQ(deliveredRecordFile("/opt/vm/bin/vartemaani"), "/opt/vm/share/vartemaani/vm.enk");
}

TEST(DataFolder, FirstStartCopiesTheDeliveredRecordAndLaterStartsKeepThePlayers) {
    const std::filesystem::path home = freshDirectory();
    const std::filesystem::path folder = home / "deep" / "vartemaani";
    std::string error;
    ASSERT_TRUE(prepareDataFolder(folder, deliveredRecordFile(), error)) << error;
    EXPECT_EQ(readFileText(folder / "vm.enk"), readFileText(deliveredRecordFile()));

    writeFileText(folder / "vm.enk", "\"Anna\",80.5,39,1424\r\n");
    ASSERT_TRUE(prepareDataFolder(folder, deliveredRecordFile(), error)) << error;
    EXPECT_EQ(readFileText(folder / "vm.enk"), "\"Anna\",80.5,39,1424\r\n");
}

TEST(DataFolder, SaysWhatFailed) {
    const std::filesystem::path home = freshDirectory();
    std::string error;
    EXPECT_FALSE(prepareDataFolder(home / "vartemaani", home / "missing.enk", error));
    EXPECT_NE(error.find("cannot read the delivered record file " + (home / "missing.enk").string()), std::string::npos)
        << error;
    writeFileText(home / "file", "x");
    EXPECT_FALSE(prepareDataFolder(home / "file" / "vartemaani", deliveredRecordFile(), error));
    EXPECT_NE(error.find("cannot make the data folder"), std::string::npos) << error;
    // An empty delivered file is no record file: copied, it would stop every later start.
    writeFileText(home / "empty.enk", "");
    EXPECT_FALSE(prepareDataFolder(home / "vartemaani", home / "empty.enk", error));
    EXPECT_NE(error.find("empty.enk: it is empty"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(home / "vartemaani" / "vm.enk"));
}

// What the folder holds before a reset, and what it holds after: the delivered record as vm.enk and the
// replaced one, if any, as vm.enk.bak.
TEST(DataFolder, ResetPutsTheDeliveredRecordBackAndKeepsTheOldOne) {
    const std::string delivered = readFileText(deliveredRecordFile());
    const std::string changed = "\"Anna\",99.5,1,2\r\n", cut = "\"Ukko\",74.12\r\n";
    const struct {
        const char* what;
        const char* record;  // nullptr: none
        const char* backup;  // nullptr: none
        const char* older;   // vm.enk.bak.1; nullptr: none
        const char* backupAfter;
        const char* olderAfter;
    } cases[] = {
        {"a changed record", changed.c_str(), nullptr, nullptr, changed.c_str(), nullptr},
        {"an earlier backup moves on", changed.c_str(), "earlier\r\n", nullptr, changed.c_str(), "earlier\r\n"},
        {"the oldest goes", changed.c_str(), "earlier\r\n", "oldest\r\n", changed.c_str(), "earlier\r\n"},
        {"no record at all", nullptr, nullptr, nullptr, nullptr, nullptr},
        {"no record, an earlier backup stays", nullptr, "earlier\r\n", nullptr, "earlier\r\n", nullptr},
        {"a cut-short record", cut.c_str(), nullptr, nullptr, cut.c_str(), nullptr},
        // A second reset: the record is the delivered one, the backup the player's file; both stay.
        {"the delivered record is left alone", delivered.c_str(), cut.c_str(), nullptr, cut.c_str(), nullptr},
        // A record equal to its backup is not copied again: the earlier backup keeps its place.
        {"a record equal to its backup", cut.c_str(), cut.c_str(), "oldest\r\n", cut.c_str(), "oldest\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path folder = freshDirectory();
        if (c.record) writeFileText(folder / "vm.enk", c.record);
        if (c.backup) writeFileText(folder / "vm.enk.bak", c.backup);
        if (c.older) writeFileText(folder / "vm.enk.bak.1", c.older);
        std::string error;
        ASSERT_TRUE(resetRecord(folder, deliveredRecordFile(), error)) << error;
        EXPECT_EQ(readFileText(folder / "vm.enk"), delivered);
        for (const auto& [name, after] :
             {std::pair{"vm.enk.bak", c.backupAfter}, std::pair{"vm.enk.bak.1", c.olderAfter}}) {
            if (after) {
                EXPECT_EQ(readFileText(folder / name), after) << name;
            } else {
                EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
            }
        }
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
        EXPECT_EQ(files, 1u + (c.backupAfter != nullptr) + (c.olderAfter != nullptr)) << "a temporary file was left";
    }
}

TEST(DataFolder, AResetThatCannotBeDoneLeavesTheRecordAsItWas) {
    const std::filesystem::path folder = freshDirectory();
    writeFileText(folder / "vm.enk", "mine\r\n");
    std::string error;
    // No delivered file, or one that is no record file: a folder, a file larger than any record file.
    writeFileText(folder / "huge.enk", std::string(5000, 'x'));
    for (const std::filesystem::path& delivered : {folder / "missing.enk", folder / "huge.enk", folder}) {
        EXPECT_FALSE(resetRecord(folder, delivered, error)) << delivered;
        EXPECT_EQ(error, "cannot read the delivered record file " + delivered.string());
        EXPECT_EQ(readFileText(folder / "vm.enk"), "mine\r\n");
        EXPECT_FALSE(std::filesystem::exists(folder / "vm.enk.bak"));
    }
    // A backup that cannot move on (folders with files in them at both names): the record stays.
    for (const char* name : {"vm.enk.bak", "vm.enk.bak.1"}) {
        std::filesystem::create_directory(folder / name);
        writeFileText(folder / name / "inside", "x");
    }
    EXPECT_FALSE(resetRecord(folder, deliveredRecordFile(), error));
    EXPECT_NE(error.find("cannot keep the earlier " + (folder / "vm.enk.bak").string() + " as"), std::string::npos)
        << error;
    EXPECT_EQ(readFileText(folder / "vm.enk"), "mine\r\n");
    EXPECT_EQ(readFileText(folder / "vm.enk.bak" / "inside"), "x");
}

TEST(DataFolder, AFailedCopyLeavesNoRecordFileAndTheNextStartTriesAgain) {
    // A disk that takes no more than 8 bytes of a file (the process's file size limit, which fails a
    // longer write as a full disk does): the copy fails in the middle of its write.
    const std::filesystem::path folder = freshDirectory() / "vartemaani";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{8, 8};
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0) ::_exit(3);
        std::string error;
        if (prepareDataFolder(folder, deliveredRecordFile(), error)) ::_exit(4);
        const bool named =
            error.find("into the data folder " + folder.string() + ": " + std::strerror(EFBIG)) != std::string::npos;
        ::_exit(named ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: no limit, 4: the copy passed, 5: the error does not name the folder";
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "neither a cut record file nor a temporary one";

    std::string error;
    ASSERT_TRUE(prepareDataFolder(folder, deliveredRecordFile(), error)) << error;
    EXPECT_EQ(readFileText(folder / "vm.enk"), readFileText(deliveredRecordFile()));
}

TEST(DataFolder, APortableCopyKeepsItsDataBesideTheProgram) {
    const std::filesystem::path folder = freshDirectory();
    const std::filesystem::path program = folder / "vartemaani";
    EXPECT_EQ(chooseDataFolder(program), disk::dataFolder()) << "no portable.txt: the player's data folder";
    std::filesystem::create_directory(folder / "portable.txt");
    EXPECT_EQ(chooseDataFolder(program), disk::dataFolder()) << "a folder named portable.txt is no marker";
    std::filesystem::remove(folder / "portable.txt");
    writeFileText(folder / "portable.txt", "");
    EXPECT_EQ(chooseDataFolder(program), folder / "data");
}

TEST(DataFolder, AFolderThatCannotBeMadeOrWrittenIsRefused) {
    const std::filesystem::path folder = freshDirectory();
    writeFileText(folder / "vartemaani", "a file where the folder should be");
    std::string error;
    EXPECT_FALSE(makeDataFolder(folder / "vartemaani", error));
    EXPECT_NE(error.find("cannot make the data folder " + (folder / "vartemaani").string()), std::string::npos)
        << error;
    EXPECT_TRUE(makeDataFolder(folder / "new" / "vartemaani", error)) << error;
    EXPECT_TRUE(std::filesystem::is_empty(folder / "new" / "vartemaani")) << "the write check left its file";
    const PlayerMessage box = explainUnusableDataFolder(folder / "vartemaani", error);
    EXPECT_NE(box.text.find((folder / "vartemaani").string()), std::string::npos);
    EXPECT_NE(box.text.find("portable.txt"), std::string::npos);
    EXPECT_FALSE(box.offersReset);
}
