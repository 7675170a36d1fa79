// The standing record: the record file, its integrity values, and the endless tamper warning.
#pragma once

#include <string>

#include "core/game.h"

inline const char* const kRecordFileName = "vm.enk";

// Loads the four fields of the record file into the game state and tests the integrity values.
// Returns true when the test passes. A missing or short file is a run-stopping FatalError.
bool loadRecord(Game& g);
// Recomputes both integrity values and writes the record file anew; never leaves a half-written file.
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

// The places named after " at pgm-ctr:" when the record file fails. A player reports them, so each one
// keeps its number for good; a new failing step gets a new number.
//   101 opening the file for reading         201 creating the temporary file beside the record file
//   102 reading the file's bytes             202 writing the new line into it
//   103 end of file before the holder        203 flushing it to the disk
//   104 end of file before the distance      204 closing it
//   105 end of file before integrity value A 205 putting it in the record file's place (rename)
//   106 end of file before integrity value B 206 flushing the directory to the disk
enum RecordPlace : int {
    kPlaceOpenForReading = 101,
    kPlaceReadBytes = 102,
    kPlaceHolderField = 103,
    kPlaceDistanceField = 104,
    kPlaceCheckAField = 105,
    kPlaceCheckBField = 106,
    kPlaceCreateTemporary = 201,
    kPlaceWriteTemporary = 202,
    kPlaceFlushTemporary = 203,
    kPlaceCloseTemporary = 204,
    kPlaceReplaceRecord = 205,
    kPlaceFlushDirectory = 206,
};

// The exact bytes of the record line for the state's record fields as they stand (name in quotes,
// the three numbers in the 15-digit form without the sign blank, CR LF).
std::string recordLine(const GameState& s);

// How far a save goes. Everything but Whole is for tests that play a save cut short by a crash.
enum class SaveReach { Whole, TemporaryWritten };
// saveRecord, stopping after `reach`; Whole is saveRecord itself.
void saveRecordTo(Game& g, SaveReach reach);
