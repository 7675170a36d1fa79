// The scenarios of tests/scenarios: each NAME.script, run on a fresh copy of the delivered record file,
// must give exactly the trace in NAME.trace, and each text grid its `text FILE` commands write must equal
// NAME.grids/FILE. A missing reference is written as a candidate (FILE.new) and fails; a mismatch writes
// what the run gave beside the reference (FILE.actual) and fails. The scripts of the README's pictures
// (docs/pictures) still reach the screens they show.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>

#include "core/behaviour_version.h"
#include "replay/replay.h"

#include "support/headless_fixture.h"
#include "support/json_read.h"

namespace {

namespace fs = std::filesystem;

const fs::path kScenarios = fs::path(VM_SOURCE_DIR) / "tests" / "scenarios";

fs::path withSuffix(fs::path file, const std::string& suffix) { return file += suffix; }

// Compares what the run gave with the stored reference, leaving a candidate or the actual text beside it.
void expectLikeReference(const fs::path& reference, const std::string& actual) {
    SCOPED_TRACE(reference.string());
    if (!fs::exists(reference)) {
        writeFileText(withSuffix(reference, ".new"), actual);
        ADD_FAILURE() << "no reference yet: the run's text is in " << withSuffix(reference, ".new")
                      << "; look at it and rename it";
        return;
    }
    std::error_code ignored;
    fs::remove(withSuffix(reference, ".actual"), ignored);
    if (readFileText(reference) == actual) return;
    writeFileText(withSuffix(reference, ".actual"), actual);
    ADD_FAILURE() << "differs from the reference; the run gave " << withSuffix(reference, ".actual");
}

std::vector<fs::path> scenarioScripts() {
    std::vector<fs::path> scripts;
    for (const auto& entry : fs::directory_iterator(kScenarios))
        if (entry.path().extension() == ".script") scripts.push_back(entry.path());
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

}  // namespace

TEST(Scenarios, EveryScriptGivesItsTraceAndItsTextGrids) {
    const std::vector<fs::path> scripts = scenarioScripts();
    ASSERT_FALSE(scripts.empty());
    for (const auto& script : scripts) {
        SCOPED_TRACE(script.filename().string());
        RunnerOptions options;
        options.scriptDir = freshDirectory();  // pictures and grids a script asks for never land in the source tree
        const RunnerResult r = runScript(readFileText(script), options);
        ASSERT_TRUE(r.problems.empty()) << r.problems.front();
        std::string trace;
        for (const auto& line : r.trace) trace += line + "\n";
        expectLikeReference(fs::path(script).replace_extension(".trace"), trace);

        const fs::path grids = fs::path(script).replace_extension(".grids");
        for (const auto& written : fs::directory_iterator(options.scriptDir)) {
            if (written.path().extension() != ".grid") continue;
            fs::create_directories(grids);
            expectLikeReference(grids / written.path().filename(), readFileText(written.path()));
        }
    }
}

namespace {

// One scenario's calls to its host: how many of each kind, and a hash of their order.
std::string hostCallsLine(const fs::path& script) {
    RunnerOptions options;
    options.scriptDir = freshDirectory();
    options.record = freshDirectory() / "calls.vmr";
    runScript(readFileText(script), options);
    std::string refusal;
    const std::optional<Replay> replay = readReplayFile(options.record, refusal);
    if (!replay) return script.filename().string() + " refused: " + refusal;
    uint64_t counts[5] = {}, order = 14695981039346656037ull;  // FNV-1a over the kinds
    ReplayCallReader reader(replay->calls);
    HostCall call;
    while (!reader.atEnd() && reader.next(call)) {
        ++counts[static_cast<int>(call.kind)];
        order = (order ^ static_cast<uint64_t>(call.kind)) * 1099511628211ull;
    }
    std::ostringstream line;
    line << script.filename().string() << " key-polls=" << counts[1] << " line-waits=" << counts[2]
         << " clock-readings=" << counts[3] << " idle-waits=" << counts[4] << " order=" << std::hex << order;
    return line.str();
}

}  // namespace

TEST(Scenarios, TheGameCallsItsHostAsItsBehaviourVersionSays) {
    // A replay plays only on a game of its behaviour version: a change to the calls the game makes must
    // raise kBehaviourVersion, and the stored calls of the scenarios say which version they were made by.
    const fs::path stored = kScenarios / "host_calls.txt";
    std::string actual = "behaviour " + std::to_string(kBehaviourVersion) + "\n";
    for (const auto& script : scenarioScripts()) actual += hostCallsLine(script) + "\n";
    const std::string reference = readFileText(stored);
    const std::string storedVersion = reference.substr(0, reference.find('\n') + 1);
    const std::string storedCalls = reference.substr(storedVersion.size());
    const std::string actualCalls = actual.substr(actual.find('\n') + 1);
    if (storedVersion == actual.substr(0, actual.find('\n') + 1)) {
        EXPECT_EQ(storedCalls, actualCalls)
            << "the game calls its host otherwise than behaviour " << kBehaviourVersion
            << " did: raise kBehaviourVersion (core/behaviour_version.h) and store these calls in " << stored;
    } else {
        ADD_FAILURE() << "kBehaviourVersion is " << kBehaviourVersion << ", the stored calls are of " << storedVersion
                      << "store the calls this game makes in " << stored << ":\n"
                      << actual;
    }
}

namespace {

const fs::path kPictureScripts = fs::path(VM_SOURCE_DIR) / "docs" / "pictures";

struct PictureRun {
    RunnerResult run;
    std::vector<std::string> throwers;  // the names of the trace's throws, in order
    int records = 0;
    std::string endReason;
};

PictureRun runPictureScript(const std::string& name, RunnerOptions options) {
    PictureRun p{runScript(readFileText(kPictureScripts / name), options), {}, 0, ""};
    for (const std::string& line : p.run.trace) {
        const JsonValue e = parseJson(line);
        if (e["event"].text == "throw") p.throwers.push_back(e["name"].text);
        p.records += e["event"].text == "record";
        if (e["event"].text == "end") p.endReason = e["reason"].text;
    }
    return p;
}

}  // namespace

TEST(ReadmePictures, TheScriptsStillReachTheScreensThePicturesShow) {
    RunnerOptions options;
    options.scriptDir = freshDirectory();
    const PictureRun tour = runPictureScript("tour.script", options);
    ASSERT_TRUE(tour.run.problems.empty()) << tour.run.problems.front();
    for (const char* picture : {"warning.png", "menu.png", "settings.png", "ceremony.png"}) {
        PngImage image;
        EXPECT_TRUE(readPng(options.scriptDir / picture, image)) << picture;
    }
    EXPECT_EQ(tour.throwers, (std::vector<std::string>{"Anna", "Kone"}));
    EXPECT_EQ(tour.records, 1) << "Anna's throw is the new record the ceremony's picture shows";
    const std::vector<std::string> steps = traceSteps(tour.run.trace);
    EXPECT_NE(std::find(steps.begin(), steps.end(), "runFinalResults"), steps.end());
    EXPECT_EQ(tour.endReason, "quit") << "Lopetus after the ceremony";

    // The animation's run: one whole throw of the first player.
    const PictureRun flight = runPictureScript("throw.script", {});
    ASSERT_TRUE(flight.run.problems.empty()) << flight.run.problems.front();
    EXPECT_EQ(flight.throwers, (std::vector<std::string>{"Ukko Heittonen"}));
    EXPECT_EQ(flight.endReason, "script") << "it ends at the read after the flight";
}
