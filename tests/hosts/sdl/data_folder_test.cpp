// The player's data folder: its first start, which never overwrites the player's record file.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>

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
        const bool named = error.find("into the data folder " + folder.string() + ": " + std::strerror(EFBIG)) !=
                           std::string::npos;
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
