// What the window does when SDL fails: says so on standard error with SDL's own reason, once for each
// thing that failed (a failure at every picture says it once, not sixty times a second), and stops the
// program with a clear line where the window cannot go on without what failed.
#pragma once

#include <set>
#include <stdexcept>
#include <string>

// The window cannot go on (no picture can be shown): thrown out of the host's call, it ends the program
// with its message on standard error and a non-zero status.
struct WindowFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class SdlFailures {
public:
    // Says "vartemaani: WHAT failed: REASON" on standard error, the first time WHAT fails. Returns false,
    // so that a call can report and give up in one: `return failures.report("...")`.
    bool report(const std::string& what);
    // A failure the window cannot go on from: throws WindowFailure with the same line.
    [[noreturn]] void stop(const std::string& what);
    // "WHAT failed: REASON", with SDL's SDL_GetError() as the reason.
    static std::string describe(const std::string& what);

private:
    std::set<std::string> reported_;
};
