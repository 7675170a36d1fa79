// The record file at the start of whole runs on the headless runner: the error line, the tamper warning.
#include <gtest/gtest.h>

#include <optional>

#include "record/record.h"
#include "support/headless_fixture.h"

namespace {

RunnerResult runWithRecordFile(const std::optional<std::string>& bytes, double maxSeconds = 60) {
    RunnerOptions options;
    options.dir = freshDirectory();
    options.maxSeconds = maxSeconds;
    if (bytes) writeFileText(options.dir / "vm.enk", *bytes);
    return runScript("key SPACE\n", options);
}

TEST(RecordRun, TheDeliveredFileLetsTheGameStart) {
    const RunnerResult r = runScript("key SPACE\n");
    const auto steps = traceSteps(r.trace);
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps[1], "runWarningScreen");
    EXPECT_EQ(r.state.recordHolder, "Ukko Heittonen");
    EXPECT_EQ(r.state.recordDistance, 74.12f);
    EXPECT_EQ(r.outcome.exitStatus(), 0);
}

TEST(RecordRun, AMissingOrShortFileStopsWithTheErrorLine) {
    struct Case {
        std::optional<std::string> bytes;
        int errorNumber;
        int place;
    };
    const Case cases[] = {
        {std::nullopt, 53, kPlaceOpenForReading},
        {"", 62, kPlaceHolderField},
        {"\"Ukko Heittonen\",74.120002746582,23", 62, kPlaceCheckBField},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errorNumber);
        const RunnerResult r = runWithRecordFile(c.bytes);
        EXPECT_TRUE(r.outcome.endedWith(GameEnd::Error));
        EXPECT_EQ(r.outcome.exitStatus(), c.errorNumber);
        EXPECT_EQ(r.errorLine, "Error " + std::to_string(c.errorNumber) + " at pgm-ctr: " + std::to_string(c.place));
        // Light grey on the start-up text screen; nothing went past the start-up step.
        EXPECT_EQ(r.display.mode(), ScreenMode::Text);
        EXPECT_EQ(cellColour(r.display, 1, 1), 7);
        EXPECT_EQ(traceSteps(r.trace), std::vector<std::string>{"startUp"});
    }
}

TEST(RecordRun, ATamperedFileNeverGetsPastTheWarning) {
    const RunnerResult r = runWithRecordFile("\"Ukko Heittonen\",99.99,23,1311\r\n", 5);
    EXPECT_TRUE(r.outcome.endedWith(HostEnd::TimeLimit));
    EXPECT_EQ(r.outcome.exitStatus(), 0);
    EXPECT_EQ(traceSteps(r.trace), (std::vector<std::string>{"startUp", "runTamperWarning"}));
    EXPECT_EQ(textRow(r.display, 23), "ÄLÄ NÄPELÖI ENNÄTYS TIEDOSTOJA!!!");
    EXPECT_EQ(textRow(r.display, 24), "");
    EXPECT_EQ(textRow(r.display, 25), "");
    EXPECT_EQ(r.state.recordCheckA, 23) << "the values read are kept";
    EXPECT_GE(r.state.warnColour, 1);
}

}  // namespace
