// The disk layer on POSIX systems: Linux, and the browser's file system under Emscripten.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include "disk/disk.h"

namespace fs = std::filesystem;

namespace disk {

namespace {

Fault faultOf(int err) {
    switch (err) {
        case 0: return Fault::None;
        case ENOENT: return Fault::NotFound;
        case ENOTDIR: return Fault::NoSuchFolder;
        case EACCES:
        case EPERM:
        case EROFS: return Fault::PermissionDenied;
        case EEXIST: return Fault::AlreadyExists;
        case EISDIR:
        case ELOOP:
        case ETXTBSY:
        case EBUSY: return Fault::NotAccessible;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return Fault::DiskFull;
        default: return Fault::DeviceIo;
    }
}

Failure failed(int err, Step step) { return {faultOf(err), step, err}; }

int closeKeepingErrno(int fd) {
    const int err = errno;
    const int rc = ::close(fd);
    errno = err;
    return rc;
}

// Writes all of the bytes, going on after a short write.
bool writeAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Reads up to `wanted` bytes into out; false with errno on a failure.
bool readUpTo(int fd, std::string& out, size_t wanted) {
    out.assign(wanted, '\0');
    size_t got = 0;
    while (got < wanted) {
        const ssize_t n = ::read(fd, out.data() + got, wanted - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    return true;
}

// The file that a replace writes: the name with every symbolic link in its place followed, so that a
// link stays a link and its target gets the new bytes. Links that lead on for ever (or too far) fail.
std::optional<fs::path> followLinks(fs::path path, Failure& failure) {
    constexpr int kMostLinks = 40;  // as many as the system itself follows
    for (int i = 0; i < kMostLinks; ++i) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
        const fs::path target = fs::read_symlink(path, ec);
        if (ec) {
            failure = failed(ec.value(), Step::CheckTarget);
            return std::nullopt;
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    failure = failed(ELOOP, Step::CheckTarget);
    return std::nullopt;
}

fs::path folderOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

// The temporary files of a replace are named after the name asked for, and lie beside the file it leads
// to: "vm.enk.new-<process>" beside the target of a link named vm.enk.
std::string temporaryPrefix(const fs::path& name) { return name.filename().string() + ".new-"; }

// The temporary name of this process's replace of the file that `name` leads to.
fs::path temporaryName(const fs::path& name, const fs::path& file) {
    return folderOf(file) / (temporaryPrefix(name) + std::to_string(::getpid()));
}

// The process whose replace a temporary name belongs to, when the name is one.
std::optional<long> temporaryOwner(const std::string& name, const std::string& prefix) {
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 9) return {};
    if (name.compare(0, prefix.size(), prefix) != 0) return {};
    long pid = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return {};
        pid = pid * 10 + (name[i] - '0');
    }
    return pid;
}

// The temporary file, made afresh: never a file that is already there, never through a link. Where the
// system can, it is an unnamed file that gets its name only once it holds the whole of the bytes, so that
// a kill before then leaves nothing behind. Unnamed files are Linux's (O_TMPFILE, named through
// /proc/self/fd); elsewhere, the browser's in-memory file system among them, the file has its name from
// the start.
struct Temporary {
    int fd = -1;
    bool named = false;
    int err = 0;  // why it could not be made
};

#if defined(__linux__) && defined(O_TMPFILE)
// Errors that say that this file system has no unnamed files.
bool noUnnamedFiles(int err) { return err == EOPNOTSUPP || err == EISDIR || err == EINVAL || err == ENOSYS; }
#endif
// Errors that say that this file system cannot give an unnamed file a name (no hard links).
bool cannotName(int err) {
    return err == EMLINK || err == EPERM || err == ENOENT || err == EXDEV || err == ENOSYS || err == EOPNOTSUPP ||
           err == EINVAL;
}

Temporary createNamed(const fs::path& name) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    return {fd, true, fd < 0 ? errno : 0};
}

Temporary createTemporary(const fs::path& folder, const fs::path& name) {
#if defined(__linux__) && defined(O_TMPFILE)
    if (::access("/proc/self/fd", X_OK) == 0) {
        const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) return {fd, false, 0};
        if (!noUnnamedFiles(errno)) return {-1, false, errno};
    }
#else
    (void)folder;
#endif
    return createNamed(name);
}

// Gives the unnamed temporary file its name.
bool nameTemporary(int fd, const fs::path& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// A failed step of the replace, leaving no temporary file behind.
Failure abandon(const Temporary& t, const fs::path& name, bool open, int err, Step step) {
    if (open) ::close(t.fd);
    if (t.named) ::unlink(name.c_str());
    return failed(err, step);
}

// The permission bits of the file that a replace replaces; kNewFile when there is none.
constexpr int kNewFile = -1;

// The whole of the bytes into the temporary file, with the permission bits of the file it replaces,
// flushed to the disk.
Failure fillTemporary(const Temporary& t, const fs::path& name, std::string_view bytes, int mode) {
    if (!writeAll(t.fd, bytes)) return abandon(t, name, true, errno, Step::WriteTemporary);
    if (mode != kNewFile) (void)::fchmod(t.fd, static_cast<mode_t>(mode));
    if (::fsync(t.fd) != 0) return abandon(t, name, true, errno, Step::FlushTemporary);
    return {};
}

// Names the flushed temporary file; an unnamed one that this system cannot name (it makes unnamed files
// but no hard links) gives way to a named one, filled again. On failure the file is closed.
Failure nameOrRemake(Temporary& t, const fs::path& name, std::string_view bytes, int mode) {
    if (t.named) return {};
    if (nameTemporary(t.fd, name)) {
        t.named = true;
        return {};
    }
    const int err = errno;
    ::close(t.fd);
    if (!cannotName(err)) return failed(err, Step::PutInPlace);
    t = createNamed(name);
    if (t.fd < 0) return failed(t.err, Step::CreateTemporary);
    return fillTemporary(t, name, bytes, mode);
}

// The rename reaches the disk with the folder. A folder that cannot be opened for this (no read
// permission) or a file system that does not flush folders still holds the new file.
Failure flushFolder(const fs::path& folder) {
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return {};
    const int rc = ::fsync(dirFd);
    const int err = errno;
    ::close(dirFd);
    if (rc != 0 && err != EINVAL && err != EROFS && err != EBADF) return failed(err, Step::FlushFolder);
    return {};
}

// The fallback for a folder where no new file can be made: the bytes over the old ones from the start,
// the file cut to their length and flushed.
Failure writeInPlace(const fs::path& file, std::string_view bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return failed(errno, Step::OpenInPlace);
    auto fail = [&](int err, Step step) {
        ::close(fd);
        return failed(err, step);
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail(EISDIR, Step::OpenInPlace);
    if (!writeAll(fd, bytes)) return fail(errno, Step::WriteInPlace);  // from the start: just opened
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) return fail(errno, Step::WriteInPlace);
    if (::fsync(fd) != 0) return fail(errno, Step::FlushInPlace);
    if (::close(fd) != 0) return failed(errno, Step::FlushInPlace);
    return {};
}

// The named, closed temporary file in the file's place: renamed over it, or, when a file standing there
// is kept, linked to its name only if the name is free.
Failure putInPlace(const Temporary& t, const fs::path& temporary, const fs::path& file, Existing existing) {
    if (existing == Existing::Keep) {
        if (::link(temporary.c_str(), file.c_str()) == 0 || errno == EEXIST) {
            ::unlink(temporary.c_str());
            return {};
        }
        // A file system without hard links: the name was free a moment ago.
        struct stat st {};
        if (::lstat(file.c_str(), &st) == 0) {
            ::unlink(temporary.c_str());
            return {};
        }
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) return abandon(t, temporary, false, errno, Step::PutInPlace);
    return {};
}

// The bytes into a fresh temporary file beside `file` and that file into its place.
Failure replaceThrough(const fs::path& file, const fs::path& temporary, std::string_view bytes,
                       const ReplaceOptions& options, bool exists, int mode) {
    const fs::path folder = folderOf(file);
    Temporary t = createTemporary(folder, temporary);
    if (t.fd < 0) {
        const bool readOnly = t.err == EACCES || t.err == EPERM;
        if (exists && readOnly && options.readOnlyFolder == ReadOnlyFolder::WriteInPlace) {
            return writeInPlace(file, bytes);
        }
        return failed(t.err, Step::CreateTemporary);
    }
    if (Failure f = fillTemporary(t, temporary, bytes, mode)) return f;
    if (options.reach == ReplaceReach::TemporaryWritten) {
        ::close(t.fd);
        return {};
    }
    if (Failure f = nameOrRemake(t, temporary, bytes, mode)) return f;
    if (::close(t.fd) != 0) return abandon(t, temporary, false, errno, Step::CloseTemporary);
    if (options.reach == ReplaceReach::TemporaryNamed) return {};
    if (Failure f = putInPlace(t, temporary, file, options.existing)) return f;
    return flushFolder(folder);
}

fs::path gameFolder(const fs::path& base) { return base.empty() ? base : base / "vartemaani"; }

}  // namespace

std::string describe(const Failure& failure) { return std::strerror(failure.systemCode); }

SmallFile readSmallFile(const fs::path& file, std::size_t limit) {
    SmallFile result;
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        result.failure = failed(errno, Step::Open);
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        result.failure = failed(EISDIR, Step::NotPlainFile);
        return result;
    }
    std::string one;
    if (!readUpTo(fd, result.bytes, limit) || !readUpTo(fd, one, 1)) {
        result.failure = failed(errno, Step::Read);
        result.bytes.clear();
    } else {
        result.longer = !one.empty();
    }
    closeKeepingErrno(fd);
    return result;
}

Failure replaceFile(const fs::path& name, std::string_view bytes, ReplaceOptions options) {
    Failure failure;
    const std::optional<fs::path> file = followLinks(name, failure);
    if (!file) return failure;

    // The file replaced must be a plain file that may be written; it hands on its permission bits.
    // (access, which every C library has: the game never runs with ids not its own.)
    struct stat st {};
    const bool exists = ::lstat(file->c_str(), &st) == 0;
    if (exists && options.existing == Existing::Keep) return {};
    if (exists && !S_ISREG(st.st_mode)) return failed(EISDIR, Step::CheckTarget);
    if (exists && ::access(file->c_str(), W_OK) != 0) return failed(errno, Step::CheckTarget);

    removeStaleTemporaries(name);
    const int mode = exists ? static_cast<int>(st.st_mode & 07777) : kNewFile;
    return replaceThrough(*file, temporaryName(name, *file), bytes, options, exists, mode);
}

void removeStaleTemporaries(const fs::path& name) {
    Failure ignored;
    const std::optional<fs::path> file = followLinks(name, ignored);  // they lie beside the linked-to file
    if (!file) return;
    const std::string prefix = temporaryPrefix(name);
    std::error_code ec;
    for (fs::directory_iterator it(folderOf(*file), ec), end; !ec && it != end; it.increment(ec)) {
        const std::optional<long> owner = temporaryOwner(it->path().filename().string(), prefix);
        if (!owner) continue;
        const bool dead = *owner == ::getpid() || (::kill(static_cast<pid_t>(*owner), 0) != 0 && errno == ESRCH);
        if (dead) ::unlink(it->path().c_str());
    }
}

void FileLock::release() {
    if (handle_ == kNone) return;
    ::close(static_cast<int>(handle_));  // closing lets go of the lock
    handle_ = kNone;
}

// The lock is the file's own (flock), so that it leaves nothing behind. A replace puts a new file in the
// old one's place, and a program that waited on the old file would hold a lock on a file no longer there:
// the lock counts only once the file locked is the one at the name, else it is taken again.
FileLock lockFile(const fs::path& name) {
    constexpr int kMostTries = 1000;  // a replace in every other program between each two tries
    for (int i = 0; i < kMostTries; ++i) {
        const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return {};
        int rc = 0;
        while ((rc = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        struct stat held {
        }, named{};
        if (rc != 0 || ::fstat(fd, &held) != 0) {
            ::close(fd);
            return {};
        }
        if (::stat(name.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            return FileLock(fd);
        }
        ::close(fd);
    }
    return {};
}

fs::path dataFolder() {
    return gameFolder(xdgBaseFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), ".local/share"));
}

fs::path settingsFolder() {
    return gameFolder(xdgBaseFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), ".config"));
}

long processId() { return static_cast<long>(::getpid()); }

bool processStillRuns(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

}  // namespace disk
