// The replay editor: byte edits of a decoded replay, and a replay played again on a bending host.
#include "replay_editor.h"

#include <initializer_list>
#include <stdexcept>

#include "core/game.h"
#include "flow/flow.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "replay/private_folder.h"
#include "replay/recording_host.h"
#include "replay/replay.h"

namespace {

Replay decoded(const std::string& bytes) {
    std::string refusal;
    std::optional<Replay> r = decodeReplay(bytes, refusal);
    if (!r) throw std::runtime_error("not a replay to edit: " + refusal);
    return *r;
}

// Answers the game from the recorded calls, bent; the game's own deadlines are taken as they come.
class BendingHost : public Host, public Events {
public:
    BendingHost(const Replay& replay, const ReplayBend& bend) : reader_(replay.calls), bend_(bend) {}
    void watch(const Game& game) { game_ = &game; }

    void onStep(Step step) override {
        step_ = step;
        if (step == Step::Flight) releasedAt_ = true;
        if (step == Step::CompetitionScreen) releasedAt_ = false;
    }

    void keyboardRead(KeyQueue& queue, KeyRead kind) override {
        if (kind == KeyRead::LineWait && (bend_.name || bend_.nameBytes) && !renamed_) {
            typeName(queue);
            return;
        }
        HostCall call = next(keyCallKind(kind));
        if (step_ == Step::RunUp && kind == KeyRead::Poll && moment(0).humanThrows && bend_.gatheredReads > 0 &&
            gathered_ < bend_.gatheredReads) {
            if (gathered_++ == 0) {
                // The later reads' keys, looked up ahead, come now; those reads then hand over none.
                ReplayCallReader ahead = reader_;
                int reads = 1;
                for (HostCall later; reads < bend_.gatheredReads && ahead.next(later);)
                    if (later.kind == HostCall::Kind::KeyPoll) {
                        ++reads;
                        call.keys.insert(call.keys.end(), later.keys.begin(), later.keys.end());
                    }
            } else {
                call.keys.clear();
            }
        }
        for (const std::string& k : bend_.keys ? bend_.keys(moment(0), call.keys) : call.keys) queue.push(k);
        if (step_ == Step::RunUp && kind == KeyRead::Poll) readingOfFrame_ = 0;
    }

    double clockSeconds() override {
        HostCall call;
        if (bend_.looseWaits) skipWhile(HostCall::Kind::Idle);
        if (bend_.looseWaits && !peekIs({HostCall::Kind::Clock})) {
            call.value = lastReading_;  // the bent game reads where the recorded one did not
        } else {
            call = next(HostCall::Kind::Clock);
            lastReading_ = call.value;
        }
        ++readingOfFrame_;
        if (bend_.clockShift) offset_ += bend_.clockShift(moment(call.value));
        afterWait_ = false;
        return call.value + offset_;
    }

    void idle(double) override {
        afterWait_ = true;
        if (bend_.looseWaits && !peekIs({HostCall::Kind::Idle})) return;  // a wait the recorded game did not make
        next(HostCall::Kind::Idle);
    }

private:
    EditMoment moment(double seconds) const {
        EditMoment m;
        m.step = step_;
        if (game_) {
            const GameState& s = game_->state;
            const int k = static_cast<int>(s.currentPlayer);  // 0 before the first turn
            m.humanThrows = k >= 1 && k <= 4 && s.player(k).control == kHuman;
            m.runSpeed = s.runSpeed;
            m.tickPhase = s.tickPhase;
        }
        m.afterWait = afterWait_;
        m.readingOfFrame = readingOfFrame_;
        m.lastFrame = releasedAt_;
        m.seconds = seconds;
        return m;
    }

    bool peekIs(std::initializer_list<HostCall::Kind> kinds) const {
        ReplayCallReader ahead = reader_;
        HostCall call;
        if (!ahead.next(call)) return false;
        for (const HostCall::Kind k : kinds)
            if (call.kind == k) return true;
        return false;
    }

    void skipWhile(HostCall::Kind kind) {
        while (peekIs({kind})) {
            HostCall skipped;
            reader_.next(skipped);
        }
    }

    HostCall next(HostCall::Kind kind) {
        if (bend_.looseWaits && (kind == HostCall::Kind::KeyPoll || kind == HostCall::Kind::KeyLineWait))
            while (peekIs({HostCall::Kind::Clock, HostCall::Kind::Idle})) {
                HostCall skipped;
                reader_.next(skipped);
            }
        HostCall call;
        if (!reader_.next(call)) throw std::runtime_error("the bent game makes more calls than the recorded one");
        if (call.kind != kind)
            throw std::runtime_error("the bent game makes " + callName(kind) + " where the recorded one made " +
                                     callName(call.kind));
        if (call.stop) throw HostStop{*call.stop};
        return call;
    }

    // The recorded name entry left out (up to its ENTER) and the new name typed, a key a read.
    void typeName(KeyQueue& queue) {
        if (toType_.empty() && !skipped_) {
            for (HostCall call; reader_.next(call);) {
                const bool enter =
                    call.kind == HostCall::Kind::KeyLineWait && !call.keys.empty() && call.keys.back() == keys::kEnter;
                if (enter) break;
            }
            skipped_ = true;
            if (bend_.nameBytes) {
                for (const char c : *bend_.nameBytes) toType_.emplace_back(1, c);
            } else {
                toType_ = keyStringsForText(*bend_.name);
            }
            toType_.push_back(keys::kEnter);
        }
        queue.push(toType_.front());
        toType_.erase(toType_.begin());
        if (toType_.empty()) renamed_ = true;
    }

    ReplayCallReader reader_;
    const ReplayBend& bend_;
    const Game* game_ = nullptr;
    Step step_ = Step::StartUp;
    double offset_ = 0;
    double lastReading_ = 0;
    bool afterWait_ = false;
    int readingOfFrame_ = 0;
    bool releasedAt_ = false;
    bool skipped_ = false, renamed_ = false;
    int gathered_ = 0;
    std::vector<std::string> toType_;
};

}  // namespace

std::string bentReplay(const std::string& bytes, const ReplayBend& bend) {
    const Replay original = decoded(bytes);
    Replay out;
    out.recordFile = original.recordFile;
    out.fixedSeed = original.fixedSeed;
    const PrivateFolder folder;
    if (!folder.holdRecordFile(original.recordFile)) throw std::runtime_error("no private folder");
    BendingHost bending(original, bend);
    RecordingHost recorder(bending, out);
    Game game(recorder, bending);
    bending.watch(game);
    game.directory = folder.path();
    if (original.fixedSeed) game.random.fixSeed(*original.fixedSeed);
    const RunOutcome outcome = runGame(game);
    out.end = {outcome.end, outcome.error};
    return encodeReplay(out);
}

std::string withVersionField(const std::string& bytes, const std::string& version) {
    Replay r = decoded(bytes);
    r.gameVersion = version;
    return encodeReplay(r);
}

std::string withRecordFile(const std::string& bytes, const std::optional<std::string>& recordFile) {
    Replay r = decoded(bytes);
    r.recordFile = recordFile;
    return encodeReplay(r);
}

namespace {

bool humanRunUp(const EditMoment& m) { return m.step == Step::RunUp && m.humanThrows && m.runSpeed > 0; }

// Whole ticks and a microsecond more: a reading that began a tick begins the tick so many later, whatever
// the rounding of the sum.
double ticksOn(double ticks) { return ticks * kTickSeconds + 1e-6; }

}  // namespace

ReplayBend stretchedWaits(double ticks, int waits) {
    auto left = std::make_shared<int>(waits);
    ReplayBend b;
    b.clockShift = [ticks, left](const EditMoment& m) {
        if (!humanRunUp(m) || !m.afterWait || *left <= 0) return 0.0;
        --*left;
        return ticksOn(ticks);
    };
    return b;
}

ReplayBend jumpsBetweenWaits(double ticks) {
    // The second reading of a frame that does not wait, straight after its first.
    ReplayBend b;
    b.clockShift = [ticks](const EditMoment& m) {
        return humanRunUp(m) && m.readingOfFrame == 2 && m.tickPhase < 2 ? ticksOn(ticks) : 0.0;
    };
    return b;
}

ReplayBend jumpsAtEveryFrame(double ticks) {
    ReplayBend b;
    b.clockShift = [ticks](const EditMoment& m) {
        return humanRunUp(m) && m.readingOfFrame == 1 ? ticksOn(ticks) : 0.0;
    };
    b.looseWaits = true;
    return b;
}

ReplayBend jumpAtTheRelease(double ticks) {
    auto done = std::make_shared<bool>(false);
    ReplayBend b;
    b.clockShift = [ticks, done](const EditMoment& m) {
        if (*done || m.step != Step::Flight || !m.humanThrows) return 0.0;
        *done = true;
        return ticksOn(ticks);
    };
    return b;
}

ReplayBend clockBack(double seconds) {
    auto frames = std::make_shared<int>(0);
    auto back = std::make_shared<bool>(false);
    ReplayBend b;
    b.clockShift = [seconds, frames, back](const EditMoment& m) {
        if (*back) {
            *back = false;
            return seconds;
        }
        if (!humanRunUp(m) || m.readingOfFrame != 1 || ++*frames != 20) return 0.0;
        *back = true;
        return -seconds;
    };
    return b;
}

ReplayBend queuedAtTheRunUp(int frames) {
    ReplayBend b;
    b.gatheredReads = frames;
    return b;
}
