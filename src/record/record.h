// The standing record: the record file, its integrity values, and the endless tamper warning.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/game.h"
#include "disk/disk.h"

inline const char* const kRecordFileName = "vm.enk";

// Loads the four fields of the record file into the game state and tests the integrity values.
// Returns true when the test passes. A missing, short or odd file (no plain file) is a run-stopping
// FatalError. Clears away the temporary files of saves that were killed half-way.
bool loadRecord(Game& g);
// Recomputes both integrity values and writes the record file anew; never leaves a half-written file.
// The save holds the record file's lock and reads the file again first: a record there that the new one
// does not beat (another game's, saved meanwhile) is kept and becomes the standing record instead.
// A link in the record file's place is followed; where no new file can be made beside the record file
// but the file itself may be written, it is written in place.
void saveRecord(Game& g);
// Streams the warning lines forever; only the host (a signal, the window, the runner) ends it.
Step runTamperWarning(Game& g);

// --- The record file's own rules, for the competition and for tests ---

// The three whole numbers of the integrity values. They belong to the file format: changing one makes
// every record file written so far fail its test.
inline constexpr int kRecordK1 = 37;
inline constexpr int kRecordK2 = 1999;
inline constexpr int kRecordK3 = 113;

// value A = floor(distance - K1) - length(holder), on the stored single-precision distance.
double recordValueA(const std::string& holder, float distance);
// value B = floor(K2 * distance / K3).
double recordValueB(float distance);

// The name as it may be kept as the record holder: each double quote becomes an apostrophe, because the
// file's quoted name field has no way to hold a double quote, and each byte 26 a blank, because it reads
// as the end of the file. Called when the record is set.
std::string recordHolderName(const std::string& name);

// The error numbers of the run-stopping error line when the record file fails: one number for each kind
// of failure, the same on every system.
enum RecordError : int {
    kErrOverflow = 6,  // an integrity value beyond single precision
    kErrFileNotFound = 53,
    kErrDeviceIo = 57,           // any failure not named here
    kErrFileAlreadyExists = 58,  // something appeared at the temporary name during the save
    kErrDiskFull = 61,
    kErrInputPastEnd = 62,  // the file ends before all four fields
    kErrPermissionDenied = 70,
    kErrPathFileAccess = 75,  // no plain file, or links that lead on for ever
    kErrPathNotFound = 76,
};

// The places named after " at pgm-ctr:" when the record file fails. A player reports them, so each one
// keeps its number for good; a new failing step gets a new number.
//   101 opening the file for reading         201 creating the temporary file beside the record file
//   102 reading the file's bytes             202 writing the new line into it
//   103 end of file before the holder        203 flushing it to the disk
//   104 end of file before the distance      204 closing it
//   105 end of file before integrity value A 205 putting it in the record file's place (link, rename)
//   106 end of file before integrity value B 206 flushing the directory to the disk
//   107 the file is no plain file            207 an integrity value beyond single precision
//       (a directory, a pipe, a device)      208 following the record file's links: it must be a plain
//                                                file that the player may write
//                                            209 opening the record file to write it in place (no new
//                                                file can be made beside it)
//                                            210 writing the line over it in place
//                                            211 flushing it to the disk
enum RecordPlace : int {
    kPlaceOpenForReading = 101,
    kPlaceReadBytes = 102,
    kPlaceHolderField = 103,
    kPlaceDistanceField = 104,
    kPlaceCheckAField = 105,
    kPlaceCheckBField = 106,
    kPlaceNotAPlainFile = 107,
    kPlaceCreateTemporary = 201,
    kPlaceWriteTemporary = 202,
    kPlaceFlushTemporary = 203,
    kPlaceCloseTemporary = 204,
    kPlaceReplaceRecord = 205,
    kPlaceFlushDirectory = 206,
    kPlaceIntegrityValues = 207,
    kPlaceCheckRecordFile = 208,
    kPlaceOpenInPlace = 209,
    kPlaceWriteInPlace = 210,
    kPlaceFlushInPlace = 211,
};

// No more of the record file is read than this: a record line is a few hundred bytes at most (a name of
// up to 255 characters, three numbers). What lies beyond is never read, as if the file ended there.
inline constexpr std::size_t kRecordReadLimit = 4096;

// The bytes of the record file as loadRecord reads them: no more than kRecordReadLimit, of a plain file
// only, opened without waiting. None where loadRecord stops before it reads a field (no such file, no
// plain file, no permission to read it).
std::optional<std::string> recordFileBytes(const std::filesystem::path& file);

// The value that a number field's characters begin with (optional sign, digits, optional point and
// digits, optional exponent with E, e, D or d): the single-precision number nearest to what they say,
// however many digits they have. Characters that do not begin a number give 0.
float recordNumberValue(std::string_view text);

// The four fields of the record file's bytes (already cut at the read limit and at a byte 26) into the
// state's record fields. A file that ends before a field has begun is a run-stopping FatalError.
void readRecordFields(std::string_view bytes, GameState& s);

// The integrity test on the state's record fields: one fitting value is enough, and a distance or value
// that is not a finite single-precision number never fits.
bool recordPasses(const GameState& s);

// What a save does before it writes: the holder as the file can keep it, both integrity values
// recomputed. A value beyond single precision cannot be written so that it reads back: that stops the
// run with error 6 (overflow), before the file is touched.
void prepareRecordForSave(GameState& s);

// The exact bytes of the record line for the state's record fields as they stand (name in quotes,
// the three numbers in the 15-digit form without the sign blank, CR LF).
std::string recordLine(const GameState& s);

// saveRecord, stopping after `reach` (disk::ReplaceReach: the saves cut short by a crash that tests
// play); Whole is saveRecord itself.
void saveRecordTo(Game& g, disk::ReplaceReach reach);
