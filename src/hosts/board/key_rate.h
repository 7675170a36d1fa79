// How fast a replay's keys come, over the replay's own clock: a person presses a few keys a second, a
// program can hand the game one at every keyboard read.
#pragma once

#include <optional>
#include <string>

#include "replay/replay.h"

// The most keystrokes a replay may hold within any span of kKeySpanSeconds of its clock. A fast player
// alternates the run-up keys some 10 to 15 times a second, a held key repeats some 25 to 30 times a
// second, and keys typed while nothing reads the keyboard reach the game together at the next read (at
// most a full queue of 15). A key at every poll of a run-up is 48.5 keys a second.
// Only the keys of frame loops are timed: a keyboard read with a clock reading since the read before it.
// The menus and the name entry read no clock (they only wait for a key), so the replay holds no time for
// their keys; nor do those keys make a throw any longer.
inline constexpr double kKeySpanSeconds = 1;
inline constexpr int kMaxKeysInSpan = 32;

// The busiest span of a replay's clock: the most keystrokes within kKeySpanSeconds, and the seconds from
// the replay's first clock reading to that span's end.
struct KeyBurst {
    int keys = 0;
    double atSeconds = 0;
};
KeyBurst busiestKeySpan(const Replay& replay);

// Why the replay's keys come faster than a person presses them, or nothing when they do not.
std::optional<std::string> keyRateRefusal(const Replay& replay);
