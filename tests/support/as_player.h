// Running a piece of a test as a player whom permission bits bind: in this process, or, when the tests run
// as root (whom they do not bind), in a child process with the ids of the user nobody.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <type_traits>

inline constexpr uid_t kNobody = 65534;

// What `body` returns, run as the player. The result crosses from the child process as its bytes, so it
// must be trivially copyable.
template <typename Body>
auto asPlayer(const Body& body) -> decltype(body()) {
    using Result = decltype(body());
    static_assert(std::is_trivially_copyable_v<Result>);
    if (::geteuid() != 0) return body();
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw std::runtime_error("no pipe");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("no fork");
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(3);
        const Result out = body();
        ::_exit(::write(pipeFds[1], &out, sizeof out) == sizeof out ? 0 : 4);
    }
    ::close(pipeFds[1]);
    Result out{};
    const ssize_t got = ::read(pipeFds[0], &out, sizeof out);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (got != sizeof out || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("the player's process did not report back (status " + std::to_string(status) + ")");
    }
    return out;
}
