// The built runner started through the shell, its status and output collected.
#include "support/program_run.h"

#include <sys/wait.h>

#include <cstdlib>

#include "support/test_files.h"

std::string headlessProgram() {
    const char* env = std::getenv("VM_HEADLESS");
    return env && *env ? env : VM_BINARY_DIR "/bin/vartemaani-headless";
}

ProgramRun runHeadlessProgram(const std::filesystem::path& cwd, const std::string& arguments) {
    const std::filesystem::path outs = freshDirectory();
    const std::string command = "cd '" + cwd.string() + "' && timeout -s KILL 60 '" + headlessProgram() + "' " +
                                arguments + " >'" + (outs / "out").string() + "' 2>'" + (outs / "err").string() + "'";
    const int raw = std::system(command.c_str());
    ProgramRun r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = readFileText(outs / "out");
    r.err = readFileText(outs / "err");
    return r;
}
