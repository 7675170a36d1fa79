// A submitted replay played again with the game's own code, as the runner plays a replay: the human
// throws it holds, or why it is refused.
#pragma once

#include <string>
#include <vector>

// One throw of a human player found in a replay.
struct VerifiedThrow {
    std::string name;   // UTF-8, as the game shows it
    int distanceCm = 0;  // the distance in whole hundredths of a metre
    int round = 0;
    bool slow = false;   // the machine did not keep the game's pace: it cannot be the record
};

struct VerifyLimits {
    double maxSeconds = 10;  // the time to play it again
};

struct Verdict {
    std::string refusal;  // one line of printable ASCII; empty: the replay played to its recorded end
    std::vector<VerifiedThrow> throws;
    bool accepted() const { return refusal.empty(); }
};

// Plays the replay as the runner does, on the record file it carries in a private folder of its own.
Verdict verifyReplay(const std::string& bytes, const VerifyLimits& limits = {});
