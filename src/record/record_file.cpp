// The record file "vm.enk": one line of four fields, the holder's name in double quotes, the distance and
// the two integrity values, ended by CR LF. Loading reads the fields with the forgiving rules of a
// line-input of the PC era (so a file edited by hand still reads as far as it can); saving writes the one
// exact form, and does it so that the file holds either the old record or the new one at every moment.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

#include "platform/fatal_error.h"
#include "platform/number_format.h"
#include "record/record.h"

namespace fs = std::filesystem;

namespace {

constexpr char kEndOfFile = 26;      // a byte 26 ends the file wherever it stands
constexpr size_t kNumberFieldMax = 255;

// The error number for a failed file operation.
int errorNumberOf(int err) {
    switch (err) {
        case ENOENT:  // the file itself missing is told apart where it matters, at the opening for reading
        case ENOTDIR: return kErrPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS: return kErrPermissionDenied;
        case EEXIST: return kErrFileAlreadyExists;
        case EISDIR:
        case ELOOP:
        case ETXTBSY:
        case EBUSY: return kErrPathFileAccess;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return kErrDiskFull;
        default: return kErrDeviceIo;
    }
}

[[noreturn]] void stop(int errorNumber, RecordPlace place) { throw FatalError{errorNumber, place}; }

// ---------------------------------------------------------------------------------------------
// Reading

// Why the record file could not be read: the error number and the step.
struct ReadFailure {
    int errorNumber;
    RecordPlace place;
};

// At most kRecordReadLimit bytes of the file, as they stand. Only a plain file is read: it is opened
// without waiting, so that a pipe in its place cannot hold the game up, and a pipe, a device or a
// directory is refused before anything is read from it.
std::optional<ReadFailure> readPlainFile(const fs::path& file, std::string& bytes) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return ReadFailure{errno == ENOENT ? kErrFileNotFound : errorNumberOf(errno), kPlaceOpenForReading};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadFailure{kErrPathFileAccess, kPlaceNotAPlainFile};
    }
    bytes.assign(kRecordReadLimit, '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return ReadFailure{errorNumberOf(err), kPlaceReadBytes};
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    return std::nullopt;
}

// The bytes that the fields are read from: those of readPlainFile, cut at the first byte 26. A file that
// cannot be read stops the run.
std::string readRecordBytes(const fs::path& file) {
    std::string bytes;
    if (const std::optional<ReadFailure> failure = readPlainFile(file, bytes)) {
        stop(failure->errorNumber, failure->place);
    }
    const size_t end = bytes.find(kEndOfFile);
    if (end != std::string::npos) bytes.resize(end);
    return bytes;
}

// Every float, and every point halfway between two neighbouring floats, is written exactly in at most 113
// significant digits. Digits beyond the first kKeptDigits therefore only tell on which side of such a
// number the value lies, and one non-zero digit standing in for all of them rounds the same way.
constexpr size_t kKeptDigits = 128;
// With the value written as 0.d1d2d3... x 10^E: from E = 40 on it is at least 1e39, beyond the largest
// float (it becomes infinite); below E = -45 it is less than 1e-46, below half the smallest float
// (it becomes 0). Only the exponents in between need the digits.
constexpr long long kInfiniteFromExponent = 40;
constexpr long long kZeroBelowExponent = -45;
// Counts of characters and the exponent's value are held at this size: no text in memory comes near it,
// and held there they still say on which side of the two limits above the value lies.
constexpr long long kCountHold = 1'000'000'000'000'000;  // 10^15

void countUp(long long& n) {
    if (n < kCountHold) ++n;
}
void countDown(long long& n) {
    if (n > -kCountHold) --n;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The significant digits of the number part, and where the decimal point stands among them.
struct Mantissa {
    bool negative = false;
    bool anyDigit = false;        // a number needs at least one digit before or after the point
    std::string digits;           // from the first non-zero digit on, at most kKeptDigits of them
    bool moreNonZero = false;     // a non-zero digit was left out beyond those
    long long pointExponent = 0;  // E of 0.d1d2d3... x 10^E before the exponent part
};

void takeDigit(Mantissa& m, char c, bool beforePoint) {
    m.anyDigit = true;
    if (m.digits.empty() && c == '0') {
        if (!beforePoint) countDown(m.pointExponent);  // 0.000d... is 0.d... x 10^-3
        return;
    }
    if (beforePoint) countUp(m.pointExponent);
    if (m.digits.size() < kKeptDigits) {
        m.digits += c;
    } else if (c != '0') {
        m.moreNonZero = true;
    }
}

// The exponent part's value, held at kCountHold; none when there is no exponent letter with digits.
std::optional<long long> exponentPart(std::string_view text, size_t i) {
    if (i >= text.size() || (text[i] != 'E' && text[i] != 'e' && text[i] != 'D' && text[i] != 'd')) return {};
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || !isDigit(text[i])) return {};  // a letter without digits is no exponent
    long long value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        value = std::min(value * 10 + (text[i] - '0'), kCountHold);
    }
    return negative ? -value : value;
}

// The float nearest to digits x 10^(E - number of digits): the C library's strtof rounds a decimal text
// of any length correctly, straight to single precision (going by way of a double could round twice).
// The text has no decimal point, so the locale's point does not matter.
float nearestFloat(const Mantissa& m, long long e) {
    std::string text = m.digits;
    if (m.moreNonZero) text += '1';
    text += 'e' + std::to_string(e - static_cast<long long>(text.size()));
    return std::strtof(text.c_str(), nullptr);
}

// ---------------------------------------------------------------------------------------------

// Reads the fields of the record line one after the other.
class FieldReader {
public:
    explicit FieldReader(std::string_view bytes) : s_(bytes) {}

    // A text field: a quoted text up to the next double quote (commas and line breaks belong to it), or
    // an unquoted one up to the next comma or carriage return with tabs and line feeds left out.
    std::string text(RecordPlace place) {
        begin(place);
        std::string out;
        if (s_[i_] == '"') {
            ++i_;
            while (i_ < s_.size() && s_[i_] != '"') out += s_[i_++];
            if (i_ < s_.size()) ++i_;  // the closing quote
        } else {
            for (; i_ < s_.size() && s_[i_] != ',' && s_[i_] != '\r'; ++i_) {
                if (s_[i_] != '\t' && s_[i_] != '\n') out += s_[i_];
            }
        }
        finish();
        return out;
    }

    // A number field: up to the next comma, blank or carriage return, tabs and line feeds left out, and
    // never more than 255 characters.
    float number(RecordPlace place) {
        begin(place);
        std::string chars;
        for (; i_ < s_.size() && chars.size() < kNumberFieldMax; ++i_) {
            const char c = s_[i_];
            if (c == ',' || c == ' ' || c == '\r') break;
            if (c != '\t' && c != '\n') chars += c;
        }
        finish();
        return recordNumberValue(chars);
    }

private:
    // Every field starts by skipping blanks; the file ending there is a file that ends too early.
    void begin(RecordPlace place) {
        while (i_ < s_.size() && s_[i_] == ' ') ++i_;
        if (i_ >= s_.size()) stop(kErrInputPastEnd, place);
    }
    // After a field: blanks, tabs and line feeds, then one comma or one CR with the LF after it.
    void finish() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n')) ++i_;
        if (i_ >= s_.size()) return;
        if (s_[i_] == ',') {
            ++i_;
        } else if (s_[i_] == '\r') {
            ++i_;
            if (i_ < s_.size() && s_[i_] == '\n') ++i_;
        }
    }

    std::string_view s_;
    size_t i_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Writing

// The 15-digit form of the record file: formatNumber without the blank sign position.
std::string fileNumber(float v) {
    std::string t = formatNumber(v, 15);
    if (!t.empty() && t[0] == ' ') t.erase(0, 1);
    return t;
}

// Writes all of the bytes, going on after a short write.
bool writeAll(int fd, const std::string& bytes) {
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

// The file that a save writes: the record file's name with every symbolic link in its place followed,
// so that the player's link stays a link and its target gets the new record. A link that leads on for
// ever (or too far) stops the run.
fs::path followLinks(fs::path path) {
    constexpr int kMostLinks = 40;  // as many as the system itself follows
    for (int i = 0; i < kMostLinks; ++i) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
        const fs::path target = fs::read_symlink(path, ec);
        if (ec) stop(errorNumberOf(ec.value()), kPlaceCheckRecordFile);
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    stop(errorNumberOf(ELOOP), kPlaceCheckRecordFile);
}

const std::string kTemporaryPrefix = std::string(kRecordFileName) + ".new-";

// The temporary name of this process's save beside the record file.
fs::path temporaryName(const fs::path& folder) { return folder / (kTemporaryPrefix + std::to_string(::getpid())); }

// The process whose save a temporary name belongs to, when the name is one.
std::optional<long> temporaryOwner(const std::string& name) {
    if (name.size() <= kTemporaryPrefix.size() || name.size() > kTemporaryPrefix.size() + 9) return {};
    if (name.compare(0, kTemporaryPrefix.size(), kTemporaryPrefix) != 0) return {};
    long pid = 0;
    for (size_t i = kTemporaryPrefix.size(); i < name.size(); ++i) {
        if (!isDigit(name[i])) return {};
        pid = pid * 10 + (name[i] - '0');
    }
    return pid;
}

// A save that was killed between naming its temporary file and the rename leaves that file behind.
// At each start and before each save such files are removed: this process's own name (it saves once at a
// time, so one there is a leftover of an earlier process with the same number, or something put in the
// way) and the names of processes that no longer run. A save in progress in another running game keeps
// its file.
void removeStaleTemporaries(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::optional<long> owner = temporaryOwner(it->path().filename().string());
        if (!owner) continue;
        const bool dead = *owner == ::getpid() || (::kill(static_cast<pid_t>(*owner), 0) != 0 && errno == ESRCH);
        if (dead) ::unlink(it->path().c_str());
    }
}

// The temporary file, made afresh: never a file that is already there, never through a link. Where the
// system can, it is an unnamed file that gets its name only once it holds the whole line, so that a kill
// before then leaves nothing behind. Unnamed files are Linux's (O_TMPFILE, named through /proc/self/fd);
// elsewhere, the browser's in-memory file system among them, the file has its name from the start.
struct Temporary {
    int fd = -1;
    bool named = false;
    int err = 0;  // why it could not be made
};

#if defined(__linux__) && defined(O_TMPFILE)
// Errors that say that this file system has no unnamed files.
bool noUnnamedFiles(int err) {
    return err == EOPNOTSUPP || err == EISDIR || err == EINVAL || err == ENOSYS;
}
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

// Stops the run for a failed step of the save, leaving no temporary file behind.
[[noreturn]] void abandon(const Temporary& t, const fs::path& name, bool open, int err, RecordPlace place) {
    if (open) ::close(t.fd);
    if (t.named) ::unlink(name.c_str());
    stop(errorNumberOf(err), place);
}

// The permission bits of the file that a save replaces; kNewFile when there is none.
constexpr int kNewFile = -1;

// The whole line into the temporary file, with the permission bits of the file it replaces, flushed to
// the disk.
void fillTemporary(const Temporary& t, const fs::path& name, const std::string& line, int mode) {
    if (!writeAll(t.fd, line)) abandon(t, name, true, errno, kPlaceWriteTemporary);
    if (mode != kNewFile) (void)::fchmod(t.fd, static_cast<mode_t>(mode));
    if (::fsync(t.fd) != 0) abandon(t, name, true, errno, kPlaceFlushTemporary);
}

// A flushed temporary file with its name; an unnamed one that this system cannot name (it makes unnamed
// files but no hard links) gives way to a named one, filled again.
Temporary nameOrRemake(Temporary t, const fs::path& name, const std::string& line, int mode) {
    if (t.named) return t;
    if (nameTemporary(t.fd, name)) return {t.fd, true, 0};
    const int err = errno;
    ::close(t.fd);
    if (!cannotName(err)) stop(errorNumberOf(err), kPlaceReplaceRecord);
    const Temporary named = createNamed(name);
    if (named.fd < 0) stop(errorNumberOf(named.err), kPlaceCreateTemporary);
    fillTemporary(named, name, line, mode);
    return named;
}

// The rename reaches the disk with the directory. A directory that cannot be opened for this (no read
// permission) or a file system that does not flush directories still holds the new record.
void flushDirectory(const fs::path& folder) {
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return;
    const int rc = ::fsync(dirFd);
    const int err = errno;
    ::close(dirFd);
    if (rc != 0 && err != EINVAL && err != EROFS && err != EBADF) stop(errorNumberOf(err), kPlaceFlushDirectory);
}

// Where no new file can be made beside the record file (a folder the player may not write) but the file
// itself may be written: the line is written over the old one and the file cut to its length. A stop in
// between leaves the new line followed by the rest of the old one, which reading ignores after the fourth
// field, so the file holds a whole record at every moment but during the one write of a few bytes.
void writeInPlace(const fs::path& file, const std::string& line) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) stop(errorNumberOf(errno), kPlaceOpenInPlace);
    auto fail = [&](RecordPlace place, int err) {
        ::close(fd);
        stop(errorNumberOf(err), place);
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) fail(kPlaceOpenInPlace, EISDIR);
    if (!writeAll(fd, line)) fail(kPlaceWriteInPlace, errno);  // from the start: the file was just opened
    if (::ftruncate(fd, static_cast<off_t>(line.size())) != 0) fail(kPlaceWriteInPlace, errno);
    if (::fsync(fd) != 0) fail(kPlaceFlushInPlace, errno);
    if (::close(fd) != 0) stop(errorNumberOf(errno), kPlaceFlushInPlace);
}

// The new line goes into a temporary file beside the record file, reaches the disk, and only then takes
// the record file's place in one rename: a stop at any moment leaves the old record or the new one, whole.
// The temporary file's name never is the record file's name, so loadRecord cannot take it for the record.
void writeRecordFile(const fs::path& dir, const std::string& line, SaveReach reach) {
    const fs::path file = followLinks(dir / kRecordFileName);
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");

    // The file the new one replaces must be a plain file that the player may write; it hands on its
    // permission bits. (access, which every C library has: the game never runs with ids not its own.)
    struct stat st {};
    const bool exists = ::lstat(file.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) stop(kErrPathFileAccess, kPlaceCheckRecordFile);
    if (exists && ::access(file.c_str(), W_OK) != 0) {
        stop(errorNumberOf(errno), kPlaceCheckRecordFile);
    }

    removeStaleTemporaries(folder);
    const fs::path temporary = temporaryName(folder);
    Temporary t = createTemporary(folder, temporary);
    if (t.fd < 0) {
        if (exists && (t.err == EACCES || t.err == EPERM)) return writeInPlace(file, line);
        stop(errorNumberOf(t.err), kPlaceCreateTemporary);
    }
    const int mode = exists ? static_cast<int>(st.st_mode & 07777) : kNewFile;
    fillTemporary(t, temporary, line, mode);
    if (reach == SaveReach::TemporaryWritten) {
        ::close(t.fd);
        return;
    }
    t = nameOrRemake(t, temporary, line, mode);
    if (::close(t.fd) != 0) abandon(t, temporary, false, errno, kPlaceCloseTemporary);
    if (reach == SaveReach::TemporaryNamed) return;

    if (::rename(temporary.c_str(), file.c_str()) != 0) abandon(t, temporary, false, errno, kPlaceReplaceRecord);
    flushDirectory(folder);
}

}  // namespace

float recordNumberValue(std::string_view text) {
    Mantissa m;
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) m.negative = text[i++] == '-';
    for (; i < text.size() && isDigit(text[i]); ++i) takeDigit(m, text[i], true);
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && isDigit(text[i]); ++i) takeDigit(m, text[i], false);
    }
    if (!m.anyDigit) return 0;

    const long long e = m.pointExponent + exponentPart(text, i).value_or(0);
    float value = 0;
    if (m.digits.empty() || e < kZeroBelowExponent) {
        value = 0;
    } else if (e >= kInfiniteFromExponent) {
        value = std::numeric_limits<float>::infinity();
    } else {
        value = nearestFloat(m, e);
    }
    return m.negative ? -value : value;
}

void readRecordFields(std::string_view bytes, GameState& s) {
    FieldReader fields(bytes);
    s.recordHolder = fields.text(kPlaceHolderField);
    s.recordDistance = fields.number(kPlaceDistanceField);
    s.recordCheckA = fields.number(kPlaceCheckAField);
    s.recordCheckB = fields.number(kPlaceCheckBField);
}

bool recordPasses(const GameState& s) {
    // An infinite distance would show as "Inf", could never be beaten and could not be saved again.
    if (!std::isfinite(s.recordDistance) || !std::isfinite(s.recordCheckA) || !std::isfinite(s.recordCheckB)) {
        return false;
    }
    // One fitting value is enough. Each value is compared as it would be stored, in single precision.
    if (static_cast<float>(recordValueA(s.recordHolder, s.recordDistance)) == s.recordCheckA) return true;
    return static_cast<float>(recordValueB(s.recordDistance)) == s.recordCheckB;
}

void prepareRecordForSave(GameState& s) {
    s.recordHolder = recordHolderName(s.recordHolder);
    const float a = static_cast<float>(recordValueA(s.recordHolder, s.recordDistance));
    const float b = static_cast<float>(recordValueB(s.recordDistance));
    // Written as "Inf", such a value would read back as 0.
    if (!std::isfinite(s.recordDistance) || !std::isfinite(a) || !std::isfinite(b)) {
        stop(kErrOverflow, kPlaceIntegrityValues);
    }
    s.recordCheckA = a;
    s.recordCheckB = b;
}

double recordValueA(const std::string& holder, float distance) {
    return std::floor(static_cast<double>(distance) - kRecordK1) - static_cast<double>(holder.size());
}

double recordValueB(float distance) {
    return std::floor(static_cast<double>(kRecordK2) * static_cast<double>(distance) / kRecordK3);
}

std::string recordHolderName(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        if (c == '"') c = '\'';
        if (c == '\x1a') c = ' ';  // byte 26 would end the file inside the name on the next start
    }
    return out;
}

std::string recordLine(const GameState& s) {
    return "\"" + s.recordHolder + "\"," + fileNumber(s.recordDistance) + "," +
           fileNumber(s.recordCheckA) + "," + fileNumber(s.recordCheckB) + "\r\n";
}

std::optional<std::string> recordFileBytes(const fs::path& file) {
    std::string bytes;
    if (readPlainFile(file, bytes)) return std::nullopt;
    return bytes;
}

bool loadRecord(Game& g) {
    const fs::path file = g.directory / kRecordFileName;
    readRecordFields(readRecordBytes(file), g.state);
    std::error_code ec;
    const fs::path real = fs::canonical(file, ec);  // the saves' temporary files lie beside the linked-to file
    if (!ec) removeStaleTemporaries(real.parent_path());
    return recordPasses(g.state);
}

void saveRecordTo(Game& g, SaveReach reach) {
    GameState& s = g.state;
    prepareRecordForSave(s);
    writeRecordFile(g.directory, recordLine(s), reach);
    if (reach == SaveReach::Whole) g.events.onRecordSaved(s.recordHolder, s.recordDistance);
}

void saveRecord(Game& g) { saveRecordTo(g, SaveReach::Whole); }
