// The record file's failures in words: the file and its absolute folder named, for each way it fails.
#include <gtest/gtest.h>

#include "flow/error_report.h"
#include "flow/flow.h"
#include "support/fake_host.h"
#include "support/test_files.h"

namespace {

// Runs the game in a folder holding the given record file text (nullptr: none), and returns the error.
FatalError stopIn(const std::filesystem::path& folder, const char* recordText) {
    if (recordText) writeFileText(folder / "vm.enk", recordText);
    FakeHost host;
    host.keys = {" "};
    Game g(host, host);
    g.directory = folder;
    const RunOutcome outcome = runGame(g);
    EXPECT_TRUE(outcome.endedWith(GameEnd::Error));
    return outcome.error;
}

}  // namespace

TEST(ErrorReport, NamesTheFileAndItsFolder) {
    const std::filesystem::path folder = freshDirectory();
    const std::string where = "vm.enk was not found in " + folder.string() + ";";
    EXPECT_NE(describeRunStop(stopIn(folder, nullptr), folder).find(where), std::string::npos)
        << describeRunStop(stopIn(folder, nullptr), folder);
    // A relative folder is told as the absolute one, without a trailing "/.".
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    const std::string relative = describeRunStop(stopIn(".", nullptr), ".");
    std::filesystem::current_path(before);
    EXPECT_NE(relative.find("not found in " + folder.string() + ";"), std::string::npos) << relative;
}

TEST(ErrorReport, EachWayTheFileFails) {
    const std::filesystem::path folder = freshDirectory();
    const std::string shortFile = describeRunStop(stopIn(folder, "\"Ukko\",74.12\r\n"), folder);
    EXPECT_EQ(shortFile, "the record file vm.enk in " + folder.string() + " ends too early");
    EXPECT_EQ(describeRunStop(FatalError{70, 201}, folder),
              "the new record could not be saved as vm.enk in " + folder.string() + " (Error 70)");
    EXPECT_EQ(describeRunStop(FatalError{75, 101}, folder),
              "the record file vm.enk in " + folder.string() + " could not be read (Error 75)");
    EXPECT_EQ(describeTamperedRecord(folder),
              "the record file vm.enk in " + folder.string() + " fails its integrity test: it was changed by hand");
}
