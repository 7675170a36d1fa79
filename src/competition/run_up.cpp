// The run-up: frames paced by the clock, the thrower's keys (or the computer athlete), the angle, the
// throw panel, the speed bar and the running athlete, until the release, an overrun or ESC.
#include "competition/run_up.h"

#include <cmath>
#include <optional>

#include "competition/competition_screen.h"
#include "competition/computer.h"

namespace {

// A step counts only when the other step key counted last: the two keys must alternate. Both layouts
// share the two flags, and they carry over from one throw to the next.
void firstStepKey(GameState& s) {
    if (s.stepKeyA == 0) {
        s.runSpeed = s.runSpeed + 0.06;
        s.stepKeyA = 1;
        s.stepKeyB = 0;
    }
}

void secondStepKey(GameState& s) {
    if (s.stepKeyB == 0) {
        s.runSpeed = s.runSpeed + 0.06;
        s.stepKeyA = 0;
        s.stepKeyB = 1;
    }
}

enum class KeyAction { None, StepA, StepB, Angle, Throw, Esc };

// The thrower's keys: "V" (kLayoutV) steps with A and S and uses the arrows; "O" (kLayoutO) steps with K
// and J and uses A for the angle and S for the throw. Both cases of a letter count alike.
KeyAction keyAction(const std::string& key, float hand) {
    if (key == keys::kEsc) return KeyAction::Esc;
    if (hand == kLayoutV) {
        if (key == "a" || key == "A") return KeyAction::StepA;
        if (key == "s" || key == "S") return KeyAction::StepB;
        if (key == keys::kLeft) return KeyAction::Angle;
        if (key == keys::kRight) return KeyAction::Throw;
    } else if (hand == kLayoutO) {
        if (key == "k" || key == "K") return KeyAction::StepA;
        if (key == "j" || key == "J") return KeyAction::StepB;
        if (key == "a" || key == "A") return KeyAction::Angle;
        if (key == "s" || key == "S") return KeyAction::Throw;
    }
    return KeyAction::None;
}

void printSlowNotice(Game& g) {
    Display& d = g.display;
    d.moveCursor(3, 1);
    d.printText(g.say(Word::SlowLine1));
    d.endLine();
    d.moveCursor(4, 1);
    d.printText(g.say(Word::SlowLine2));
    d.endLine();
}

// Which of the run-up's keys count now: a step key unless it counted last, the angle key until the angle
// rises.
void followFlags(const GameState& s, Prompt& p) {
    for (PromptKey& k : p.keys) {
        if (k.meaning == KeyMeaning::Angle) k.now = s.angleRising == 0;
        if (k.meaning != KeyMeaning::Step) continue;
        const bool first = keyAction(k.key, s.currentHand) == KeyAction::StepA;
        k.now = (first ? s.stepKeyA : s.stepKeyB) == 0;
    }
}

// The thrower's keys as keyAction reads them, the step keys in the order the instructions name them; a
// step key counts now unless it counted last, the angle key until the angle rises. A computer athlete's
// run-up takes no key.
Prompt runUpPrompt(const Game& g, bool computer) {
    const GameState& s = g.state;
    Prompt p(PromptKind::RunUp, Step::RunUp, static_cast<int>(s.currentPlayer));
    p.computer = computer;
    p.hand = static_cast<int>(s.currentHand);
    p.text = g.say(Word::PromptRunUp);
    if (computer) return p;
    const bool a = s.stepKeyA == 0, b = s.stepKeyB == 0, angle = s.angleRising == 0;
    auto add = [&](std::string key, KeyMeaning meaning, Word label, bool now = true) {
        p.keys.push_back(promptKey(g, std::move(key), meaning, label, now));
    };
    if (s.currentHand == kLayoutV) {
        add("a", KeyMeaning::Step, Word::SayStep, a);
        add("s", KeyMeaning::Step, Word::SayStep, b);
        add(keys::kLeft, KeyMeaning::Angle, Word::SayAngle, angle);
        add(keys::kRight, KeyMeaning::Throw, Word::SayThrow);
    } else if (s.currentHand == kLayoutO) {
        add("j", KeyMeaning::Step, Word::SayStep, b);
        add("k", KeyMeaning::Step, Word::SayStep, a);
        add("a", KeyMeaning::Angle, Word::SayAngle, angle);
        add("s", KeyMeaning::Throw, Word::SayThrow);
    }
    add(keys::kEsc, KeyMeaning::Leave, Word::SayLeave);
    return p;
}

}  // namespace

Step runUpLoop(Game& g) {
    GameState& s = g.state;
    Display& d = g.display;
    // The prompt is made when the thrower comes; in the frames after it only its keys' "now" follow the
    // step flags and the angle, in place.
    Prompt prompt;
    std::optional<float> promptFor;  // the thrower it was made for
    for (;;) {
        // A machine that missed the pace is told so in every keyboard-driven frame after it happened.
        if (s.slowFlag == 1 && s.computerTurn == 0) printSlowNotice(g);

        // Slow detection: a tick passed while the frames since the last wait were being computed. The
        // clock is read in every frame, also while runSpeed is still 0 and nothing can be detected.
        const double now = g.clock.readClock();
        if (s.runSpeed > 0 && now > s.nextTick) s.slowFlag = 1;

        // Pacing: 3 frames of every 8 wait for the next tick.
        if (s.tickPhase >= 2) g.clock.waitUntil(s.nextTick, false);
        s.nextTick = g.clock.readClock() + 0.01;
        if (s.tickPhase >= 2) s.tickPhase = s.tickPhase - 2.0;
        s.tickPhase = s.tickPhase + 0.75;

        // The turn after the last round: the ceremony takes over before any key is read.
        if (isCompetitionOver(s)) return Step::FinalResults;
        ++g.throwCounts.runFrames;

        s.computerTurn = 0;
        const bool computer = s.player(static_cast<int>(s.currentPlayer)).control == kComputer;
        if (promptFor != s.currentPlayer) {
            promptFor = s.currentPlayer;
            prompt = runUpPrompt(g, computer);
        } else {
            followFlags(s, prompt);
        }
        announce(g, prompt);
        if (computer) {
            if (computerStep(g)) return Step::Flight;  // it went through releaseJavelin
        } else {
            s.key = g.keyboard.pollKey();  // one key string per frame; the rest wait in the queue
            switch (keyAction(s.key, s.currentHand)) {
                case KeyAction::StepA: firstStepKey(s); break;
                case KeyAction::StepB: secondStepKey(s); break;
                case KeyAction::Angle: s.angleRising = 1; break;
                case KeyAction::Throw: return releaseJavelin(g);  // before this frame's angle step
                case KeyAction::Esc: g.end = GameEnd::Esc; return Step::End;
                case KeyAction::None: break;
            }
        }

        // The angle rises from the frame of the angle key on; past 4.5 the javelin leaves by itself
        // (150 steps of 0.03 give exactly 4.5, the 151st gives 4.53).
        if (s.angleRising == 1) {
            s.angle = s.angle + 0.03;
            if (s.angle > 4.5) return releaseJavelin(g);
        }

        drawThrowPanel(g);
        d.fillBox(0, 310, 50.0 * s.runSpeed, 320, 14);  // the speed bar only grows

        drawAthlete(g, 3, 3, 3);  // wipe out the figure the previous frame drew
        s.athleteX = static_cast<double>(s.athleteX) + s.runSpeed;
        updateJavelinTilt(s);
        if (s.legSwingUp == 1) s.legSwing = static_cast<double>(s.legSwing) + s.runSpeed;
        if (s.legSwingUp == 0) s.legSwing = static_cast<double>(s.legSwing) - s.runSpeed;
        if (s.legSwing < -2) s.legSwingUp = 1;
        if (s.legSwing > 2) s.legSwingUp = 0;
        drawAthlete(g, 12, static_cast<int>(std::nearbyint(s.athleteColour)), 15);
        d.setColour(15);

        // Over the throwing line (x = 150) before the release: a throw of 0 metres.
        if (static_cast<double>(s.athleteX) - s.legSwing > 150) {
            g.throwCounts.overrun = true;
            return Step::ThrowResult;
        }
    }
}

Step releaseJavelin(Game& g) {
    g.state.releaseAngle = g.state.angle;
    g.state.tickPhase = 0;
    return Step::Flight;
}

void drawAthlete(Game& g, int headColour, int bodyColour, int javelinColour) {
    const GameState& s = g.state;
    Display& d = g.display;
    const double x = s.athleteX;
    const double swing = s.legSwing;
    d.setColour(bodyColour);
    d.drawEllipse(x, 280, 2, headColour);
    d.floodFill(x, 280, headColour);  // bounded by the outline just drawn in the same colour
    d.fillBox(x - 2, 283, x + 3, 292);
    d.drawLine(x - 2, 292, x - 2 + swing, 300);
    d.drawLine(x + 3, 292, x + 3 - swing, 300);
    drawJavelin(g, javelinColour);
}

void drawJavelin(Game& g, int colour) {
    const GameState& s = g.state;
    const double x = s.athleteX;
    const double y = s.javelinY;
    g.display.drawLine(x - 10, y, x + 10, y + s.javelinTilt, colour);
}

void updateJavelinTilt(GameState& s) {
    // The front end rises 10 pixels per unit of angle, at most 20 either way. Written as a difference
    // rather than as -10 * angle, which would make the tilt of a level javelin -0 instead of 0.
    s.javelinTilt = 10.0 * s.angle - 20.0 * s.angle;
    if (s.javelinTilt < -20) s.javelinTilt = -20;
    if (s.javelinTilt > 20) s.javelinTilt = 20;
}
