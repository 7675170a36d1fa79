// The watch of each human throw: its clock checked reading by reading, its steps timed, its frames'
// deeds kept for its fingerprint.
#include "hosts/board/throw_watch.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "hosts/board/content_id.h"
#include "platform/clock.h"

namespace {

double ticksOf(double seconds) { return std::floor(seconds / kTickSeconds); }

// The first tick whose reading is at least the deadline: the one a wait for it asked for.
double askedTick(double deadline) {
    double k = std::ceil(deadline / kTickSeconds);
    while (k > 0 && (k - 1) * kTickSeconds >= deadline) --k;
    while (k * kTickSeconds < deadline) ++k;
    return k;
}

std::string bits(float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return std::to_string(u);
}

}  // namespace

bool ThrowWatch::humanThrows() const {
    if (!game_) return false;
    const GameState& s = game_->state;
    const int k = static_cast<int>(s.currentPlayer);  // 0 before the first turn
    return k >= 1 && k <= 4 && s.player(k).control == kHuman;
}

bool ThrowWatch::checked() const {
    return (step_ == Step::RunUp || step_ == Step::Flight) && humanThrows() && game_->state.runSpeed > 0;
}

void ThrowWatch::bend(const std::string& why) {
    if (current_.bentClock) return;
    current_.bentClock = true;
    current_.bentWhy = why;
}

void ThrowWatch::endFrame() {
    if (!framePolled_) return;
    framePolled_ = false;
    const GameState& s = game_->state;
    char deed = '.';
    if (s.runSpeed > speedBefore_) {
        deed = 'S';
        current_.stepSeconds.push_back(frameSeconds_ - throwStart_);
    } else if (s.angleRising != angleRisingBefore_) {
        deed = 'A';
    }
    if (deed != '.' || !actions_.empty()) actions_ += deed;
}

void ThrowWatch::noteGameSlow() {
    if (!game_ || !humanThrows() || gameFlagSeen_ || game_->state.slowFlag == 0) return;
    gameFlagSeen_ = true;                 // the flag stays raised to the throw's end: only its raising tells anything
    current_.gameSlow = pacedAtReading_;  // the game raises it right after a frame's first reading
}

void ThrowWatch::keyboardRead(KeyQueue& queue, KeyRead kind) {
    noteGameSlow();
    ForwardingHost::keyboardRead(queue, kind);
    if (step_ != Step::RunUp || kind != KeyRead::Poll || !humanThrows()) return;
    endFrame();
    framePolled_ = true;
    speedBefore_ = game_->state.runSpeed;
    angleRisingBefore_ = game_->state.angleRising;
    frameSeconds_ = now_;
}

double ThrowWatch::clockSeconds() {
    noteGameSlow();
    const double raw = ForwardingHost::clockSeconds();
    const bool frameStart = step_ == Step::RunUp && (framePolled_ || !throwStarted_);
    if (step_ == Step::RunUp && framePolled_) endFrame();
    bool midnight = false;
    if (readOnce_ && raw < lastRaw_) {
        // Only midnight brings a clock back: from the day's last moments to its first.
        if (lastRaw_ - raw < kSecondsPerDay / 2) {
            char line[160];
            std::snprintf(line, sizeof line, "its clock runs backwards, from %.6f to %.6f seconds past midnight",
                          lastRaw_, raw);
            throw ClockBackwards{{RefusalCode::ClockBack, line, {}}};
        }
        days_ += kSecondsPerDay;
        midnight = true;
        waitDeadline_.reset();  // a wait across midnight ends at the clock's restart
    }
    if (checked() && readOnce_ && !midnight) {
        if (idledSinceReading_ && waitDeadline_ && tickReading(raw) >= *waitDeadline_) {
            const double late = raw - askedTick(*waitDeadline_) * kTickSeconds;
            current_.waitsLate.push_back(late);
            if (late > kWaitPromptSeconds) current_.lateInAll += late - kWaitPromptSeconds;
            if (current_.lateInAll > kLateBudgetSeconds) {
                char line[160];
                std::snprintf(line, sizeof line,
                              "the waits of its frames end %.0f ms late in all, the last %.0f ms after its tick",
                              current_.lateInAll * 1000, late * 1000);
                bend(line);
            }
        } else if (paced_ && !idledSinceReading_ && ticksOf(raw) > ticksOf(lastRaw_)) {
            bend("its clock passes a tick between two readings with no wait between them");
        }
    }
    if (waitDeadline_ && tickReading(raw) >= *waitDeadline_) waitDeadline_.reset();
    // A frame that waits (3 of every 8) brings the frames in step with the ticks: from its wait on, a tick
    // passes only in a wait. The readings before it, of a run-up's first frames, fall where the tick stands.
    pacedAtReading_ = paced_;
    if (frameStart && humanThrows() && game_->state.tickPhase >= 2) paced_ = true;
    idledSinceReading_ = false;
    lastRaw_ = raw;
    readOnce_ = true;
    now_ = days_ + raw;
    if (step_ == Step::RunUp && !throwStarted_) {
        throwStarted_ = true;
        throwStart_ = now_;
    }
    return raw;
}

void ThrowWatch::idle(double clockDeadline) {
    noteGameSlow();
    ForwardingHost::idle(clockDeadline);
    idledSinceReading_ = true;
    if (std::isfinite(clockDeadline)) waitDeadline_ = clockDeadline;
}

void ThrowWatch::onStep(Step step) {
    if (step_ == Step::RunUp && framePolled_) endFrame();
    step_ = step;
    if (step == Step::CompetitionScreen) {
        paced_ = false;
        gameFlagSeen_ = false;
        current_ = WatchedThrow{};
        actions_.clear();
        throwStarted_ = false;
        framePolled_ = false;
    }
}

void ThrowWatch::onThrow(const ThrowReport& r) {
    if (r.control == kHuman) {
        current_.report = r;
        // The throw is its frames' deeds and what they came to; the frames before the first deed, the
        // keys that did nothing and the clock's readings are not the throw.
        const std::string throwItself = actions_ + "|" + bits(r.runSpeed) + "|" + bits(r.releaseAngle) + "|" +
                                        bits(r.distance) + "|" + std::to_string(r.flightFrames) + "|" +
                                        (r.overrun ? "overrun" : "flight");
        current_.fingerprint = contentId(throwItself);
        throws_.push_back(current_);
    }
    current_ = WatchedThrow{};
    actions_.clear();
    throwStarted_ = false;
}
