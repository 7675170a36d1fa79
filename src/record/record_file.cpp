// The record file "vm.enk": one line of four fields, the holder's name in double quotes, the distance and
// the two integrity values, ended by CR LF. Loading reads the fields with the forgiving rules of a
// line-input of the PC era (so a file edited by hand still reads as far as it can); saving writes the one
// exact form, and does it so that the file holds either the old record or the new one at every moment.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "platform/fatal_error.h"
#include "platform/number_format.h"
#include "record/record.h"

namespace {

constexpr char kEndOfFile = 26;      // a byte 26 ends the file wherever it stands
constexpr size_t kNumberFieldMax = 255;

// The error numbers of the run-stopping error line.
constexpr int kErrFileNotFound = 53;
constexpr int kErrDeviceIo = 57;
constexpr int kErrDiskFull = 61;
constexpr int kErrInputPastEnd = 62;
constexpr int kErrPermissionDenied = 70;
constexpr int kErrPathFileAccess = 75;
constexpr int kErrPathNotFound = 76;

// The error number for a failed file operation.
int errorNumberOf(int err) {
    switch (err) {
        case ENOENT:  // the file itself missing is told apart where it matters, at the opening for reading
        case ENOTDIR: return kErrPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS: return kErrPermissionDenied;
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

// The whole file, cut at the first byte 26.
std::string readRecordBytes(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) stop(errno == ENOENT ? kErrFileNotFound : errorNumberOf(errno), kPlaceOpenForReading);
    std::string bytes;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            stop(errorNumberOf(err), kPlaceReadBytes);
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    const size_t end = bytes.find(kEndOfFile);
    if (end != std::string::npos) bytes.resize(end);
    return bytes;
}

// The value a number field's characters begin with: optional sign, digits, optional point and digits,
// optional exponent (E, e, D or d with an optional sign and digits). Anything else gives 0.
float numberValue(const std::string& text) {
    size_t i = 0;
    std::string number;  // the same number in the form from_chars takes
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') number += '-';
        ++i;
    }
    size_t mantissaDigits = 0;
    int leadingPlaces = 0;  // digits before the point, not counting leading zeros
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++mantissaDigits) {
        if (leadingPlaces > 0 || text[i] != '0') ++leadingPlaces;
        number += text[i];
    }
    if (i < text.size() && text[i] == '.') {
        number += '.';
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++mantissaDigits) number += text[i];
    }
    if (mantissaDigits == 0) return 0;
    long exponent = 0;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        size_t j = i + 1;
        std::string ex = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            if (text[j] == '-') ex += '-';
            ++j;
        }
        const size_t firstDigit = j;
        for (; j < text.size() && text[j] >= '0' && text[j] <= '9'; ++j) ex += text[j];
        if (j > firstDigit) {  // a letter without digits is no exponent
            number += ex;
            std::from_chars(ex.data() + 1, ex.data() + ex.size(), exponent);
        }
    }
    float value = 0;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // Too large for a float becomes infinite, too small becomes 0, with its sign.
        const bool large = leadingPlaces + exponent > 0;
        value = large ? std::numeric_limits<float>::infinity() : 0.0f;
        if (number[0] == '-') value = -value;
    }
    return value;
}

// Reads the fields of the record line one after the other.
class FieldReader {
public:
    explicit FieldReader(const std::string& bytes) : s_(bytes) {}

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
        return numberValue(chars);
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

    const std::string& s_;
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

// Writes all of the line, going on after a short write.
bool writeAll(int fd, const std::string& line) {
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The permission bits of the record file the new one replaces; none when there is no such file, and
// then the new file gets what any newly created file gets.
std::optional<mode_t> oldFileMode(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
    return std::nullopt;
}

// The new line goes into a temporary file beside the record file, reaches the disk, and only then takes
// the record file's place in one rename: a stop at any moment leaves the old record or the new one, whole.
// The temporary file's name never is the record file's name, so loadRecord cannot take it for the record.
void writeRecordFile(const std::filesystem::path& dir, const std::string& line, SaveReach reach) {
    const std::filesystem::path file = dir / kRecordFileName;
    const std::filesystem::path temporary = dir / (std::string(kRecordFileName) + ".new-" + std::to_string(::getpid()));
    const std::optional<mode_t> mode = oldFileMode(file);

    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) stop(errorNumberOf(errno), kPlaceCreateTemporary);
    auto fail = [&](RecordPlace place, int err, bool open) {
        if (open) ::close(fd);
        ::unlink(temporary.c_str());
        stop(errorNumberOf(err), place);
    };
    if (!writeAll(fd, line)) fail(kPlaceWriteTemporary, errno, true);
    if (mode) (void)::fchmod(fd, *mode);
    if (::fsync(fd) != 0) fail(kPlaceFlushTemporary, errno, true);
    if (::close(fd) != 0) fail(kPlaceCloseTemporary, errno, false);
    if (reach == SaveReach::TemporaryWritten) return;

    if (::rename(temporary.c_str(), file.c_str()) != 0) fail(kPlaceReplaceRecord, errno, false);

    // The rename itself reaches the disk with the directory. A directory that cannot be opened for this
    // (no read permission) or a file system that does not flush directories still holds the new record.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        const int rc = ::fsync(dirFd);
        const int err = errno;
        ::close(dirFd);
        if (rc != 0 && err != EINVAL && err != EROFS && err != EBADF) stop(errorNumberOf(err), kPlaceFlushDirectory);
    }
}

}  // namespace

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

bool loadRecord(Game& g) {
    GameState& s = g.state;
    const std::string bytes = readRecordBytes(g.directory / kRecordFileName);
    FieldReader fields(bytes);
    s.recordHolder = fields.text(kPlaceHolderField);
    s.recordDistance = fields.number(kPlaceDistanceField);
    s.recordCheckA = fields.number(kPlaceCheckAField);
    s.recordCheckB = fields.number(kPlaceCheckBField);

    // One fitting value is enough. Each value is compared as it would be stored, in single precision.
    if (static_cast<float>(recordValueA(s.recordHolder, s.recordDistance)) == s.recordCheckA) return true;
    return static_cast<float>(recordValueB(s.recordDistance)) == s.recordCheckB;
}

void saveRecordTo(Game& g, SaveReach reach) {
    GameState& s = g.state;
    s.recordHolder = recordHolderName(s.recordHolder);
    s.recordCheckA = static_cast<float>(recordValueA(s.recordHolder, s.recordDistance));
    s.recordCheckB = static_cast<float>(recordValueB(s.recordDistance));
    writeRecordFile(g.directory, recordLine(s), reach);
    if (reach == SaveReach::Whole) g.events.onRecordSaved(s.recordHolder, s.recordDistance);
}

void saveRecord(Game& g) { saveRecordTo(g, SaveReach::Whole); }
