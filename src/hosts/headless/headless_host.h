// The host of the runner: a virtual clock (or the real one), keystrokes from the script.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "hosts/headless/runner.h"
#include "hosts/headless/script.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "time_of_day/time_of_day.h"

class HeadlessHost : public Host {
public:
    HeadlessHost(const RunnerOptions& options, Script script);

    void keyboardRead(KeyQueue& queue, KeyRead kind) override;
    double clockSeconds() override;
    void idle(double clockDeadline) override;

    // Seconds of run time so far: virtual, or real with --real-clock.
    double elapsedSeconds() const;
    // Files of the script's snap and text commands that could not be written.
    const std::vector<std::string>& writeErrors() const { return writeErrors_; }

private:
    void advance(bool tick);
    void writeSnapshot(const ScriptCommand& command);
    void checkTime() const;
    void sleepVirtually(double deadline);
    double virtualElapsed(long long calls) const;
    double now() const;

    RunnerOptions options_;
    Script script_;
    std::size_t next_ = 0;     // the script command to carry out next
    long long fedOfNext_ = 0;  // keyboard reads already served by that command
    // The virtual clock counts its steps, so that the time is always start + calls * cost + ticks * tick.
    long long calls_ = 0;
    long long ticks_ = 0;
    double callSeconds_;  // the cost of one call in seconds, worked out once: it is used at every reading
    RealTimeOfDay real_;
    std::chrono::steady_clock::time_point realStart_;
    std::vector<std::string> writeErrors_;
};
