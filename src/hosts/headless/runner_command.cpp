// The runner's command line: its options, their values and the combinations a run cannot take.
#include "hosts/headless/runner_command.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include "command_line/command_line.h"
#include "command_line/utf8_path.h"
#include "hosts/headless/script.h"

const char* const kRunnerUsage =
    "usage: vartemaani-headless [options] SCRIPT\n"
    "       vartemaani-headless --replay FILE [--snap-end ...] [--text-end ...] [--trace ...] [--state ...]\n"
    "                                     [--frames ...] [--shot-at ...]\n"
    "  --dir DIR             a scripted run's current directory, where vm.enk lives (default: .)\n"
    "  --clock-start S       virtual clock start, seconds since midnight (default 43200)\n"
    "  --call-cost MS        virtual time of each clock reading and key poll, at least 0.01 (default 1)\n"
    "  --real-clock          the real time of day instead of the virtual clock\n"
    "  --seed N              seed the random generator with N instead of the clock\n"
    "  --random FILE         random values to replay, one a line\n"
    "  --language CODE       the game's language: fi (Finnish, the default) or en (English)\n"
    "  --max-seconds S       end the run after S seconds of run time (default 3600)\n"
    "  --snap-end FILE.png   the picture at the end of the run\n"
    "  --text-end FILE       the text grid at the end of the run\n"
    "  --trace FILE          the trace, JSON Lines\n"
    "  --state FILE          the game state at the end, JSON\n"
    "  --record FILE         write the run's replay to FILE\n"
    "  --frames DIR          every picture shown at a clock reading, as DIR/frame-NNNNN.png, listed with\n"
    "                        its run time in DIR/frames.txt (for animations; a replay's from its first reading)\n"
    "  --shot-at N:FILE.png  the picture at the game's Nth call to its host (past the last: at the end), as\n"
    "                        the window's F12 saves it; the window's --measure-log names its screenshots'\n"
    "                        calls (may be given more than once)\n"
    "  --replay FILE         play the game recorded in FILE (by the window's --record) instead of a script,\n"
    "                        on the record file it carries, in a private folder: no vm.enk is read or written\n"
    "  --help, -h            this text\n"
    "Every value may also be given as --OPTION=VALUE.\n"
    "SCRIPT is a file of commands (key, type, idle, snap, shot, text), or - for standard input.\n";

namespace {

// The least --call-cost: at 0 the virtual clock would move at line waits only, so no clock wait would ever
// end, nor would --max-seconds ever come; below 0.01 ms it would hardly move with the game's readings.
constexpr double kLeastCallCostMs = 0.01;

std::optional<double> number(CommandLine& line) {
    const std::optional<std::string> text = line.value();
    if (!text) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text->c_str(), &end);
    if (*end != '\0' || errno == ERANGE || !std::isfinite(v)) {
        line.refuse(line.name() + " needs a number, not '" + visibleText(*text) + "'");
        return std::nullopt;
    }
    return v;
}

std::optional<uint64_t> seedNumber(CommandLine& line) {
    const std::optional<std::string> text = line.value();
    if (!text) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const unsigned long long seed = std::strtoull(text->c_str(), &end, 10);
    if ((*text)[0] == '-' || *end != '\0' || errno == ERANGE) {
        line.refuse("--seed needs a whole number, not '" + visibleText(*text) + "'");
        return std::nullopt;
    }
    return seed;
}

// The values of a --random file, one a line; empty with the reason given to the command line.
std::vector<double> randomValues(CommandLine& line, const std::string& file) {
    std::string text;
    if (const auto problem = readScriptFile(file, text)) {
        line.refuse("cannot read the random values in " + visibleText(file) + ": " + *problem);
        return {};
    }
    std::vector<double> values;
    std::istringstream lines(text);
    std::string value;
    for (int n = 1; std::getline(lines, value); ++n) {
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
            value.pop_back();
        const std::size_t first = value.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        value.erase(0, first);
        char* end = nullptr;
        const double v = std::strtod(value.c_str(), &end);
        if (*end != '\0' || !(v >= 0 && v < 1)) {
            line.refuse(visibleText(file) + ": line " + std::to_string(n) + ": '" + visibleText(value) +
                        "' is not a random value in [0, 1)");
            return {};
        }
        values.push_back(v);
    }
    if (values.empty()) line.refuse(visibleText(file) + " holds no random values");
    return values;
}

// A number option's value, kept only when it is a number and within its range.
void takeNumber(CommandLine& line, double& into, bool (*inRange)(double), const char* rangeProblem) {
    const std::optional<double> v = number(line);
    if (!v) return;
    if (!inRange(*v)) return line.refuse(line.name() + " " + rangeProblem);
    into = *v;
}

// The options that name a file to write, and where each goes.
std::filesystem::path* outputOption(const std::string& name, RunnerOptions& o) {
    if (name == "--snap-end") return &o.snapEnd;
    if (name == "--text-end") return &o.textEnd;
    if (name == "--trace") return &o.trace;
    if (name == "--state") return &o.state;
    if (name == "--record") return &o.record;
    if (name == "--frames") return &o.frames;
    return nullptr;
}

void takeDir(CommandLine& line, RunnerOptions& o) {
    const std::optional<std::string> dir = line.value();
    if (!dir) return;
    std::error_code ec;
    if (!std::filesystem::is_directory(utf8Path(*dir), ec))
        return line.refuse("--dir needs a folder, not '" + visibleText(*dir) + "'");
    o.dir = utf8Path(*dir);
}

// Takes one option of a run into the options; false when the argument is none of them.
bool takeRunOption(CommandLine& line, RunnerOptions& o) {
    const std::string& name = line.name();
    if (std::filesystem::path* file = outputOption(name, o)) {
        if (const auto v = line.value()) *file = utf8Path(*v);
    } else if (name == "--dir") {
        takeDir(line, o);
    } else if (name == "--clock-start") {
        takeNumber(
            line, o.clockStart, [](double v) { return v >= 0 && v < 86400; }, "must be in [0, 86400)");
    } else if (name == "--call-cost") {
        takeNumber(
            line, o.callCostMs, [](double v) { return v >= kLeastCallCostMs; },
            "must be at least 0.01: the virtual clock would hardly move");
    } else if (name == "--max-seconds") {
        takeNumber(
            line, o.maxSeconds, [](double v) { return v >= 0; }, "must not be negative");
    } else if (name == "--real-clock") {
        o.realClock = line.flag();
    } else if (name == "--seed") {
        o.seed = seedNumber(line);
    } else if (name == "--language") {
        if (const auto v = line.value()) {
            if (const std::optional<Language> language = languageOfCode(*v)) {
                o.language = *language;
            } else {
                line.refuse("--language needs fi or en, not '" + visibleText(*v) + "'");
            }
        }
    } else if (name == "--random") {
        if (const auto file = line.value()) o.randomValues = randomValues(line, *file);
    } else if (name == "--shot-at") {
        const std::optional<std::string> v = line.value();
        ShotAt shot;
        if (v && !parseShotAt(*v, shot)) line.refuse("--shot-at needs CALL:FILE.png, not '" + visibleText(*v) + "'");
        if (v) o.shots.push_back(std::move(shot));
    } else {
        return false;
    }
    return true;
}

// The options that shape a scripted run; a replay brings its own clock, keys and seed (and is a record
// already). What a run writes of its game (pictures, frames, trace, state) a replay takes too.
bool scriptOnly(const std::string& option) {
    for (const char* o : {"--clock-start", "--call-cost", "--real-clock", "--seed", "--random", "--max-seconds",
                          "--record", "--language"})
        if (option == o) return true;
    return false;
}

// The refusals of what the options ask for together.
void checkCombination(CommandLine& line, const RunnerCommand& c, const std::string& scriptOption) {
    if (!c.replayFile.empty()) {
        if (!c.scriptFile.empty()) line.refuse("a replay is played without a script: " + visibleText(c.scriptFile));
        if (!scriptOption.empty()) line.refuse(scriptOption + " is for a scripted run; a replay brings its own");
    } else if (c.scriptFile.empty()) {
        line.refuse("no script given");
    }
    if (!c.options.record.empty() && c.options.randomValues) line.refuse("--record cannot keep the values of --random");
}

}  // namespace

RunnerCommand parseRunnerCommand(const std::vector<std::string>& arguments) {
    RunnerCommand c;
    CommandLine line(arguments);
    std::string scriptOption;  // the first option given that only a scripted run takes
    while (line.next()) {
        const std::string& name = line.name();
        if (name == "--help" || name == "-h") {
            c.help = line.flag();
        } else if (name == "--replay") {
            if (const auto v = line.value()) c.replayFile = *v;
        } else if (takeRunOption(line, c.options)) {
            if (name == "--dir") c.dirGiven = true;
            if (scriptOnly(name) && scriptOption.empty()) scriptOption = name;
        } else if (line.isOption()) {
            line.refuse("unknown option " + visibleText(name));
        } else if (!c.scriptFile.empty()) {
            line.refuse("only one script, please: " + visibleText(name));
        } else {
            c.scriptFile = name;
        }
        if (c.help) return c;
    }
    if (!line.refused()) checkCombination(line, c, scriptOption);
    c.refusal = line.refusal();
    return c;
}

std::string readCommandScript(RunnerCommand& c) {
    if (const auto problem = readScriptFile(c.scriptFile, c.options.script)) {
        return "cannot read the script " + visibleText(c.scriptFile) + ": " + *problem;
    }
    if (c.scriptFile == "-") return {};
    c.options.scriptDir = utf8Path(c.scriptFile).parent_path();
    if (c.options.scriptDir.empty()) c.options.scriptDir = ".";
    return {};
}
