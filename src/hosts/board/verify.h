// A submitted replay played again with the game's own code, as the runner plays a replay: the human
// throws it holds with the checks of their clock, pace and name, or why it is refused.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hosts/board/refusal.h"

// One throw of a human player found in a replay.
struct VerifiedThrow {
    std::string name;    // UTF-8, as the game shows it
    int distanceCm = 0;  // the distance in whole hundredths of a metre
    int round = 0;
    bool slow = false;                   // the machine, or the replay's clock, did not keep the game's pace: on no list
    std::string canonical;               // the name's canonical form (UTF-8): look-alike names have the same
    std::string fingerprint;             // the throw itself, whatever else the replay holds (64 hexadecimal digits)
    std::optional<Refusal> nameRefusal;  // why its name cannot stand on the board
    std::string bentWhy;                 // how its clock left the game's pace, when it did
    std::vector<double> waitsLate;       // how late each wait of its frames ended after its tick began (s)
};

struct VerifyLimits {
    double maxSeconds = 10;  // the time to play it again
};

struct Verdict {
    std::optional<Refusal> refusal;  // none: the replay played to its recorded end within the rules
    std::vector<VerifiedThrow> throws;
    bool accepted() const { return !refusal; }
    // The refusal's line (printable ASCII), or "".
    std::string reason() const { return refusal ? refusal->detail : std::string(); }
};

// Plays the replay as the runner does, on the record file it carries in a private folder of its own. Only
// a replay recorded by this very release of the game is taken.
Verdict verifyReplay(const std::string& bytes, const VerifyLimits& limits = {});
