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

// Every message a player without a terminal gets names the file and its folder in both languages, says
// what happened in both, and what to do.
TEST(ErrorReport, PlayerMessagesSayInBothLanguagesWhatHappenedAndWhatToDo) {
    const std::filesystem::path folder = freshDirectory();
    const char* button = "Palauta ennätys";
    const char* buttonEnglish = "Put it back";
    const struct {
        const char* what;
        PlayerMessage message;
        const char* title;
        bool offersReset;
        std::vector<std::string> says;  // in Finnish, then in English
    } cases[] = {
        {"missing",
         explainRunStop(stopIn(folder, nullptr), folder),
         "vm.enk puuttuu / is missing",
         true,
         {"ei löydy kansiosta", button, "is not in the folder", buttonEnglish}},
        {"cut short",
         explainRunStop(FatalError{62, 103}, folder),
         "vm.enk on vajaa / is cut short",
         true,
         {"loppuu kesken (Error 62 at pgm-ctr: 103)", button, "ends too early (Error 62 at pgm-ctr: 103)",
          buttonEnglish, "vm.enk.bak"}},
        {"unreadable",
         explainRunStop(FatalError{75, 107}, folder),
         "vm.enk ei aukea / cannot be read",
         true,
         {"ei ole luettavissa", button, "cannot be read (Error 75", buttonEnglish}},
        {"not saved",
         explainRunStop(FatalError{61, 202}, folder),
         "vm.enk ei tallentunut / not saved",
         false,
         {"(Error 61 at pgm-ctr: 202)", "levyllä on tilaa", "the disk has room"}},
        {"read-only",
         explainRunStop(FatalError{70, 208}, folder),
         "vm.enk on vain luku / is read-only",
         false,
         {"vain luettavaksi", "vain luku -määrite", "is marked read-only", "read-only attribute"}},
        {"tampered",
         explainTamperedRecord(folder),
         "vm.enk on muutettu / was changed",
         true,
         {"muutettu käsin", button, "changed by hand", buttonEnglish, "vm.enk.bak"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.message.title, c.title);
        EXPECT_EQ(c.message.offersReset, c.offersReset);
        // Short enough for a box's title bar at 96 dots an inch.
        EXPECT_LE(c.message.title.size(), 40u);
        const std::string& text = c.message.text;
        const std::size_t english = text.find("\n\n");
        ASSERT_NE(english, std::string::npos) << text;
        // The folder in each language's part.
        EXPECT_NE(text.find("vm.enk"), std::string::npos);
        EXPECT_LT(text.find(folder.string()), english) << text;
        EXPECT_NE(text.find(folder.string(), english), std::string::npos) << text;
        std::size_t from = 0;
        for (const std::string& said : c.says) {
            const std::size_t at = text.find(said, from);
            EXPECT_NE(at, std::string::npos) << "'" << said << "' not in\n" << text;
            if (at != std::string::npos) from = at;
        }
    }
}
