// vartemaani-headless [options] SCRIPT: the game on the headless host, driven by a script of keystrokes.
#include <cerrno>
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

}  // namespace

int main(int argc, char** argv) {
    RunnerOptions options;
    std::string scriptFile;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasValue = false;
        if (arg.starts_with("--") && arg.find('=') != std::string::npos) {
            value = arg.substr(arg.find('=') + 1);
            arg = arg.substr(0, arg.find('='));
            hasValue = true;
        }
        auto take = [&]() -> std::string {
            if (hasValue) return value;
            if (i + 1 >= argc) usage(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--dir") {
            options.dir = take();
        } else if (arg == "--clock-start") {
            options.clockStart = number(arg, take());
            if (!(options.clockStart >= 0 && options.clockStart < 86400)) usage("--clock-start must be in [0, 86400)");
        } else if (arg == "--call-cost") {
            options.callCostMs = number(arg, take());
            if (!(options.callCostMs >= 0)) usage("--call-cost must not be negative");
        } else if (arg == "--real-clock") {
            if (hasValue) usage("--real-clock takes no value");
            options.realClock = true;
        } else if (arg == "--seed") {
            const std::string v = take();
            char* end = nullptr;
            errno = 0;
            const unsigned long long seed = std::strtoull(v.c_str(), &end, 10);
            if (v.empty() || v[0] == '-' || *end != '\0' || errno == ERANGE) usage("--seed needs a whole number, not '" + v + "'");
            options.seed = seed;
        } else if (arg == "--random") {
            options.randomValues = randomValues(take());
        } else if (arg == "--max-seconds") {
            options.maxSeconds = number(arg, take());
            if (!(options.maxSeconds >= 0)) usage("--max-seconds must not be negative");
        } else if (arg == "--snap-end") {
            options.snapEnd = take();
        } else if (arg == "--text-end") {
            options.textEnd = take();
        } else if (arg == "--trace") {
            options.trace = take();
        } else if (arg == "--state") {
            options.state = take();
        } else if (arg.size() > 1 && arg[0] == '-') {
            usage("unknown option " + arg);
        } else if (scriptFile.empty()) {
            scriptFile = arg;
        } else {
            usage("only one script, please: " + arg);
        }
    }
    if (scriptFile.empty()) usage("no script given");
    if (!readText(scriptFile, options.script)) usage("cannot read the script " + scriptFile);
    if (scriptFile != "-") {
        options.scriptDir = std::filesystem::path(scriptFile).parent_path();
        if (options.scriptDir.empty()) options.scriptDir = ".";
    }

    try {
        const RunnerResult result = runHeadless(options);
        if (!result.problems.empty()) {
            for (const auto& p : result.problems) std::cerr << scriptFile << ": " << p << "\n";
            return 2;
        }
        for (const auto& w : result.writeErrors) std::cerr << "vartemaani-headless: " << w << "\n";
        if (result.outcome.exitStatus != 0) {
            std::cerr << result.errorLine << "\n";
            return result.outcome.exitStatus;
        }
        return result.writeErrors.empty() ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "vartemaani-headless: " << e.what() << "\n";
        return 1;
    }
}
