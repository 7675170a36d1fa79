// In front of the replay player while the board plays a submitted game again: it follows each human
// throw from the run-up's first frame to the landing, as a real machine's clock would have to run it.
//   - The clock never runs backwards (only midnight brings it back to 0).
//   - In the frame loops of a throw under way (from the first counted step on, as the game's own check),
//     a tick passes only in a wait once a waiting frame has brought the frames in step with the ticks (a
//     run-up's first frames run wherever the tick stands), and each wait ends at the tick it asked for: what the waits of a throw
//     end later than kWaitPromptSeconds after their ticks began comes to at most kLateBudgetSeconds in
//     all. A clock that does otherwise did not keep the game's pace, and the throw is flagged slow as the
//     game flags a machine that cannot keep it.
//   - The time of each counted step (the clock of the frame that took its key), for the pace rule.
//   - What the throw did, frame by frame (a step counted, the angle started, nothing), from the first
//     frame that did anything to the landing: the throw's fingerprint, whatever else the replay holds.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/events.h"
#include "core/game.h"
#include "hosts/board/refusal.h"
#include "platform/forwarding_host.h"

// How late the waits of a throw's frame loops may end after the ticks they asked for began. The window
// and the page wake within a few milliseconds of the tick on a loaded machine, the page now and then a
// whole tick late (docs/board.md has the measured figures): a wait that ends within kWaitPromptSeconds
// ends on time, and a throw may lose kLateBudgetSeconds (five ticks) in all to waits that end later. A
// clock stretched at every wait, or by more than that anywhere, has not kept the game's pace.
inline constexpr double kWaitPromptSeconds = 0.015;
inline constexpr double kLateBudgetSeconds = 0.275;

// One human throw as the watch saw it.
struct WatchedThrow {
    ThrowReport report;
    // The game flagged the throw slow once its frames were in step with the ticks. Its flag raised in the
    // run-up's first frames, before any wait, tells only where the tick fell as the run-up began (the
    // drawing of a frame there may straddle a tick on the fastest machine), and is not the board's.
    bool gameSlow = false;
    bool bentClock = false;           // a reading of its frame loops no real clock at the game's pace gives
    std::string bentWhy;              // the first such reading, in one line
    std::vector<double> stepSeconds;  // each counted step's time on the replay's clock, from the throw's start
    std::vector<double> waitsLate;    // how late each checked wait ended after its tick began, in seconds
    double lateInAll = 0;             // what its waits ended later than kWaitPromptSeconds, in all
    std::string fingerprint;          // 64 hexadecimal digits
};

// The clock ran backwards: the replay is refused.
struct ClockBackwards {
    Refusal refusal;
};

class ThrowWatch : public ForwardingHost, public Events {
public:
    explicit ThrowWatch(Host& inner) : ForwardingHost(inner) {}
    void watch(const Game& game) { game_ = &game; }

    void keyboardRead(KeyQueue& queue, KeyRead kind) override;
    double clockSeconds() override;
    void idle(double clockDeadline) override;

    void onStep(Step step) override;
    void onThrow(const ThrowReport& report) override;

    const std::vector<WatchedThrow>& throws() const { return throws_; }

private:
    bool humanThrows() const;
    bool checked() const;  // a human throw's frame loop with its speed above 0
    void endFrame();       // what the frame whose key was taken did
    void bend(const std::string& why);
    void noteGameSlow();  // the game's own slow flag, raised since the last call

    const Game* game_ = nullptr;
    Step step_ = Step::StartUp;
    // The clock: the last raw reading, the days passed, the time of the latest reading on that count.
    bool readOnce_ = false;
    double lastRaw_ = 0;
    double days_ = 0;
    double now_ = 0;
    bool idledSinceReading_ = false;
    bool paced_ = false;           // a frame of this throw has waited: the frames are in step with the ticks
    bool pacedAtReading_ = false;  // paced_ as the last reading found it
    bool gameFlagSeen_ = false;
    std::optional<double> waitDeadline_;
    // The throw under way.
    bool framePolled_ = false;
    float speedBefore_ = 0, angleRisingBefore_ = 0;
    double frameSeconds_ = 0;
    double throwStart_ = 0;
    bool throwStarted_ = false;
    std::string actions_;
    WatchedThrow current_;
    std::vector<WatchedThrow> throws_;
};
