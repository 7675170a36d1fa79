// vartemaani-headless [options] SCRIPT: the game on the headless host, driven by a script of keystrokes,
// or vartemaani-headless --replay FILE [options]: a game recorded in the window played again.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "hosts/headless/runner.h"
#include "hosts/headless/script.h"

namespace {

const char* const kUsage =
    "usage: vartemaani-headless [options] SCRIPT\n"
    "       vartemaani-headless --replay FILE [--snap-end ...] [--text-end ...] [--trace ...] [--state ...]\n"
    "                                     [--frames ...] [--shot-at ...]\n"
    "  --dir DIR             a scripted run's current directory, where vm.enk lives (default: .)\n"
    "  --clock-start S       virtual clock start, seconds since midnight (default 43200)\n"
    "  --call-cost MS        virtual time of each clock reading and key poll, at least 0.01 (default 1)\n"
    "  --real-clock          the real time of day instead of the virtual clock\n"
    "  --seed N              seed the random generator with N instead of the clock\n"
    "  --random FILE         random values to replay, one a line\n"
    "  --max-seconds S       end the run after S seconds of run time (default 3600)\n"
    "  --snap-end FILE.png   the picture at the end of the run\n"
    "  --text-end FILE       the text grid at the end of the run\n"
    "  --trace FILE          the trace, JSON Lines\n"
    "  --state FILE          the game state at the end, JSON\n"
    "  --record FILE         write the run's replay to FILE\n"
    "  --frames DIR          every picture shown at a clock reading, as DIR/frame-NNNNN.png, listed with\n"
    "                        its run time in DIR/frames.txt (for animations; a replay's from its first reading)\n"
    "  --shot-at N:FILE.png  the picture at the game's Nth call to its host (past the last: at the end), as\n"
    "                        the window's screenshot saves it; the window's --measure-log names its screenshots'\n"
    "                        calls (may be given more than once)\n"
    "  --replay FILE         play the game recorded in FILE (by the window's --record) instead of a script,\n"
    "                        on the record file it carries, in a private folder: no vm.enk is read or written\n"
    "SCRIPT is a file of commands (key, type, idle, snap, shot, text), or - for standard input.\n";

[[noreturn]] void usage(const std::string& problem) {
    if (!problem.empty()) std::cerr << "vartemaani-headless: " << problem << "\n";
    std::cerr << kUsage;
    std::exit(2);
}

// The least --call-cost: at 0 the virtual clock would move at line waits only, so no clock wait would ever
// end, nor would --max-seconds ever come; below 0.01 ms it would hardly move with the game's readings.
constexpr double kLeastCallCostMs = 0.01;

double number(const std::string& option, const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(v)) {
        usage(option + " needs a number, not '" + visibleText(text) + "'");
    }
    return v;
}

std::vector<double> randomValues(const std::string& file) {
    std::string text;
    if (const auto problem = readScriptFile(file, text)) {
        usage("cannot read the random values in " + visibleText(file) + ": " + *problem);
    }
    std::vector<double> values;
    std::istringstream lines(text);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        ++n;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        line.erase(0, first);
        char* end = nullptr;
        const double v = std::strtod(line.c_str(), &end);
        if (*end != '\0' || !(v >= 0 && v < 1)) {
            usage(visibleText(file) + ": line " + std::to_string(n) + ": '" + visibleText(line) +
                  "' is not a random value in [0, 1)");
        }
        values.push_back(v);
    }
    if (values.empty()) usage(visibleText(file) + " holds no random values");
    return values;
}

// One command-line argument at a time, with its value taken from "--name=value" or the next argument.
struct Arguments {
    Arguments(int count, char** values) : argc(count), argv(values) {}
    int argc;
    char** argv;
    int i = 0;
    std::string name, value;
    bool hasValue = false;

    bool next() {
        if (++i >= argc) return false;
        name = argv[i];
        hasValue = name.starts_with("--") && name.find('=') != std::string::npos;
        if (hasValue) {
            value = name.substr(name.find('=') + 1);
            name = name.substr(0, name.find('='));
        }
        return true;
    }
    // The option's value; an empty one is refused (an empty --dir would quietly be the current folder).
    std::string take() {
        if (!hasValue) {
            if (i + 1 >= argc) usage(name + " needs a value");
            value = argv[++i];
        }
        if (value.empty()) usage(name + " needs a value, not an empty text");
        return value;
    }
};

uint64_t seedNumber(const std::string& v) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long seed = std::strtoull(v.c_str(), &end, 10);
    if (v.empty() || v[0] == '-' || *end != '\0' || errno == ERANGE) {
        usage("--seed needs a whole number, not '" + visibleText(v) + "'");
    }
    return seed;
}

// Takes one option into the options; false when the argument is no option of the runner.
bool takeOption(Arguments& a, RunnerOptions& o) {
    const std::string& arg = a.name;
    if (arg == "--dir") {
        o.dir = a.take();
        std::error_code ec;
        if (!std::filesystem::is_directory(o.dir, ec)) {
            usage("--dir needs a folder, not '" + visibleText(o.dir.string()) + "'");
        }
    } else if (arg == "--clock-start") {
        o.clockStart = number(arg, a.take());
        if (!(o.clockStart >= 0 && o.clockStart < 86400)) usage("--clock-start must be in [0, 86400)");
    } else if (arg == "--call-cost") {
        o.callCostMs = number(arg, a.take());
        if (!(o.callCostMs >= kLeastCallCostMs)) {
            usage("--call-cost must be at least 0.01: the virtual clock would hardly move");
        }
    } else if (arg == "--real-clock") {
        if (a.hasValue) usage("--real-clock takes no value");
        o.realClock = true;
    } else if (arg == "--seed") {
        o.seed = seedNumber(a.take());
    } else if (arg == "--random") {
        o.randomValues = randomValues(a.take());
    } else if (arg == "--max-seconds") {
        o.maxSeconds = number(arg, a.take());
        if (!(o.maxSeconds >= 0)) usage("--max-seconds must not be negative");
    } else if (arg == "--snap-end") {
        o.snapEnd = a.take();
    } else if (arg == "--text-end") {
        o.textEnd = a.take();
    } else if (arg == "--trace") {
        o.trace = a.take();
    } else if (arg == "--state") {
        o.state = a.take();
    } else if (arg == "--record") {
        o.record = a.take();
    } else if (arg == "--frames") {
        o.frames = a.take();
    } else if (arg == "--shot-at") {
        const std::string v = a.take();
        ShotAt shot;
        if (!parseShotAt(v, shot)) usage("--shot-at needs CALL:FILE.png, not '" + visibleText(v) + "'");
        o.shots.push_back(std::move(shot));
    } else {
        return false;
    }
    return true;
}

// What the command line asks for besides the options themselves.
struct Request {
    std::string scriptFile;
    std::string replayFile;
    bool dirGiven = false;
};

// The options that shape a scripted run; a replay brings its own clock, keys and seed (and is a record
// already). What a run writes of its game (pictures, frames, trace, state) a replay takes too.
bool scriptOnly(const std::string& option) {
    for (const char* o : {"--clock-start", "--call-cost", "--real-clock", "--seed", "--random", "--max-seconds",
                          "--record"})
        if (option == o) return true;
    return false;
}

// The options, the script's or the replay's file name from the command line; exits on a wrong one.
RunnerOptions parseArguments(int argc, char** argv, Request& request) {
    RunnerOptions options;
    Arguments a(argc, argv);
    std::string scriptOption;  // the first option given that only a scripted run takes
    while (a.next()) {
        if (a.name == "--help" || a.name == "-h") {
            std::cout << kUsage;
            std::exit(0);
        }
        if (a.name == "--replay") {
            request.replayFile = a.take();
            continue;
        }
        if (a.name == "--dir") request.dirGiven = true;
        if (scriptOnly(a.name) && scriptOption.empty()) scriptOption = a.name;
        if (takeOption(a, options)) continue;
        if (a.name.size() > 1 && a.name[0] == '-') usage("unknown option " + visibleText(a.name));
        if (!request.scriptFile.empty()) usage("only one script, please: " + visibleText(a.name));
        request.scriptFile = a.name;
    }
    if (!request.replayFile.empty()) {
        if (!request.scriptFile.empty()) usage("a replay is played without a script: " + visibleText(request.scriptFile));
        if (!scriptOption.empty()) usage(scriptOption + " is for a scripted run; a replay brings its own");
    } else if (request.scriptFile.empty()) {
        usage("no script given");
    }
    if (!options.record.empty() && options.randomValues) usage("--record cannot keep the values of --random");
    return options;
}

// The replay to play, read and checked; exits with a clear line when it does not fit this game.
void readReplay(const std::string& replayFile, RunnerOptions& options) {
    std::string refusal;
    options.replay = readReplayFile(replayFile, refusal);
    if (!options.replay) {
        std::cerr << "vartemaani-headless: " << visibleText(replayFile, kScriptLineMax) << " is refused: " << refusal
                  << "\n";
        std::exit(2);
    }
}

// The script's text, and its folder for the relative file names in it.
void readScript(const std::string& scriptFile, RunnerOptions& options) {
    if (const auto problem = readScriptFile(scriptFile, options.script)) {
        usage("cannot read the script " + visibleText(scriptFile) + ": " + *problem);
    }
    if (scriptFile == "-") return;
    options.scriptDir = std::filesystem::path(scriptFile).parent_path();
    if (options.scriptDir.empty()) options.scriptDir = ".";
}

// A script of many bad lines is reported by its first few.
constexpr std::size_t kProblemsShown = 20;

void reportRun(const Request& request, const RunnerResult& result) {
    const std::size_t shown = std::min(result.problems.size(), kProblemsShown);
    const std::string scriptName = visibleText(request.scriptFile, kScriptLineMax);
    for (std::size_t i = 0; i < shown; ++i) std::cerr << scriptName << ": " << result.problems[i] << "\n";
    if (result.problems.size() > shown) {
        std::cerr << scriptName << ": and " << result.problems.size() - shown << " more lines like these\n";
    }
    if (!result.replayRefused.empty())
        std::cerr << "vartemaani-headless: " << visibleText(request.replayFile, kScriptLineMax)
                  << " is refused: " << result.replayRefused
                  << "; no files written\n";
    for (const auto& w : result.writeErrors) std::cerr << "vartemaani-headless: " << w << "\n";
    if (!result.errorLine.empty()) std::cerr << result.errorLine << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    Request request;
    RunnerOptions options = parseArguments(argc, argv, request);
    if (request.replayFile.empty()) {
        readScript(request.scriptFile, options);
    } else {
        readReplay(request.replayFile, options);
        if (request.dirGiven)
            std::cerr << "vartemaani-headless: a replay plays on the record file it carries; "
                      << visibleText(options.dir.string(), kScriptLineMax) << " is left as it is\n";
    }
    try {
        const RunnerResult result = runHeadless(options);
        reportRun(request, result);
        return runnerExitStatus(result);
    } catch (const std::exception& e) {
        std::cerr << "vartemaani-headless: " << e.what() << "\n";
        return 1;
    }
}
