// The run-up and flight worked out as the game works them (floats stored from double arithmetic), the
// best release searched, the script written.
#include "human_games.h"

#include <cmath>
#include <random>

RunUpOutcome simulateThrow(const std::vector<FrameKey>& frames) {
    float x = 5, speed = 0, angle = 0, legSwing = 0, javelinY = 285, releaseAngle = 0;
    bool rising = false, legUp = false, stepA = false, stepB = false;
    RunUpOutcome out;
    for (const FrameKey k : frames) {
        if (k == FrameKey::StepA && !stepA) {
            speed = static_cast<float>(speed + 0.06);
            stepA = true;
            stepB = false;
        } else if (k == FrameKey::StepB && !stepB) {
            speed = static_cast<float>(speed + 0.06);
            stepA = false;
            stepB = true;
        } else if (k == FrameKey::Angle) {
            rising = true;
        } else if (k == FrameKey::Throw) {
            out.released = true;
            break;
        }
        if (rising) {
            angle = static_cast<float>(angle + 0.03);
            if (angle > 4.5) {
                out.released = true;
                break;
            }
        }
        x = static_cast<float>(static_cast<double>(x) + speed);
        if (legUp) legSwing = static_cast<float>(static_cast<double>(legSwing) + speed);
        if (!legUp) legSwing = static_cast<float>(static_cast<double>(legSwing) - speed);
        if (legSwing < -2) legUp = true;
        if (legSwing > 2) legUp = false;
        if (static_cast<double>(x) - legSwing > 150) {
            out.overrun = true;
            return out;
        }
    }
    if (!out.released) return out;
    releaseAngle = angle;
    for (;;) {
        x = static_cast<float>(static_cast<double>(x) + speed - releaseAngle / 1.25);
        javelinY = static_cast<float>(static_cast<double>(javelinY) - angle);
        angle = static_cast<float>(angle - 0.01);
        float tilt = static_cast<float>(10.0 * angle - 20.0 * angle);
        if (tilt < -20) tilt = -20;
        if (tilt > 20) tilt = 20;
        if (static_cast<double>(javelinY) + tilt > 300 || x < 0) return out;
        float d = static_cast<float>((static_cast<double>(x) - 150) / 4);
        d = static_cast<float>(d * 100.0);
        d = std::trunc(d);
        d = static_cast<float>(d / 100.0);
        out.distance = d < 0 ? 0 : d;
    }
}

PacedThrow bestPacedThrow(double keysPerSecond, double spread, unsigned seed, int leading) {
    std::mt19937 random(seed);
    const double interval = 48.5 / keysPerSecond;
    std::normal_distribution<double> uneven(interval, spread * interval);
    // Step frames for longer than any run-up at this pace, the first at the first frame.
    std::vector<FrameKey> steps(600, FrameKey::None);
    bool a = true;
    // Each stroke at its moment, taken at the frame it falls in (the next one free when two fall in one).
    std::size_t frame = 0;
    for (double at = 0; frame < steps.size();) {
        steps[frame] = a ? FrameKey::StepA : FrameKey::StepB;
        a = !a;
        at += static_cast<int>(frame) + 1 < leading ? 1.0 : std::max(0.5, uneven(random));
        frame = std::max(frame + 1, static_cast<std::size_t>(at));
    }
    PacedThrow best;
    for (std::size_t release = 2; release < steps.size(); ++release) {
        std::vector<FrameKey> frames(steps.begin(), steps.begin() + static_cast<long>(release) + 1);
        frames[release] = FrameKey::Throw;
        if (simulateThrow(std::vector<FrameKey>(frames.begin(), frames.end() - 1)).overrun) break;
        for (std::size_t angleAt = release > 150 ? release - 150 : 0; angleAt < release; ++angleAt) {
            std::vector<FrameKey> tried = frames;
            tried[angleAt] = FrameKey::Angle;
            const RunUpOutcome o = simulateThrow(tried);
            if (o.released && o.distance > best.distance) best = {tried, o.distance};
        }
    }
    return best;
}

std::string pacedGameScript(const std::vector<FrameKey>& frames) {
    std::string s =
        "key SPACE\nkey DOWN\nkey SPACE\nkey LEFT x3\nkey DOWN x2\nkey SPACE\ntype Äijä <b>\nkey ENTER\nidle 1\n"
        "key i\nkey v\nkey UP\nkey SPACE\nkey DOWN x2\nkey LEFT x2\nkey UP x2\nkey SPACE\n";
    int idle = 0;
    for (const FrameKey k : frames) {
        if (k == FrameKey::None) {
            ++idle;
            continue;
        }
        if (idle > 0) s += "idle " + std::to_string(idle) + "\n";
        idle = 0;
        const char* name = k == FrameKey::StepA   ? "a"
                           : k == FrameKey::StepB ? "s"
                           : k == FrameKey::Angle ? "LEFT"
                                                  : "RIGHT";
        s += std::string("key ") + name + "\n";
    }
    return s + "idle 200\nkey SPACE\nidle 200\nkey SPACE\n";
}
