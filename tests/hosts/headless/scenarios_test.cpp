// The scenarios of tests/scenarios: each NAME.script, run on a fresh copy of the delivered record file,
// must give exactly the trace in NAME.trace.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/headless_fixture.h"

TEST(Scenarios, EveryScriptGivesItsExpectedTrace) {
    const std::filesystem::path dir = std::filesystem::path(VM_SOURCE_DIR) / "tests" / "scenarios";
    std::vector<std::filesystem::path> scripts;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() == ".script") scripts.push_back(entry.path());
    }
    std::sort(scripts.begin(), scripts.end());
    ASSERT_FALSE(scripts.empty());
    for (const auto& script : scripts) {
        SCOPED_TRACE(script.filename().string());
        std::filesystem::path expectedFile = script;
        expectedFile.replace_extension(".trace");
        ASSERT_TRUE(std::filesystem::exists(expectedFile));
        RunnerOptions options;
        options.scriptDir = freshDirectory();  // pictures and grids a script asks for never land in the source tree
        const RunnerResult r = runScript(readFileText(script), options);
        ASSERT_TRUE(r.problems.empty()) << r.problems.front();
        std::string trace;
        for (const auto& line : r.trace) trace += line + "\n";
        EXPECT_EQ(trace, readFileText(expectedFile));
    }
}
