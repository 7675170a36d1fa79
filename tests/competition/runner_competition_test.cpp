// The competition inside the whole game on the headless runner: the default players from start-up
// (layout "O", control 0, so no throw of theirs can take the record), and ESC in a run-up.
#include <gtest/gtest.h>

#include "support/headless_fixture.h"
#include "support/json_read.h"

namespace {

// Warning screen, "Aloita peli", then player 1 throws the 78.41 m of throw_test.cpp's
// O_44Steps_Angle25Frames, beyond the delivered record of 74.12 m; player 2 leaves with ESC.
std::string script(const std::string& snap) {
    std::string keys;
    for (int i = 0; i < 44; ++i) keys += i % 2 == 0 ? 'K' : 'j';
    return "key SPACE\nkey SPACE\n"
           "type " +
           keys +
           "\nkey a\nidle 25\nkey s\n"
           "snap " +
           snap +
           "\n"
           "key SPACE\nidle 3\nkey ESC\n";
}

TEST(RunnerCompetition, DefaultPlayersThrowButCannotTakeTheRecordAndEscEnds) {
    for (double callCost : {1.0, 30.0}) {
        const std::filesystem::path snapDir = freshDirectory();
        RunnerOptions options;
        options.callCostMs = callCost;
        const RunnerResult r = runScript(script((snapDir / "throw.png").string()), options);
        ASSERT_TRUE(r.problems.empty());
        ASSERT_TRUE(r.writeErrors.empty());
        EXPECT_TRUE(r.outcome.endedWith(GameEnd::Esc));

        std::vector<JsonValue> throws;
        for (const std::string& line : r.trace) {
            JsonValue e = parseJson(line);
            EXPECT_NE(e["event"].text, "record");
            if (e["event"].text == "throw") throws.push_back(e);
        }
        ASSERT_EQ(throws.size(), 1u) << "call cost " << callCost;
        EXPECT_EQ(throws[0]["player"].number, 1);
        EXPECT_EQ(throws[0]["control"].number, 0);
        EXPECT_EQ(float(throws[0]["distance"].number), 78.41f);
        EXPECT_EQ(throws[0]["runFrames"].number, 71);
        EXPECT_EQ(throws[0]["flightFrames"].number, 165);
        EXPECT_EQ(throws[0]["slow"].boolean, callCost > 1);
        EXPECT_EQ(readFileText(r.dir / "vm.enk"), readFileText(deliveredRecordFile()));
        EXPECT_EQ(r.state.player(1).result(1), 78.41f);
        EXPECT_EQ(r.state.currentPlayer, 2);
        EXPECT_TRUE(std::filesystem::exists(snapDir / "throw.png"));

        const auto steps = traceSteps(r.trace);
        ASSERT_GE(steps.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(steps.end() - 4, steps.end()),
                  (std::vector<std::string>{"flightLoop", "finishThrow", "showCompetitionScreen", "runUpLoop"}));
    }
}

}  // namespace
