// vartemaani-headless [options] SCRIPT: the game on the headless host, driven by a script of keystrokes.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "hosts/headless/runner.h"

namespace {

const char* const kUsage =
    "usage: vartemaani-headless [options] SCRIPT\n"
    "  --dir DIR             the run's current directory, where vm.enk lives (default: .)\n"
    "  --clock-start S       virtual clock start, seconds since midnight (default 43200)\n"
    "  --call-cost MS        virtual time of each clock reading and key poll (default 1)\n"
    "  --real-clock          the real time of day instead of the virtual clock\n"
    "  --seed N              seed the random generator with N instead of the clock\n"
    "  --random FILE         random values to replay, one a line\n"
    "  --max-seconds S       end the run after S seconds of run time (default 3600)\n"
    "  --snap-end FILE.png   the picture at the end of the run\n"
    "  --text-end FILE       the text grid at the end of the run\n"
    "  --trace FILE          the trace, JSON Lines\n"
    "  --state FILE          the game state at the end, JSON\n"
    "SCRIPT is a file of commands (key, type, idle, snap, text), or - for standard input.\n";

[[noreturn]] void usage(const std::string& problem) {
    if (!problem.empty()) std::cerr << "vartemaani-headless: " << problem << "\n";
    std::cerr << kUsage;
    std::exit(2);
}

double number(const std::string& option, const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno == ERANGE || !(v == v)) usage(option + " needs a number, not '" + text + "'");
    return v;
}

bool readText(const std::string& file, std::string& text) {
    std::ostringstream s;
    if (file == "-") {
        s << std::cin.rdbuf();
    } else {
        std::ifstream in(file, std::ios::binary);
        if (!in) return false;
        s << in.rdbuf();
    }
    text = s.str();
    return true;
}

std::vector<double> randomValues(const std::string& file) {
    std::string text;
    if (!readText(file, text)) usage("cannot read the random values in " + file);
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
            usage(file + ": line " + std::to_string(n) + ": '" + line + "' is not a random value in [0, 1)");
        }
        values.push_back(v);
    }
    if (values.empty()) usage(file + " holds no random values");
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
    std::string take() {
        if (hasValue) return value;
        if (i + 1 >= argc) usage(name + " needs a value");
        return argv[++i];
    }
};

uint64_t seedNumber(const std::string& v) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long seed = std::strtoull(v.c_str(), &end, 10);
    if (v.empty() || v[0] == '-' || *end != '\0' || errno == ERANGE) usage("--seed needs a whole number, not '" + v + "'");
    return seed;
}

// Takes one option into the options; false when the argument is no option of the runner.
bool takeOption(Arguments& a, RunnerOptions& o) {
    const std::string& arg = a.name;
    if (arg == "--dir") {
        o.dir = a.take();
    } else if (arg == "--clock-start") {
        o.clockStart = number(arg, a.take());
        if (!(o.clockStart >= 0 && o.clockStart < 86400)) usage("--clock-start must be in [0, 86400)");
    } else if (arg == "--call-cost") {
        o.callCostMs = number(arg, a.take());
        if (!(o.callCostMs >= 0)) usage("--call-cost must not be negative");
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
    } else {
        return false;
    }
    return true;
}

// The options and the script's file name from the command line; exits on a wrong one.
RunnerOptions parseArguments(int argc, char** argv, std::string& scriptFile) {
    RunnerOptions options;
    Arguments a(argc, argv);
    while (a.next()) {
        if (a.name == "--help" || a.name == "-h") {
            std::cout << kUsage;
            std::exit(0);
        }
        if (takeOption(a, options)) continue;
        if (a.name.size() > 1 && a.name[0] == '-') usage("unknown option " + a.name);
        if (!scriptFile.empty()) usage("only one script, please: " + a.name);
        scriptFile = a.name;
    }
    if (scriptFile.empty()) usage("no script given");
    return options;
}

// The script's text, and its folder for the relative file names in it.
void readScript(const std::string& scriptFile, RunnerOptions& options) {
    if (!readText(scriptFile, options.script)) usage("cannot read the script " + scriptFile);
    if (scriptFile == "-") return;
    options.scriptDir = std::filesystem::path(scriptFile).parent_path();
    if (options.scriptDir.empty()) options.scriptDir = ".";
}

void reportRun(const std::string& scriptFile, const RunnerResult& result) {
    for (const auto& p : result.problems) std::cerr << scriptFile << ": " << p << "\n";
    for (const auto& w : result.writeErrors) std::cerr << "vartemaani-headless: " << w << "\n";
    if (!result.errorLine.empty()) std::cerr << result.errorLine << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::string scriptFile;
    RunnerOptions options = parseArguments(argc, argv, scriptFile);
    readScript(scriptFile, options);
    try {
        const RunnerResult result = runHeadless(options);
        reportRun(scriptFile, result);
        return runnerExitStatus(result);
    } catch (const std::exception& e) {
        std::cerr << "vartemaani-headless: " << e.what() << "\n";
        return 1;
    }
}
