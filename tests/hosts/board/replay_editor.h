// The tests' replay editor: a replay changed as a cheater would change it, by byte edits (the version
// field, the record file it carries) or by playing it again on a host that answers from its calls with
// some answers bent (the clock, the keys, the name typed) and recording what the game then did, so that
// the edited replay plays to its end as a replay of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/step.h"

// Where the game stands at a call of the edited play.
struct EditMoment {
    Step step = Step::StartUp;
    bool humanThrows = false;  // a human's turn
    float runSpeed = 0;
    float tickPhase = 0;     // below 2 at a frame's first readings: the frame does not wait
    bool afterWait = false;  // the game waited on the host since the reading before
    int readingOfFrame = 0;  // of a run-up frame: 1 its first reading, 2 and on its others
    bool lastFrame = false;  // the frame's key released the javelin (known at the flight's readings)
    double seconds = 0;      // the reading as recorded
};

struct ReplayBend {
    // Seconds added to this reading and every one after it (the clock stretched from here on).
    std::function<double(const EditMoment&)> clockShift;
    // The keys a key read hands over instead of the recorded ones.
    std::function<std::vector<std::string>(const EditMoment&, const std::vector<std::string>& recorded)> keys;
    // The keys of the first human run-up's first so many reads all handed over at its first read.
    int gatheredReads = 0;
    // The bent game may read the clock and wait more or less often than the recorded one did: a surplus
    // recorded reading or wait is passed over, a missing reading repeats the last one, a missing wait is
    // no wait. The keys are never passed over.
    bool looseWaits = false;
    // The first name typed in the settings, typed instead (UTF-8; as the game's keys give it).
    std::optional<std::string> name;
    // Bytes typed as the name, each its own key string (for bytes no key of a keyboard types, NUL too).
    std::optional<std::string> nameBytes;
};

// The replay played again with the bend and recorded anew (its checksum fits); throws std::runtime_error
// when the bent game no longer makes the calls of the recorded one.
std::string bentReplay(const std::string& bytes, const ReplayBend& bend);

// The same replay with another version field, or another record file carried.
std::string withVersionField(const std::string& bytes, const std::string& version);
std::string withRecordFile(const std::string& bytes, const std::optional<std::string>& recordFile);

// Bends the tests' table uses.
// A few ticks added at the end of each of the first `waits` waits of a human's run-up (all of them by
// default): the frames last longer than the game's pace.
ReplayBend stretchedWaits(double ticks, int waits = 1 << 30);
// A tick added between two readings of a run-up frame with no wait between them.
ReplayBend jumpsBetweenWaits(double ticks);
// A tick added at the first reading of every run-up frame: the frames' drawing straddles a tick each time
// and no wait need wait.
ReplayBend jumpsAtEveryFrame(double ticks);
// The clock moved on at the last frame before the release.
ReplayBend jumpAtTheRelease(double ticks);
// The first reading of the run-up's 20th frame set back by seconds (the readings after it as recorded).
ReplayBend clockBack(double seconds);
// The keys of the run-up's first `frames` reads handed over together at its first (as keys typed while
// the game was not reading come), to be taken one a frame as before.
ReplayBend queuedAtTheRunUp(int frames);
