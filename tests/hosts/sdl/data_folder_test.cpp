// The player's data folder: its first start, which never overwrites the player's record file.
#include <gtest/gtest.h>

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
