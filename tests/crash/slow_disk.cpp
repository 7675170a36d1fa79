// A stand-in for a slow or plain disk, for the kill test only: preloaded into the runner (LD_PRELOAD), it
// puts a delay around each fsync, link and rename, can refuse unnamed temporary files or hard links (as
// some file systems do), and can log each record line that a save puts in place. The game itself knows nothing of it.
//   VM_SLOW_DISK_MS=N       sleep N milliseconds before and after each fsync, fdatasync, linkat and rename
//   VM_NO_UNNAMED_FILES=1   open with O_TMPFILE fails with EOPNOTSUPP
//   VM_NO_HARD_LINKS=1      linkat fails with EMLINK (unnamed files are made but cannot be named)
//   VM_SAVED_LINES=FILE     before each rename, append the renamed file's bytes to FILE
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

template <typename F>
F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void pause() {
    static const long ms = [] {
        const char* v = std::getenv("VM_SLOW_DISK_MS");
        return v ? std::atol(v) : 0L;
    }();
    if (ms <= 0) return;
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

bool refusesUnnamed(int flags) {
    static const bool refuse = std::getenv("VM_NO_UNNAMED_FILES") != nullptr;
    return refuse && (flags & O_TMPFILE) == O_TMPFILE;
}

// Appends the bytes of `file` to the log of saved lines.
void logSavedLine(const char* file) {
    const char* log = std::getenv("VM_SAVED_LINES");
    if (!log) return;
    FILE* in = std::fopen(file, "rb");
    FILE* out = std::fopen(log, "ab");
    char buf[4096];
    size_t n = 0;
    while (in && out && (n = std::fread(buf, 1, sizeof buf, in)) > 0) std::fwrite(buf, 1, n, out);
    if (in) std::fclose(in);
    if (out) std::fclose(out);
}

template <typename Call>
auto slowly(Call call) {
    const int saved = errno;
    pause();
    errno = saved;
    const auto result = call();
    const int err = errno;
    pause();
    errno = err;
    return result;
}

int openWith(const char* name, const char* path, int flags, mode_t mode) {
    if (refusesUnnamed(flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    static const auto open = real<int (*)(const char*, int, ...)>(name);
    return open(path, flags, mode);
}

mode_t modeArgument(int flags, va_list args) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

extern "C" {

int fsync(int fd) {
    static const auto call = real<int (*)(int)>("fsync");
    return slowly([&] { return call(fd); });
}

int fdatasync(int fd) {
    static const auto call = real<int (*)(int)>("fdatasync");
    return slowly([&] { return call(fd); });
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    static const bool refuse = std::getenv("VM_NO_HARD_LINKS") != nullptr;
    if (refuse) {
        errno = EMLINK;
        return -1;
    }
    static const auto call = real<int (*)(int, const char*, int, const char*, int)>("linkat");
    return slowly([&] { return call(fromDir, from, toDir, to, flags); });
}

int rename(const char* from, const char* to) {
    static const auto call = real<int (*)(const char*, const char*)>("rename");
    logSavedLine(from);
    return slowly([&] { return call(from, to); });
}

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    return openWith("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    return openWith("open64", path, flags, mode);
}

}  // extern "C"
